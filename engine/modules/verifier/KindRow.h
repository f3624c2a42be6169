// A row of kinds, the registers or the stack of a state, that copies share until they write to it.
#pragma once

#include "engine/modules/verifier/Kinds.h"

#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace velkarn::verifier {

// The room of the nodes of rows: blocks that go only with the whole, and a list of the free places of each size, so
// that making and dropping a node calls no allocator.
class NodeRoom {
public:
    NodeRoom() = default;
    NodeRoom(const NodeRoom&) = delete;
    NodeRoom& operator=(const NodeRoom&) = delete;

    void* Take(size_t bytes) {
        Free*& free = FreeOf(bytes);
        if (!free)
            return Carve(bytes);
        return std::exchange(free, free->Next);
    }
    void Give(void* place, size_t bytes) { FreeOf(bytes) = new (place) Free{FreeOf(bytes)}; }

private:
    struct Free {
        Free* Next;
    };
    static constexpr size_t BlockBytes = size_t{64} << 10;

    // There are two sizes of node.
    Free*& FreeOf(size_t bytes) {
        for (auto& [size, free] : free_)
            if (size == bytes || size == 0) {
                size = bytes;
                return free;
            }
        std::abort();
    }
    void* Carve(size_t bytes);

    std::array<std::pair<size_t, Free*>, 2> free_{};
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    size_t used_ = BlockBytes; // of the last block
};

// What the proof has cost so far: its steps, and the bytes that its rows, and the points of its walks, hold now.
struct Cost {
    uint64_t Steps = 0;
    int64_t Held = 0;
    NodeRoom Room; // of the rows
};

// The kinds lie in chunks of Width, under a tree whose nodes each hold Width nodes of the level below. A copy of a row
// shares all of them. A write copies the chunk that it changes and the nodes above it, unless no other row holds
// them, and a join takes the other row's chunk where that is the answer. So two rows of which one came from the other
// share all that neither has written since, and copying, writing or joining costs about as much as what differs.
//
// A row counts the cost of the proof into what it is given: a step for each kind or link that it copies, one for each
// pair of nodes that it compares and finds apart, and one for each node that a search looks into, and the bytes of
// each node while it is held. Entries beyond the end of a row may still lie in its chunks; nothing reads them.
//
// A row of stack entries also counts, in each node, how many of its kinds must go to the host and how many carry the
// mark kUnshown, so that a search for such an entry among many looks into no node that holds none. It joins the kinds
// apart from the mark, which an entry keeps if either side has it.
class KindRow {
public:
    enum Mark { ToHost, Unshown };

    explicit KindRow(Cost& cost) : cost_(&cost) {}
    KindRow(Cost& cost, std::span<const Kind> kinds);
    // A row that counts the marks, as the kinds say.
    KindRow(Cost& cost, const KindTable& counted, std::span<const Kind> kinds);

    size_t size() const { return size_; }
    Kind operator[](size_t index) const;
    // The entry that this row alone holds from now on, of a row that counts nothing.
    Kind& operator[](size_t index);
    void Set(size_t index, Kind kind);
    Kind back() const { return (*this)[size_ - 1]; }
    void push_back(Kind kind);
    void resize(size_t count);

    // The first entry from the first up to the end, which the row holds, that has the mark. Of a row that counts.
    std::optional<size_t> FindMarked(Mark mark, size_t first, size_t end) const;

    // The entries from the first on become those of the other row, which is as long.
    void Assign(size_t first, const KindRow& other);
    // Each entry becomes the join of its kind and that of the other row, which is as long. Whether any entry changed.
    bool Join(const KindRow& other, const KindTable& kinds);

private:
    static constexpr size_t Bits = 4;
    static constexpr size_t Width = size_t{1} << Bits;

    // A node knows how many links hold it, and how many of the kinds under it have each mark, in a row that counts
    // them, wherever they lie in its chunks. A copy of one is held by none yet.
    using Marks = std::array<int32_t, 2>;
    struct Node {
        explicit Node(bool isBranch) : IsBranch(isBranch) {}
        Node(const Node& other) : Marked(other.Marked), IsBranch(other.IsBranch) {}
        Node& operator=(const Node&) = delete;
        uint32_t Holders = 0;
        Marks Marked{};
        const bool IsBranch;
        Cost* Owner = nullptr; // which its bytes are counted to
    };
    // A counted hold on a node. The count need not be atomic: a check runs on one thread.
    class Link {
    public:
        Link() = default;
        template <class Made, class... From>
        static Link Make(Cost& cost, From&&... from) {
            Link link;
            link.node_ = new (cost.Room.Take(sizeof(Made))) Made(std::forward<From>(from)...);
            link.node_->Holders = 1;
            link.node_->Owner = &cost;
            cost.Held += sizeof(Made);
            return link;
        }
        Link(const Link& other) : node_(other.node_) {
            if (node_)
                ++node_->Holders;
        }
        Link(Link&& other) noexcept : node_(std::exchange(other.node_, nullptr)) {}
        Link& operator=(Link other) noexcept {
            std::swap(node_, other.node_);
            return *this;
        }
        ~Link();

        explicit operator bool() const { return node_ != nullptr; }
        bool operator==(const Link& other) const { return node_ == other.node_; }
        Node& operator*() const { return *node_; }
        const Node* get() const { return node_; }
        bool IsOnlyHold() const { return node_->Holders == 1; }

    private:
        Node* node_ = nullptr;
    };
    struct Chunk : Node {
        Chunk() : Node(false) {}
        std::array<Kind, Width> Kinds{};
    };
    struct Branch : Node {
        Branch() : Node(true) {}
        std::array<Link, Width> Below;
    };

    // How many entries a node of this level covers, a chunk being level 0.
    static size_t Span(int level) { return size_t{1} << (Bits * (level + 1)); }
    static size_t Slot(size_t index, int level) { return (index >> (Bits * level)) & (Width - 1); }
    static Chunk& AsChunk(Node& node) { return static_cast<Chunk&>(node); }
    static const Chunk& AsChunk(const Node& node) { return static_cast<const Chunk&>(node); }
    static Branch& AsBranch(Node& node) { return static_cast<Branch&>(node); }
    static const Branch& AsBranch(const Node& node) { return static_cast<const Branch&>(node); }

    // Makes the node this row's alone, by copying it if another row holds it too. Its parent must be this row's.
    void Own(Link& node, int level);
    Marks SetNode(Link& node, int level, size_t index, Kind kind);
    void AssignNode(Link& mine, const Link& theirs, int level, size_t start, size_t first);
    bool JoinNode(Link& mine, const Link& theirs, int level, size_t start, const KindTable& kinds);
    std::optional<size_t> FindUnder(const Link& node, Mark mark, int level, size_t start, size_t first,
                                    size_t end) const;
    // Of a node whose chunks or nodes below are as they stay.
    void Recount(Node& node) const;
    Marks MarksOf(Kind kind) const {
        if (!counted_)
            return {};
        return {counted_->GoesToHost(kind & ~kUnshown), (kind & kUnshown) != 0};
    }

    Cost* cost_;
    const KindTable* counted_ = nullptr;
    size_t size_ = 0;
    int height_ = 0; // the level of the root, the least at which the entries fit
    Link root_;
};

} // namespace velkarn::verifier
