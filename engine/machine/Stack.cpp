/*
 * Grows the one value stack and the side room where running calls keep registers for their
 * callers. Both count against one limit, so deep recursion ends in an exception whichever of them
 * fills first.
 */
#include "engine/machine/Stack.h"

#include "engine/values/Errors.h"

namespace velkarn {

void FailStackOverflow() {
    throw EStackOverflow("Stack overflow");
}

void TVelkarnStack::Push(TVelkarnValue value) {
    *end_++ = std::move(value);
    if (end_ == Limit())
        Grow();
}

void TVelkarnStack::Grow() {
    const size_t count = entries_.size();
    // The catch below pops from this end, so it must already include the push that filled the last
    // entry.
    end_ = Limit();
    try {
        // With nothing saved, 2^25 entries still double to 2^26, and the next growth throws.
        if (count + saved_.Count() >= MaxCapacity)
            FailStackOverflow();
        entries_.resize(2 * count);
    } catch (...) {
        Pop(1);
        throw;
    }
    end_ = Bottom() + count;
}

void TVelkarnStack::SavedRegisters::Grow(size_t count) {
    // With 60 of 64 in use, a request for 10 gives max(70, 128, 64) = 128.
    const size_t capacity = std::max({count_ + count, 2 * capacity_, size_t{64}});
    if (capacity + size_t(stack_.end_ - stack_.entries_.data()) >= MaxCapacity)
        FailStackOverflow();
    TVelkarnValue* const room = std::allocator<TVelkarnValue>().allocate(capacity);
    if (count_ > 0)
        TVelkarnValue::MoveFromRaw(room_, count_, room);
    std::allocator<TVelkarnValue>().deallocate(room_, capacity_);
    room_ = room;
    capacity_ = capacity;
}

void TVelkarnStack::SavedRegisters::Save(TVelkarnValue* registers, const TVelkarnRegisterSet& numbers) {
    TVelkarnValue* to = Add(numbers.Count());
    numbers.ForEachRun([&](TVelkarnRegister first, size_t length) {
        TVelkarnValue::MoveToRaw(registers + first, length, to);
        to += length;
    });
}

// Takes the values saved last, so restores must mirror saves in reverse order, each with the same
// set.
void TVelkarnStack::SavedRegisters::Restore(TVelkarnValue* registers, const TVelkarnRegisterSet& numbers) {
    TVelkarnValue* from = Take(numbers.Count());
    numbers.ForEachRun([&](TVelkarnRegister first, size_t length) {
        if (TVelkarnValue::AnyOwns(registers + first, length))
            for (TVelkarnValue* value = registers + first; value < registers + first + length; ++value)
                value->Release();
        TVelkarnValue::MoveFromRaw(from, length, registers + first);
        from += length;
    });
}

} // namespace velkarn
