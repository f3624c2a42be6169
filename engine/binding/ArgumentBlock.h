// The list that a host routine gets for a variable number of arguments.
#pragma once

#include "engine/binding/HostObjectType.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace velkarn {

struct TVelkarnArgumentBlock {
    // A typed list: its elements, packed as an array of their native type.
    std::vector<std::byte> DataBuffer;
    // The elements of an untyped list, or the holds on the strings and objects that a typed one points to.
    std::vector<TVelkarnValue> ValueBuffer;

    template <class T>
    void Pack(const T& element) {
        const auto* bytes = reinterpret_cast<const std::byte*>(&element);
        DataBuffer.insert(DataBuffer.end(), bytes, bytes + sizeof element);
    }

    static TVelkarnArgumentBlock& Of(const TVelkarnValue& entry) {
        return *static_cast<TVelkarnArgumentBlock*>(entry.Instance());
    }
};

// On the stack a block is a value of this type, so whatever drops the entry lets go of the arguments. The emptied
// block then serves the next call, which need not allocate.
class TVelkarnArgumentBlockType final : public TVelkarnHostObjectType {
public:
    TVelkarnArgumentBlockType() : TVelkarnHostObjectType("ARGUMENTS", "TVelkarnArgumentBlockType") {}

    TVelkarnInstance CreateInstance() const override;
    TVelkarnInstance DuplicateInstance(TVelkarnInstance) const override { return CreateInstance(); } // No code asks.
    void DisposeInstance(TVelkarnInstance instance) const noexcept override;

private:
    TVelkarnDigest CalculateHash() const override { return {}; }

    mutable std::vector<std::unique_ptr<TVelkarnArgumentBlock>> spare_;
};

} // namespace velkarn
