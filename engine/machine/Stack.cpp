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
    end_ = Limit();
    try {
        if (count + saved_.size() >= MaxCapacity)
            FailStackOverflow();
        entries_.resize(2 * count);
    } catch (...) {
        Pop(1);
        throw;
    }
    end_ = Bottom() + count;
}

} // namespace velkarn
