// The one bound of the memory that a game can make grow: the texts of its scripts' strings, their objects, and what
// the framework keeps for them (pictures, textures, glyphs, samples, the bytes of files, lines of the log). A game
// that runs away, by a function that recurses without end, a string that doubles for ever or assets loaded in every
// frame, meets this bound long before the system would have to kill the program.
//
// The count is of the whole process, whose game code all runs on one thread. A limit on the process's address space
// would not do: it also holds back the OpenGL driver, which maps far more than it uses, and the address sanitizer's
// shadow.
#pragma once

#include <cstddef>
#include <new>

namespace platform {

class Memory {
public:
    static constexpr std::size_t Bound = std::size_t{512} << 20;

    // Counts the bytes, or throws std::bad_alloc when they would take the count past the bound.
    static void Take(std::size_t bytes) {
        if (!Fits(bytes)) [[unlikely]]
            throw std::bad_alloc();
        used_ += bytes;
    }
    // Counts the bytes and answers true, or counts nothing and answers false: for code that reports a refusal
    // itself rather than throwing.
    static bool TryTake(std::size_t bytes) noexcept {
        if (!Fits(bytes))
            return false;
        used_ += bytes;
        return true;
    }
    // Throws as Take would, and counts nothing: for memory that the caller is about to count, or that is only
    // borrowed for a moment.
    static void Check(std::size_t bytes) {
        if (!Fits(bytes)) [[unlikely]]
            throw std::bad_alloc();
    }
    static bool Fits(std::size_t bytes) noexcept { return bytes <= Bound - used_; }
    // For what was allocated before it could be checked, and for giving back; the count may pass the bound by that.
    static void Add(std::size_t bytes) noexcept { used_ += bytes; }
    static void Give(std::size_t bytes) noexcept { used_ -= bytes; }

    static std::size_t Used() noexcept { return used_; }
    static std::size_t Room() noexcept { return used_ < Bound ? Bound - used_ : 0; }

private:
    static inline std::size_t used_ = 0;
};

// A count that follows what one object keeps, and gives it all back at the object's end.
class MemoryClaim {
public:
    MemoryClaim() = default;
    MemoryClaim(const MemoryClaim&) = delete;
    MemoryClaim& operator=(const MemoryClaim&) = delete;
    ~MemoryClaim() { Memory::Give(bytes_); }

    // Now the object keeps that many bytes. When that is more than the bound allows, it throws and counts as before.
    void Set(std::size_t bytes) {
        if (bytes > bytes_)
            Memory::Take(bytes - bytes_);
        else
            Memory::Give(bytes_ - bytes);
        bytes_ = bytes;
    }
    // As Set, but answers false instead of throwing.
    bool TrySet(std::size_t bytes) noexcept {
        if (bytes > bytes_ && !Memory::TryTake(bytes - bytes_))
            return false;
        if (bytes < bytes_)
            Memory::Give(bytes_ - bytes);
        bytes_ = bytes;
        return true;
    }
    std::size_t Bytes() const noexcept { return bytes_; }

private:
    std::size_t bytes_ = 0;
};

} // namespace platform
