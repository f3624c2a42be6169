// Numbers and pieces read from the bytes of a file. A read past the end fails, and every read after it, so a decoder
// can read a whole header and ask once whether it was there.
#pragma once

#include <cstdint>
#include <string_view>

namespace skyvale {

class ByteReader {
public:
    explicit ByteReader(std::string_view bytes, std::size_t at = 0) : bytes_(bytes) { Seek(at); }

    bool Ok() const { return ok_; }
    std::size_t At() const { return at_; }
    std::size_t Left() const { return bytes_.size() - at_; }

    void Seek(std::size_t at) {
        ok_ = ok_ && at <= bytes_.size();
        at_ = ok_ ? at : bytes_.size();
    }
    void Skip(std::size_t count) {
        if (count <= Left())
            at_ += count;
        else
            ok_ = false, at_ = bytes_.size();
    }

    // The next `count` bytes, or an empty piece when there are fewer.
    std::string_view Take(std::size_t count) {
        const std::size_t from = at_;
        Skip(count);
        return ok_ ? bytes_.substr(from, count) : std::string_view();
    }
    std::uint32_t Byte() { return LE(1); }
    std::uint32_t LE(int size) { return Number(size, false); }
    std::uint32_t BE(int size) { return Number(size, true); }

private:
    std::uint32_t Number(int size, bool bigEndian) {
        const std::string_view piece = Take(size);
        std::uint32_t number = 0;
        for (std::size_t i = 0; i < piece.size(); i++)
            number |= std::uint32_t{static_cast<std::uint8_t>(piece[i])} << 8 * (bigEndian ? piece.size() - 1 - i : i);
        return number;
    }

    std::string_view bytes_;
    std::size_t at_ = 0;
    bool ok_ = true;
};

} // namespace skyvale
