// Makes a native routine callable. Its type codes and its adapter both follow from its C++ signature, so they cannot
// disagree. Besides the types of Marshal.h, a parameter can be
//   T&                               passed by reference,
//   std::span<const T>               a list of numbers, of const std::string* or of TVelkarnInstance,
//   std::span<const TVelkarnValue>   an untyped list.
#pragma once

#include "engine/binding/Marshal.h"

#include <span>

namespace velkarn {

struct TVelkarnNativeRoutine {
    TVelkarnHostFunctionParameterSpec Parameters;
    TVelkarnHostParameterType ReturnType;
    TVelkarnNativeAdapter CodeAddress;
};

namespace adapters {

template <class T>
struct Parameter {
    using Type = Marshal<std::remove_cvref_t<T>>;
    static constexpr TVelkarnHostParameterType Description{Type::VarType, Type::Class};

    static decltype(auto) From(const TVelkarnNativeArgument& slot, bool) { return Type::FromSlot(slot); }
};

template <class T>
requires(!std::is_const_v<T>) struct Parameter<T&> {
    static constexpr TVelkarnHostParameterType Description{Marshal<T>::VarType | htByRef, Marshal<T>::Class};

    // The routine works on a copy in its own type, which goes back into the stack entry after the call.
    class Loan {
    public:
        explicit Loan(TVelkarnValue& entry) : entry_(entry), copy_(Marshal<T>::FromValue(entry_)) {}
        ~Loan() { entry_ = Marshal<T>::ToValue(copy_, entry_.Kind() == tkExtended ? &entry_.HostType() : nullptr); }
        operator T&() { return copy_; }

    private:
        TVelkarnValue& entry_;
        T copy_;
    };

    static Loan From(const TVelkarnNativeArgument& slot, bool) { return Loan(*slot.Address); }
};

template <class T>
constexpr TVelkarnVarType ElementType() {
    if constexpr (std::same_as<T, TVelkarnValue>)
        return htUntyped;
    else if constexpr (std::same_as<T, const std::string*>)
        return htString;
    else {
        static_assert(std::is_arithmetic_v<T> || std::same_as<T, TVelkarnInstance>);
        return Marshal<T>::VarType;
    }
}

template <class T>
struct Parameter<std::span<const T>> {
    static constexpr TVelkarnHostParameterType Description{ElementType<T>() | htVarArgs};

    static std::span<const T> From(const TVelkarnNativeArgument& slot, bool onStack) {
        const size_t count = onStack ? slot.List.Bound : slot.List.Bound + 1;
        if constexpr (std::same_as<T, TVelkarnValue>)
            return {slot.List.Block->ValueBuffer.data(), count};
        else
            return {reinterpret_cast<const T*>(slot.List.Block->DataBuffer.data()), count};
    }
};

// The call takes Self and then the parameters A.
template <class R, class... A, size_t... I>
TVelkarnNativeRoutine Adapt(auto call, std::index_sequence<I...>) {
    TVelkarnNativeRoutine routine{{Parameter<A>::Description...}, {}, {}};
    if constexpr (!std::is_void_v<R>)
        routine.ReturnType = Parameter<std::remove_cvref_t<R>>::Description;
    routine.CodeAddress = [call](const TVelkarnNativeArguments& given, [[maybe_unused]] TVelkarnValue* result) {
        const auto run = [&]() -> std::remove_cvref_t<R> {
            return call(given,
                        Parameter<A>::From(given.Slots[given.OnStack ? sizeof...(A) - 1 - I : I], given.OnStack)...);
        };
        if constexpr (std::is_void_v<R>)
            run();
        else
            *result = Marshal<std::remove_cvref_t<R>>::ToValue(run(), given.ResultType);
    };
    return routine;
}

template <class R, class... A>
TVelkarnNativeRoutine AdaptFunction(auto function, R (*)(A...)) {
    const auto call = [function](const TVelkarnNativeArguments&, A... values) -> R {
        return function(std::forward<A>(values)...);
    };
    return Adapt<R, A...>(call, std::index_sequence_for<A...>());
}

template <class R, class Self, class... A>
TVelkarnNativeRoutine AdaptMethod(auto method, R (*)(Self&, A...)) {
    const auto call = [method](const TVelkarnNativeArguments& given, A... values) -> R {
        if constexpr (std::same_as<Self, const TVelkarnClass>)
            return method(*static_cast<Self*>(given.Self), std::forward<A>(values)...);
        else
            return std::invoke(method, *ObjectOf<Self>(given.Self), std::forward<A>(values)...);
    };
    return Adapt<R, A...>(call, std::index_sequence_for<A...>());
}

} // namespace adapters

// A function, or a static method that has no use for its class.
template <class F>
TVelkarnNativeRoutine NativeFunction(F function) {
    return adapters::AdaptFunction(function, SignatureTag<F>);
}

// A member function, or a function whose first parameter is a reference to Self.
template <class F>
TVelkarnNativeRoutine NativeMethod(F method) {
    return adapters::AdaptMethod(method, SignatureTag<F>);
}

} // namespace velkarn
