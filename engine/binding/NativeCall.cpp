#include "engine/binding/NativeCall.h"

#include "engine/values/Errors.h"

#include <algorithm>

namespace velkarn {
namespace {

TVelkarnNativeOp ArgumentOp(const TVelkarnHostParameterType& parameter, bool onStack) {
    if (parameter.VarType != (htUntyped | htVarArgs))
        HostParameterTypeToTypeSpec(parameter); // Refuses what no script could pass.
    if (parameter.IsList())
        return onStack ? ncStackList : ncRegisterList;
    if (parameter.VarType & htByRef)
        return ncAddress;
    switch (parameter.VarType) {
    case htI64:
    case htI64S: return ncInt64;
    case htF32: return ncSingle;
    case htF64: return ncDouble;
    case htF80: return ncExtended;
    case htString: return ncString;
    case htExt: return ncInstance;
    default: return ncWord;
    }
}

} // namespace

int32_t ArgumentEntryCount(const TVelkarnHostFunctionParameterSpec& parameters) {
    return static_cast<int32_t>(parameters.size() +
                                std::ranges::count_if(parameters, &TVelkarnHostParameterType::IsList));
}

TVelkarnNativeProgram CompileNativeCall(const TVelkarnHostFunctionParameterSpec& parameters,
                                        const TVelkarnHostParameterType& returnType, bool isMethod,
                                        TVelkarnCallingConvention convention) {
    if (parameters.size() > TVelkarnNativeArguments::Capacity)
        throw EVelkarnException("Too many parameters for a native call.");
    const bool onStack = convention != 0;
    const int32_t resultDepth = ArgumentEntryCount(parameters);

    TVelkarnNativeProgram program;
    if (onStack)
        program.push_back({ncUseStack});
    if (isMethod)
        program.push_back({ncSelf});

    int32_t depth = resultDepth;
    for (const TVelkarnHostParameterType& parameter : parameters) {
        depth -= parameter.IsList() ? 2 : 1;
        program.push_back({ArgumentOp(parameter, onStack), depth});
    }
    if (onStack)
        std::reverse(program.end() - parameters.size(), program.end());

    if (returnType.BaseType() == htNone) {
        program.push_back({ncCall});
    } else {
        const TVelkarnTypeSpec type = HostParameterTypeToTypeSpec(returnType);
        program.push_back({ncCallForResult, resultDepth, type.Kind == tkExtended ? &type.HostType() : nullptr});
    }
    return program;
}

void ExecuteNativeCall(const TVelkarnNativeProgram& program, TVelkarnValue* top,
                       const TVelkarnNativeAdapter& codeAddress, const void* self) {
    TVelkarnNativeArguments arguments;
    arguments.OnStack = false;
    TVelkarnNativeArgument* slot = arguments.Slots;
    for (const TVelkarnNativeCallInstruction& instruction : program) {
        TVelkarnValue* datum = top - instruction.Offset;
        switch (instruction.Op) {
        case ncUseStack: arguments.OnStack = true; break;
        case ncSelf: arguments.Self = self; break;
        case ncWord: slot++->Integer = static_cast<uint32_t>(datum->IntValue()); break;
        case ncInt64: slot++->Integer = datum->IntValue(); break;
        case ncSingle: slot++->Single = static_cast<float>(datum->FloatValue()); break;
        case ncDouble: slot++->Double = datum->FloatValue(); break;
        case ncExtended: slot++->Extended = datum->FloatValue(); break;
        case ncString: slot++->Text = &datum->StringValue(); break;
        case ncInstance: slot++->Instance = datum->Instance(); break;
        case ncAddress: slot++->Address = datum; break;
        case ncRegisterList:
        case ncStackList:
            slot++->List = {&TVelkarnArgumentBlock::Of(datum[-1]),
                            static_cast<int32_t>(datum->IntValue() - (instruction.Op == ncRegisterList))};
            break;
        case ncCall:
        case ncCallForResult: arguments.ResultType = instruction.Extra; return codeAddress(arguments, datum);
        }
    }
    throw EVelkarnException("A native call was made before it was prepared.");
}

} // namespace velkarn
