/*
 * Parses a function's parameters and then either a semicolon, which makes it a prototype, or its
 * body. The constructor finds the function by name or adds it, and a function that was found is
 * held to the result and parameter types it already has. Run then parses the rest, forgets the
 * parameter names and publishes a copy if the function is new and public.
 */
#include "compiler/Declarations.h"
#include "compiler/Statements.h"
#include "compiler/expressions/Constants.h"

namespace velkarn {
namespace {

class FunctionParser {
public:
    FunctionParser(TVelkarnCompileState& state, const TVelkarnTypeSpec& resultType, const std::string& name)
        : state_(state), function_(state.Identifiers.FindFunction(name)), isPrototyped_(function_) {
        if (!isPrototyped_) {
            function_ = &state.Identifiers.AddFunction({state.Module, name});
            if (!resultType.Is(btNil))
                function_->ReturnTypes.push_back(resultType);
        } else if (function_->ResultType() != resultType) {
            state.Fail("Function declaration differs from prototype (result).");
        }
        // Known before the body is parsed, so that the body can already refer to its own function.
        // A definition replaces the entry that its prototype got here.
        function_->EntryIndex = state.NextIndex();
        function_->ForwardDeclared = false;
    }

    // A function that has a prototype is public if that says so, whatever its definition says.
    void Run(TVelkarnVisibility visibility) {
        const size_t mark = state_.Identifiers.Count();
        Parameters();
        if (state_.Symbol == tsSemicolon)
            Prototype();
        else
            Body();
        // The count that this returns is not used: unlike at the end of a scope, no pop is emitted
        // for the parameters.
        state_.Identifiers.ClearFrom(mark);
        state_.CurrentScope = scModule;

        if (visibility == viPublic && !isPrototyped_) {
            TVelkarnFunction& published = state_.Module.PublicFunctions.emplace_back(*function_);
            // The copy was made before the entry is known, so Compile overwrites it from function_
            // once the whole source is parsed.
            if (function_->ForwardDeclared)
                state_.PublicPrototypes.emplace_back(function_, &published);
        }
    }

private:
    void Parameters() {
        TVelkarnParameters& types = function_->Prototype;
        state_.CurrentScope = scParameters;
        state_.Advance();
        while (state_.Symbol == tsIdentifier || state_.Symbol == tsComma) {
            if (!names_.empty())
                state_.ExpectSymbol(tsComma);
            const TVelkarnTypeSpec type = TypeName(state_);
            std::string name = QualifiedIdentifier(state_, qmParameterName, 0).Name;
            if (!isPrototyped_)
                types.push_back(type);
            else if (names_.size() == types.size() || types[names_.size()] != type)
                FailParameters();
            names_.push_back(std::move(name));
        }
        // They lie just under the frame.
        const auto count = static_cast<int32_t>(names_.size());
        // Three parameters get the offsets -3, -2 and -1, the last one nearest the frame.
        for (int32_t index = count - 1; index >= 0; --index)
            state_.Identifiers.AddStaticVariable(names_[index], scParameters, index - count, types[index],
                                                 InitBuiltInValue(btUnknown));
        state_.ExpectSymbol(tsCloseBracket);
    }

    [[noreturn]] void FailParameters() {
        // The number is that of the parameters accepted so far: 1 if the second has the wrong
        // type.
        state_.Fail("Function declaration differs from prototype (parameters, " + std::to_string(names_.size()) + ").");
    }

    void Prototype() {
        // Any function found by name counts as prototyped, so a prototype after the definition
        // fails as well.
        if (isPrototyped_)
            state_.Fail("Duplicate function: '" + function_->Name + "'.");
        function_->ForwardDeclared = true;
        state_.Advance();
    }

    void Body() {
        if (names_.size() != function_->Prototype.size())
            FailParameters();
        state_.CurrentScope = scLocals;
        state_.FunctionResultType = function_->ResultType();
        // Locals count from zero. With five globals, StackCount is 0 as the body starts and 5
        // again after it.
        const int32_t globalCount = std::exchange(state_.StackCount, 0);
        ScopedStatement(state_);
        state_.StackCount = globalCount;

        // For a body that ends without a return.
        PushDefaultValue(state_, function_->ResultType());
        state_.EmitInstruction(Instr_RET());
    }

    TVelkarnCompileState& state_;
    TVelkarnFunction* function_;
    // Initialised from function_, so it has to be declared after it.
    const bool isPrototyped_;
    std::vector<std::string> names_; // of the parameters
};

} // namespace

void FunctionDeclaration(TVelkarnCompileState& state, const TVelkarnTypeSpec& resultType, const std::string& name,
                         TVelkarnVisibility visibility) {
    FunctionParser(state, resultType, name).Run(visibility);
}

} // namespace velkarn
