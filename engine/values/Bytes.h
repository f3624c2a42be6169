// The little-endian byte streams of compiled-module files and digests.
#pragma once

#include "engine/values/Errors.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

namespace velkarn {

static_assert(std::endian::native == std::endian::little, "Numbers are stored as they lie in memory.");

// A type without padding, whose bytes are all there is to it.
template <class T>
concept PlainBytes = std::has_unique_object_representations_v<T>;

[[noreturn]] inline void FailCorruptedFile() {
    throw EVelkarnVerificationException("Corrupted file.");
}

// Callers name the stored type, as in Write<uint32_t>(list.size()), so that every width can be read off the code.
class TVelkarnWriter {
public:
    template <PlainBytes T>
    void Write(const std::type_identity_t<T>& item) {
        bytes_.append(reinterpret_cast<const char*>(&item), sizeof item);
    }
    void WriteBytes(std::string_view bytes) { bytes_ += bytes; }
    void WriteString(std::string_view text) {
        Write<uint32_t>(text.size());
        WriteBytes(text);
    }

    const std::string& Bytes() const { return bytes_; }

private:
    std::string bytes_;
};

// Reading past the end fails as a corrupted file, before anything is allocated for it.
class TVelkarnReader {
public:
    explicit TVelkarnReader(std::string_view bytes) : rest_(bytes) {}

    template <PlainBytes T>
    T Read() {
        T item;
        std::memcpy(&item, ReadBytes(sizeof item).data(), sizeof item);
        return item;
    }
    std::string_view ReadBytes(size_t count) {
        if (count > rest_.size())
            FailCorruptedFile();
        const std::string_view bytes = rest_.substr(0, count);
        rest_.remove_prefix(count);
        return bytes;
    }
    std::string ReadString() { return std::string(ReadBytes(Read<uint32_t>())); }

    size_t Remaining() const { return rest_.size(); }

private:
    std::string_view rest_;
};

} // namespace velkarn
