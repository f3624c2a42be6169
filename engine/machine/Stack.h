// The machine's one stack: the globals of every module, and over them the parameters, frames, locals and argument
// blocks of the calls that are running.
#pragma once

#include "engine/code/RegisterSet.h"
#include "engine/values/Value.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace velkarn {

[[noreturn]] void FailStackOverflow();

// Every entry is a value. A frame is a nil that marks the place of a TVelkarnCallFrame, and an argument block is a
// value of the block type. The entries move when the stack grows. Those above the top own nothing, and there is always
// one of them, so a push writes first and makes room afterwards.
class TVelkarnStack {
public:
    static constexpr int32_t MaxCapacity = 1 << 26;

    // Each time the stack grows, every step that points into it is told where it went, so it starts with room.
    static constexpr int32_t FirstCapacity = 1024;

    TVelkarnStack() : entries_(FirstCapacity), end_(entries_.data()) {}
    TVelkarnStack(const TVelkarnStack&) = delete;
    TVelkarnStack& operator=(const TVelkarnStack&) = delete;
    ~TVelkarnStack() { Clear(); }

    int32_t Count() const { return static_cast<int32_t>(end_ - entries_.data()); }
    TVelkarnValue* Bottom() { return entries_.data(); }
    TVelkarnValue& Peek(int32_t depth) { return end_[-1 - depth]; }
    TVelkarnValue& Top() { return Peek(0); }

    void Push(TVelkarnValue value);
    // Lets go of the registers that the calls that were running kept for their callers.
    void ClearSavedRegisters() { saved_.Clear(); }
    // More than there are empties the stack. A negative count leaves that many.
    void Pop(int32_t count) { end_ = Drop(end_, EndAfterPop(end_, count)); }
    void Clear() { Pop(Count()); }

private:
    // The interpreter keeps the end in a local while it runs, and works with the operations below.
    friend class Interpreter;

    TVelkarnValue* Limit() { return entries_.data() + entries_.size(); }

    TVelkarnValue* EndAfterPop(TVelkarnValue* end, int64_t count) {
        const int64_t present = end - Bottom();
        return end - (count < 0 ? std::max<int64_t>(present + count, 0) : std::min(present, count));
    }
    static TVelkarnValue* Drop(TVelkarnValue* end, TVelkarnValue* newEnd) {
        while (end > newEnd)
            (--end)->Release();
        return newEnd;
    }

    // To be called when a push has reached the limit. If there is no more room, that push is taken back.
    void Grow();

    // The registers that running calls keep for their callers, in their order. The room grows only while it and the
    // entries stay within the limit, so that no chain of calls holds more than a deep stack can, and a call asks for
    // room only after it has told the stack where its end is. Past the count the room is raw, so that a call moves
    // the bytes of many registers in a few copies.
    class SavedRegisters {
    public:
        explicit SavedRegisters(const TVelkarnStack& stack) : stack_(stack) {}
        SavedRegisters(const SavedRegisters&) = delete;
        SavedRegisters& operator=(const SavedRegisters&) = delete;
        ~SavedRegisters() {
            Clear();
            std::allocator<TVelkarnValue>().deallocate(room_, capacity_);
        }

        size_t Count() const { return count_; }
        // Raw room for that many more, which count as saved from now on.
        TVelkarnValue* Add(size_t count) {
            if (capacity_ - count_ < count) [[unlikely]]
                Grow(count);
            TVelkarnValue* const place = room_ + count_;
            count_ += count;
            return place;
        }
        // The last that many, which no longer count: the caller moves them out.
        TVelkarnValue* Take(size_t count) { return room_ + (count_ -= count); }
        // The registers of the set, moved in as a few copies of runs of them, which are left nil. And moved back, after
        // what the registers hold now: what a function left there, a copy of a constant at least.
        void Save(TVelkarnValue* registers, const TVelkarnRegisterSet& numbers);
        void Restore(TVelkarnValue* registers, const TVelkarnRegisterSet& numbers);
        void Clear() {
            std::destroy_n(room_, count_);
            count_ = 0;
        }

    private:
        void Grow(size_t count);

        const TVelkarnStack& stack_;
        TVelkarnValue* room_ = nullptr;
        size_t count_ = 0;
        size_t capacity_ = 0;
    };

    std::vector<TVelkarnValue> entries_;
    TVelkarnValue* end_;
    SavedRegisters saved_{*this};
};

} // namespace velkarn
