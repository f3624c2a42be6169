#include "compiler/expressions/Calls.h"

#include "compiler/expressions/Constants.h"
#include "compiler/expressions/Expression.h"
#include "engine/binding/ListElements.h"

namespace velkarn {
namespace {

class CallParser {
public:
    CallParser(TVelkarnCompileState& state, const std::string& name) : state_(state), name_(name) {}

    TVelkarnCallResult ScriptCall(const TVelkarnFunction& function, TVelkarnRegister result) {
        for (const TVelkarnTypeSpec& type : function.Prototype) {
            const TVelkarnExpression value = Argument(type);
            if (position_ < function.Prototype.size())
                state_.ExpectSymbol(tsComma);
            Pass(tiMOVER_ST, value, type);
        }
        EndArguments();
        const int32_t module = function.Module == &state_.Module ? -1 : function.Module->EngineIndex;
        const auto build = function.ForwardDeclared ? CallPlaceholder : CallInstruction;
        state_.EmitInstruction(build(function, module, state_.HighestUsedRegister()));
        return Finish(function.ResultType(), result);
    }

    TVelkarnCallResult HostCall(const TVelkarnHostCallableBase& routine, const TVelkarnInstruction& call,
                                TVelkarnRegister result) {
        const TVelkarnTypeSpec resultType = routine.ReturnType.BaseType() == htNone
                                                ? TVelkarnTypeSpec()
                                                : HostParameterTypeToTypeSpec(routine.ReturnType);
        PushDefaultValue(state_, resultType); // The routine stores its result here.

        bool hasElements = false;
        for (const TVelkarnHostParameterType& parameter : routine.Parameters) {
            if (parameter.IsList() && &parameter != &routine.Parameters.back())
                state_.Fail("Host environment mistake: Varargs are only allowed as last parameter.");
            const bool isGiven = position_ == 0 ? state_.Symbol != tsCloseBracket : state_.Accept(tsComma);
            if (parameter.IsList())
                List(parameter, hasElements = isGiven);
            else if (isGiven)
                HostArgument(parameter, tiMOVER_ST);
            else
                state_.Fail("Too few parameters for " + name_);
        }
        EndArguments();
        state_.EmitInstruction(call);
        if (hasElements)
            state_.EmitInstruction(Instr_VAFINISH());
        return Finish(resultType, result);
    }

private:
    TVelkarnExpression Argument() {
        ++position_;
        return LoadExpression(state_, ExpressionComparing(state_, argument_), argument_);
    }

    TVelkarnExpression Argument(const TVelkarnTypeSpec& wanted) {
        TVelkarnExpression value = Argument();
        if (!ConvertForAssignment(state_, argument_, value.Type, wanted))
            state_.Fail("Incompatible type for argument " + std::to_string(position_ - 1) + " of " + name_);
        return value;
    }

    void HostArgument(const TVelkarnHostParameterType& parameter, TVelkarnInstructionCode pass) {
        const TVelkarnTypeSpec type = HostParameterTypeToTypeSpec(parameter);
        const TVelkarnExpression value = Argument(type);
        ControlByHost(parameter);
        Pass(pass, value, type);
    }

    void ControlByHost(const TVelkarnHostParameterType& parameter) {
        if (parameter.HostControl && parameter.ExtendedType && parameter.ExtendedType->BoundClass())
            state_.EmitInstruction(Instr_XCT(argument_));
    }

    // A string or object that was computed keeps its register until the call is over.
    void Pass(TVelkarnInstructionCode code, const TVelkarnExpression& value, const TVelkarnTypeSpec& type) {
        state_.EmitInstruction(WithCode(code, Instr_MOVER_ST(argument_)));
        if (value.IsCompound && TypeSpecNeedsClear(type))
            kept_.push_back(std::exchange(argument_, state_.AllocateRegister()));
    }

    // A list is a block and then the number of its elements. The instruction that starts it learns the sizes last.
    void List(const TVelkarnHostParameterType& parameter, bool hasElements) {
        const size_t first = position_;
        const int32_t start = state_.EmitInstruction(Instr_VASTART(0, false));
        if (hasElements) {
            TVelkarnInstruction sized =
                parameter.BaseType() == htUntyped ? UntypedList(parameter) : TypedList(parameter);
            sized.SetCodeLine(state_.Emitted(start).CodeLine());
            state_.Emitted(start) = sized;
        }
        state_.EmitInstruction(Instr_INT_S(position_ - first));
    }

    TVelkarnInstruction TypedList(const TVelkarnHostParameterType& parameter) {
        const TVelkarnListElement* form = ListElementOf(parameter.BaseType());
        if (!form)
            state_.Fail("Unknown host type.");
        int32_t count = 0;
        do {
            HostArgument(parameter, form->Code);
            ++count;
        } while (state_.Accept(tsComma));
        return form->Size ? Instr_VASTART(count * form->Size, false) : Instr_VASTART(count, true);
    }

    TVelkarnInstruction UntypedList(const TVelkarnHostParameterType& parameter) {
        int32_t count = 0, floats = 0, references = 0;
        do {
            const TVelkarnExpression value = Argument();
            const TVelkarnTypeSpec& type = value.Type;
            if (type.Kind == tkExtended)
                ControlByHost(parameter);
            else if (!type.Is(btInt) && !type.Is(btFloat) && !type.Is(btString))
                state_.Fail("Invalid type as argument for untyped varargs.");
            Pass(type.Is(btInt)      ? tiVAT_I
                 : type.Is(btFloat)  ? tiVAT_F
                 : type.Is(btString) ? tiVAT_S
                                     : tiVAT_X,
                 value, type);
            ++count;
            floats += type.Is(btFloat);
            references += TypeSpecNeedsClear(type);
        } while (state_.Accept(tsComma));
        return Instr_VASTART_T(count, floats, references);
    }

    void EndArguments() {
        argument_.Release();
        state_.RequireSymbol({tsCloseBracket});
    }

    TVelkarnCallResult Finish(const TVelkarnTypeSpec& type, TVelkarnRegister result) {
        std::optional<int32_t> load;
        if (!type.Is(btNil))
            load = state_.EmitInstruction(Instr_MOVEST(result));
        for (const TVelkarnHeldRegister& kept : kept_)
            state_.EmitInstruction(Instr_CLR(kept));
        return {type, load};
    }

    TVelkarnCompileState& state_;
    const std::string& name_;
    TVelkarnHeldRegister argument_ = state_.AllocateRegister();
    std::vector<TVelkarnHeldRegister> kept_;
    size_t position_ = 0; // how many arguments have been begun
};

} // namespace

TVelkarnCallResult CallArguments(TVelkarnCompileState& state, const TVelkarnTypeSpec& routine, TVelkarnRegister result,
                                 TVelkarnRegister object) {
    if (routine.Kind == tkFunction)
        return CallParser(state, routine.Function().Name).ScriptCall(routine.Function(), result);
    const TVelkarnHostCallableBase& callable = routine.Callable();
    const TVelkarnInstruction call =
        routine.Kind == tkHostMethod ? Instr_XCALL_M(&callable, object) : Instr_XCALL(&callable);
    return CallParser(state, callable.Name).HostCall(callable, call, result);
}

} // namespace velkarn
