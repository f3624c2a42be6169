// MD5 digests, by which a compiled module recognises what it was compiled against.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace velkarn {

using TVelkarnDigest = std::array<uint8_t, 16>;

TVelkarnDigest MD5Digest(std::string_view bytes);

// Others refer to these objects by address, so they are neither copied nor moved.
class TVelkarnHashableObject {
public:
    TVelkarnHashableObject() = default;
    TVelkarnHashableObject(const TVelkarnHashableObject&) = delete;
    TVelkarnHashableObject& operator=(const TVelkarnHashableObject&) = delete;
    virtual ~TVelkarnHashableObject() = default;

    // Calculated once. Asked during that calculation it is all zeros, which cuts the circle between a type and the
    // methods that return it.
    TVelkarnDigest GetHash() const;

protected:
    virtual TVelkarnDigest CalculateHash() const = 0;

    // Takes a known digest, or forgets the one there is.
    void SetHash(const std::optional<TVelkarnDigest>& hash) { hash_ = hash; }

private:
    mutable std::optional<TVelkarnDigest> hash_;
};

} // namespace velkarn
