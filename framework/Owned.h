// Sole ownership of something that a C library has made and wants back.
#pragma once

#include <memory>

namespace skyvale {

template <auto Free>
struct FreeWith {
    void operator()(auto* pointer) const { Free(pointer); }
};

template <typename T, auto Free>
using Owned = std::unique_ptr<T, FreeWith<Free>>;

} // namespace skyvale
