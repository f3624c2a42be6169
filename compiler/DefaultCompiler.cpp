/*
 * Takes a module from source text to finished code, and undoes the work if that fails. The
 * module's CompileFromStream wraps the compiler's and clears the module on any failure. The
 * compiler's own restores a snapshot, turns CompilationStopped into false and lets other
 * exceptions pass on.
 */
#include "compiler/Compiler.h"
#include "compiler/ModuleBody.h"
#include "compiler/Optimizer.h"
#include "engine/values/ScopeExit.h"
#include "platform/Console.h"

namespace velkarn {

bool TVelkarnModule::CompileFromStream(std::string_view source, uint32_t flags) {
    Compiled = false;
    const ScopeExit clearOnFailure([this] {
        if (!Compiled)
            Clear();
    });
    TVelkarnDefaultCompiler compiler(*this);
    Compiled = compiler.CompileFromStream(source, flags);
    LastError = compiler.ErrorText();
    return Compiled;
}

bool TVelkarnDefaultCompiler::CompileFromStream(std::string_view source, uint32_t flags) {
    // The snapshot is taken after this, so a failure without cfKeepModule does not bring the
    // earlier contents back.
    if (!(flags & cfKeepModule))
        Module.Clear();
    StartCompilation();
    // Unfinished code must not stay: its placeholders point at functions that end with this compilation.
    const auto undo = [this, earlier = TVelkarnModuleContents(Module)] {
        static_cast<TVelkarnModuleContents&>(Module) = earlier;
    };
    try {
        Compile(source, flags & cfOptimize);
        return true;
    } catch (const CompilationStopped&) {
        undo();
        return false;
    } catch (...) {
        undo();
        throw;
    }
}

void TVelkarnDefaultCompiler::Compile(std::string_view source, bool optimize) {
    Module.SourceHash = MD5Digest(source);
    Module.SourceLength = static_cast<uint32_t>(source.size());

    TVelkarnCompileState state(*this, source);
    state_ = &state;
    // Runs on an exception too, so that DumpState never follows a pointer to a state that is gone.
    const ScopeExit done([this] { state_ = nullptr; });
    ModuleBody(state);

    Module.Instructions.Finish();
    // Optimize is given only the module, so the published copies must have their entries before it
    // runs.
    for (const auto& [declared, published] : state.PublicPrototypes) {
        declared->RequireDefinition();
        *published = *declared;
    }
    Module.RemovedInstructionCount = optimize ? Optimize(Module) : 0;
    // Follows Optimize, because removing instructions shifts the offsets that are recorded here.
    CollectExternalReferences();
}

void TVelkarnDefaultCompiler::DumpState() const {
    if (!state_)
        return;
    platform::WriteConsole(
        " Scanner at line " + std::to_string(state_->Scanner.Line()) +
        " x = " + std::to_string(state_->Scanner.Column()) + "\n Current sym id = " + std::to_string(state_->Symbol) +
        "; " + std::string(SymbolInfos[state_->Symbol].Name) + "\n Current str = " + state_->SymbolText + "\n");
}

} // namespace velkarn
