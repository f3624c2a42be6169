#include "engine/binding/Persistent.h"

#include "engine/values/ScriptMemory.h"

namespace velkarn {

uint32_t TVelkarnReferenceImplementation::QueryInterface(std::string_view id, IVelkarnPersistent*& result) {
    result = id == ID || id == BaseID ? this : nullptr;
    if (!result)
        return NoSuchInterface;
    AddRef();
    return 0;
}

// This record is part of its target, so deleting the target is the last thing that an operation may do.
int32_t TVelkarnReferenceImplementation::Release() {
    const int32_t count = --refCount_;
    if (count == 0 && !hostControlled_)
        delete &target_;
    return count;
}

void TVelkarnReferenceImplementation::DisableHostControl() {
    hostControlled_ = false;
    if (refCount_ == 0)
        delete &target_;
}

TVelkarnPersistent* TVelkarnReferenceImplementation::GetReference() {
    AddRef();
    return &target_;
}

void* TVelkarnPersistent::operator new(size_t size) {
    TVelkarnScriptMemory::Take(size);
    try {
        return ::operator new(size);
    } catch (...) {
        TVelkarnScriptMemory::Give(size);
        throw;
    }
}

void TVelkarnPersistent::operator delete(void* object, size_t size) noexcept {
    ::operator delete(object);
    TVelkarnScriptMemory::Give(size);
}

} // namespace velkarn
