// The routines of the host that scripts can call: functions, static methods and methods.
#pragma once

#include "engine/binding/NativeRoutine.h"

namespace velkarn {

// When one is called, its arguments are the top entries of the stack, over an entry for the result if it has one.
// The machine drops the arguments afterwards. The name and the codes are final once the digest has been asked for.
class TVelkarnHostCallableBase : public TVelkarnHashableObject {
public:
    std::string Name; // upper case once registered
    TVelkarnHostFunctionParameterSpec Parameters;
    TVelkarnHostParameterType ReturnType;
    const TVelkarnHostObjectType* OwnerType = nullptr; // of a method, static or not

    virtual TVelkarnTypeSpec TypeSpec() const = 0;

    // Its owner calls this once, before any call.
    virtual void Prepare() {}

private:
    TVelkarnDigest CalculateHash() const override;
};

class TVelkarnHostFunctionBase : public TVelkarnHostCallableBase {
public:
    TVelkarnTypeSpec TypeSpec() const final {
        return {tkHostFunction, btNil, static_cast<const TVelkarnHostCallableBase*>(this)};
    }
    virtual void CallFromVirtualMachine(TVelkarnValue* top) const = 0;
};

class TVelkarnHostMethodBase : public TVelkarnHostCallableBase {
public:
    TVelkarnTypeSpec TypeSpec() const final {
        return {tkHostMethod, btNil, static_cast<const TVelkarnHostCallableBase*>(this)};
    }
    virtual void CallFromVirtualMachine(TVelkarnInstance instance, TVelkarnValue* top) const = 0;
};

// What the callables that run a native routine have in common.
template <class Base>
class TVelkarnNativeCallable : public Base {
public:
    TVelkarnNativeCallable(std::string name, TVelkarnNativeRoutine routine, TVelkarnCallingConvention convention)
        : convention_(convention), codeAddress_(std::move(routine.CodeAddress)) {
        this->Name = std::move(name);
        this->Parameters = std::move(routine.Parameters);
        this->ReturnType = routine.ReturnType;
    }

    void Prepare() final {
        program_ = CompileNativeCall(this->Parameters, this->ReturnType, this->OwnerType != nullptr, convention_);
    }

protected:
    void Run(const void* self, TVelkarnValue* top) const { ExecuteNativeCall(program_, top, codeAddress_, self); }

private:
    TVelkarnCallingConvention convention_;
    TVelkarnNativeAdapter codeAddress_;
    TVelkarnNativeProgram program_;
};

class TVelkarnHostFunctionNativeCall : public TVelkarnNativeCallable<TVelkarnHostFunctionBase> {
public:
    using TVelkarnNativeCallable::TVelkarnNativeCallable;
    void CallFromVirtualMachine(TVelkarnValue* top) const override { Run(nullptr, top); }
};

// A static method. Its Self is the class of the type that owns it.
class TVelkarnHostMethodAsFunctionNativeCall final : public TVelkarnHostFunctionNativeCall {
public:
    using TVelkarnHostFunctionNativeCall::TVelkarnHostFunctionNativeCall;
    void CallFromVirtualMachine(TVelkarnValue* top) const override { Run(OwnerType->BoundClass(), top); }
};

class TVelkarnHostMethodNativeCall final : public TVelkarnNativeCallable<TVelkarnHostMethodBase> {
public:
    using TVelkarnNativeCallable::TVelkarnNativeCallable;
    void CallFromVirtualMachine(TVelkarnInstance instance, TVelkarnValue* top) const override {
        if (!instance)
            OwnerType->FailWithoutObject();
        Run(instance, top);
    }
};

} // namespace velkarn
