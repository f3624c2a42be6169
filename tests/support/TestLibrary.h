// The library "test": a little of everything that a host can offer to scripts.
#pragma once

#include "engine/Engine.h"
#include "engine/stdlib/StandardLibraries.h"

#include <numeric>

namespace velkarn {

struct Node : TVelkarnPersistent {
    static constexpr const char* ClassName = "Node";
    // Counts leaves too, since their construction and destruction run through this class. Scripts
    // read it with "nodes".
    static inline int Alive = 0;

    int32_t Number = 0;
    float Weight = 0;
    std::string Label;
    TVelkarnHold<Node> Next;

    Node() { ++Alive; }
    ~Node() override { --Alive; }

    // Multiplies unsigned, so that a large number wraps instead of overflowing: 2^30 gives -2^31.
    int32_t Doubled() const { return static_cast<int32_t>(2u * Number); }
    std::string Tag(const std::string& suffix) const { return Label + suffix; }

    static TVelkarnHold<Node> New(int32_t number, const std::string& label) {
        TVelkarnHold<Node> node = MakeHeld<Node>();
        node->Number = number;
        node->Label = label;
        return node;
    }

    static void GetPropertyList(TVelkarnProperties& properties) {
        properties.Add("Number", &Node::Number);
        properties.Add("Weight", &Node::Weight);
        properties.Add("Label", &Node::Label);
        // A circle of holds would never be freed.
        properties.Add("Next", &Node::Next, [](Node& node, const TVelkarnHold<Node>& next) {
            // Follows the chain from the proposed successor. If B already leads to A, setting A's
            // next to B meets A on the second step and throws; a node set to follow itself is met
            // on the first. A null successor skips the loop and just clears the link. The walk
            // ends because links set through here never close a circle.
            for (const Node* link = next.Get(); link; link = link->Next.Get())
                if (link == &node)
                    throw std::runtime_error("A node cannot follow itself.");
            // Comes after the whole walk, so a refused assignment leaves the old link in place.
            node.Next = next;
        });
        properties.AddReadOnly("Doubled", &Node::Doubled);
    }
    static void GetMethodList(TVelkarnRTTIMethods& methods) { methods.Add("tag", &Node::Tag); }
    static void GetStaticMethodList(TVelkarnRTTIStaticMethods& methods) { methods.Add("new", New); }
};

struct Leaf : Node {
    static constexpr const char* ClassName = "Leaf";
    using Ancestor = Node;

    uint8_t Shade = 0;

    static void GetPropertyList(TVelkarnProperties& properties) { properties.Add("Shade", &Leaf::Shade); }
    static void GetStaticMethodList(TVelkarnRTTIStaticMethods& methods) {
        methods.Add("create", [] { return MakeHeld<Leaf>(); });
    }
};

// A type that is bound to no class. All its values are one table, from ints to strings.
class TableType final : public TVelkarnHostObjectType {
public:
    TableType() : TVelkarnHostObjectType("TABLE", "TableType") {}

    // Each instance is the address of the same map, and a duplicate is the same address again, so
    // a write through one value shows in all the others.
    TVelkarnInstance CreateInstance() const override { return &elements_; }
    TVelkarnInstance DuplicateInstance(TVelkarnInstance instance) const override { return instance; }
    // Nothing to free, as the map is a member and lives as long as the type.
    void DisposeInstance(TVelkarnInstance) const noexcept override {}

    bool HasIndices() const override { return true; }
    std::optional<TVelkarnIdentifierInfo> GetIndexedType(const TVelkarnTypeSpec& index) const override {
        // Other index types get no answer, so the accessors below can take the index as an int.
        if (!index.Is(btInt))
            return std::nullopt;
        return TVelkarnIdentifierInfo{ikVariable, BuiltInTypeSpec(btString)};
    }
    TVelkarnValue GetIndexedValue(const TVelkarnValue&, const TVelkarnValue& index) const override {
        // Reading an absent index inserts an empty string there and returns it, so reads can grow
        // the map.
        return MakeStringValue(elements_[index.IntValue()]);
    }
    void SetIndexedValue(const TVelkarnValue&, const TVelkarnValue& index, const TVelkarnValue& value) const override {
        elements_[index.IntValue()] = value.StringValue();
    }

private:
    TVelkarnDigest CalculateHash() const override { return {}; }

    // Mutable because the overrides that fill it, and the one that hands out its address, are
    // const.
    mutable std::unordered_map<int64_t, std::string> elements_;
};

class TestLibrary final : public TVelkarnLibrary {
public:
    static std::string_view GetName() { return "test"; }
    // A destructor's body runs before the members are destroyed, so `tableType_` still exists
    // while the values are cleared.
    ~TestLibrary() override { ClearValues(); }

private:
    void InitializeLibrary() override {
        // The reference is kept for the type and value of "root" below.
        const TVelkarnHostObjectType& node = RegisterRTTIType(ClassOf<Node>());
        RegisterRTTIType(ClassOf<Leaf>());

        RegisterConstant("answer", MakeIntValue(42));
        RegisterPropertyDirect("title", BuiltInTypeSpec(btString), false);
        RegisterPropertyDirect("root", ExtTypeSpec(node), true).Value =
            MakeExtValue(node, Node::New(1, "root").Detach());
        // This and "frozen" share one type, and so one map; they differ only in the last argument.
        RegisterPropertyDirect("table", ExtTypeSpec(tableType_), false);
        RegisterPropertyDirect("frozen", ExtTypeSpec(tableType_), true);
        RegisterPropertyDirect("anything", BuiltInTypeSpec(btUnknown), false);

        RegisterNativeCallFunction("nodes", [] { return Node::Alive; });
        // Takes the node under host control, and lets the count free it again.
        RegisterNativeCallFunction("adopt", [](Node* adopted) { adopted->Reference.DisableHostControl(); })
            .Parameters[0]
            .HostControl = true;
        RegisterNativeCallFunction("sum", [](std::span<const int16_t> numbers) {
            // The start value sets the type of the sum. With 64 bits, 32767 and 1 add up to 32768
            // instead of leaving the range of the elements.
            return std::accumulate(numbers.begin(), numbers.end(), int64_t{0});
        });
        RegisterNativeCallFunction("join", [](const std::string& glue, std::span<const std::string* const> pieces) {
            std::string text;
            for (size_t index = 0; index < pieces.size(); ++index)
                text += (index ? glue : "") + *pieces[index];
            return text;
        });
    }

    TableType tableType_;
};

// An engine with the standard libraries and the one above.
struct TestEngine : TVelkarn {
    TestEngine() {
        LoadLibrary<TVelkarnLibStd>();
        LoadLibrary<TVelkarnLibStdIO>();
        LoadLibrary<TestLibrary>();
    }
};

} // namespace velkarn
