// The instruction record, what is known about each code, and one builder per code: Instr_ADDI(a, b, target).
#pragma once

#include "engine/code/InstructionSet.h"
#include "engine/values/Comparison.h"
#include "engine/values/TypeSpec.h"

#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace velkarn {

class TVelkarnLibraryProperty;

enum TVelkarnInstructionCode : uint16_t {
#define X(name, ...) ti##name,
    VELKARN_INSTRUCTIONS(X)
#undef X
};

// Registers 0 and 1 are the machine's cache registers; the compiler hands out the rest.
using TVelkarnRegister = uint16_t;
inline constexpr TVelkarnRegister FirstExpressionRegister = 2;
inline constexpr TVelkarnRegister RegisterCount = 514;
inline constexpr TVelkarnRegister NoRegister = 0xFFFF;

// What the offset of a stack operand counts from. Any other number counts from the bottom.
enum TVelkarnScope : int16_t { scBottom = -2, scTop, scModule, scParameters, scLocals };

#pragma pack(push, 2)
struct TVelkarnStackOperand {
    TVelkarnScope Scope;
    int32_t Offset;
};
#pragma pack(pop)

// A global of the module with that engine index.
struct TVelkarnStaticOperand {
    int32_t Module;
    int32_t Offset;
};

// Sort of operand and the type that it is stored as.
#define VELKARN_OPERANDS(X)                                                                                            \
    X(In, TVelkarnRegister)    /* a register that is read */                                                           \
    X(Take, TVelkarnRegister)  /* read, and left without its string or object */                                       \
    X(InOut, TVelkarnRegister) /* changed in place */                                                                  \
    X(Out, TVelkarnRegister)   /* written */                                                                           \
    X(Saved, TVelkarnRegister) /* the highest one that a call preserves */                                             \
    X(Stack, TVelkarnStackOperand)                                                                                     \
    X(Static, TVelkarnStaticOperand)                                                                                   \
    X(Int, int64_t)                                                                                                    \
    X(Float, double)                                                                                                   \
    X(Word, uint16_t)                                                                                                  \
    X(Dword, int32_t)                                                                                                  \
    X(Handle, int32_t)                         /* of a function value, which nothing can make yet */                   \
    X(Literal, int32_t)                        /* an index into the module's string table */                           \
    X(Entry, int32_t)                          /* the first instruction of a function of this module */                \
    X(HostType, const TVelkarnHostObjectType*) /* these three are bound by fix-ups when a file is loaded */            \
    X(Property, TVelkarnLibraryProperty*)                                                                              \
    X(Callable, const TVelkarnHostCallableBase*)                                                                       \
    X(Unbound, const void*) /* a pointer that no file carries and no machine follows */

enum TVelkarnOperandKind : uint8_t {
#define X(name, type) ok##name,
    VELKARN_OPERANDS(X)
#undef X
};

struct TVelkarnOperandInfo {
    TVelkarnOperandKind Kind;
    uint8_t Offset;

    bool Reads() const { return Kind <= okInOut; }
    bool Overwrites() const { return Kind == okInOut || Kind == okOut; }
    bool IsAccessedRegister() const { return Kind <= okOut; }
    bool IsPointer() const { return Kind >= okHostType; }
};

struct TVelkarnInstructionInfo {
    const char* Name;
    const char* Mnemonic;
    std::string_view Text;
    std::span<const TVelkarnOperandInfo> Operands;
};

// A code outside the set has no operands.
inline const TVelkarnInstructionInfo& InfoOf(TVelkarnInstructionCode code);

// Thirty bytes, the same in memory and in a file: the code, the operands, and the source line.
class TVelkarnInstruction {
public:
    TVelkarnInstruction() = default;
    explicit TVelkarnInstruction(TVelkarnInstructionCode code) { SetAt(0, code); }

    TVelkarnInstructionCode Code() const { return At<TVelkarnInstructionCode>(0); }
    int32_t CodeLine() const { return At<int32_t>(LineOffset); }
    void SetCodeLine(int32_t line) { SetAt(LineOffset, line); }

    // Operands by their position in the code's row.
    std::span<const TVelkarnOperandInfo> Operands() const { return InfoOf(Code()).Operands; }
    template <class T>
    T Operand(size_t position) const {
        return At<T>(Operands()[position].Offset);
    }
    template <class T>
    void SetOperand(size_t position, T value) {
        SetAt(Operands()[position].Offset, value);
    }
    TVelkarnRegister Register(size_t position) const { return Operand<TVelkarnRegister>(position); }

    // Leaves the record as a file holds it.
    void ClearPointers() {
        for (const TVelkarnOperandInfo operand : Operands())
            if (operand.IsPointer())
                SetAt<uint64_t>(operand.Offset, 0);
    }

    // Where a jump or call goes.
    int32_t Target() const { return At<int32_t>(FirstOperandOffset); }
    void SetTarget(int32_t target) { SetAt(FirstOperandOffset, target); }

    // Operands by their byte offset.
    template <class T>
    T At(size_t offset) const {
        T value;
        std::memcpy(&value, &bytes_[offset], sizeof value);
        return value;
    }
    template <class T>
    void SetAt(size_t offset, T value) {
        std::memcpy(&bytes_[offset], &value, sizeof value);
    }

    bool operator==(const TVelkarnInstruction&) const = default;

    static constexpr size_t FirstOperandOffset = 2;

private:
    static constexpr size_t LineOffset = 26;

    std::array<uint8_t, 30> bytes_{};
};
static_assert(sizeof(TVelkarnInstruction) == 30 && sizeof(TVelkarnStackOperand) == 6 && sizeof(void*) == 8);

using TVelkarnInstructionArray = std::vector<TVelkarnInstruction>;

// Whether the code has a row in the instruction set. A file may hold others, which have no operands.
constexpr bool IsInTable(TVelkarnInstructionCode code) {
    return code <= tiNOOP;
}
constexpr bool IsCompare(TVelkarnInstructionCode code) {
    return code >= tiCMPI && code <= tiCMPES;
}
constexpr bool IsJump(TVelkarnInstructionCode code) {
    return code >= tiJMP && code <= tiJLE;
}
constexpr bool IsScriptCall(TVelkarnInstructionCode code) {
    return code == tiCALL || code == tiFCALL;
}
// Whether Target() is an index into the same module's code.
constexpr bool HasLocalTarget(TVelkarnInstructionCode code) {
    return IsJump(code) || code == tiCALL || code == tiCALL_D;
}
constexpr bool FallsThrough(TVelkarnInstructionCode code) {
    return code != tiJMP && code != tiRET && code != tiCALL_D;
}

namespace layout {

#define X(name, type)                                                                                                  \
    template <uint8_t offset>                                                                                          \
    struct name {                                                                                                      \
        using Type = type;                                                                                             \
        static constexpr TVelkarnOperandInfo Info{ok##name, offset};                                                   \
    };
VELKARN_OPERANDS(X)
#undef X

template <TVelkarnInstructionCode code, class... Fields>
struct Builder {
    static constexpr std::array<TVelkarnOperandInfo, sizeof...(Fields)> Operands{Fields::Info...};

    TVelkarnInstruction operator()(typename Fields::Type... values) const {
        TVelkarnInstruction instruction(code);
        (instruction.SetAt(Fields::Info.Offset, values), ...);
        return instruction;
    }
};

inline namespace builders {
#define X(name, mnemonic, text, ...) inline constexpr Builder<ti##name __VA_OPT__(, ) __VA_ARGS__> Instr_##name;
VELKARN_INSTRUCTIONS(X)
#undef X
} // namespace builders

inline constexpr TVelkarnInstructionInfo Infos[] = {
#define X(name, mnemonic, text, ...) {"ti" #name, mnemonic, text, Instr_##name.Operands},
    VELKARN_INSTRUCTIONS(X)
#undef X
        {"unknown", "unknown", "error", {}}};

} // namespace layout

using namespace layout::builders;

inline const TVelkarnInstructionInfo& InfoOf(TVelkarnInstructionCode code) {
    return layout::Infos[IsInTable(code) ? code : tiNOOP + 1];
}

// The same operands under a code of the same layout, for families such as the jumps or the arithmetic.
inline TVelkarnInstruction WithCode(TVelkarnInstructionCode code, TVelkarnInstruction instruction) {
    instruction.SetAt(0, code);
    return instruction;
}

} // namespace velkarn
