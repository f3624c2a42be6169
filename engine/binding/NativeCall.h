// From script values on the stack to a native routine and back. A routine's type codes are compiled once into a short
// program of micro-ops, which each call walks; the last step enters the routine through its typed adapter.
#pragma once

#include "engine/binding/ArgumentBlock.h"
#include "engine/binding/HostParameter.h"

#include <functional>

namespace velkarn {

// Convention 0 hands over the arguments first to last and a list with its highest index. Any other hands them over
// last to first and a list with its count.
using TVelkarnCallingConvention = uint16_t;

union TVelkarnNativeArgument {
    uint64_t Integer;
    float Single;
    double Double;
    long double Extended;
    const std::string* Text;
    TVelkarnInstance Instance;
    TVelkarnValue* Address;
    struct {
        const TVelkarnArgumentBlock* Block;
        int32_t Bound;
    } List;
};

struct TVelkarnNativeArguments {
    static constexpr size_t Capacity = 32;

    bool OnStack;     // true in any convention but 0
    const void* Self; // the object of a method, or the class of a static method
    const TVelkarnHostObjectType* ResultType;
    TVelkarnNativeArgument Slots[Capacity];
};

// The adapter takes its routine's arguments out of the slots, and stores the result if there is one.
using TVelkarnNativeAdapter = std::function<void(const TVelkarnNativeArguments&, TVelkarnValue* result)>;

enum TVelkarnNativeOp : uint16_t {
    ncUseStack,
    ncSelf,
    // Each of these fills the next slot.
    ncWord,
    ncInt64,
    ncSingle,
    ncDouble,
    ncExtended,
    ncString,
    ncInstance,
    ncAddress,
    ncRegisterList,
    ncStackList,
    // Each of these ends the program.
    ncCall,
    ncCallForResult,
};

struct TVelkarnNativeCallInstruction {
    TVelkarnNativeOp Op;
    int32_t Offset = 0; // how many entries below the top its datum lies; a list's block lies one further down
    const TVelkarnHostObjectType* Extra = nullptr; // the type of an object result

    bool operator==(const TVelkarnNativeCallInstruction&) const = default;
};

using TVelkarnNativeProgram = std::vector<TVelkarnNativeCallInstruction>;

// The stack entries that the arguments take: one each, and two for a list, its block and then its count.
int32_t ArgumentEntryCount(const TVelkarnHostFunctionParameterSpec& parameters);

// Throws for a code that cannot be passed.
TVelkarnNativeProgram CompileNativeCall(const TVelkarnHostFunctionParameterSpec& parameters,
                                        const TVelkarnHostParameterType& returnType, bool isMethod,
                                        TVelkarnCallingConvention convention);

// Top is the entry of the last argument. The result goes into the entry below the first one.
void ExecuteNativeCall(const TVelkarnNativeProgram& program, TVelkarnValue* top,
                       const TVelkarnNativeAdapter& codeAddress, const void* self);

} // namespace velkarn
