// The proof is an abstract run of the code: each register and stack entry holds a kind in place of a value, and the
// kinds at a point are the least that cover every way to reach it. Functions are summed up by the kinds of their
// parameters and of their result, and the module's globals by the kinds that the code leaves in them; all of
// these start as "nothing yet" and only ever grow, until another round changes nothing. A check that fails on the way
// fails for good, since the kinds that it saw can only grow.
#include "engine/modules/CodeVerifier.h"

#include "engine/binding/Callable.h"
#include "engine/binding/LibraryProperty.h"
#include "engine/binding/NativeCall.h"
#include "engine/code/Liveness.h"
#include "engine/modules/UnfinishedGlobals.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

namespace velkarn {
namespace {

void Require(bool condition) {
    if (!condition)
        FailCorruptedFile();
}

// What a register or an entry can hold. Nothing means that no value reaches it (a function that has not been seen
// to return), so that every use of it holds; Anything means that nothing is known, so that only copies may use it.
using Kind = uint32_t;
enum : Kind { kNothing, kAnything, kInt, kFloat, kString, kFirstMade };

// An argument block on the stack: its elements are typed, packed by one instruction code, or untyped values.
struct BlockShape {
    bool Typed;
    int32_t Element; // the code that packs them, or -1 while there are none
    int32_t Count;
    auto operator<=>(const BlockShape&) const = default;
};

// Kinds of objects, of known ints and of blocks, each made once.
class KindTable {
public:
    Kind Object(const TVelkarnHostObjectType& type) { return Make(objects_, &type, {Made::Object, &type}); }
    Kind Constant(int64_t number) { return Make(constants_, number, {Made::Constant, nullptr, number}); }
    Kind Block(BlockShape shape) { return Make(blocks_, shape, {Made::Block, nullptr, 0, shape}); }

    Kind Of(const TVelkarnTypeSpec& type) {
        if (type.Kind == tkExtended)
            return Object(type.HostType());
        if (type.Kind != tkBuiltIn)
            return kAnything;
        switch (type.BuiltInType) {
        case btInt: return kInt;
        case btFloat: return kFloat;
        case btString: return kString;
        default: return kAnything;
        }
    }

    const TVelkarnHostObjectType* TypeOf(Kind kind) const {
        return Is(kind, Made::Object) ? MadeOf(kind).Type : nullptr;
    }
    bool IsObject(Kind kind) const { return Is(kind, Made::Object); }
    bool IsConstant(Kind kind) const { return Is(kind, Made::Constant); }
    int64_t NumberOf(Kind kind) const { return MadeOf(kind).Number; }
    std::optional<BlockShape> ShapeOf(Kind kind) const {
        return Is(kind, Made::Block) ? std::optional(MadeOf(kind).Shape) : std::nullopt;
    }

    bool IsInt(Kind kind) const { return kind == kInt || IsConstant(kind); }
    Kind Widened(Kind kind) const { return IsConstant(kind) ? kInt : kind; }
    // Whether letting go of it, or handing it on, can leave nil behind.
    bool Owns(Kind kind) const { return kind == kString || kind == kAnything || IsObject(kind) || ShapeOf(kind); }
    Kind Taken(Kind kind) const { return Owns(kind) ? kAnything : kind; }
    // A copy of an argument block is a new, empty one.
    Kind Copied(Kind kind) {
        const std::optional<BlockShape> shape = ShapeOf(kind);
        return shape ? Block({shape->Typed, -1, 0}) : kind;
    }

    // The type whose questions a host type answers, for a kind that has one.
    std::optional<TVelkarnTypeSpec> SpecOf(Kind kind) const {
        if (IsInt(kind))
            return BuiltInTypeSpec(btInt);
        if (kind == kFloat)
            return BuiltInTypeSpec(btFloat);
        if (kind == kString)
            return BuiltInTypeSpec(btString);
        if (const TVelkarnHostObjectType* type = TypeOf(kind))
            return ExtTypeSpec(*type);
        return std::nullopt;
    }

    // Whether a value of the first kind is always one of the second. An object of a descendant's type will do.
    bool Fits(Kind actual, Kind required) const {
        if (actual == required || actual == kNothing || required == kAnything)
            return true;
        if (required == kInt)
            return IsInt(actual);
        return IsObject(actual) && IsObject(required) &&
               TypeSpecsCompatible(ExtTypeSpec(*TypeOf(actual)), ExtTypeSpec(*TypeOf(required)));
    }

    // Whether a value of the first kind will do where one of the second is needed. Nothing is needed where the
    // requirement comes from a value that cannot be there.
    bool Serves(Kind actual, Kind required) const { return required == kNothing || Fits(actual, required); }

    Kind Join(Kind a, Kind b) const {
        if (Fits(a, b))
            return b;
        if (Fits(b, a))
            return a;
        return IsInt(a) && IsInt(b) ? kInt : kAnything;
    }

private:
    struct Made {
        enum Sort : uint8_t { Object, Constant, Block };
        Sort Is;
        const TVelkarnHostObjectType* Type = nullptr;
        int64_t Number = 0;
        BlockShape Shape{};
    };

    bool Is(Kind kind, Made::Sort sort) const { return kind >= kFirstMade && MadeOf(kind).Is == sort; }
    const Made& MadeOf(Kind kind) const { return made_[kind - kFirstMade]; }

    template <class Key>
    Kind Make(std::map<Key, Kind>& index, const Key& key, Made made) {
        const auto [place, isNew] = index.try_emplace(key, static_cast<Kind>(kFirstMade + made_.size()));
        if (isNew)
            made_.push_back(made);
        return place->second;
    }

    std::vector<Made> made_;
    std::map<const TVelkarnHostObjectType*, Kind> objects_;
    std::map<int64_t, Kind> constants_;
    std::map<BlockShape, Kind> blocks_;
};

// The code that packs an element of a typed list of this type, or -1 for an untyped list.
int32_t ElementCodeOf(TVelkarnVarType type) {
    switch (type) {
    case htI8: return tiVA_I8;
    case htI16: return tiVA_I16;
    case htI32: return tiVA_I32;
    case htI64: return tiVA_I64;
    case htI8S: return tiVA_I8S;
    case htI16S: return tiVA_I16S;
    case htI32S: return tiVA_I32S;
    case htI64S: return tiVA_I64S;
    case htF32: return tiVA_F32;
    case htF64: return tiVA_F64;
    case htF80: return tiVA_F80;
    case htString: return tiVA_S;
    case htExt: return tiVA_X;
    default: return -1;
    }
}

// The kinds at one point. In a function the stack holds its parameters, the entry of its frame and then what it has
// pushed; in the initialisation code it holds the module's globals and what is pushed above them.
struct State {
    std::vector<Kind> Registers;
    std::vector<Kind> Stack;
    // In the initialisation code: the entries below this were there when a function was called that may have written
    // them, as globals.
    size_t Touched = 0;
};

// The initialisation code, or a function by its entry.
struct Context {
    int32_t Entry = 0;
    bool IsInitialisation = false;
    int32_t ParameterCount = 0;
    bool HasResult = false;
    std::vector<Kind> Parameters;
    Kind Result = kNothing;
    std::vector<Context*> Callers;
    bool ReadsGlobals = false;
    bool IsQueued = false;

    int32_t Base() const { return IsInitialisation ? 0 : ParameterCount + 1; }
};

// Where an operand's value lies.
struct Place {
    enum Where { Entry, Global, Foreign } Where;
    int64_t Index = 0;
    Kind Fixed = kAnything; // of a foreign variable, whose type its module declares
    bool IsReadOnly = false;
};

class CodeVerifier {
public:
    explicit CodeVerifier(const TVelkarnModule& module)
        : module_(module), code_(module.Instructions.Records()), arrivals_(code_.size()),
          unfinished_(UnfinishedEntriesAtCalls(module)) {
        for (const TVelkarnModule* other : module.RequiredModules) {
            for (const TVelkarnVariable& variable : other->PublicValues)
                foreignVariables_.emplace(std::pair(other->EngineIndex, variable.Index), &variable);
            for (const TVelkarnFunction& function : other->PublicFunctions)
                foreignFunctions_.emplace(std::pair(other->EngineIndex, function.EntryIndex), &function);
        }
        for (size_t index = 0; index < code_.size(); ++index) {
            const TVelkarnInstruction& instruction = code_[index];
            if (index + 1 < code_.size() && FallsThrough(instruction.Code()))
                ++arrivals_[index + 1];
            if (IsJump(instruction.Code()) && size_t(instruction.Target()) < code_.size())
                arrivals_[instruction.Target()] = std::min(arrivals_[instruction.Target()] + 1, 2);
            for (const TVelkarnOperandInfo operand : instruction.Operands())
                if (operand.IsAccessedRegister())
                    registerCount_ =
                        std::max<size_t>(registerCount_, instruction.At<TVelkarnRegister>(operand.Offset) + 1);
        }
    }

    void Verify() {
        if (code_.empty())
            return;
        initialisation_ = &contexts_.emplace_back();
        initialisation_->IsInitialisation = true;
        Enqueue(*initialisation_);
        // Other modules may store anything of its type into a public variable.
        for (const TVelkarnVariable& variable : module_.PublicValues) {
            Require(variable.Index >= 0 && size_t(variable.Index) < code_.size());
            JoinGlobal(globals_, variable.Index, kinds_.Of(variable.VariableType));
        }
        for (const TVelkarnFunction& function : module_.PublicFunctions) {
            Context& context =
                ContextFor(function.EntryIndex, function.Prototype.size(), !function.ReturnTypes.empty());
            for (size_t index = 0; index < function.Prototype.size(); ++index)
                JoinParameter(context, index, kinds_.Of(function.Prototype[index]));
        }
        // Each summary can grow only a few times, so a module that needs more rounds than this is made to.
        const size_t roundLimit = 64 * contexts_.size() + 1024;
        for (size_t round = 0; !queue_.empty(); ++round) {
            Require(round < roundLimit);
            Context& context = *queue_.front();
            queue_.pop_front();
            context.IsQueued = false;
            Analyse(context);
        }
        CheckSummaries();
    }

private:
    // Summaries and the globals.

    Context& ContextFor(int32_t entry, size_t parameterCount, bool hasResult) {
        Require(entry >= 0 && size_t(entry) < code_.size() && parameterCount <= INT32_MAX);
        const auto [place, isNew] = functions_.try_emplace(entry, nullptr);
        if (isNew) {
            place->second = &contexts_.emplace_back();
            place->second->Entry = entry;
            place->second->ParameterCount = static_cast<int32_t>(parameterCount);
            place->second->HasResult = hasResult;
            place->second->Parameters.assign(parameterCount, kNothing);
            Enqueue(*place->second);
        }
        Context& context = *place->second;
        Require(size_t(context.ParameterCount) == parameterCount && context.HasResult == hasResult);
        return context;
    }

    void Enqueue(Context& context) {
        if (!std::exchange(context.IsQueued, true))
            queue_.push_back(&context);
    }

    void JoinParameter(Context& context, size_t index, Kind kind) {
        const Kind joined = kinds_.Join(context.Parameters[index], kinds_.Widened(kind));
        if (joined != context.Parameters[index]) {
            context.Parameters[index] = joined;
            Enqueue(context);
        }
    }

    bool JoinGlobal(std::vector<Kind>& globals, size_t index, Kind kind) {
        if (index >= globals.size())
            globals.resize(index + 1, kNothing);
        const Kind joined = kinds_.Join(globals[index], kinds_.Widened(kind));
        return joined != std::exchange(globals[index], joined);
    }

    // A global holds what the initialisation code leaves, what it has finished below each call that it makes (the
    // function called can use those, and no others), and what functions write into it.
    void ShowGlobals(const State& state, size_t from, size_t end) {
        for (size_t index = from; index < end; ++index)
            globalsChanged_ |= JoinGlobal(globals_, index, At(state, index));
    }

    void CheckSummaries() {
        Require(exitDepth_.has_value() && highestGlobal_ < *exitDepth_);
        for (const TVelkarnFunction& function : module_.PublicFunctions)
            if (!function.ReturnTypes.empty())
                Require(kinds_.Serves(functions_.at(function.EntryIndex)->Result, kinds_.Of(function.ReturnTypes[0])));
        for (const TVelkarnVariable& variable : module_.PublicValues)
            Require(variable.Index >= 0 && variable.Index < *exitDepth_ &&
                    kinds_.Serves(Global(variable.Index), kinds_.Of(variable.VariableType)));
    }

    Kind Global(size_t index) const { return index < globals_.size() ? globals_[index] : kNothing; }

    // One context, to the end of every path.

    void Analyse(Context& context) {
        context_ = &context;
        states_.clear();
        pending_.clear();
        State entry{std::vector<Kind>(registerCount_, kAnything), context.Parameters};
        if (!context.IsInitialisation)
            entry.Stack.push_back(kAnything); // the frame's own entry
        const Kind result = context.Result;
        if (arrivals_[context.Entry] > 0)
            Arrive(context.Entry, std::move(entry));
        else
            Walk(context.Entry, std::move(entry));
        while (!pending_.empty()) {
            const int32_t index = pending_.back();
            pending_.pop_back();
            const State& state = states_.at(index);
            Spend(state);
            Walk(index, state);
        }
        if (context.Result != result)
            for (Context* caller : context.Callers)
                Enqueue(*caller);
        if (std::exchange(globalsChanged_, false))
            for (Context* reader : readers_)
                Enqueue(*reader);
    }

    // Each copy or join of the kinds at a point costs as many steps as there are kinds. A compiled module takes a few
    // for each instruction, and code whose proof would take a thousand times as long is refused.
    void Spend(const State& state) {
        work_ += state.Registers.size() + state.Stack.size();
        Require(work_ <= (uint64_t{1} << 24) + 1024 * code_.size());
    }

    // Where control can come from more than one place, the kinds of each way are joined.
    bool IsMeeting(int64_t index) const { return arrivals_[index] > 1 || index == context_->Entry; }

    // Control comes to an instruction with these kinds.
    void Arrive(int32_t index, State state) {
        Spend(state);
        const auto [place, isNew] = states_.try_emplace(index, std::move(state));
        if (!isNew) {
            State& known = place->second;
            Require(known.Stack.size() == state.Stack.size());
            bool changed = false;
            for (const auto part : {&State::Registers, &State::Stack}) {
                for (size_t at = 0; at < (known.*part).size(); ++at) {
                    const Kind joined = kinds_.Join((known.*part)[at], (state.*part)[at]);
                    changed |= joined != std::exchange((known.*part)[at], joined);
                }
            }
            if (state.Touched > known.Touched) {
                known.Touched = state.Touched;
                changed = true;
            }
            if (!changed)
                return;
        }
        pending_.push_back(index);
    }

    void Walk(int32_t index, State state) {
        synchronised_ = 0;
        for (;;) {
            const int64_t next = Execute(index, state);
            if (next == Stop)
                return;
            if (size_t(next) == code_.size())
                return LeaveCode(state);
            if (IsMeeting(next))
                return Arrive(static_cast<int32_t>(next), std::move(state));
            index = static_cast<int32_t>(next);
        }
    }

    static constexpr int64_t Stop = -1;

    // Where a jump that always goes leads: on to the target, unless another way meets it there.
    int64_t Follow(int32_t target, const State& state) {
        if (size_t(target) < code_.size() && !IsMeeting(target))
            return target;
        JumpTo(target, state);
        return Stop;
    }

    void JumpTo(int32_t target, const State& state) {
        if (size_t(target) < code_.size())
            return Arrive(target, state);
        // The initialisation code ends with a jump out of the code.
        Require(context_->IsInitialisation && (target == -2 || size_t(target) == code_.size()));
        LeaveCode(state);
    }

    void LeaveCode(const State& state) {
        Require(context_->IsInitialisation);
        const auto depth = static_cast<int64_t>(state.Stack.size());
        Require(!exitDepth_ || *exitDepth_ == depth);
        exitDepth_ = depth;
        ShowGlobals(state, 0, state.Stack.size());
    }

    // The effect of one instruction: where control goes on, or Stop.
    int64_t Execute(int32_t at, State& state) {
        const TVelkarnInstruction& instruction = code_[at];
        const int64_t next = at + 1;
        const auto reg = [&](size_t position) -> Kind& { return state.Registers[instruction.Register(position)]; };
        const auto need = [&](size_t position, Kind required) { Require(kinds_.Serves(reg(position), required)); };
        const auto take = [&](size_t position) { reg(position) = kinds_.Taken(reg(position)); };
        const auto compare = [&](Kind first, Kind second) {
            need(0, first);
            need(1, second);
        };
        const auto binary = [&](Kind first, Kind second, Kind result) {
            compare(first, second);
            reg(2) = result;
        };
        const auto inPlace = [&](Kind kind) {
            need(0, kind);
            reg(0) = kind;
        };
        const auto changeEntry = [&](Kind kind) {
            const Place place = StackPlace(instruction.Operand<TVelkarnStackOperand>(0), state, false);
            Require(kinds_.Serves(Read(place, state), kind));
            Write(place, kind, state);
        };
        const auto changeStatic = [&](Kind kind) {
            const Place place = StaticPlace(instruction.Operand<TVelkarnStaticOperand>(0));
            Require(kinds_.Serves(Read(place, state), kind));
            Write(place, kind, state);
        };
        // An element of a typed block is packed by its instruction's code, which all elements of the block share.
        const auto element = [&](bool typed, Kind required) {
            AddElement(state, typed, typed ? instruction.Code() : -1);
            need(0, required);
        };
        const auto objectElement = [&](bool typed) {
            AddElement(state, typed, typed ? instruction.Code() : -1);
            Require(IsObject(reg(0)));
        };
        const auto stackAt = [&](size_t position, bool pushesFirst = false) {
            return StackPlace(instruction.Operand<TVelkarnStackOperand>(position), state, pushesFirst);
        };
        const auto staticAt = [&](size_t position) {
            return StaticPlace(instruction.Operand<TVelkarnStaticOperand>(position));
        };

        switch (instruction.Code()) {
        case tiINT_S: Push(state, kinds_.Constant(instruction.Operand<int64_t>(0))); break;
        case tiINT: reg(1) = kinds_.Constant(instruction.Operand<int64_t>(0)); break;
        case tiINTB: reg(0) = kInt; break;
        case tiFLT_S: Push(state, kFloat); break;
        case tiFLT: reg(1) = kFloat; break;
        case tiSTR_S:
        case tiSTRL_S: Push(state, kString); break;
        case tiSTR: reg(0) = kString; break;
        case tiSTRL: reg(1) = kString; break;
        case tiEXT_S: Push(state, kinds_.Object(*instruction.Operand<const TVelkarnHostObjectType*>(0))); break;
        case tiEXT: reg(1) = kinds_.Object(*instruction.Operand<const TVelkarnHostObjectType*>(0)); break;

        // All but the pops and the operands that give up their value make a copy.
        case tiCOPYR_S: Write(stackAt(1), kinds_.Copied(reg(0)), state); break;
        case tiCOPYR_ST: Push(state, kinds_.Copied(reg(0))); break;
        case tiCOPYR_FS:
        case tiMOVER_FS: Write(staticAt(1), kinds_.Copied(reg(0)), state); break;
        case tiCOPYS_ST:
        case tiMOVES_ST: Push(state, kinds_.Copied(Read(stackAt(0, true), state))); break;
        case tiCOPYFS:
        case tiMOVEFS: reg(1) = kinds_.Copied(Read(staticAt(0), state)); break;
        case tiCOPYS:
        case tiMOVES: reg(1) = kinds_.Copied(Read(stackAt(0), state)); break;
        case tiCOPYR:
        case tiMOVER: reg(1) = kinds_.Copied(reg(0)); break;
        case tiMOVES_S: {
            const Place place = stackAt(0);
            Require(Pushed(state) >= 1);
            Write(place, At(state, state.Stack.size() - 1), state);
            Pop(state, 1);
            break;
        }
        case tiMOVER_S:
            Write(stackAt(1), reg(0), state);
            take(0);
            break;
        case tiMOVER_ST:
            Push(state, reg(0));
            take(0);
            break;
        case tiMOVEST:
            Require(Pushed(state) >= 1);
            reg(0) = At(state, state.Stack.size() - 1);
            Pop(state, 1);
            break;
        case tiPOP_S: {
            const int32_t count = instruction.Operand<int32_t>(0);
            Require(count >= 0 && count <= Pushed(state));
            Pop(state, count);
            break;
        }
        // A register is cleared when nothing reads it again. A call need not give such a one back as it was.
        case tiCLR: reg(0) = kAnything; break;

        case tiCASTIF:
            need(0, kInt);
            reg(1) = kFloat;
            break;
        case tiCMPI: compare(kInt, kInt); break;
        case tiCMPIF: compare(kInt, kFloat); break;
        case tiCMPF: compare(kFloat, kFloat); break;
        case tiCMPFI: compare(kFloat, kInt); break;
        case tiCMPS: compare(kString, kString); break;
        case tiADDI:
        case tiSUBI:
        case tiMULI:
        case tiDIVI:
        case tiMOD:
        case tiAND:
        case tiOR:
        case tiXOR:
        case tiSHL:
        case tiSHR: binary(kInt, kInt, kInt); break;
        case tiADDF:
        case tiSUBF:
        case tiMULF:
        case tiDIVF: binary(kFloat, kFloat, kFloat); break;
        case tiADDS: binary(kString, kString, kString); break;
        case tiNEGI:
        case tiNOT:
        case tiBNOT:
        case tiINCI:
        case tiDECI: inPlace(kInt); break;
        case tiNEGF:
        case tiINCF:
        case tiDECF: inPlace(kFloat); break;
        case tiINCI_S:
        case tiDECI_S: changeEntry(kInt); break;
        case tiINCF_S:
        case tiDECF_S: changeEntry(kFloat); break;
        case tiINCI_FS:
        case tiDECI_FS: changeStatic(kInt); break;
        case tiINCF_FS:
        case tiDECF_FS: changeStatic(kFloat); break;

        case tiXPGET: reg(1) = kinds_.Of(instruction.Operand<TVelkarnLibraryProperty*>(0)->GetType()); break;
        case tiXPSET: {
            const TVelkarnLibraryProperty& property = *instruction.Operand<TVelkarnLibraryProperty*>(0);
            Require(!property.GetStatic());
            need(1, kinds_.Of(property.GetType()));
            take(1);
            break;
        }
        case tiXFGET: reg(2) = FieldKind(instruction.Operand<int64_t>(0), reg(1)); break;
        case tiXFSET:
            need(2, FieldKind(instruction.Operand<int64_t>(0), reg(1)));
            take(2);
            break;
        case tiXIGET: {
            const Kind element = ElementKind(reg(1), reg(0));
            take(0);
            reg(2) = element;
            break;
        }
        case tiXISET:
            need(1, ElementKind(reg(2), reg(0)));
            take(1);
            take(0);
            break;
        case tiXCT: Require(IsObject(reg(0))); break;

        case tiVASTART: Push(state, kinds_.Block({true, -1, 0})); break;
        case tiVASTART_T: Push(state, kinds_.Block({false, -1, 0})); break;
        case tiVA_I8:
        case tiVA_I16:
        case tiVA_I32:
        case tiVA_I64:
        case tiVA_I8S:
        case tiVA_I16S:
        case tiVA_I32S:
        case tiVA_I64S: element(true, kInt); break;
        case tiVA_F32:
        case tiVA_F64:
        case tiVA_F80: element(true, kFloat); break;
        case tiVA_S: element(true, kString); break;
        case tiVA_X: objectElement(true); break;
        case tiVAT_F: element(false, kFloat); break;
        case tiVAT_I: element(false, kInt); break;
        case tiVAT_S: element(false, kString); break;
        case tiVAT_X:
            objectElement(false);
            take(0);
            break;
        case tiVAFINISH: break;

        case tiJMP: return Follow(instruction.Target(), state);
        case tiJE:
        case tiJNE:
        case tiJGT:
        case tiJGE:
        case tiJLT:
        case tiJLE: JumpTo(instruction.Target(), state); break;

        case tiCALL: {
            const int32_t parameterCount = instruction.Operand<int32_t>(3);
            const uint16_t resultCount = instruction.Operand<uint16_t>(2);
            Require(resultCount <= 1 && parameterCount >= 0 && parameterCount <= Pushed(state));
            Context& callee = ContextFor(instruction.Target(), parameterCount, resultCount == 1);
            if (std::ranges::find(callee.Callers, context_) == callee.Callers.end())
                callee.Callers.push_back(context_);
            const size_t first = state.Stack.size() - parameterCount;
            for (size_t index = 0; index < size_t(parameterCount); ++index)
                JoinParameter(callee, index, At(state, first + index));
            if (context_->IsInitialisation)
                LendGlobals(at, state, parameterCount);
            FinishCall(state, parameterCount, resultCount == 1, callee.Result, SavedRegisterHigh(instruction));
            break;
        }
        case tiFCALL: {
            const auto found = foreignFunctions_.find({instruction.Operand<int32_t>(1), instruction.Target()});
            Require(found != foreignFunctions_.end());
            const TVelkarnFunction& function = *found->second;
            const auto parameterCount = static_cast<int32_t>(function.Prototype.size());
            Require(instruction.Operand<int32_t>(4) == parameterCount && parameterCount <= Pushed(state) &&
                    instruction.Operand<uint16_t>(3) == function.ReturnTypes.size());
            const size_t first = state.Stack.size() - parameterCount;
            for (size_t index = 0; index < size_t(parameterCount); ++index)
                Require(kinds_.Serves(At(state, first + index), kinds_.Of(function.Prototype[index])));
            const bool hasResult = !function.ReturnTypes.empty();
            FinishCall(state, parameterCount, hasResult, hasResult ? kinds_.Of(function.ReturnTypes[0]) : kNothing,
                       SavedRegisterHigh(instruction));
            break;
        }
        case tiXCALL:
        case tiXCALL_M: HostCall(instruction, state); break;
        case tiCALL_D: FailCorruptedFile(); // It would change the frame under the function's feet.
        case tiRET:
            Require(!context_->IsInitialisation);
            if (context_->HasResult) {
                Require(Pushed(state) >= 1);
                context_->Result = kinds_.Join(context_->Result, kinds_.Widened(state.Stack[context_->Base()]));
            }
            return Stop;

        // The machine answers these with an error of its own, which ends the path.
        default: return Stop;
        }
        return next;
    }

    bool IsObject(Kind kind) const { return kind == kNothing || kinds_.IsObject(kind); }

    int32_t Pushed(const State& state) const { return static_cast<int32_t>(state.Stack.size()) - context_->Base(); }

    void Push(State& state, Kind kind) { state.Stack.push_back(kind); }

    void Pop(State& state, int32_t count) {
        state.Stack.resize(state.Stack.size() - count);
        synchronised_ = std::min(synchronised_, state.Stack.size());
        state.Touched = std::min(state.Touched, state.Stack.size());
    }

    // What an entry holds. In the initialisation code, one that a function may have written holds what it wrote, too.
    Kind At(const State& state, size_t index) const {
        const Kind kind = state.Stack[index];
        return index < state.Touched && index < written_.size() ? kinds_.Join(kind, written_[index]) : kind;
    }

    // The initialisation code calls a function, which may use the finished globals below its arguments.
    void LendGlobals(int32_t call, State& state, int32_t parameterCount) {
        const auto found = unfinished_.find(call);
        const int64_t unfinished = found == unfinished_.end() ? parameterCount : found->second;
        const auto finished = static_cast<size_t>(std::max<int64_t>(std::ssize(state.Stack) - unfinished, 0));
        if (synchronised_ < finished)
            ShowGlobals(state, std::exchange(synchronised_, finished), finished);
        state.Touched = std::max(state.Touched, finished);
    }

    void FinishCall(State& state, int32_t parameterCount, bool hasResult, Kind result, TVelkarnRegister savedHigh) {
        Pop(state, parameterCount);
        if (hasResult)
            Push(state, result);
        // What the callee may leave in the registers that the call does not give back is not known.
        for (size_t number = size_t{savedHigh} + 1; number < state.Registers.size(); ++number)
            state.Registers[number] = kAnything;
    }

    void HostCall(const TVelkarnInstruction& instruction, State& state) {
        const auto& callable = *instruction.Operand<const TVelkarnHostCallableBase*>(0);
        if (instruction.Code() == tiXCALL_M) {
            Require(callable.OwnerType != nullptr);
            Require(kinds_.Serves(state.Registers[instruction.Register(1)], kinds_.Object(*callable.OwnerType)));
        }
        const int32_t entries = ArgumentEntryCount(callable.Parameters);
        const bool hasResult = callable.ReturnType.BaseType() != htNone;
        Require(entries + int32_t{hasResult} <= Pushed(state));
        size_t at = state.Stack.size() - entries;
        for (const TVelkarnHostParameterType& parameter : callable.Parameters) {
            if (parameter.IsList()) {
                CheckList(parameter, At(state, at), At(state, at + 1));
                at += 2;
            } else {
                Require(kinds_.Serves(At(state, at++), KindOf(parameter)));
            }
        }
        Pop(state, entries);
        if (hasResult)
            state.Stack.back() = KindOf(callable.ReturnType);
    }

    Kind KindOf(const TVelkarnHostParameterType& parameter) {
        try {
            return kinds_.Of(HostParameterTypeToTypeSpec(parameter));
        } catch (const EVelkarnException&) {
            FailCorruptedFile();
        }
    }

    // A list is its block and then the number of its elements, which the routine believes.
    void CheckList(const TVelkarnHostParameterType& parameter, Kind block, Kind count) const {
        if (block == kNothing || count == kNothing)
            return;
        const std::optional<BlockShape> shape = kinds_.ShapeOf(block);
        Require(shape && kinds_.IsConstant(count) && kinds_.NumberOf(count) == shape->Count);
        if (shape->Count > 0)
            Require(shape->Typed ? shape->Element == ElementCodeOf(parameter.BaseType())
                                 : parameter.BaseType() == htUntyped);
    }

    void AddElement(State& state, bool typed, int32_t element) {
        Require(Pushed(state) >= 1);
        const std::optional<BlockShape> shape = kinds_.ShapeOf(state.Stack.back());
        Require(shape && shape->Typed == typed && (shape->Element == -1 || shape->Element == element) &&
                shape->Count < INT32_MAX);
        state.Stack.back() = kinds_.Block({typed, element, shape->Count + 1});
    }

    Kind FieldKind(int64_t field, Kind object) {
        Require(IsObject(object));
        if (object == kNothing)
            return kNothing;
        const std::optional<TVelkarnIdentifierInfo> info = kinds_.TypeOf(object)->GetFieldType(field);
        Require(info && (info->Kind == ikVariable || info->Kind == ikStaticVariable) &&
                (info->TypeSpec.Kind == tkExtended || kinds_.Of(info->TypeSpec) != kAnything));
        return kinds_.Of(info->TypeSpec);
    }

    Kind ElementKind(Kind object, Kind index) {
        Require(IsObject(object));
        if (object == kNothing || index == kNothing)
            return kNothing;
        const TVelkarnHostObjectType& type = *kinds_.TypeOf(object);
        const std::optional<TVelkarnTypeSpec> indexType = kinds_.SpecOf(index);
        Require(indexType && type.HasIndices());
        const std::optional<TVelkarnIdentifierInfo> info = type.GetIndexedType(*indexType);
        Require(info && (info->TypeSpec.Kind == tkExtended || kinds_.Of(info->TypeSpec) != kAnything));
        return kinds_.Of(info->TypeSpec);
    }

    // Operands that name a stack entry.

    Place StackPlace(TVelkarnStackOperand operand, const State& state, bool pushesFirst) {
        const int64_t size = static_cast<int64_t>(state.Stack.size());
        const int64_t frame = context_->ParameterCount;
        int64_t index = 0;
        switch (operand.Scope) {
        case scModule:
            // Each global is pushed by an instruction of its own.
            Require(operand.Offset >= 0 && size_t(operand.Offset) < code_.size());
            if (!context_->IsInitialisation) {
                if (!std::exchange(context_->ReadsGlobals, true))
                    readers_.push_back(context_);
                highestGlobal_ = std::max<int64_t>(highestGlobal_, operand.Offset);
                return {Place::Global, operand.Offset};
            }
            index = operand.Offset;
            break;
        case scParameters:
        case scLocals:
            Require(!context_->IsInitialisation);
            index = frame + operand.Offset + (operand.Scope == scLocals);
            break;
        // Counted from the entry that the instruction pushes, if it pushes one, which the operand must not name.
        case scTop: index = size - 1 + operand.Offset + pushesFirst; break;
        default: FailCorruptedFile();
        }
        Require(index >= 0 && index < size && (context_->IsInitialisation || index != frame));
        return {Place::Entry, index};
    }

    Place StaticPlace(TVelkarnStaticOperand operand) {
        const auto found = foreignVariables_.find({operand.Module, operand.Offset});
        Require(found != foreignVariables_.end());
        return {Place::Foreign, operand.Offset, kinds_.Of(found->second->VariableType), found->second->Static};
    }

    Kind Read(const Place& place, const State& state) const {
        switch (place.Where) {
        case Place::Entry: return At(state, place.Index);
        case Place::Global: return Global(place.Index);
        case Place::Foreign: return place.Fixed;
        }
        return kAnything;
    }

    // An entry of this function's, or of the initialisation code's, takes the new kind; a global may hold this kind
    // from now on, and a foreign variable must keep the one that its module declares.
    void Write(const Place& place, Kind kind, State& state) {
        switch (place.Where) {
        case Place::Entry:
            if (context_->IsInitialisation)
                WriteInitialisationEntry(state, place.Index, kind);
            else
                state.Stack[place.Index] = kind;
            return;
        case Place::Global:
            if (JoinGlobal(written_, place.Index, kind))
                Enqueue(*initialisation_);
            globalsChanged_ |= JoinGlobal(globals_, place.Index, kind);
            return;
        case Place::Foreign: Require(!place.IsReadOnly && kinds_.Serves(kind, place.Fixed)); return;
        }
    }

    void WriteInitialisationEntry(State& state, size_t index, Kind kind) {
        state.Stack[index] = kind;
        synchronised_ = std::min(synchronised_, index);
    }

    const TVelkarnModule& module_;
    std::span<const TVelkarnInstruction> code_;
    std::vector<int> arrivals_; // the ways into each instruction, up to two
    std::unordered_map<int32_t, int32_t> unfinished_;
    size_t registerCount_ = FirstExpressionRegister;
    std::map<std::pair<int32_t, int32_t>, const TVelkarnVariable*> foreignVariables_; // by module and index
    std::map<std::pair<int32_t, int32_t>, const TVelkarnFunction*> foreignFunctions_; // by module and entry

    KindTable kinds_;
    std::deque<Context> contexts_;
    Context* initialisation_ = nullptr;
    std::unordered_map<int32_t, Context*> functions_; // by entry
    std::deque<Context*> queue_;

    uint64_t work_ = 0;
    std::vector<Kind> globals_;
    bool globalsChanged_ = false;
    std::vector<Context*> readers_; // of the globals
    std::vector<Kind> written_;     // into globals, by functions
    std::optional<int64_t> exitDepth_;
    int64_t highestGlobal_ = -1;

    // Of the context being analysed.
    Context* context_ = nullptr;
    std::unordered_map<int32_t, State> states_; // where paths meet
    std::vector<int32_t> pending_;
    size_t synchronised_ = 0; // the entries of the initialisation code's stack below this are among the globals
};

} // namespace

void VerifyCode(const TVelkarnModule& module) {
    CodeVerifier(module).Verify();
}

} // namespace velkarn
