// The loop that runs steps. Step.h says what each action does. While it runs:
//   - the hot state is the members of a local Interpreter, and everything that touches them is inlined, so that they
//     live in the processor's registers;
//   - the stack's own record of its end is stale, except where an action is about to do what can fail;
//   - an action reads its operands before it writes its result, since they may be the same place;
//   - types and stack depths are not checked: the compiler has done that.
#include "engine/machine/ArgumentPacking.h"
#include "engine/machine/VirtualMachine.h"
#include "engine/values/Arithmetic.h"
#include "engine/values/Comparison.h"
#include "platform/StopRequest.h"

#define INLINE [[gnu::always_inline]]

namespace velkarn {
namespace {

[[noreturn, gnu::noinline]] void FailWithoutFrame() {
    throw EVelkarnRuntimeException("There is no call to return from.");
}

[[noreturn, gnu::noinline]] void FailStopped() {
    throw EVelkarnScriptStopped(platform::DescribeStop(platform::StopRequest()));
}

} // namespace

class Interpreter {
public:
    INLINE Interpreter(TVelkarnVirtualMachine& machine, const Step* first)
        : machine_(machine), step_(first), end_(machine.stack_.end_) {
        Locate();
    }

    INLINE size_t NextHandler() const { return step_->Handler; }

    // A handler is Begin, one of the actions below, and then Advance unless that has jumped.
    INLINE void Begin(Fresh fresh) {
        fresh_ = fresh;
        freshFloat_ = lastFloat_;
        lastFloat_ = 0; // No call preserves a float register, so a value that lived on would be kept in memory.
        hasJumped_ = false;
    }
    INLINE bool HasJumped() const { return hasJumped_; }
    INLINE void Advance() { ++step_; }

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

    INLINE void IntToFloat()      { SetFloat(ToFloat(IntA())); }
    INLINE void NegateInt()       { SetInt(WrappingNegate(IntA())); }
    INLINE void NegateFloat()     { SetFloat(-FloatA()); }
    INLINE void Not()             { SetInt(~IntA()); }
    INLINE void BoolNot()         { SetInt(IntA() == 0); }
    INLINE void AddInt()          { SetInt(WrappingAdd(IntA(), IntB())); }
    INLINE void AddFloat()        { SetFloat(FloatA() + FloatB()); }
    INLINE void Concatenate()     { Publish(); R().SetConcatenation(A(), B()); }
    INLINE void SubtractInt()     { SetInt(WrappingSubtract(IntA(), IntB())); }
    INLINE void SubtractFloat()   { SetFloat(FloatA() - FloatB()); }
    INLINE void MultiplyInt()     { SetInt(WrappingMultiply(IntA(), IntB())); }
    INLINE void MultiplyFloat()   { SetFloat(FloatA() * FloatB()); }
    INLINE void DivideInt()       { Publish(); SetInt(Quotient(IntA(), IntB())); }
    INLINE void DivideFloat()     { SetFloat(FloatA() / FloatB()); }
    INLINE void Modulo()          { Publish(); SetInt(Remainder(IntA(), IntB())); }
    INLINE void And()             { SetInt(IntA() & IntB()); }
    INLINE void Or()              { SetInt(IntA() | IntB()); }
    INLINE void Xor()             { SetInt(IntA() ^ IntB()); }
    INLINE void ShiftLeft()       { SetInt(velkarn::ShiftLeft(IntA(), IntB())); }
    INLINE void ShiftRight()      { SetInt(velkarn::ShiftRight(IntA(), IntB())); }

    INLINE void CompareInts()     { SetInt(Compare(IntA(), IntB())); }
    INLINE void CompareFloats()   { SetInt(Compare(FloatA(), FloatB())); }
    INLINE void CompareIntFloat() { SetInt(CompareIntWithFloat(IntA(), FloatB())); }
    INLINE void CompareFloatInt() { SetInt(CompareFloatWithInt(FloatA(), IntB())); }
    INLINE void CompareStrings()  { SetInt(CompareTexts(A().StringValue(), B().StringValue())); }
    INLINE void TestFlags()       { SetInt(step_->When.Holds(IntA())); }
    INLINE void TestInts()        { SetInt(step_->When.Holds(Compare(IntA(), IntB()))); }
    INLINE void TestFloats()      { SetInt(step_->When.Holds(Compare(FloatA(), FloatB()))); }
    INLINE void Jump()            { StopIfAsked(step_->On.Target <= step_); GoTo(step_->On.Target); }
    INLINE void BranchOnFlags()   { BranchOn(IntA()); }
    INLINE void BranchOnInts()    { BranchOn(Compare(IntA(), IntB())); }
    INLINE void BranchOnFloats()  { BranchOn(Compare(FloatA(), FloatB())); }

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
        FinishHostCall();
    }

    INLINE void CallMethod() {
        Publish();
        static_cast<const TVelkarnHostMethodBase*>(step_->On.Callable)
            ->CallFromVirtualMachine(A().Instance(), end_ - 1);
        FinishHostCall();
    }

    INLINE void Call() {
        Publish();
        StopIfAsked();
        CallSite& site = *step_->On.Site;
        if (machine_.frames_.size() >= TVelkarnVirtualMachine::MaxCallDepth) [[unlikely]]
            FailStackOverflow();
        if (site.LetGo) [[unlikely]]
            LetGo(*site.LetGo);
        const auto index = static_cast<int32_t>(end_ - machine_.stack_.Bottom());
        PushValue({});
        machine_.frames_.push_back({step_, index, site.ParameterCount, site.HasResult});
        frame_ = Address::FrameWord(end_, -1);
        if (machine_.savedKept_) [[unlikely]]
            machine_.savedKept_ = false;
        else
            Save(site);
        GoTo(TargetOf(site));
    }

    INLINE void CallInFrame() {
        Publish();
        StopIfAsked();
        if (step_->On.Site->LetGo)
            LetGo(*step_->On.Site->LetGo);
        CurrentFrame().ParameterCount += step_->On.Site->ParameterCount;
        CurrentFrame().HasResult = step_->On.Site->HasResult;
        GoTo(TargetOf(*step_->On.Site));
    }

    INLINE void Return() {
        const auto& frame = CurrentFrame();
        const Step* call = frame.Call;
        const bool hasResult = frame.HasResult;
        TVelkarnValue result = hasResult ? AOrTake() : TVelkarnValue();
        if (step_->On.LetGo) [[unlikely]]
            LetGo(*step_->On.LetGo);
        end_ = TVelkarnStack::Drop(end_, machine_.stack_.Bottom() + frame.Index - frame.ParameterCount);
        machine_.frames_.pop_back();
        LocateFrame();

        // The next call finds them saved.
        if (call->KeepsSaved) [[unlikely]]
            machine_.savedKept_ = true;
        else
            Restore(*call->On.Site);
        if (call->R.In != Area::None)
            call->AtR.Resolve(frame_) = std::move(result);
        else if (hasResult)
            std::construct_at(end_++, std::move(result));
        GoTo(call + 1);
    }

private:
    INLINE TVelkarnValue& A() const { return step_->AtA.Resolve(frame_); }
    INLINE TVelkarnValue& B() const { return step_->AtB.Resolve(frame_); }
    INLINE TVelkarnValue& R() const { return step_->AtR.Resolve(frame_); }
    INLINE int64_t IntA() const { return fresh_ == Fresh::A ? lastInt_ : A().IntValue(); }
    INLINE int64_t IntB() const { return fresh_ == Fresh::B ? lastInt_ : B().IntValue(); }
    INLINE double FloatA() const { return fresh_ == Fresh::A ? freshFloat_ : A().FloatValue(); }
    INLINE double FloatB() const { return fresh_ == Fresh::B ? freshFloat_ : B().FloatValue(); }
    INLINE TVelkarnArgumentBlock& Block() const { return TVelkarnArgumentBlock::Of(end_[-1]); }

    INLINE void SetInt(int64_t number) { R().SetInt(lastInt_ = number); }
    INLINE void SetFloat(double number) { R().SetFloat(lastFloat_ = number); }

    INLINE TVelkarnValue AOrTake() const {
        TVelkarnValue& a = A();
        if (a.Owns() && step_->Takes) [[unlikely]]
            return std::move(a);
        return a;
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

    // Every loop goes back or calls, so a script that runs without end meets this. It costs a load where it does.
    INLINE void StopIfAsked(bool goesBack = true) const {
        if (goesBack && platform::StopRequest() != 0) [[unlikely]] {
            Publish();
            FailStopped();
        }
    }

    INLINE void GoTo(const Step* target) {
        step_ = target;
        hasJumped_ = true;
    }
    INLINE void BranchOn(uint32_t flags) {
        if (step_->When.Holds(flags))
            Jump();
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

    // A string or an object that a function is done with goes where a function ends or another begins, so that the
    // next one finds its registers owning nothing.
    // No lambda here: one that was not inlined would keep the hot state out of the processor's registers.
    INLINE void LetGo(const TVelkarnRegisterSet& numbers) const {
        const std::span<const uint64_t> words = numbers.Words();
        for (size_t word = 0; word < words.size(); ++word)
            for (uint64_t bits = words[word]; bits; bits &= bits - 1)
                machine_.registers_[word * 64 + std::countr_zero(bits)].Release();
    }

    // The registers that a call keeps for its caller, in rising order, which it leaves nil. Many are moved out of line.
    INLINE void Save(const CallSite& site) const {
        auto& saved = machine_.stack_.saved_;
        if (site.SavedCount > CallSite::FewSaved) [[unlikely]]
            return saved.Save(machine_.registers_.data(), *site.SavedRegisters);
        TVelkarnValue* to = saved.Add(site.SavedCount);
        for (size_t index = 0; index < site.SavedCount; ++index)
            TVelkarnValue::MoveToRaw(&machine_.registers_[site.Saved[index]], 1, to++);
    }
    INLINE void Restore(const CallSite& site) const {
        auto& saved = machine_.stack_.saved_;
        if (site.SavedCount > CallSite::FewSaved) [[unlikely]]
            return saved.Restore(machine_.registers_.data(), *site.SavedRegisters);
        TVelkarnValue* from = saved.Take(site.SavedCount);
        for (size_t index = 0; index < site.SavedCount; ++index) {
            TVelkarnValue& to = machine_.registers_[site.Saved[index]];
            to.Release();
            TVelkarnValue::MoveFromRaw(from++, 1, &to);
        }
    }

    INLINE void Drop(int32_t count) { end_ = TVelkarnStack::Drop(end_, end_ - count); }

    INLINE void FinishHostCall() {
        Drop(step_->Number);
        if (step_->R.In != Area::None)
            PopInto();
    }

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
    int64_t lastInt_ = 0;
    double lastFloat_ = 0;
    // These only last for one handler, and the C++ compiler works them away.
    Fresh fresh_ = Fresh::Neither;
    double freshFloat_ = 0;
    bool hasJumped_ = false;
};

void TVelkarnVirtualMachine::Interpret(const Step* first) {
    static const void* const Handlers[] = {
#define X(name) &&name##Neither, &&name##A, &&name##B,
        VELKARN_ACTIONS(X)
#undef X
    };
    Interpreter interpreter(*this, first);

    // Each way out of each handler has a jump of its own, so that the processor learns what tends to follow it.
    // clang-format off
#define DISPATCH goto *Handlers[interpreter.NextHandler()]
#define HANDLER(name, fresh)                                                                                           \
name##fresh:                                                                                                           \
    if constexpr (Fresh::fresh != Fresh::Neither && !CanUseFreshNumber(Action::name))                                  \
        goto name##Neither;                                                                                            \
    interpreter.Begin(Fresh::fresh);                                                                                   \
    interpreter.name();                                                                                                \
    if (interpreter.HasJumped())                                                                                       \
        DISPATCH;                                                                                                      \
    if (Action::name == Action::Halt)                                                                                  \
        return;                                                                                                        \
    interpreter.Advance();                                                                                             \
    DISPATCH;
#define X(name) HANDLER(name, Neither) HANDLER(name, A) HANDLER(name, B)
    // clang-format on

    DISPATCH;
    VELKARN_ACTIONS(X)
}

} // namespace velkarn
