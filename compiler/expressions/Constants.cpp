#include "compiler/expressions/Constants.h"

namespace velkarn {

void LoadStaticValue(TVelkarnCompileState& state, const TVelkarnValue& value, TVelkarnRegister target) {
    if (value.Is(btInt))
        state.EmitInstruction(Instr_INT(value.IntValue(), target));
    else if (value.Is(btFloat))
        state.EmitInstruction(Instr_FLT(value.FloatValue(), target));
    else if (value.Is(btString) && value.StringValue().empty())
        state.EmitInstruction(Instr_STR(target));
    else if (value.Is(btString))
        state.EmitInstruction(Instr_STRL(state.Compiler.GetStringIndex(value.StringValue()), target));
}

void PushStaticValue(TVelkarnCompileState& state, const TVelkarnValue& value) {
    if (value.Is(btInt))
        state.EmitInstruction(Instr_INT_S(value.IntValue()));
    else if (value.Is(btFloat))
        state.EmitInstruction(Instr_FLT_S(value.FloatValue()));
    else if (value.Is(btString) && value.StringValue().empty())
        state.EmitInstruction(Instr_STR_S());
    else if (value.Is(btString))
        state.EmitInstruction(Instr_STRL_S(state.Compiler.GetStringIndex(value.StringValue())));
}

void LoadDefaultValue(TVelkarnCompileState& state, const TVelkarnTypeSpec& type, TVelkarnRegister target) {
    if (type.Kind == tkExtended)
        state.EmitInstruction(Instr_EXT(&type.HostType(), target));
    else
        LoadStaticValue(state, InitValueFromTypeSpec(type), target);
}

void PushDefaultValue(TVelkarnCompileState& state, const TVelkarnTypeSpec& type) {
    if (type.IsRoutine())
        throw EVelkarnCompilerException("There is no support for functions on the stack.");
    if (type.Kind == tkExtended) {
        state.Compiler.GetHostTypeIndex(type.HostType());
        state.EmitInstruction(Instr_EXT_S(&type.HostType()));
    } else {
        PushStaticValue(state, InitValueFromTypeSpec(type));
    }
}

} // namespace velkarn
