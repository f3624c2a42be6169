// A library's place in the bytes of a file that it reads from memory, behind the callbacks through which it reads and
// seeks. Every read and seek is judged here against the bytes that are there.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace skyvale {

class MemoryCursor {
public:
    explicit MemoryCursor(std::shared_ptr<const std::string> bytes) : bytes_(std::move(bytes)) {}

    std::int64_t Size() const { return static_cast<std::int64_t>(bytes_->size()); }
    std::int64_t At() const { return at_; }

    // Copies as many of the next count bytes as there are, and goes past them; the answer is how many.
    std::size_t Read(void* out, std::size_t count) {
        const auto taken = static_cast<std::size_t>(std::min<std::uint64_t>(Size() - at_, count));
        std::memcpy(out, bytes_->data() + at_, taken);
        at_ += static_cast<std::int64_t>(taken);
        return taken;
    }
    // To an offset from the beginning, from here or from the end, as for fseek. A place outside the bytes is refused
    // and the cursor stays; it is judged without adding, which could overflow.
    bool Seek(std::int64_t offset, int whence) {
        const std::int64_t base = whence == SEEK_CUR ? at_ : whence == SEEK_END ? Size() : 0;
        if (offset > Size() - base || offset < -base)
            return false;
        at_ = base + offset;
        return true;
    }

private:
    std::shared_ptr<const std::string> bytes_;
    std::int64_t at_ = 0;
};

} // namespace skyvale
