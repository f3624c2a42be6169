// The memory that scripts hold: the texts of their strings, their objects, and what those objects keep of the
// framework's. A script that recurses without end or doubles a string for ever runs into this bound and gets
// std::bad_alloc, which ends the run with a report, long before the system would have to kill the program. The stack
// is bounded by its count of entries, so together they keep a runaway script well inside a machine of 4 GB.
//
// The count is of the whole process, whose scripts all run on one thread. A limit on the process's address space would
// not do: it also holds back the OpenGL driver, which maps far more than it uses, and the address sanitizer's shadow.
#pragma once

#include <cstddef>
#include <new>

namespace velkarn {

class TVelkarnScriptMemory {
public:
    static constexpr size_t Bound = size_t{512} << 20;

    // Counts the bytes, or throws when they would take the count past the bound.
    static void Take(size_t bytes) {
        if (bytes > Bound - used_) [[unlikely]]
            throw std::bad_alloc();
        used_ += bytes;
    }
    // Throws as Take would, and counts nothing: for memory that the caller is about to count, or that is only
    // borrowed for a moment.
    static void Check(size_t bytes) {
        if (bytes > Bound - used_) [[unlikely]]
            throw std::bad_alloc();
    }
    // For what was allocated before it could be checked, and for giving back; the count may pass the bound by that.
    static void Add(size_t bytes) noexcept { used_ += bytes; }
    static void Give(size_t bytes) noexcept { used_ -= bytes; }

    static size_t Used() { return used_; }

private:
    static inline size_t used_ = 0;
};

// A count that follows what one object keeps, and gives it all back at the object's end.
class TVelkarnMemoryClaim {
public:
    TVelkarnMemoryClaim() = default;
    TVelkarnMemoryClaim(const TVelkarnMemoryClaim&) = delete;
    TVelkarnMemoryClaim& operator=(const TVelkarnMemoryClaim&) = delete;
    ~TVelkarnMemoryClaim() { TVelkarnScriptMemory::Give(bytes_); }

    // Now the object keeps that many bytes. When that is more than the bound allows, it throws and counts as before.
    void Set(size_t bytes) {
        if (bytes > bytes_)
            TVelkarnScriptMemory::Take(bytes - bytes_);
        else
            TVelkarnScriptMemory::Give(bytes_ - bytes);
        bytes_ = bytes;
    }

private:
    size_t bytes_ = 0;
};

} // namespace velkarn
