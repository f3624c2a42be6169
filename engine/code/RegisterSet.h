// A set of registers as bits, the compare flags among them: 72 bytes, however many it holds, and each operation on it
// takes a few words.
#pragma once

#include "engine/code/Instruction.h"

#include <array>
#include <bit>

namespace velkarn {

class TVelkarnRegisterSet {
public:
    // The registers and the compare flags, which come after them.
    static constexpr size_t WordCount = (RegisterCount + 1 + 63) / 64;

    bool Has(TVelkarnRegister number) const { return words_[number / 64] >> (number % 64) & 1; }
    void Add(TVelkarnRegister number) {
        count_ += !Has(number);
        words_[number / 64] |= uint64_t{1} << (number % 64);
        used_ = std::max<uint8_t>(used_, number / 64 + 1);
    }
    bool IsEmpty() const { return used_ == 0; }
    size_t Count() const { return count_; }

    // The words of the set up to the last that is not empty; the others are.
    std::span<const uint64_t> Words() const { return {words_.data(), used_}; }

    // Each run of neighbours in the set, as its first register and its length, in rising order.
    template <class F>
    void ForEachRun(F&& visit) const {
        size_t first = 0, length = 0; // of the run that is not visited yet
        for (size_t word = 0; word < used_; ++word)
            for (uint64_t bits = words_[word]; bits;) {
                const int start = std::countr_zero(bits);
                const int count = std::countr_one(bits >> start);
                if (first + length != word * 64 + start) {
                    if (length > 0)
                        visit(static_cast<TVelkarnRegister>(first), length);
                    first = word * 64 + start;
                    length = 0;
                }
                length += count;
                bits = start + count == 64 ? 0 : bits & ~uint64_t{0} << (start + count);
            }
        if (length > 0)
            visit(static_cast<TVelkarnRegister>(first), length);
    }

    // The registers 0 to the given one.
    static TVelkarnRegisterSet UpTo(TVelkarnRegister highest) {
        TVelkarnRegisterSet set;
        for (size_t word = 0; word <= highest / 64u; ++word)
            set.words_[word] = word < highest / 64u ? ~uint64_t{0} : ~uint64_t{0} >> (63 - highest % 64);
        set.used_ = static_cast<uint8_t>(highest / 64 + 1);
        set.count_ = highest + 1;
        return set;
    }

    // Whether the words of a set hold any register above the given one.
    static bool HasAbove(std::span<const uint64_t> words, TVelkarnRegister highest) {
        for (size_t word = highest / 64u; word < words.size(); ++word) {
            const uint64_t above = word > highest / 64u ? ~uint64_t{0} : ~uint64_t{1} << highest % 64;
            if ((words[word] & above) != 0)
                return true;
        }
        return false;
    }

    // This set with the bits of the words taken away, or with only those kept.
    TVelkarnRegisterSet Without(std::span<const uint64_t> words) const { return Combined(words, false); }
    TVelkarnRegisterSet Within(std::span<const uint64_t> words) const { return Combined(words, true); }

    static TVelkarnRegisterSet Of(std::span<const uint64_t> words) {
        TVelkarnRegisterSet set;
        for (size_t word = 0; word < std::min(words.size(), WordCount); ++word)
            set.words_[word] = words[word];
        set.Trim();
        return set;
    }

    bool operator==(const TVelkarnRegisterSet& other) const { return words_ == other.words_; }

    size_t Hash() const {
        uint64_t hash = 0;
        for (const uint64_t word : words_)
            hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
        return static_cast<size_t>(hash ^ hash >> 29);
    }

private:
    // Without an instruction for it, which a build for any processor of the kind may not use, std::popcount is a call
    // into the compiler's library that takes as long as the rest of a set's operation.
    static constexpr int BitsIn(uint64_t word) {
        word -= word >> 1 & 0x5555555555555555u;
        word = (word & 0x3333333333333333u) + (word >> 2 & 0x3333333333333333u);
        word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
        return static_cast<int>(word * 0x0101010101010101u >> 56);
    }

    TVelkarnRegisterSet Combined(std::span<const uint64_t> words, bool keep) const {
        TVelkarnRegisterSet set = *this;
        for (size_t word = 0; word < used_; ++word) {
            const uint64_t other = word < words.size() ? words[word] : 0;
            set.words_[word] &= keep ? other : ~other;
        }
        set.Trim();
        return set;
    }
    void Trim() {
        used_ = WordCount;
        while (used_ > 0 && words_[used_ - 1] == 0)
            --used_;
        count_ = 0;
        for (const uint64_t word : words_)
            count_ += static_cast<uint16_t>(BitsIn(word));
    }

    std::array<uint64_t, WordCount> words_{};
    uint8_t used_ = 0; // the words up to the last that is not empty
    uint16_t count_ = 0;
};

} // namespace velkarn
