// Native objects that scripts can hold, and who frees them: the host, or whoever lets go last.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace velkarn {

class TVelkarnPersistent;
class TVelkarnProperties;
class TVelkarnRTTIMethods;
class TVelkarnRTTIStaticMethods;

class IVelkarnPersistent {
public:
    static constexpr std::string_view BaseID = "{00000000-0000-0000-C000-000000000046}";
    static constexpr std::string_view ID = "{AA693BE1-456A-448E-A290-E75A780AD57B}";
    static constexpr uint32_t NoSuchInterface = 0x80004002;

    // Answers 0 and takes a hold, which the caller gives back with Release.
    virtual uint32_t QueryInterface(std::string_view id, IVelkarnPersistent*& result) = 0;

    // Both return the new count. An object without holds is freed, unless the host controls it.
    virtual int32_t AddRef() = 0;
    virtual int32_t Release() = 0;

    virtual void EnableHostControl() = 0;
    virtual void DisableHostControl() = 0;

    // Release and AddRef as script values use them.
    virtual void FreeReference() = 0;
    virtual TVelkarnPersistent* GetReference() = 0;

protected:
    ~IVelkarnPersistent() = default;
};

class TVelkarnReferenceImplementation final : public IVelkarnPersistent {
public:
    explicit TVelkarnReferenceImplementation(TVelkarnPersistent& target) : target_(target) {}

    uint32_t QueryInterface(std::string_view id, IVelkarnPersistent*& result) override;
    int32_t AddRef() override { return ++refCount_; }
    int32_t Release() override;
    void EnableHostControl() override { hostControlled_ = true; }
    void DisableHostControl() override;
    void FreeReference() override { Release(); }
    TVelkarnPersistent* GetReference() override;

    int32_t RefCount() const { return refCount_; }
    bool HostControlled() const { return hostControlled_; }

private:
    bool hostControlled_ = true;
    std::atomic<int32_t> refCount_ = 0;
    TVelkarnPersistent& target_;
};

// A new object is under host control and has no holds. A class that scripts are to see declares a ClassName and
// hides whichever of the static members below it has something to add to.
class TVelkarnPersistent {
public:
    using Ancestor = TVelkarnPersistent; // the nearest base class that scripts see
    static void GetPropertyList(TVelkarnProperties&) {}
    static void GetMethodList(TVelkarnRTTIMethods&) {}
    static void GetStaticMethodList(TVelkarnRTTIStaticMethods&) {}

    virtual ~TVelkarnPersistent() = default;

    // Every object made by new counts as script memory. The destructor is virtual, so the size that the delete is
    // given is that of the whole object.
    static void* operator new(size_t size);
    static void operator delete(void* object, size_t size) noexcept;

    IVelkarnPersistent& PersistentIntf() { return Reference; }

    TVelkarnReferenceImplementation Reference{*this};
};

// A hold on an object, of the kind that a script value has.
template <class T>
class TVelkarnHold {
public:
    TVelkarnHold() = default;
    explicit TVelkarnHold(T* object) : object_(object) {
        if (object_)
            object_->Reference.AddRef();
    }
    TVelkarnHold(const TVelkarnHold& other) : TVelkarnHold(other.object_) {}
    TVelkarnHold(TVelkarnHold&& other) noexcept : object_(other.Detach()) {}
    TVelkarnHold& operator=(TVelkarnHold other) noexcept {
        std::swap(object_, other.object_);
        return *this;
    }
    ~TVelkarnHold() {
        if (object_)
            object_->Reference.Release();
    }

    T* Get() const { return object_; }
    T* operator->() const { return object_; }
    T& operator*() const { return *object_; }
    explicit operator bool() const { return object_ != nullptr; }

    // Passes the hold on to the caller.
    T* Detach() { return std::exchange(object_, nullptr); }

private:
    T* object_ = nullptr;
};

// A new object that is freed when its last hold goes.
template <class T, class... Arguments>
TVelkarnHold<T> MakeHeld(Arguments&&... arguments) {
    TVelkarnHold<T> hold(new T(std::forward<Arguments>(arguments)...));
    hold->Reference.DisableHostControl();
    return hold;
}

} // namespace velkarn
