#include "compiler/expressions/QualifiedIdentifier.h"

#include "compiler/expressions/Calls.h"
#include "compiler/expressions/Expression.h"
#include "compiler/expressions/Names.h"

namespace velkarn {
namespace {

constexpr const char* NoTypesHere = "Types are not allowed here.";

// The load that gives the object register what this one would have given the caller's. A variable is only lent.
TVelkarnInstruction IntoObjectRegister(TVelkarnInstruction load, TVelkarnRegister object) {
    load.SetOperand(load.Operands().size() - 1, object);
    switch (load.Code()) {
    case tiCOPYS: return WithCode(tiMOVES, load);
    case tiCOPYFS: return WithCode(tiMOVEFS, load);
    default: return load;
    }
}

class ChainParser {
public:
    ChainParser(TVelkarnCompileState& state, TVelkarnQualifiedMask allowed, TVelkarnRegister value,
                TVelkarnQualifiedIdentifier& result)
        : state_(state), allowed_(allowed), value_(value), result_(result) {}

    void Run() {
        result_.Name = state_.SymbolText;
        state_.ExpectSymbol(tsIdentifier);
        if (const std::optional<TVelkarnIdentifierInfo> info = Resolve()) {
            if (allowed_ == qmDeclarationName)
                return RequirePrototype(*info);
            Begin(*info);
            state_.Capture(result_.GetCode, [this] { Qualifiers(); });
            CheckKind(*info);
        }
        for (const TVelkarnHostObjectType* type : hostTypes_)
            state_.Compiler.GetHostTypeIndex(*type);
    }

private:
    bool Allows(TVelkarnQualifiedKind kind) const { return allowed_ >> kind & 1; }
    std::string TypeText() const { return TypeSpecToString(result_.TypeSpec); }

    void SetType(const TVelkarnTypeSpec& type) {
        result_.TypeSpec = type;
        if (type.Kind == tkExtended)
            hostTypes_.push_back(&type.HostType());
    }

    // Gives nothing if the name is the whole result: a type as such, or a new name.
    std::optional<TVelkarnIdentifierInfo> Resolve() {
        if (allowed_ & qmOwnNamesOnly && !state_.Identifiers.FindIdentifier(result_.Name))
            return std::nullopt;
        if (std::optional<TVelkarnIdentifierInfo> info = FindName(state_, result_.Name))
            return info;

        const std::optional<TVelkarnTypeSpec> type = FindType(state_, result_.Name);
        if (!type) {
            if (!Allows(qkUndeclared))
                FailUndeclared(state_, result_.Name);
            return std::nullopt;
        }
        const bool isHostType = type->Kind == tkExtended;
        if (Allows(qkType) && !(isHostType && Allows(qkComplexExpression))) {
            result_.Kind = qkType;
            SetType(*type);
            return std::nullopt;
        }
        if (!isHostType)
            state_.Fail(NoTypesHere);
        if (!Allows(qkType) && !type->HostType().HasStaticFields())
            state_.Fail("Types are not allowed here and the specified extended type does not have any static fields.");
        return TVelkarnIdentifierInfo{ikType, *type};
    }

    void RequirePrototype(const TVelkarnIdentifierInfo& info) {
        if (info.TypeSpec.Kind != tkFunction || !info.TypeSpec.Function().ForwardDeclared)
            state_.Fail("Duplicate identifier: '" + result_.Name + "'.");
        result_.Kind = qkPrototypedFunction;
    }

    void Begin(const TVelkarnIdentifierInfo& info) {
        switch (info.Kind) {
        case ikVariable:
        case ikRegisterVariable: result_.Kind = qkVariable; break;
        case ikLibraryProperty: result_.Kind = qkComplexExpression; break;
        case ikType: result_.Kind = qkType; break;
        default: result_.Kind = qkStatic;
        }
        result_.IsStatic = info.Reference ? info.Reference->GetStatic() : result_.Kind != qkVariable;
        result_.IsParameter = info.Scope == scParameters;
        result_.Value = info.Value;
        SetType(info.TypeSpec);
        if (const std::optional<TVelkarnAccess> access = AccessOf(info, value_))
            AddAccess(access->Load, access->Store);
    }

    void AddAccess(const TVelkarnInstruction& load, const TVelkarnInstruction& store) {
        lastLoad_ = result_.GetCode.size();
        result_.GetCode.push_back(state_.Stamped(load));
        result_.StoreCode = {state_.Stamped(store)};
    }

    void Qualifiers() {
        while (TVelkarnSymbolSet{tsDot, tsOpenSquareBracket, tsOpenBracket}.Contains(state_.Symbol)) {
            const bool isType = std::exchange(result_.Kind, qkComplexExpression) == qkType;
            result_.IsParameter = false;
            if (lastLoad_)
                TakeObject(*std::exchange(lastLoad_, std::nullopt));
            if (state_.Symbol == tsOpenBracket)
                Call();
            else if (state_.Symbol == tsDot)
                Member(isType);
            else
                Element();
        }
    }

    // What the load at the index has reached so far becomes the object of the next qualifier.
    void TakeObject(size_t index) {
        hasObject_ = true;
        TVelkarnInstruction& load = result_.GetCode[index];
        // A register variable is its own object register. A copy of it would outlive the variable.
        if (load.Code() == tiCOPYR) {
            object_ = load.Register(0);
            result_.GetCode.erase(result_.GetCode.begin() + static_cast<ptrdiff_t>(index));
            return;
        }
        load = IntoObjectRegister(load, objectRegister_);
        object_ = objectRegister_;
        // What a call returns is held by nothing but the object register.
        if (load.Code() == tiMOVEST && result_.ReleaseCode.empty())
            result_.ReleaseCode.push_back(state_.Stamped(Instr_CLR(objectRegister_)));
    }

    // A type's name or a library constant can have a host type, but no code that loads it.
    void RequireObject() const {
        if (!hasObject_)
            state_.Fail("Invalid operand.");
    }

    void Member(bool isStatic) {
        if (result_.TypeSpec.Kind != tkExtended)
            state_.Fail("Extended type expected, but " + TypeText() + " found.");
        const TVelkarnHostObjectType& type = result_.TypeSpec.HostType();
        state_.Advance();
        state_.RequireSymbol({tsIdentifier});
        const auto id = isStatic ? type.HasStaticFieldID(state_.SymbolText) : type.HasFieldID(state_.SymbolText);
        if (!id)
            state_.Fail(TypeText() + " has no field named '" + state_.SymbolText + "'.");
        const auto member = isStatic ? type.GetStaticFieldType(*id) : type.GetFieldType(*id);
        if (!member)
            state_.Fail(TypeText() + " returned an invalid field ID.");
        if (!isStatic)
            RequireObject();

        if (member->TypeSpec.IsRoutine()) {
            // The call that follows has the code.
        } else if (isStatic) {
            AddAccess(Instr_XSFGET(*id, &type, value_), Instr_XSFSET(*id, &type, value_));
        } else {
            AddAccess(Instr_XFGET(*id, object_, value_), Instr_XFSET(*id, object_, value_));
            if (type.FieldNeedsHostControl(*id))
                result_.StoreCode.insert(result_.StoreCode.begin(), state_.Stamped(Instr_XCT(value_)));
        }
        result_.IsStatic = member->Kind != ikVariable || member->TypeSpec.IsRoutine();
        SetType(member->TypeSpec);
        state_.Advance();
    }

    void Element() {
        if (result_.TypeSpec.Kind != tkExtended)
            state_.Fail("Extended type expected, but '" + TypeText() + "' found.");
        const TVelkarnHostObjectType& type = result_.TypeSpec.HostType();
        if (!type.HasIndices())
            state_.Fail("No indicies in '" + TypeText() + "'.");
        RequireObject();
        state_.Advance();
        const TVelkarnHeldRegister index = state_.AllocateRegister();
        const TVelkarnTypeSpec indexType = LoadExpression(state_, ExpressionComparing(state_, index), index).Type;
        AddAccess(Instr_XIGET(index, object_, value_), Instr_XISET(index, value_, object_));
        const auto element = type.GetIndexedType(indexType);
        if (!element)
            state_.Fail("No index for this type in '" + TypeText() + "'.");
        SetType(element->TypeSpec);
        state_.ExpectSymbol(tsCloseSquareBracket);
    }

    void Call() {
        if (!result_.TypeSpec.IsRoutine())
            state_.Fail("Function expected, but '" + TypeText() + "' found.");
        state_.Advance();
        const TVelkarnCallResult call = CallArguments(state_, result_.TypeSpec, value_, object_);
        lastLoad_ = call.Load;
        SetType(call.Type);
        state_.Advance();
    }

    void CheckKind(const TVelkarnIdentifierInfo& info) {
        if (Allows(result_.Kind))
            return;
        if (result_.Kind == qkType)
            state_.Fail(NoTypesHere);
        if (!Allows(qkUndeclared))
            state_.Fail(KindWord(result_.Kind) + std::string("s not allowed here."));
        if (result_.Kind == qkComplexExpression)
            state_.Fail("Undeclared identifier expected but '" + result_.Name + "' found.");
        // A parameter can hide a name of the module, and a local either. All blocks of a function are one level.
        if (info.Scope >= state_.CurrentScope)
            state_.Fail("Identifier already declared: '" + result_.Name + "'.");
        result_.Kind = qkUndeclared;
    }

    TVelkarnCompileState& state_;
    const TVelkarnQualifiedMask allowed_;
    const TVelkarnRegister value_;
    TVelkarnQualifiedIdentifier& result_;
    const TVelkarnHeldRegister objectRegister_ = state_.AllocateRegister();
    TVelkarnRegister object_ = objectRegister_; // where the object of the qualifier is
    bool hasObject_ = false;
    std::optional<size_t> lastLoad_; // the instruction of the get code that yields the value so far
    std::vector<const TVelkarnHostObjectType*> hostTypes_;
};

} // namespace

TVelkarnInstructionArray TVelkarnQualifiedIdentifier::SetCode() const {
    TVelkarnInstructionArray code(GetCode.begin(), GetCode.end() - 1);
    code.insert(code.end(), StoreCode.begin(), StoreCode.end());
    return code;
}

TVelkarnQualifiedIdentifier QualifiedIdentifier(TVelkarnCompileState& state, TVelkarnQualifiedMask allowed,
                                                TVelkarnRegister value) {
    TVelkarnQualifiedIdentifier result;
    ChainParser(state, allowed, value, result).Run();
    return result;
}

TVelkarnTypeSpec TypeName(TVelkarnCompileState& state) {
    return QualifiedIdentifier(state, qmTypeName, 0).TypeSpec;
}

const char* KindWord(TVelkarnQualifiedKind kind) {
    switch (kind) {
    case qkType: return "type";
    case qkVariable: return "variable";
    case qkStatic: return "static";
    case qkComplexExpression: return "complex expression";
    case qkUndeclared: return "undeclared identifier";
    default: return "prototyped function";
    }
}

} // namespace velkarn
