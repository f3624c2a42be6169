// The state of a numbered set of keys or buttons. Numbers outside the set change nothing and are never down or up.
#pragma once

#include <vector>

namespace skyvale {

class SwitchTable {
public:
    explicit SwitchTable(int last) : down_(last + 1), up_(last + 1) {}

    bool IsDown(int number) const { return Has(number) && down_[number]; } // Pressed, and not released or hit since.
    bool IsUp(int number) const { return Has(number) && up_[number]; }     // Released since `ForgetReleases`.

    // As `IsDown`, but it uses the press up.
    bool IsHit(int number) {
        const bool down = IsDown(number);
        if (down)
            down_[number] = false;
        return down;
    }

    void Set(int number, bool down) {
        if (!Has(number))
            return;
        down_[number] = down;
        up_[number] = !down;
    }

    void ForgetReleases() { up_.assign(up_.size(), false); }

private:
    bool Has(int number) const { return number >= 0 && number < std::ssize(down_); }

    std::vector<bool> down_, up_;
};

} // namespace skyvale
