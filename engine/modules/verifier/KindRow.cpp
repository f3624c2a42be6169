#include "engine/modules/verifier/KindRow.h"

#include <algorithm>

namespace velkarn::verifier {

KindRow::Link::~Link() {
    if (node_ && --node_->Holders == 0) {
        if (node_->IsBranch)
            delete static_cast<Branch*>(node_);
        else
            delete static_cast<Chunk*>(node_);
    }
}

KindRow::KindRow(uint64_t& work, std::span<const Kind> kinds) : KindRow(work) {
    for (const Kind kind : kinds)
        push_back(kind);
}

Kind KindRow::operator[](size_t index) const {
    const Node* node = root_.get();
    for (int level = height_; level > 0; --level)
        node = AsBranch(*node).Below[Slot(index, level)].get();
    return AsChunk(*node).Kinds[Slot(index, 0)];
}

Kind& KindRow::operator[](size_t index) {
    Link* node = &root_;
    for (int level = height_; level > 0; --level) {
        Own(*node, level);
        node = &AsBranch(**node).Below[Slot(index, level)];
    }
    Own(*node, 0);
    return AsChunk(**node).Kinds[Slot(index, 0)];
}

void KindRow::push_back(Kind kind) {
    if (size_ == Span(height_)) {
        *work_ += Width;
        Link root = Link::Make<Branch>();
        AsBranch(*root).Below[0] = std::move(root_);
        root_ = std::move(root);
        ++height_;
    }
    ++size_;
    back() = kind;
}

void KindRow::resize(size_t count) {
    while (size_ < count)
        push_back(kNothing);
    size_ = count;
    while (height_ > 0 && size_ <= Span(height_ - 1)) {
        Link below = AsBranch(*root_).Below[0];
        root_ = std::move(below);
        --height_;
    }
}

void KindRow::Own(Link& node, int level) {
    if (node && node.IsOnlyHold())
        return;
    *work_ += Width;
    if (level == 0)
        node = node ? Link::Make<Chunk>(AsChunk(*node)) : Link::Make<Chunk>();
    else
        node = node ? Link::Make<Branch>(AsBranch(*node)) : Link::Make<Branch>();
}

void KindRow::Assign(size_t first, const KindRow& other) {
    if (first < size_)
        AssignNode(root_, other.root_, height_, 0, first);
}

// The node covers the entries from the start on.
void KindRow::AssignNode(Link& mine, const Link& theirs, int level, size_t start, size_t first) {
    ++*work_;
    if (start >= first) {
        mine = theirs;
        return;
    }
    if (mine == theirs)
        return;
    Own(mine, level);
    if (level == 0) {
        const size_t end = std::min(Width, size_ - start);
        std::copy(AsChunk(*theirs).Kinds.begin() + (first - start), AsChunk(*theirs).Kinds.begin() + end,
                  AsChunk(*mine).Kinds.begin() + (first - start));
        return;
    }
    const size_t span = Span(level - 1);
    for (size_t slot = (first - start) / span; slot < Width && start + slot * span < size_; ++slot)
        AssignNode(AsBranch(*mine).Below[slot], AsBranch(*theirs).Below[slot], level - 1, start + slot * span, first);
}

bool KindRow::Join(const KindRow& other, const KindTable& kinds) {
    return size_ > 0 && JoinNode(root_, other.root_, height_, 0, kinds);
}

bool KindRow::JoinNode(Link& mine, const Link& theirs, int level, size_t start, const KindTable& kinds) {
    if (mine == theirs)
        return false;
    ++*work_;
    if (level == 0) {
        const size_t count = std::min(Width, size_ - start);
        const Chunk& known = AsChunk(*mine);
        const Chunk& arriving = AsChunk(*theirs);
        std::array<Kind, Width> joined;
        bool grows = false;
        bool isTheirs = true;
        for (size_t at = 0; at < count; ++at) {
            const Kind mine = known.Kinds[at];
            joined[at] = mine == arriving.Kinds[at] ? mine : kinds.Join(mine, arriving.Kinds[at]);
            grows |= joined[at] != known.Kinds[at];
            isTheirs &= joined[at] == arriving.Kinds[at];
        }
        if (!grows)
            return false;
        if (isTheirs) {
            mine = theirs;
        } else {
            Own(mine, 0);
            std::copy_n(joined.begin(), count, AsChunk(*mine).Kinds.begin());
        }
        return true;
    }
    // Below a node that this row shares, a node is joined as a copy, which is put in place only if it changed.
    const size_t span = Span(level - 1);
    bool changed = false;
    bool allTheirs = true;
    for (size_t slot = 0; slot < Width && start + slot * span < size_; ++slot) {
        const Link& arriving = AsBranch(*theirs).Below[slot];
        if (mine.IsOnlyHold()) {
            changed |= JoinNode(AsBranch(*mine).Below[slot], arriving, level - 1, start + slot * span, kinds);
        } else {
            Link below = AsBranch(*mine).Below[slot];
            if (JoinNode(below, arriving, level - 1, start + slot * span, kinds)) {
                Own(mine, level);
                AsBranch(*mine).Below[slot] = std::move(below);
                changed = true;
            }
        }
        allTheirs &= AsBranch(*mine).Below[slot] == arriving;
    }
    if (allTheirs)
        mine = theirs;
    return changed;
}

} // namespace velkarn::verifier
