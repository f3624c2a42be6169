// The form in which the machine runs code. Decoding turns each instruction into a step or two whose operands can lie
// anywhere: in a register, among the constants or on the stack. Folding then merges the steps that only carry a value
// from one such place to another into those that use it. A module's own instructions never change, and a fault still
// names one of them.
#pragma once

#include "engine/code/Instruction.h"
#include "engine/code/RegisterSet.h"
#include "engine/values/Comparison.h"
#include "engine/values/Value.h"

#include <exception>

namespace velkarn {

// A is the first operand of a step, B the second and R its result. "A or take" means that A gives up its string or
// object if the step Takes, and lends it otherwise.
// clang-format off
#define VELKARN_ACTIONS(X)                                                                                             \
    X(Halt)             /* leave the machine */                                                                        \
    X(Fault)            /* throw the Error */                                                                          \
    X(MarkTop)          /* give the next step's operands that count from the top their addresses */                    \
    X(CheckGlobal)      /* fail unless the initialiser of the stack entry Number has finished */                       \
    X(Load)             /* R = A or take */                                                                            \
    X(Clear)            /* let go of R */                                                                              \
    X(Push)             /* push A or take */                                                                           \
    X(PushObject)       /* push a fresh value of the HostType */                                                       \
    X(PopInto)          /* R = the top entry, which is dropped */                                                      \
    X(Pop)              /* drop Number entries */                                                                      \
    X(Concatenate)      /* R = A followed by B */                                                                      \
    X(IntToFloat)       /* R = op A */                                                                                 \
    X(NegateInt)                                                                                                       \
    X(NegateFloat)                                                                                                     \
    X(Not)                                                                                                             \
    X(BoolNot)                                                                                                         \
    X(AddInt)           /* R = A op B */                                                                               \
    X(AddFloat)                                                                                                        \
    X(SubtractInt)                                                                                                     \
    X(SubtractFloat)                                                                                                   \
    X(MultiplyInt)                                                                                                     \
    X(MultiplyFloat)                                                                                                   \
    X(DivideInt)                                                                                                       \
    X(DivideFloat)                                                                                                     \
    X(Modulo)                                                                                                          \
    X(And)                                                                                                             \
    X(Or)                                                                                                              \
    X(Xor)                                                                                                             \
    X(ShiftLeft)                                                                                                       \
    X(ShiftRight)                                                                                                      \
    X(CompareInts)      /* R = the flags that relate A to B */                                                         \
    X(CompareFloats)                                                                                                   \
    X(CompareIntFloat)                                                                                                 \
    X(CompareFloatInt)                                                                                                 \
    X(CompareStrings)                                                                                                  \
    X(TestFlags)        /* R = 1 if the Condition holds for the flags A, or for A and B, else 0 */                     \
    X(TestInts)                                                                                                        \
    X(TestFloats)                                                                                                      \
    X(Jump)             /* go to the Target */                                                                         \
    X(BranchOnFlags)    /* the same if the Condition holds for the flags A, or for A and B */                          \
    X(BranchOnInts)                                                                                                    \
    X(BranchOnFloats)                                                                                                  \
    X(Call)             /* let go of the Site's LetGo registers and call its function; its result goes to R, or */     \
                        /* onto the stack if there is no R */                                                          \
    X(CallInFrame)      /* let go of the Site's LetGo registers, and go on with its function in this frame */          \
    X(Return)           /* return, with A or take if the function has a result, and let go of the LetGo registers */   \
    X(CallHost)         /* call the Callable, drop Number entries, and pop into R if any */                            \
    X(CallMethod)       /* the same on the object A */                                                                 \
    X(GetProperty)      /* R = the Property */                                                                         \
    X(SetProperty)      /* the Property = A or take */                                                                 \
    X(GetField)         /* R = the Field of the object B */                                                            \
    X(SetField)         /* the Field of the object B = A or take */                                                    \
    X(GetElement)       /* R = B[A or take] */                                                                         \
    X(SetElement)       /* B[the top entry, which is dropped] = A or take */                                           \
    X(ControlByHost)    /* put the object A under host control */                                                      \
    X(PackArgument)     /* add A to the typed block on top, as the instruction code Number converts it */              \
    X(AddArgument)      /* add A or take to the untyped block on top */
// clang-format on

enum class Action : uint8_t {
#define X(name) name,
    VELKARN_ACTIONS(X)
#undef X
};

constexpr bool HasTarget(Action action) {
    return action >= Action::Jump && action <= Action::BranchOnFloats;
}

// Which operand is the number that the step before has just computed. The interpreter still has that at hand, and need
// not wait for it to pass through memory.
enum class Fresh : uint8_t { Neither, A, B };

constexpr bool ComputesNumber(Action action) {
    return action >= Action::IntToFloat && action <= Action::TestFloats;
}

constexpr bool CanUseFreshNumber(Action action) {
    return action >= Action::IntToFloat && action <= Action::BranchOnFloats && action != Action::Jump;
}

// What a step leaves in its result, or reads an operand as. A number owns nothing, so a register that is read as one
// holds nothing that owns.
enum class Number : uint8_t { None, Int, Float };

constexpr Number Gives(Action action) {
    switch (action) {
    case Action::IntToFloat:
    case Action::NegateFloat:
    case Action::AddFloat:
    case Action::SubtractFloat:
    case Action::MultiplyFloat:
    case Action::DivideFloat: return Number::Float;
    default: return ComputesNumber(action) ? Number::Int : Number::None;
    }
}

constexpr Number Reads(Action action, Fresh operand) {
    const bool a = operand == Fresh::A;
    switch (action) {
    case Action::IntToFloat:
    case Action::NegateInt:
    case Action::Not:
    case Action::BoolNot:
    case Action::TestFlags:
    case Action::BranchOnFlags: return a ? Number::Int : Number::None;
    case Action::NegateFloat: return a ? Number::Float : Number::None;
    case Action::CompareIntFloat: return a ? Number::Int : Number::Float;
    case Action::CompareFloatInt: return a ? Number::Float : Number::Int;
    case Action::AddFloat:
    case Action::SubtractFloat:
    case Action::MultiplyFloat:
    case Action::DivideFloat:
    case Action::CompareFloats:
    case Action::TestFloats:
    case Action::BranchOnFloats: return Number::Float;
    default: return CanUseFreshNumber(action) && action != Action::CompareStrings ? Number::Int : Number::None;
    }
}

// What a step finds in a register that it reads. A string holds no object.
enum class Holds : uint8_t { Nothing, String, Anything };

// Of an operand that the step reads: what the step takes it to be, which the check of compiled code proves and the
// compiler keeps to. An element of a list is read as its instruction code, which the step keeps, says.
struct Step;
constexpr Holds HoldsAtMost(const Step& step, Fresh operand);

// Whether control can go on to the next step.
constexpr bool FallsThrough(Action action) {
    return action != Action::Jump && action != Action::Return && action != Action::Halt && action != Action::Fault &&
           action != Action::CallInFrame;
}

// The interpreter has a handler for each action with each of the three.
constexpr uint8_t HandlerOf(Action action, Fresh fresh) {
    return uint8_t(action) * 3 + uint8_t(fresh);
}

// What the index of an operand counts from.
enum class Area : uint8_t { None, Registers, Constants, Bottom, Frame, Top };

struct Operand {
    Area In = Area::None;
    int32_t Index = 0;

    bool IsOnStack() const { return In >= Area::Bottom; }
    bool operator==(const Operand&) const = default;
};

// Where an operand is, in one word that is resolved without a branch or a table: a pointer, or a distance from the
// current frame made negative by a bias, so that its sign can mask the frame in or out.
class Address {
public:
    Address() = default;
    Address(TVelkarnValue* base, int32_t index)
        : word_(reinterpret_cast<intptr_t>(base) + index * intptr_t{sizeof(TVelkarnValue)}) {}

    static Address InFrame(int32_t index) { return Address(Address(nullptr, index).word_ - Bias); }

    // What Resolve needs to know of the frame with this entry.
    static intptr_t FrameWord(TVelkarnValue* bottom, int32_t frame) { return Address(bottom, frame).word_ + Bias; }
    TVelkarnValue& Resolve(intptr_t frameWord) const {
        return *reinterpret_cast<TVelkarnValue*>(word_ + (frameWord & word_ >> 63));
    }

private:
    static constexpr intptr_t Bias = intptr_t{1} << 62;

    explicit Address(intptr_t word) : word_(word) {}

    intptr_t word_ = 0;
};

struct Step;

struct CallSite {
    int32_t Module = 0;
    int32_t Entry = 0;
    int32_t ParameterCount = 0;
    bool HasResult = false;
    bool IsShared = false; // by several steps, which decoding found alike
    // Each set is shared by all the sites that have the same, and null where it would be empty. A call that saves a
    // few registers has them at hand here as well, in rising order.
    static constexpr size_t FewSaved = 6;
    const TVelkarnRegisterSet* SavedRegisters = nullptr;
    uint16_t SavedCount = 0;
    std::array<TVelkarnRegister, FewSaved> Saved{};
    const TVelkarnRegisterSet* LetGo = nullptr; // Registers that may own what the caller is done with, emptied first.
    // Whether the registers may hold what the function made when the call returns, in code that hands registers into
    // calls or out of them. Everywhere else they hold copies of constants at most.
    bool MayReturnOwning = false;
    // For a call in a module's initialisation code: how many entries under its frame are no finished globals.
    int32_t Unfinished = ParameterCount;
    const Step* Target = nullptr; // looked up by the first call

    void Save(const TVelkarnRegisterSet* registers) {
        SavedRegisters = registers;
        SavedCount = registers ? static_cast<uint16_t>(registers->Count()) : 0;
        if (SavedCount <= FewSaved) {
            size_t next = 0;
            for (TVelkarnRegister number = 0; next < SavedCount; ++number)
                if (registers->Has(number))
                    Saved[next++] = number;
        }
    }
};

struct Step {
    Action Does = Action::Halt;
    Operand A{};
    Operand B{};
    Operand R{};
    bool Takes = false;
    Fresh Reuses = Fresh::Neither;
    uint8_t Handler = HandlerOf(Action::Halt, Fresh::Neither);
    Condition When{};
    bool IsLastUseOfA = false; // Nothing reads that register afterwards.
    bool IsLastUseOfB = false;
    bool IsLastUseOfR = false; // Nothing reads it before it is written again.
    // Of a call that leaves its result on the stack: the next step is a call that saves the same registers, which stay
    // saved from one to the other. No step between them could read them, and on the return the registers hold what
    // the next function may find there.
    bool KeepsSaved = false;
    int32_t Number = 0; // of a jump: the index of the step that it goes to
    int32_t Origin = 0; // the index of the instruction that a fault in this step is blamed on
    union {
        const Step* Target;
        CallSite* Site;
        const TVelkarnRegisterSet* LetGo; // of a Return, if it lets go of some registers: which ones
        const std::exception_ptr* Error;
        const TVelkarnHostObjectType* HostType;
        const TVelkarnHostCallableBase* Callable;
        TVelkarnLibraryProperty* Property;
        int64_t Field;
    } On{};
    Address AtA{}, AtB{}, AtR{}; // The program keeps them up to date when the stack moves.
};

constexpr Holds HoldsAtMost(const Step& step, Fresh operand) {
    if (Reads(step.Does, operand) != Number::None)
        return Holds::Nothing;
    if (step.Does == Action::Concatenate || step.Does == Action::CompareStrings)
        return Holds::String;
    if ((step.Does != Action::PackArgument && step.Does != Action::AddArgument) || operand != Fresh::A)
        return Holds::Anything;
    switch (step.Number) {
    case tiVA_S:
    case tiVAT_S: return Holds::String;
    case tiVA_X:
    case tiVAT_X: return Holds::Anything;
    default: return Holds::Nothing;
    }
}

// The steps of one module. The last one is a Halt.
struct StepList {
    std::vector<Step> Steps;
    std::vector<int32_t> Starts; // by instruction: its first step, or -1 if folding has left no way in there
};

} // namespace velkarn
