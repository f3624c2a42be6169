#include "compiler/ModuleBody.h"

#include "compiler/Declarations.h"

namespace velkarn {
namespace {

// A module's code begins with its initialisers, in the order of the source. Each run of functions between them is
// jumped over, and the jump over the last run leaves the code.
class ModuleParser {
public:
    explicit ModuleParser(TVelkarnCompileState& state) : state_(state) {}

    void Run() {
        state_.Advance();
        OpenSkipJump();
        for (;;) {
            switch (state_.Symbol) {
            case tsLoadLibrary: ImportList(&ModuleParser::ImportLibrary); break;
            case tsLoadModule: ImportList(&ModuleParser::ImportModule); break;
            case tsPublic:
            case tsPrivate:
            case tsStatic:
            case tsIdentifier: Declaration(); break;
            default: return state_.RequireSymbol({tsNone});
            }
        }
    }

private:
    void OpenSkipJump() {
        constexpr int32_t OutOfTheCode = -2;
        if (!skipJump_)
            skipJump_ = state_.EmitInstruction(Instr_JMP(OutOfTheCode));
    }

    void Declaration() {
        const TVelkarnVisibility visibility = state_.Symbol == tsPublic ? viPublic : viPrivate;
        if (state_.Accept(tsPublic) || state_.Accept(tsPrivate))
            state_.RequireSymbol({tsIdentifier, tsStatic});
        const bool isStatic = state_.Accept(tsStatic);
        const TVelkarnTypeSpec type = TypeName(state_);
        const TVelkarnQualifiedIdentifier name = QualifiedIdentifier(state_, qmDeclarationName, 0);

        if (!isStatic && state_.Symbol == tsOpenBracket) {
            OpenSkipJump();
            return FunctionDeclaration(state_, type, name.Name, visibility);
        }
        if (name.Kind == qkPrototypedFunction)
            state_.Fail("Duplicate identifier: '" + name.Name + "'.");
        if (skipJump_)
            state_.JumpHere(*std::exchange(skipJump_, std::nullopt));
        if (isStatic)
            StaticDeclaration(state_, type, name.Name, visibility);
        else
            VariableDeclaration(state_, type, name.Name, visibility);
    }

    void ImportList(void (ModuleParser::*import)(const std::string&)) {
        do {
            state_.Advance();
            state_.RequireSymbol({tsStringValue});
            (this->*import)(state_.SymbolText);
            state_.Advance();
        } while (state_.Symbol == tsComma);
    }

    void ImportLibrary(const std::string& name) {
        const TVelkarnLibrary* library = engine_ ? engine_->FindLibrary(name) : nullptr;
        if (!library)
            state_.Fail("Could not load library '" + name + "'.");
        // Every new name is looked up in this list, so a library that is imported again only moves to its end.
        std::erase(state_.Module.RequiredLibraries, library);
        state_.Module.RequiredLibraries.push_back(library);
    }

    void ImportModule(const std::string& name) {
        const TVelkarnModule* module = engine_ ? engine_->FindModule(name, true) : nullptr;
        if (!module)
            state_.Fail("Could not load module '" + name + "'.");
        if (!module->Compiled)
            state_.Fail("Circular module require (or threading problem). Cannot import '" + name + "'.");
        if (module->Engine != engine_ || module->EngineIndex < 0)
            state_.Fail("Internal error: Loaded module not in list.");
        state_.Module.RequiredModules.push_back(module);
        state_.ImportedSymbols.Import(*module);
    }

    TVelkarnCompileState& state_;
    IVelkarnEngine* const engine_ = state_.Module.Engine;
    std::optional<int32_t> skipJump_; // the one that is still open
};

} // namespace

void ModuleBody(TVelkarnCompileState& state) {
    ModuleParser(state).Run();
}

} // namespace velkarn
