// The loop that runs steps. Step.h says what each action does. While the loop runs:
//   - `end` is one past the top of the stack, and the stack's own record of that is stale;
//   - `areas` holds the address that the offsets of each area count from;
//   - a step reads its operands before it writes its result, since they may be the same place;
//   - no object with a destructor lives across a jump to the next step, which would not run it;
//   - types and stack depths are not checked: the compiler has done that.
#include "engine/machine/ArgumentPacking.h"
#include "engine/machine/VirtualMachine.h"
#include "engine/values/Arithmetic.h"

namespace velkarn {
namespace {

// A NaN on either side counts as less.
template <class T>
CompareFlags Compare(T a, T b) {
    if constexpr (std::is_integral_v<T>)
        return CompareFlags(EqualFlag + (a > b) * (GreaterFlag - EqualFlag) + (a < b) * (LessFlag - EqualFlag));
    else
        return CompareFlags(LessFlag - (a >= b) * (LessFlag - EqualFlag) + (a > b) * (GreaterFlag - EqualFlag));
}

// A long double holds every int exactly. Here a NaN counts as the lesser side.
CompareFlags CompareIntWithFloat(long double a, long double b) {
    return b >= a ? Compare(a, b) : GreaterFlag;
}

[[noreturn]] void FailWithoutFrame() {
    throw EVelkarnRuntimeException("There is no call to return from.");
}

} // namespace

#define INLINE __attribute__((always_inline))

void TVelkarnVirtualMachine::Run(const Step* step) {
    TVelkarnValue* end = stack_.end_;
    TVelkarnValue* limit = stack_.Limit();
    TVelkarnValue* areas[size_t(Area::Top) + 1] = {};

    const auto area = [&](Area which) INLINE -> TVelkarnValue*& { return areas[size_t(which)]; };
    const auto at = [&](Operand operand) INLINE -> TVelkarnValue& {
        return *reinterpret_cast<TVelkarnValue*>(reinterpret_cast<char*>(area(operand.In)) + operand.Offset);
    };
    const auto a = [&]() INLINE -> TVelkarnValue& { return at(step->A); };
    const auto b = [&]() INLINE -> TVelkarnValue& { return at(step->B); };
    const auto r = [&]() INLINE -> TVelkarnValue& { return at(step->R); };
    const auto aOrTake = [&]() INLINE { return a().Owns() && step->Takes ? std::move(a()) : TVelkarnValue(a()); };

    const auto locateFrame = [&]() INLINE {
        area(Area::Frame) = area(Area::Bottom) + (frames_.empty() ? -1 : frames_.back().Index);
    };
    const auto locateAreas = [&]() INLINE {
        area(Area::Registers) = registers_.data();
        area(Area::Constants) = program_.Constants();
        area(Area::Bottom) = stack_.Bottom();
        locateFrame();
    };
    const auto push = [&](TVelkarnValue value) INLINE {
        std::construct_at(end++, std::move(value));
        if (end == limit) [[unlikely]] {
            stack_.Grow();
            end = stack_.end_;
            limit = stack_.Limit();
            locateAreas();
        }
    };
    const auto drop = [&](int64_t count) INLINE { end = TVelkarnStack::Drop(end, end - count); };
    const auto targetOf = [&](CallSite& site) INLINE {
        if (!site.Target) [[unlikely]] {
            site.Target = program_.StepAt(site.Module, site.Entry);
            locateAreas();
        }
        return site.Target;
    };

    const auto call = [&]() INLINE {
        CallSite& site = *step->On.Site;
        const Step* target = targetOf(site);
        if (frames_.size() >= MaxCallDepth) [[unlikely]]
            throw EStackOverflow("Stack overflow");
        push({});
        area(Area::Frame) = end - 1;
        frames_.push_back({step, int32_t(end - 1 - area(Area::Bottom)), site.ParameterCount, site.HasResult});
        for (const TVelkarnRegister number : site.SavedRegisters)
            savedRegisters_.push_back(std::move(registers_[number]));
        return target;
    };
    const auto currentFrame = [&]() INLINE -> TVelkarnCallFrame& {
        if (frames_.empty()) [[unlikely]]
            FailWithoutFrame();
        return frames_.back();
    };
    const auto leave = [&]() INLINE {
        const TVelkarnCallFrame& frame = currentFrame();
        const Step* caller = frame.Call;
        const bool hasResult = frame.HasResult;
        TVelkarnValue result = hasResult ? aOrTake() : TVelkarnValue();
        end = TVelkarnStack::Drop(end, area(Area::Frame) - frame.ParameterCount);
        frames_.pop_back();
        locateFrame();
        const std::vector<TVelkarnRegister>& saved = caller->On.Site->SavedRegisters;
        for (auto number = saved.rbegin(); number != saved.rend(); ++number) {
            registers_[*number] = std::move(savedRegisters_.back());
            savedRegisters_.pop_back();
        }
        if (caller->R.In != Area::None)
            at(caller->R) = std::move(result);
        else if (hasResult)
            std::construct_at(end++, std::move(result));
        return caller + 1;
    };

    const auto function = [&]() INLINE { return static_cast<const TVelkarnHostFunctionBase*>(step->On.Callable); };
    const auto method = [&]() INLINE { return static_cast<const TVelkarnHostMethodBase*>(step->On.Callable); };
    const auto block = [&]() INLINE -> TVelkarnArgumentBlock& { return TVelkarnArgumentBlock::Of(end[-1]); };
    const auto consumeA = [&]() INLINE {
        if (step->Takes)
            a().Release();
    };
    const auto compareInts = [&]() INLINE { return Compare(a().IntValue(), b().IntValue()); };
    const auto compareFloats = [&]() INLINE { return Compare(a().FloatValue(), b().FloatValue()); };

    locateAreas();
    isRunning_ = true;
    try {
        static const void* const Labels[] = {
#define X(name) &&name,
            VELKARN_ACTIONS(X)
#undef X
        };

        // Each action ends in a jump of its own, so that the processor learns what tends to follow it.
#define GO(next) goto* Labels[size_t((step = (next))->Does)]
#define DO(name, ...)                                                                                                  \
    name : { __VA_ARGS__; }                                                                                            \
    GO(step + 1)
#define BRANCH(name, flags)                                                                                            \
    name:                                                                                                              \
    if (step->When.Holds(flags))                                                                                       \
        GO(step->On.Target);                                                                                           \
    GO(step + 1)

        // clang-format off
        GO(step);

        DO(Fault,           std::rethrow_exception(*step->On.Error));
        DO(MarkTop,         area(Area::Top) = end - 1);
        DO(CheckGlobal,     CheckGlobal(step->Number, int32_t(end - area(Area::Bottom))));

        DO(Load,            r() = aOrTake());
        DO(Clear,           r().Release());
        DO(Push,            push(aOrTake()));
        DO(PushObject,      push(MakeExtValue(*step->On.HostType, step->On.HostType->CreateInstance())));
        DO(PopInto,         r() = std::move(end[-1]); drop(1));
        DO(Pop,             end = TVelkarnStack::Drop(end, stack_.EndAfterPop(end, step->Number)));

        DO(IntToFloat,      r().SetFloat(static_cast<double>(a().IntValue())));
        DO(NegateInt,       r().SetInt(WrappingNegate(a().IntValue())));
        DO(NegateFloat,     r().SetFloat(-a().FloatValue()));
        DO(Not,             r().SetInt(~a().IntValue()));
        DO(BoolNot,         r().SetInt(a().IntValue() == 0));
        DO(AddInt,          r().SetInt(WrappingAdd(a().IntValue(), b().IntValue())));
        DO(AddFloat,        r().SetFloat(a().FloatValue() + b().FloatValue()));
        DO(Concatenate,     r().SetConcatenation(a(), b()));
        DO(SubtractInt,     r().SetInt(WrappingSubtract(a().IntValue(), b().IntValue())));
        DO(SubtractFloat,   r().SetFloat(a().FloatValue() - b().FloatValue()));
        DO(MultiplyInt,     r().SetInt(WrappingMultiply(a().IntValue(), b().IntValue())));
        DO(MultiplyFloat,   r().SetFloat(a().FloatValue() * b().FloatValue()));
        DO(DivideInt,       r().SetInt(Quotient(a().IntValue(), b().IntValue())));
        DO(DivideFloat,     r().SetFloat(a().FloatValue() / b().FloatValue()));
        DO(Modulo,          r().SetInt(Remainder(a().IntValue(), b().IntValue())));
        DO(And,             r().SetInt(a().IntValue() & b().IntValue()));
        DO(Or,              r().SetInt(a().IntValue() | b().IntValue()));
        DO(Xor,             r().SetInt(a().IntValue() ^ b().IntValue()));
        DO(ShiftLeft,       r().SetInt(ShiftLeft(a().IntValue(), b().IntValue())));
        DO(ShiftRight,      r().SetInt(ShiftRight(a().IntValue(), b().IntValue())));

        DO(CompareInts,     r().SetInt(compareInts()));
        DO(CompareFloats,   r().SetInt(compareFloats()));
        DO(CompareIntFloat, r().SetInt(CompareIntWithFloat(a().IntValue(), b().FloatValue())));
        DO(CompareFloatInt, r().SetInt(Compare<long double>(a().FloatValue(), b().IntValue())));
        DO(CompareStrings,  r().SetInt(Compare(a().StringValue().compare(b().StringValue()), 0)));
        DO(TestFlags,       r().SetInt(step->When.Holds(a().IntValue())));
        DO(TestInts,        r().SetInt(step->When.Holds(compareInts())));
        DO(TestFloats,      r().SetInt(step->When.Holds(compareFloats())));
        BRANCH(BranchOnFlags,  a().IntValue());
        BRANCH(BranchOnInts,   compareInts());
        BRANCH(BranchOnFloats, compareFloats());

        DO(CallHost,        function()->CallFromVirtualMachine(end - 1); drop(step->Number));
        DO(CallMethod,      method()->CallFromVirtualMachine(a().Instance(), end - 1); drop(step->Number));
        DO(GetProperty,     r() = step->On.Property->GetValue());
        DO(SetProperty,     step->On.Property->SetValue(a()); consumeA());
        DO(GetField,        r() = b().HostType().GetFieldValue(b(), step->On.Field));
        DO(SetField,        b().HostType().SetFieldValue(b(), a(), step->On.Field); consumeA());
        DO(GetElement,      auto element = b().HostType().GetIndexedValue(b(), a()); consumeA(); r() = std::move(element));
        DO(SetElement,      b().HostType().SetIndexedValue(b(), end[-1], a()); consumeA(); drop(1));
        DO(ControlByHost,   a().HostType().EnableHostControl(a().Instance()));
        DO(PackArgument,    PackArgument(block(), TVelkarnInstructionCode(step->Number), a()));
        DO(AddArgument,     block().ValueBuffer.push_back(aOrTake()));

    Jump:
        GO(step->On.Target);
    Call:
        GO(call());
    CallInFrame:
        currentFrame().ParameterCount += step->On.Site->ParameterCount;
        currentFrame().HasResult = step->On.Site->HasResult;
        GO(targetOf(*step->On.Site));
    Return:
        GO(leave());
    Halt:
        stack_.end_ = end;
        isRunning_ = false;
        // clang-format on
    } catch (...) {
        stack_.end_ = std::min(end, limit - 1); // A push that found no room has been taken back.
        isRunning_ = false;
        hasFaulted_ = true;
        FailAt(step);
    }
}

} // namespace velkarn
