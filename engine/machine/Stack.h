// The machine's one stack: the globals of every module, and over them the parameters, frames, locals and argument
// blocks of the calls that are running.
#pragma once

#include "engine/values/Value.h"

#include <algorithm>
#include <vector>

namespace velkarn {

[[noreturn]] void FailStackOverflow();

// Every entry is a value. A frame is a nil that marks the place of a TVelkarnCallFrame, and an argument block is a
// value of the block type. The entries move when the stack grows. Those above the top own nothing, and there is always
// one of them, so a push writes first and makes room afterwards.
class TVelkarnStack {
public:
    static constexpr int32_t MaxCapacity = 1 << 26;

    TVelkarnStack() : entries_(8), end_(entries_.data()) {}
    TVelkarnStack(const TVelkarnStack&) = delete;
    TVelkarnStack& operator=(const TVelkarnStack&) = delete;
    ~TVelkarnStack() { Clear(); }

    int32_t Count() const { return static_cast<int32_t>(end_ - entries_.data()); }
    TVelkarnValue* Bottom() { return entries_.data(); }
    TVelkarnValue& Peek(int32_t depth) { return end_[-1 - depth]; }
    TVelkarnValue& Top() { return Peek(0); }

    void Push(TVelkarnValue value);
    // Lets go of the registers that the calls that were running kept for their callers.
    void ClearSavedRegisters() { saved_.clear(); }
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

    // Gives room to the registers that running calls keep only while they and the entries stay within the limit, so
    // that no chain of calls holds more than a deep stack can. A call asks for room only when what it has is full,
    // and it has told the stack where its end is before it does.
    template <class T>
    struct SavedRoom {
        using value_type = T;

        explicit SavedRoom(const TVelkarnStack& stack) : Stack(&stack) {}
        template <class U>
        SavedRoom(const SavedRoom<U>& other) : Stack(other.Stack) {}

        T* allocate(size_t count) {
            if (count + size_t(Stack->end_ - Stack->entries_.data()) >= MaxCapacity)
                FailStackOverflow();
            return std::allocator<T>().allocate(count);
        }
        void deallocate(T* place, size_t count) { std::allocator<T>().deallocate(place, count); }
        bool operator==(const SavedRoom&) const = default;

        const TVelkarnStack* Stack;
    };

    std::vector<TVelkarnValue> entries_;
    TVelkarnValue* end_;
    // The registers that running calls keep for their callers, in their order.
    std::vector<TVelkarnValue, SavedRoom<TVelkarnValue>> saved_{SavedRoom<TVelkarnValue>(*this)};
};

} // namespace velkarn
