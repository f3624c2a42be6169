/*
 * Reads, writes, joins and searches a row of kinds kept as a tree of 16-way nodes with counted
 * holds. Writes go down from the root and make each node on the path this row's own before going
 * further, because a node's hold count says nothing of rows that share a node above it. Assign and
 * Join walk two trees of equal height side by side and stop wherever both links name the same
 * node. Set, Assign and Join settle the counts of marks on the way back up, and FindMarked steers
 * by them.
 */
#include "engine/modules/verifier/KindRow.h"

#include <algorithm>

namespace velkarn::verifier {

KindRow::Link::~Link() {
    if (node_ && --node_->Holders == 0) {
        // The owner is read before the node is destroyed, and the place is given back after,
        // because Give writes a free-list entry over it. Destroying a Branch drops its links, so
        // nodes below that nothing else holds go with it.
        Cost& owner = *node_->Owner;
        if (node_->IsBranch) {
            owner.Held -= sizeof(Branch);
            std::destroy_at(static_cast<Branch*>(node_));
            owner.Room.Give(node_, sizeof(Branch));
        } else {
            owner.Held -= sizeof(Chunk);
            std::destroy_at(static_cast<Chunk*>(node_));
            owner.Room.Give(node_, sizeof(Chunk));
        }
    }
}

void* NodeRoom::Carve(size_t bytes) {
    bytes = (bytes + alignof(std::max_align_t) - 1) / alignof(std::max_align_t) * alignof(std::max_align_t);
    // used_ starts at BlockBytes, so the first call makes the first block. The rest of a block
    // that is too short is left unused.
    if (BlockBytes - used_ < bytes) {
        blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(BlockBytes));
        used_ = 0;
    }
    used_ += bytes;
    return blocks_.back().get() + used_ - bytes;
}

KindRow::KindRow(Cost& cost, std::span<const Kind> kinds) : KindRow(cost) {
    for (const Kind kind : kinds) // once for each kind given
        push_back(kind);
}

KindRow::KindRow(Cost& cost, const KindTable& counted, std::span<const Kind> kinds) : KindRow(cost) {
    // This must precede the first push_back: without it MarksOf answers zeros and the kinds would
    // go uncounted.
    counted_ = &counted;
    for (const Kind kind : kinds) // once for each kind given
        push_back(kind);
}

Kind KindRow::operator[](size_t index) const {
    const Node* node = root_.get();
    // Each level takes four bits of the index, the highest first: at height 2, index 291 goes
    // through slots 1 and 2 to entry 3 of the chunk.
    for (int level = height_; level > 0; --level) // once for each level of the tree
        node = AsBranch(*node).Below[Slot(index, level)].get();
    return AsChunk(*node).Kinds[Slot(index, 0)];
}

Kind& KindRow::operator[](size_t index) {
    Link* node = &root_;
    for (int level = height_; level > 0; --level) { // once for each level of the tree
        // Copying a node adds a hold to each node below it, so the next round finds the one on the
        // path shared and copies it too.
        Own(*node, level);
        node = &AsBranch(**node).Below[Slot(index, level)];
    }
    Own(*node, 0);
    return AsChunk(**node).Kinds[Slot(index, 0)];
}

void KindRow::Set(size_t index, Kind kind) {
    SetNode(root_, height_, index, kind);
}

// The answer is by how much the count of each mark changes, under this node and those above it.
KindRow::Marks KindRow::SetNode(Link& node, int level, size_t index, Kind kind) {
    Own(node, level);
    Marks change{};
    if (level == 0) {
        Kind& entry = AsChunk(*node).Kinds[Slot(index, 0)];
        // The old kind is subtracted even if resize had left it beyond the end, since the counts
        // cover such leftovers.
        const Marks before = MarksOf(entry), after = MarksOf(kind);
        change = {after[0] - before[0], after[1] - before[1]};
        entry = kind;
    } else {
        change = SetNode(AsBranch(*node).Below[Slot(index, level)], level - 1, index, kind);
    }
    (*node).Marked[0] += change[0];
    (*node).Marked[1] += change[1];
    return change;
}

void KindRow::push_back(Kind kind) {
    // The tree is full, for example with 16 entries at height 0. The old root becomes slot 0 of a
    // new Branch, and entry 16 goes to slot 1, whose empty link Own fills with a new chunk.
    if (size_ == Span(height_)) {
        cost_->Steps += Width;
        Link root = Link::Make<Branch>(*cost_);
        (*root).Marked = (*root_).Marked;
        AsBranch(*root).Below[0] = std::move(root_);
        root_ = std::move(root);
        ++height_;
    }
    ++size_;
    Set(size_ - 1, kind);
}

void KindRow::resize(size_t count) {
    while (size_ < count) // once for each entry added
        push_back(kNothing);
    size_ = count;
    // Going from 300 entries to 10 lowers the height from 2 to 1, as 10 <= 256, and then to 0, as
    // 10 <= 16. Rows of equal length thus have equal height, which Assign and Join rely on.
    while (height_ > 0 && size_ <= Span(height_ - 1)) { // once for each level of the tree
        // The link is copied rather than moved out, as other rows may still hold this root.
        Link below = AsBranch(*root_).Below[0];
        root_ = std::move(below);
        --height_;
    }
}

void KindRow::Own(Link& node, int level) {
    if (node && node.IsOnlyHold())
        return;
    cost_->Steps += Width;
    if (level == 0)
        node = node ? Link::Make<Chunk>(*cost_, AsChunk(*node)) : Link::Make<Chunk>(*cost_);
    else
        node = node ? Link::Make<Branch>(*cost_, AsBranch(*node)) : Link::Make<Branch>(*cost_);
}

void KindRow::Assign(size_t first, const KindRow& other) {
    if (first < size_)
        AssignNode(root_, other.root_, height_, 0, first);
}

// The node covers the entries from the start on.
void KindRow::AssignNode(Link& mine, const Link& theirs, int level, size_t start, size_t first) {
    ++cost_->Steps;
    // All entries under this node are replaced, so sharing it is enough. With first 20 and 40
    // entries, chunk 0 stays, chunk 1 has its entries 4 to 15 copied, and chunk 2 is shared whole.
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
        return Recount(*mine);
    }
    const size_t span = Span(level - 1);
    for (size_t slot = (first - start) / span; slot < Width && start + slot * span < size_; ++slot) // within a node
        AssignNode(AsBranch(*mine).Below[slot], AsBranch(*theirs).Below[slot], level - 1, start + slot * span, first);
    Recount(*mine);
}

bool KindRow::Join(const KindRow& other, const KindTable& kinds) {
    // An empty row may have no root, or still have one after resize(0), so the roots must not be
    // followed.
    return size_ > 0 && JoinNode(root_, other.root_, height_, 0, kinds);
}

bool KindRow::JoinNode(Link& mine, const Link& theirs, int level, size_t start, const KindTable& kinds) {
    if (mine == theirs)
        return false;
    ++cost_->Steps;
    if (level == 0) {
        const size_t count = std::min(Width, size_ - start);
        const Chunk& known = AsChunk(*mine);
        const Chunk& arriving = AsChunk(*theirs);
        // The results are gathered aside, so that the chunk is copied only if an entry changes and
        // the other row's chunk is not the answer.
        std::array<Kind, Width> joined;
        bool grows = false;
        bool isTheirs = true;
        for (size_t at = 0; at < count; ++at) { // within a chunk
            const Kind mine = known.Kinds[at];
            const Kind other = arriving.Kinds[at];
            joined[at] =
                mine == other ? mine : kinds.Join(mine & ~kUnshown, other & ~kUnshown) | ((mine | other) & kUnshown);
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
            Recount(*mine);
        }
        return true;
    }
    // Below a node that this row shares, a node is joined as a copy, which is put in place only if it changed.
    const size_t span = Span(level - 1);
    bool changed = false;
    bool allTheirs = true;
    for (size_t slot = 0; slot < Width && start + slot * span < size_; ++slot) { // within a node
        const Link& arriving = AsBranch(*theirs).Below[slot];
        if (mine.IsOnlyHold()) {
            changed |= JoinNode(AsBranch(*mine).Below[slot], arriving, level - 1, start + slot * span, kinds);
        } else {
            // This copy of the link adds a hold, so the call finds the node shared and cannot
            // write into it under other rows. After the first change Own has made this Branch the
            // row's own, and later slots are joined in place.
            Link below = AsBranch(*mine).Below[slot];
            if (JoinNode(below, arriving, level - 1, start + slot * span, kinds)) {
                Own(mine, level);
                AsBranch(*mine).Below[slot] = std::move(below);
                changed = true;
            }
        }
        allTheirs &= AsBranch(*mine).Below[slot] == arriving;
    }
    // Two different Branches can have the same links in every slot in use. Taking theirs lets a
    // later join stop here at once, while the answer still tells only whether kinds changed.
    if (allTheirs)
        mine = theirs;
    else if (changed)
        Recount(*mine);
    return changed;
}

void KindRow::Recount(Node& node) const {
    if (!counted_)
        return;
    Marks count{};
    // Only the nodes directly below are read, so their counts must be settled first. Leftovers
    // beyond the end are counted too, in step with SetNode.
    if (node.IsBranch) {
        for (const Link& below : AsBranch(node).Below) // within a node
            if (below)
                count = {count[0] + (*below).Marked[0], count[1] + (*below).Marked[1]};
    } else {
        for (const Kind kind : AsChunk(node).Kinds) { // within a chunk
            const Marks marks = MarksOf(kind);
            count = {count[0] + marks[0], count[1] + marks[1]};
        }
    }
    node.Marked = count;
}

std::optional<size_t> KindRow::FindMarked(Mark mark, size_t first, size_t end) const {
    if (first >= end || (*root_).Marked[mark] == 0)
        return std::nullopt;
    return FindUnder(root_, mark, height_, 0, first, end);
}

// The node covers the entries from the start on, and holds kinds with the mark. One that lies wholly in the range
// holds the answer, so that on each level only those at the ends of the range can be looked into in vain.
std::optional<size_t> KindRow::FindUnder(const Link& node, Mark mark, int level, size_t start, size_t first,
                                         size_t end) const {
    ++cost_->Steps;
    if (level == 0) {
        for (size_t at = std::max(first, start); at < std::min(end, start + Width); ++at) // within a chunk
            if (MarksOf(AsChunk(*node).Kinds[at - start])[mark])
                return at;
        return std::nullopt;
    }
    const size_t span = Span(level - 1);
    // Within a node.
    for (size_t slot = (std::max(first, start) - start) / span; slot < Width && start + slot * span < end; ++slot) {
        const Link& below = AsBranch(*node).Below[slot];
        // The count may come from entries outside the range or beyond the end, so a search below
        // can find nothing and the next slot is tried.
        if ((*below).Marked[mark] > 0)
            if (const std::optional<size_t> found = FindUnder(below, mark, level - 1, start + slot * span, first, end))
                return found;
    }
    return std::nullopt;
}

} // namespace velkarn::verifier
