// The expression registers that are in use at the point of the script that is being compiled.
#pragma once

#include "engine/code/Instruction.h"

#include <bitset>
#include <utility>

namespace velkarn {

class TVelkarnRegisterUsage {
public:
    // The lowest free one, or NoRegister.
    TVelkarnRegister Allocate() {
        for (TVelkarnRegister number = FirstExpressionRegister; number < RegisterCount; ++number) {
            if (!used_[number]) {
                used_[number] = true;
                highest_ = std::max(highest_, number);
                return number;
            }
        }
        return NoRegister;
    }

    void Release(TVelkarnRegister number) {
        used_[number] = false;
        while (highest_ >= FirstExpressionRegister && !used_[highest_])
            --highest_;
    }

    // What a call has to preserve. It is a cache register when none is in use.
    TVelkarnRegister HighestUsedRegister() const { return highest_; }

private:
    std::bitset<RegisterCount> used_;
    TVelkarnRegister highest_ = FirstExpressionRegister - 1;
};

// An allocated register, which goes back when this does.
class TVelkarnHeldRegister {
public:
    TVelkarnHeldRegister(TVelkarnRegisterUsage& usage, TVelkarnRegister number) : usage_(&usage), number_(number) {}
    TVelkarnHeldRegister(TVelkarnHeldRegister&& other) noexcept
        : usage_(other.usage_), number_(std::exchange(other.number_, NoRegister)) {}
    TVelkarnHeldRegister& operator=(TVelkarnHeldRegister other) noexcept {
        std::swap(number_, other.number_);
        return *this;
    }
    ~TVelkarnHeldRegister() { Release(); }

    operator TVelkarnRegister() const { return number_; }

    void Release() {
        if (number_ != NoRegister)
            usage_->Release(std::exchange(number_, NoRegister));
    }

private:
    TVelkarnRegisterUsage* usage_;
    TVelkarnRegister number_;
};

} // namespace velkarn
