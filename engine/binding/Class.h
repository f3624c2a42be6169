// What a native class shows to scripts. The class lists its members in its static hooks, one line each:
//
//     properties.Add("X", &Point::X);              methods.Add("move", &Sprite::Move);
//     properties.AddReadOnly("Width", &Sprite::GetWidth);
//
// The order of the lists is part of the type's digest, and so of every compiled module that uses the type.
#pragma once

#include "engine/binding/Callable.h"

#include <memory>

namespace velkarn {

struct TVelkarnPropertyInfo {
    std::string Name;
    TVelkarnPropertyKind TypeKind;
    TVelkarnClassReference Class; // of pkClass
    std::function<TVelkarnValue(TVelkarnInstance, const TVelkarnHostObjectType* valueType)> Getter;
    std::function<void(TVelkarnInstance, const TVelkarnValue&)> Setter; // empty when it is read-only
    bool HostControlled = false;                                        // an object stored here goes under host control
};

// A getter or setter is a member function or a function that takes the object first; a getter can also be a field.
class TVelkarnProperties {
public:
    template <class T, class C>
    TVelkarnPropertyInfo& Add(std::string name, T C::*field) {
        return Add(std::move(name), field, [field](C& object, const T& value) { object.*field = value; });
    }
    template <class Getter, class Setter>
    TVelkarnPropertyInfo& Add(std::string name, Getter getter, Setter setter) {
        TVelkarnPropertyInfo& property = AddReadOnly(std::move(name), getter);
        property.Setter = AdaptSetter(setter, SignatureTag<Setter>);
        return property;
    }
    template <class Getter>
    TVelkarnPropertyInfo& AddReadOnly(std::string name, Getter getter) {
        return Place(Describe(std::move(name), getter, SignatureTag<Getter>));
    }

    std::vector<TVelkarnPropertyInfo> Items;

private:
    template <class R, class C>
    static TVelkarnPropertyInfo Describe(std::string name, auto getter, R (*)(C&)) {
        using Type = Marshal<std::remove_cvref_t<R>>;
        const auto get = [getter](TVelkarnInstance instance, const TVelkarnHostObjectType* valueType) {
            return Type::ToValue(std::invoke(getter, *ObjectOf<C>(instance)), valueType);
        };
        return {std::move(name), Type::PropertyKind, Type::Class, get, {}};
    }
    template <class R, class C, class T>
    static auto AdaptSetter(auto setter, R (*)(C&, T)) {
        return [setter](TVelkarnInstance instance, const TVelkarnValue& value) {
            std::invoke(setter, *ObjectOf<C>(instance), Marshal<std::remove_cvref_t<T>>::FromValue(value));
        };
    }

    // A name that an ancestor has declared keeps its place, so a property has one number in the whole family.
    TVelkarnPropertyInfo& Place(TVelkarnPropertyInfo property);
};

class TVelkarnRTTIMethods {
public:
    TVelkarnHostMethodBase& Add(std::string name, auto method, TVelkarnCallingConvention convention = 0) {
        return *Items.emplace_back(
            std::make_unique<TVelkarnHostMethodNativeCall>(std::move(name), NativeMethod(method), convention));
    }

    std::vector<std::unique_ptr<TVelkarnHostMethodBase>> Items;
};

class TVelkarnRTTIStaticMethods {
public:
    // The function gets the class if its first parameter is a const TVelkarnClass&.
    template <class F>
    TVelkarnHostFunctionBase& Add(std::string name, F function, TVelkarnCallingConvention convention = 0) {
        return *Items.emplace_back(std::make_unique<TVelkarnHostMethodAsFunctionNativeCall>(
            std::move(name), Adapt(function, SignatureTag<F>), convention));
    }

    std::vector<std::unique_ptr<TVelkarnHostFunctionBase>> Items;

private:
    static TVelkarnNativeRoutine Adapt(auto function, auto*) { return NativeFunction(function); }
    template <class R, class... A>
    static TVelkarnNativeRoutine Adapt(auto function, R (*)(const TVelkarnClass&, A...)) {
        return NativeMethod(function);
    }
};

struct TVelkarnClass {
    std::string Name;
    const TVelkarnClass* Parent = nullptr;
    TVelkarnProperties Properties{}; // those of the ancestors first
    void (*GetMethodList)(TVelkarnRTTIMethods&) = nullptr;
    void (*GetStaticMethodList)(TVelkarnRTTIStaticMethods&) = nullptr;
    bool IsPersistent = false; // Scripts can refer to objects of other classes, but take no hold on them.

    // Also true of the class itself.
    bool InheritsFrom(const TVelkarnClass& ancestor) const;
};

template <class T>
const TVelkarnClass& ClassOf() {
    static const TVelkarnClass description = [] {
        TVelkarnClass result{T::ClassName};
        if constexpr (!std::same_as<typename T::Ancestor, TVelkarnPersistent>) {
            result.Parent = &ClassOf<typename T::Ancestor>();
            result.Properties = result.Parent->Properties;
        }
        T::GetPropertyList(result.Properties);
        result.GetMethodList = &T::GetMethodList;
        result.GetStaticMethodList = &T::GetStaticMethodList;
        result.IsPersistent = true;
        return result;
    }();
    return description;
}

} // namespace velkarn
