// The loop that runs steps. Step.h says what each action does. While it runs:
//   - the hot state is the members of a local Interpreter, and everything that touches them is inlined, so that they
//     live in the processor's registers;
//   - the stack's own record of its end is stale, except where an action is about to do what can fail;
//   - an action reads its operands before it writes its result, since they may be the same place;
//   - types and stack depths are not checked: the compiler has done that.
#include "engine/machine/ArgumentPacking.h"
#include "engine/machine/VirtualMachine.h"
#include "engine/values/Arithmetic.h"

#define INLINE [[gnu::always_inline]]

namespace velkarn {
namespace {

// A NaN on either side counts as less.
template <class T>
CompareFlags Compare(T a, T b) {
    return CompareFlags(LessFlag - (a >= b) * (LessFlag - EqualFlag) + (a > b) * (GreaterFlag - EqualFlag));
}

// A long double holds every int exactly. Here a NaN counts as the lesser side.
CompareFlags CompareWithFloat(long double a, long double b) {
    return b >= a ? Compare(a, b) : GreaterFlag;
}

[[noreturn, gnu::noinline]] void FailWithoutFrame() {
    throw EVelkarnRuntimeException("There is no call to return from.");
}

} // namespace

class Interpreter {
public:
    INLINE Interpreter(TVelkarnVirtualMachine& machine, const Step* first)
        : machine_(machine), step_(first), end_(machine.stack_.end_) {
        Locate();
    }

    INLINE Action NextAction() const { return step_->Does; }

    // An action that returns nothing is followed by the next step. The others say whether they have jumped.
    template <auto action>
    INLINE bool Perform() {
        if constexpr (std::is_void_v<decltype((this->*action)())>)
            (this->*action)();
        else if ((this->*action)())
            return true;
        ++step_;
        return false;
    }

    // clang-format off
    INLINE void Halt()            { Publish(); }
    INLINE void Fault()           { Publish(); std::rethrow_exception(*step_->On.Error); }
    INLINE void MarkTop()         { machine_.program_.LocateOperands(const_cast<Step&>(step_[1]), end_ - 1); }
    INLINE void CheckGlobal()     { Publish(); machine_.CheckGlobal(step_->Number); }

    INLINE void Load()            { R() = AOrTake(); }
    INLINE void Clear()           { R().Release(); }
    INLINE void Push()            { PushValue(AOrTake()); }
    INLINE void PushObject()      { Publish(); PushValue(MakeExtValue(*step_->On.HostType, step_->On.HostType->CreateInstance())); }
    INLINE void PopInto()         { R() = std::move(end_[-1]); Drop(1); }
    INLINE void Pop()             { end_ = TVelkarnStack::Drop(end_, machine_.stack_.EndAfterPop(end_, step_->Number)); }

    INLINE void IntToFloat()      { R().SetFloat(static_cast<double>(IntA())); }
    INLINE void NegateInt()       { R().SetInt(WrappingNegate(IntA())); }
    INLINE void NegateFloat()     { R().SetFloat(-FloatA()); }
    INLINE void Not()             { R().SetInt(~IntA()); }
    INLINE void BoolNot()         { R().SetInt(IntA() == 0); }
    INLINE void AddInt()          { R().SetInt(WrappingAdd(IntA(), IntB())); }
    INLINE void AddFloat()        { R().SetFloat(FloatA() + FloatB()); }
    INLINE void Concatenate()     { Publish(); R().SetConcatenation(A(), B()); }
    INLINE void SubtractInt()     { R().SetInt(WrappingSubtract(IntA(), IntB())); }
    INLINE void SubtractFloat()   { R().SetFloat(FloatA() - FloatB()); }
    INLINE void MultiplyInt()     { R().SetInt(WrappingMultiply(IntA(), IntB())); }
    INLINE void MultiplyFloat()   { R().SetFloat(FloatA() * FloatB()); }
    INLINE void DivideInt()       { Publish(); R().SetInt(Quotient(IntA(), IntB())); }
    INLINE void DivideFloat()     { R().SetFloat(FloatA() / FloatB()); }
    INLINE void Modulo()          { Publish(); R().SetInt(Remainder(IntA(), IntB())); }
    INLINE void And()             { R().SetInt(IntA() & IntB()); }
    INLINE void Or()              { R().SetInt(IntA() | IntB()); }
    INLINE void Xor()             { R().SetInt(IntA() ^ IntB()); }
    INLINE void ShiftLeft()       { R().SetInt(velkarn::ShiftLeft(IntA(), IntB())); }
    INLINE void ShiftRight()      { R().SetInt(velkarn::ShiftRight(IntA(), IntB())); }

    INLINE void CompareInts()     { R().SetInt(Compare(IntA(), IntB())); }
    INLINE void CompareFloats()   { R().SetInt(Compare(FloatA(), FloatB())); }
    INLINE void CompareIntFloat() { R().SetInt(CompareWithFloat(IntA(), FloatB())); }
    INLINE void CompareFloatInt() { R().SetInt(Compare<long double>(FloatA(), IntB())); }
    INLINE void CompareStrings()  { R().SetInt(Compare(A().StringValue().compare(B().StringValue()), 0)); }
    INLINE void TestFlags()       { R().SetInt(step_->When.Holds(IntA())); }
    INLINE void TestInts()        { R().SetInt(step_->When.Holds(Compare(IntA(), IntB()))); }
    INLINE void TestFloats()      { R().SetInt(step_->When.Holds(Compare(FloatA(), FloatB()))); }
    INLINE bool Jump()            { return GoTo(step_->On.Target); }
    INLINE bool BranchOnFlags()   { return step_->When.Holds(IntA()) && Jump(); }
    INLINE bool BranchOnInts()    { return step_->When.Holds(Compare(IntA(), IntB())) && Jump(); }
    INLINE bool BranchOnFloats()  { return step_->When.Holds(Compare(FloatA(), FloatB())) && Jump(); }

    INLINE void GetProperty()     { Publish(); R() = step_->On.Property->GetValue(); }
    INLINE void SetProperty()     { Publish(); step_->On.Property->SetValue(A()); TakeA(); }
    INLINE void GetField()        { Publish(); R() = B().HostType().GetFieldValue(B(), step_->On.Field); }
    INLINE void SetField()        { Publish(); B().HostType().SetFieldValue(B(), A(), step_->On.Field); TakeA(); }
    INLINE void SetElement()      { Publish(); B().HostType().SetIndexedValue(B(), end_[-1], A()); TakeA(); Drop(1); }
    INLINE void ControlByHost()   { Publish(); A().HostType().EnableHostControl(A().Instance()); }
    INLINE void PackArgument()    { Publish(); velkarn::PackArgument(Block(), TVelkarnInstructionCode(step_->Number), A()); }
    INLINE void AddArgument()     { Publish(); Block().ValueBuffer.push_back(AOrTake()); }
    // clang-format on

    INLINE void GetElement() {
        Publish();
        TVelkarnValue element = B().HostType().GetIndexedValue(B(), A());
        TakeA();
        R() = std::move(element);
    }

    INLINE void CallHost() {
        Publish();
        static_cast<const TVelkarnHostFunctionBase*>(step_->On.Callable)->CallFromVirtualMachine(end_ - 1);
        Drop(step_->Number);
    }

    INLINE void CallMethod() {
        Publish();
        static_cast<const TVelkarnHostMethodBase*>(step_->On.Callable)->CallFromVirtualMachine(A().Instance(), end_ - 1);
        Drop(step_->Number);
    }

    INLINE bool Call() {
        Publish();
        CallSite& site = *step_->On.Site;
        if (machine_.frames_.size() >= TVelkarnVirtualMachine::MaxCallDepth) [[unlikely]]
            FailStackOverflow();
        const auto index = static_cast<int32_t>(end_ - machine_.stack_.Bottom());
        PushValue({});
        machine_.frames_.push_back({step_, index, site.ParameterCount, site.HasResult});
        frame_ = Address::FrameWord(end_, -1);
        for (const TVelkarnRegister number : site.SavedRegisters)
            machine_.savedRegisters_.push_back(std::move(machine_.registers_[number]));
        return GoTo(TargetOf(site));
    }

    INLINE bool CallInFrame() {
        Publish();
        CurrentFrame().ParameterCount += step_->On.Site->ParameterCount;
        CurrentFrame().HasResult = step_->On.Site->HasResult;
        return GoTo(TargetOf(*step_->On.Site));
    }

    INLINE bool Return() {
        const auto& frame = CurrentFrame();
        const Step* call = frame.Call;
        const bool hasResult = frame.HasResult;
        TVelkarnValue result = hasResult ? AOrTake() : TVelkarnValue();
        end_ = TVelkarnStack::Drop(end_, machine_.stack_.Bottom() + frame.Index - frame.ParameterCount);
        machine_.frames_.pop_back();
        LocateFrame();

        const std::vector<TVelkarnRegister>& saved = call->On.Site->SavedRegisters;
        for (auto number = saved.rbegin(); number != saved.rend(); ++number) {
            machine_.registers_[*number] = std::move(machine_.savedRegisters_.back());
            machine_.savedRegisters_.pop_back();
        }
        if (call->R.In != Area::None)
            call->AtR.Resolve(frame_) = std::move(result);
        else if (hasResult)
            std::construct_at(end_++, std::move(result));
        return GoTo(call + 1);
    }

private:
    INLINE TVelkarnValue& A() const { return step_->AtA.Resolve(frame_); }
    INLINE TVelkarnValue& B() const { return step_->AtB.Resolve(frame_); }
    INLINE TVelkarnValue& R() const { return step_->AtR.Resolve(frame_); }
    INLINE int64_t IntA() const { return A().IntValue(); }
    INLINE int64_t IntB() const { return B().IntValue(); }
    INLINE double FloatA() const { return A().FloatValue(); }
    INLINE double FloatB() const { return B().FloatValue(); }
    INLINE TVelkarnArgumentBlock& Block() const { return TVelkarnArgumentBlock::Of(end_[-1]); }

    INLINE TVelkarnValue AOrTake() const {
        TVelkarnValue& a = A();
        return a.Owns() && step_->Takes ? std::move(a) : TVelkarnValue(a);
    }
    INLINE void TakeA() const {
        if (step_->Takes)
            A().Release();
    }

    // Tells the machine where things stand, for the case that the step fails.
    INLINE void Publish() const {
        machine_.currentStep_ = step_;
        machine_.stack_.end_ = end_;
    }

    INLINE bool GoTo(const Step* target) {
        step_ = target;
        return true;
    }

    INLINE const Step* TargetOf(CallSite& site) const {
        if (!site.Target) [[unlikely]]
            site.Target = machine_.program_.StepAt(site.Module, site.Entry);
        return site.Target;
    }

    INLINE TVelkarnVirtualMachine::TVelkarnCallFrame& CurrentFrame() const {
        if (machine_.frames_.empty()) [[unlikely]] {
            Publish();
            FailWithoutFrame();
        }
        return machine_.frames_.back();
    }

    INLINE void Drop(int32_t count) { end_ = TVelkarnStack::Drop(end_, end_ - count); }

    INLINE void PushValue(TVelkarnValue value) {
        std::construct_at(end_++, std::move(value));
        if (end_ == machine_.stack_.Limit()) [[unlikely]] {
            Publish();
            machine_.stack_.Grow();
            end_ = machine_.stack_.end_;
            Locate();
        }
    }

    INLINE void LocateFrame() {
        const auto& frames = machine_.frames_;
        frame_ = Address::FrameWord(machine_.stack_.Bottom(), frames.empty() ? -1 : frames.back().Index);
    }

    INLINE void Locate() {
        machine_.program_.Locate(machine_.registers_.data(), machine_.stack_.Bottom());
        LocateFrame();
    }

    TVelkarnVirtualMachine& machine_;
    const Step* step_;
    TVelkarnValue* end_; // of the stack
    intptr_t frame_;
};

void TVelkarnVirtualMachine::Interpret(const Step* first) {
    static const void* const Labels[] = {
#define X(name) &&name,
        VELKARN_ACTIONS(X)
#undef X
    };
    Interpreter interpreter(*this, first);

    // Each way out of each action has a jump of its own, so that the processor learns what tends to follow it.
#define DISPATCH goto* Labels[size_t(interpreter.NextAction())]
#define X(name)                                                                                                        \
    name:                                                                                                              \
    if (interpreter.Perform<&Interpreter::name>())                                                                     \
        DISPATCH;                                                                                                      \
    if (Action::name == Action::Halt)                                                                                  \
        return;                                                                                                        \
    DISPATCH;

    DISPATCH;
    VELKARN_ACTIONS(X)
}

} // namespace velkarn
