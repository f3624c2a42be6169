#include "engine/machine/StackDepths.h"

#include "engine/code/StackEffect.h"

namespace velkarn {
namespace {

// Far less than any stack can hold, so that adding to a depth cannot overflow.
constexpr int64_t MostDepth = INT32_MAX / 2;

class DepthPass {
public:
    DepthPass(std::span<const TVelkarnInstruction> code, bool callsKeepTheirFrames)
        : code_(code), depths_(code.size(), Unseen), callsKeepTheirFrames_(callsKeepTheirFrames) {}

    std::vector<int32_t> Run(std::span<const int32_t> entries) {
        for (const int32_t entry : entries)
            Arrive(entry, entry == 0 ? UnknownDepth : 0);
        while (!pending_.empty()) {
            const int32_t index = pending_.back();
            pending_.pop_back();
            Leave(index);
        }
        for (int32_t& depth : depths_)
            depth = depth == Unseen ? UnknownDepth : depth;
        return std::move(depths_);
    }

private:
    static constexpr int32_t Unseen = -2;

    // Each instruction changes at most twice, from unseen to a depth and from that to unknown.
    void Arrive(int64_t index, int32_t depth) {
        if (index < 0 || size_t(index) >= code_.size())
            return;
        int32_t& known = depths_[index];
        const int32_t joined = known == Unseen || known == depth ? depth : UnknownDepth;
        if (joined != known) {
            known = joined;
            pending_.push_back(static_cast<int32_t>(index));
        }
    }

    void Leave(int32_t index) {
        const TVelkarnInstruction& instruction = code_[index];
        const TVelkarnStackEffect effect = StackEffectOf(instruction);
        const int32_t depth = depths_[index];
        int32_t after = UnknownDepth;
        if (depth != UnknownDepth && (effect.Sort == TVelkarnStackEffect::Plain ||
                                      (effect.Sort == TVelkarnStackEffect::Call && callsKeepTheirFrames_))) {
            const int64_t left = depth - effect.Pops;
            if (left >= 0 && left + effect.Pushes <= MostDepth)
                after = static_cast<int32_t>(left + effect.Pushes);
        }
        // An instruction that the machine refuses does not go on, but a way past it is not known to have this depth.
        if (FallsThrough(instruction.Code()))
            Arrive(index + 1, effect.Sort == TVelkarnStackEffect::Fault ? UnknownDepth : after);
        if (IsJump(instruction.Code()))
            Arrive(instruction.Target(), after);
    }

    std::span<const TVelkarnInstruction> code_;
    std::vector<int32_t> depths_;
    std::vector<int32_t> pending_;
    bool callsKeepTheirFrames_;
};

} // namespace

std::vector<int32_t> StackDepths(std::span<const TVelkarnInstruction> code, std::span<const int32_t> entries,
                                 bool callsKeepTheirFrames) {
    return DepthPass(code, callsKeepTheirFrames).Run(entries);
}

} // namespace velkarn
