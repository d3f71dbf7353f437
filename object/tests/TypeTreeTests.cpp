// Tests of type trees: the builder's sizes, flags, indices and offsets, path lookup, copies, field renames.
#include <gtest/gtest.h>

#include <cstring>

#include "object/ClassRegistry.h"
#include "serialize/FieldRenames.h"
#include "object/ObjectTypeTree.h"
#include "object/tests/SerializeTestSupport.h"

namespace
{
// Walks stored bytes by a type tree alone: leaves take their byte size, arrays repeat "data" by the stored
// count, and the stream aligns after every node flagged kMetaAlignAfter. Returns the bytes consumed.
class TypeTreeByteWalker
{
public:
    explicit TypeTreeByteWalker(const std::vector<uint8_t>& bytes) : m_Bytes(bytes) {}

    // Shares one read position across the whole recursion, so the result is the end position since
    // the walker was made, not the size of this node. A second pass over the same bytes needs a
    // new walker.
    size_t Walk(const TypeTree& node)
    {
        // Arrays must be told apart first: they have children too, and the last branch would walk
        // "size" and "data" once each instead of repeating "data".
        if (node.m_IsArray)
        {
            uint32_t count = 0;
            // memcpy reads the count without requiring the byte pointer to be aligned for
            // uint32_t.
            memcpy(&count, m_Bytes.data() + m_Position, 4);
            m_Position += 4;
            // The last child is the element. The "size" child before it is already consumed by
            // reading the count, and a count of 0 walks no element at all.
            const TypeTree& element = node.m_Children.back();
            for (uint32_t i = 0; i < count; ++i)
                Walk(element);
        }
        else if (node.m_Children.empty())
            m_Position += static_cast<size_t>(node.m_ByteSize);
        else
            for (const TypeTree& child : node.m_Children)
                Walk(child);
        // Runs after the node's own content, for leaves, arrays and groups alike. Rounds up to a
        // multiple of 4: 9 becomes 12, while 12 stays 12.
        if ((node.m_MetaFlag & kMetaAlignAfter) != 0)
            m_Position = (m_Position + 3) & ~size_t(3);
        return m_Position;
    }

private:
    // Only a reference is held, so the vector must outlive the walker.
    const std::vector<uint8_t>& m_Bytes;
    size_t m_Position = 0;
};

// Each line gives name, type, byte size, running index, meta flags and byte offset, with
// indentation for depth. Size -1 marks nodes that hold variable-length data, up to the root.
// Offsets follow the object's memory layout, so they change with member order and with the size of
// the standard containers: m_Text spans 48 to 80, or 32 bytes. The matrix is listed row by row but
// stored by columns, which puts e10 4 bytes after e00 and e01 16 bytes after it.
const char kSampleTree[] = R"(Base TextAsset -1 #0 0x8000 @0
  m_First bool 1 #1 0x0 @40
  m_Second bool 1 #2 0x4000 @41
  m_Count int 4 #3 0x0 @44
  m_Text string -1 #4 0x8000 @48
    Array Array -1 #5 0x4001 @-1 array
      size int 4 #6 0x1 @-1
      data char 1 #7 0x1 @-1
  m_Position Vector3f 12 #8 0x0 @80
    x float 4 #9 0x0 @80
    y float 4 #10 0x0 @84
    z float 4 #11 0x0 @88
  m_Rotation Quaternionf 16 #12 0x0 @92
    x float 4 #13 0x0 @92
    y float 4 #14 0x0 @96
    z float 4 #15 0x0 @100
    w float 4 #16 0x0 @104
  m_Matrix Matrix4x4f 64 #17 0x0 @108
    e00 float 4 #18 0x0 @108
    e01 float 4 #19 0x0 @124
    e02 float 4 #20 0x0 @140
    e03 float 4 #21 0x0 @156
    e10 float 4 #22 0x0 @112
    e11 float 4 #23 0x0 @128
    e12 float 4 #24 0x0 @144
    e13 float 4 #25 0x0 @160
    e20 float 4 #26 0x0 @116
    e21 float 4 #27 0x0 @132
    e22 float 4 #28 0x0 @148
    e23 float 4 #29 0x0 @164
    e30 float 4 #30 0x0 @120
    e31 float 4 #31 0x0 @136
    e32 float 4 #32 0x0 @152
    e33 float 4 #33 0x0 @168
  m_Color ColorRGBA 16 #34 0x200000 @172
    r float 4 #35 0x200001 @172
    g float 4 #36 0x200001 @176
    b float 4 #37 0x200001 @180
    a float 4 #38 0x200001 @184
  m_Rect Rectf 16 #39 0x0 @188
    x float 4 #40 0x0 @188
    y float 4 #41 0x0 @192
    width float 4 #42 0x0 @196
    height float 4 #43 0x0 @200
  m_Target PPtr<Object> 8 #44 0x0 @204
    m_FileID int 4 #45 0x1 @204
    m_PathID int 4 #46 0x1 @-1
  m_Dependencies vector -1 #47 0x40 @208
    Array Array -1 #48 0x40 @-1 array
      size int 4 #49 0x40 @-1
      data PPtr<Object> 8 #50 0x40 @-1
        m_FileID int 4 #51 0x41 @-1
        m_PathID int 4 #52 0x41 @-1
  m_Bytes vector -1 #53 0x8000 @232
    Array Array -1 #54 0x4000 @-1 array
      size int 4 #55 0x0 @-1
      data UInt8 1 #56 0x0 @-1
  m_Table map -1 #57 0x8000 @256
    Array Array -1 #58 0x8000 @-1 array
      size int 4 #59 0x0 @-1
      data pair -1 #60 0x8000 @-1
        first string -1 #61 0x8000 @-1
          Array Array -1 #62 0x4001 @-1 array
            size int 4 #63 0x1 @-1
            data char 1 #64 0x1 @-1
        second int 4 #65 0x0 @-1
)";

class TypeTreeTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Made directly rather than through ClassRegistry, so the class stays unregistered until a
        // test adds it. GenerateTypeTreeTakesTheRegisteredInstanceSize relies on that.
        m_Sample = static_cast<SerializeSample*>(ProduceObject<SerializeSample>(40, kCreateObjectDefault));
    }
    void TearDown() override { DestroyObjectMemory(m_Sample); }

    SerializeSample* m_Sample = nullptr;
};
} // namespace

TEST_F(TypeTreeTest, SampleTreeRecordsEveryFieldAndWalksTheWrittenBytes)
{
    TypeTree tree;
    // The object's address and size let the builder turn field addresses into offsets; an address
    // outside that range gets -1.
    TypeTreeBuilder builder(tree, 0, m_Sample, sizeof(SerializeSample));
    m_Sample->SerializeTypeTree(builder);
    // No node is left open, so every opened node was also closed.
    EXPECT_EQ(builder.GetCurrentNode(), nullptr);
    EXPECT_EQ(DumpTypeTree(tree), kSampleTree);

    // The same tree walks the bytes the writer produced, for empty and filled containers alike.
    for (bool filled : {false, true})
    {
        SCOPED_TRACE(filled);
        if (filled)
        {
            // Lengths that are no multiple of 4 make the padding count: "hello" takes 4 bytes of
            // count and 5 characters, 9 in all, padded to 12. The keys "a" and "bcdef" likewise
            // end at 5 and 9 bytes, padded to 8 and 12.
            m_Sample->m_Text = "hello";
            m_Sample->m_Dependencies = {PPtr<Object>(4), PPtr<Object>(6)};
            m_Sample->m_Bytes = {1, 2, 3, 4, 5};
            m_Sample->m_Table = {{"a", 1}, {"bcdef", 2}};
        }
        const std::vector<uint8_t> bytes = WriteObjectToBytes(*m_Sample, 0);
        // The tree was built while the containers were empty and is not rebuilt, so it must
        // describe structure only, never the current element counts.
        EXPECT_EQ(TypeTreeByteWalker(bytes).Walk(tree), bytes.size());
    }
}

TEST_F(TypeTreeTest, GenerateTypeTreeTakesTheRegisteredInstanceSize)
{
    TypeTree tree;
    // A leftover child shows that generating replaces the tree's old content: m_First must come
    // first afterwards.
    tree.AddChild().m_Name = "stale";
    // Unregistered: no instance size, so no field lies inside the object.
    GenerateTypeTree(*m_Sample, tree, 0);
    EXPECT_EQ(tree.m_Name, "Base");
    EXPECT_EQ(tree.m_Type, "TextAsset");
    EXPECT_EQ(tree.m_Children.front().m_Name, "m_First");
    EXPECT_EQ(FindTypeTreeNodeByPath(tree, "m_Position.y")->m_ByteOffset, -1);

    ClassRegistry::AddClass(SerializeSample::kClassID, ClassIDs::Object, "TextAsset", sizeof(SerializeSample),
                            &ProduceObject<SerializeSample>, false);
    GenerateTypeTree(*m_Sample, tree, 0);
    // Clears the registry before the ASSERT below, which would leave the test early and let the
    // registration leak into later tests.
    CleanupClasses();
    const TypeTree* y = FindTypeTreeNodeByPath(tree, "m_Position.y");
    ASSERT_NE(y, nullptr);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(m_Sample) + y->m_ByteOffset,
              reinterpret_cast<const uint8_t*>(&m_Sample->m_Position.y));
    // Also shows that the second run did not append to the first, which would give 26 children.
    EXPECT_EQ(tree.m_Children.size(), 13u);
}

TEST(TypeTreeBuilder, SizesFlagsIndicesAndOffsets)
{
    struct Instance
    {
        int32_t a = 0;
        int32_t b = 0;
    } instance;
    int32_t outside = 0;
    TypeTree tree;
    // With this option a flagged field gets index -1 and uses up no number: "a" is #-1 and "b"
    // still follows Base as #1.
    TypeTreeBuilder builder(tree, kTransferNoIndexForFlaggedFields, &instance, sizeof(instance));
    builder.OpenNode("Base", "Sample", &instance, 0);
    builder.SetNodeVersion(2);
    builder.Transfer(instance.a, "a", kMetaNoRunningIndex);
    builder.Transfer(instance.b, "b");
    builder.Transfer(outside, "outside");
    // The flag 0x10 passes down: "inner" and "unsized" are opened with 0 yet are dumped with 0x10.
    builder.OpenNode("group", "Group", nullptr, 0x10);
    builder.OpenNode("inner", "Inner", nullptr, 0);
    builder.OpenNode("unsized", "Unsized", nullptr, 0);
    // An unsized node makes its ancestors unsized as well, so "inner", "group" and Base all end at
    // -1 although they are closed normally.
    builder.CloseNodeUnsized();
    builder.CloseNode();
    builder.CloseNode();
    uint32_t blobSize = 0;
    // The two typeless calls together yield one m_Blob array node with "size" and "data" children.
    // The null data pointer is enough here because only the structure is recorded.
    builder.TypelessDataSize(blobSize, "m_Blob");
    builder.TypelessDataBytes(blobSize, nullptr);
    builder.CloseNode();
    EXPECT_EQ(DumpTypeTree(tree), "Base Sample -1 #0 0x8000 @0 v2\n"
                                  "  a int 4 #-1 0x1000 @0\n"
                                  "  b int 4 #1 0x0 @4\n"
                                  "  outside int 4 #2 0x0 @-1\n"
                                  "  group Group -1 #3 0x10 @-1\n"
                                  "    inner Inner -1 #4 0x10 @-1\n"
                                  "      unsized Unsized -1 #5 0x10 @-1\n"
                                  "  m_Blob TypelessData -1 #6 0x4000 @-1 array\n"
                                  "    size int 4 #7 0x0 @-1\n"
                                  "    data UInt8 1 #8 0x0 @-1\n");

    // Without an object base every offset is -1; without option 0x20 the flagged field keeps its index.
    TypeTree loose;
    TypeTreeBuilder looseBuilder(loose, 0, nullptr, 0);
    // Every child has a known size here, so Base gets their sum, 4, in contrast to the -1 above.
    looseBuilder.OpenNode("Base", "Sample", &instance, 0);
    looseBuilder.Transfer(instance.a, "a", kMetaNoRunningIndex);
    looseBuilder.CloseNode();
    EXPECT_EQ(DumpTypeTree(loose), "Base Sample 4 #0 0x0 @-1\n  a int 4 #1 0x1000 @-1\n");
}

TEST(TypeTree, FindByPath)
{
    TypeTree root;
    root.m_Name = "Base";
    // The references to nodes are used after more siblings are added, so m_Children must keep its
    // elements in place as it grows.
    TypeTree& position = root.AddChild();
    position.m_Name = "m_LocalPosition";
    position.AddChild().m_Name = "x";
    TypeTree& y = position.AddChild();
    y.m_Name = "y";
    // Left without children on purpose: if the lookup picked this node, "m_LocalPosition.y" would
    // find nothing.
    TypeTree& duplicate = root.AddChild();
    duplicate.m_Name = "m_LocalPosition";
    root.AddChild().m_Name = "a.b";

    struct Case
    {
        const char* path;
        const TypeTree* expected;
    };
    // Names must match whole, so a prefix such as "m_LocalPositio" fails, and a trailing dot asks
    // for a child with an empty name.
    const Case cases[] = {
        {"", nullptr},
        {"Base", nullptr},  // the root's own name is never compared
        {"m_LocalPosition", &position},  // the first of two children of one name
        {"m_LocalPosition.y", &y},
        {"m_LocalPosition.z", nullptr},
        {"m_LocalPositio", nullptr},
        {"m_LocalPosition.", nullptr},
        {"a.b", nullptr},  // a name holding a dot cannot be reached
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(FindTypeTreeNodeByPath(root, c.path), c.expected);
    }
}

TEST(TypeTree, CopyIsDeepAndRepointsFathers)
{
    TypeTree original;
    original.m_Name = "Base";
    TypeTree& child = original.AddChild();
    child.m_Name = "child";
    child.m_ByteSize = 12;
    child.AddChild().m_Name = "grandchild";

    TypeTree copy;
    // Assigns to an existing node, so this covers the assignment operator rather than the copy
    // constructor.
    copy = original;
    // Changed only after the copy: children shared between the trees would show "changed" in both.
    child.m_Name = "changed";
    ASSERT_EQ(copy.m_Children.size(), 1u);
    const TypeTree& copiedChild = copy.m_Children.front();
    EXPECT_EQ(copiedChild.m_Name, "child");
    EXPECT_EQ(copiedChild.m_ByteSize, 12);
    // Fathers are plain pointers, so a memberwise copy would leave them aimed at the original
    // tree. Each level has to be repointed, hence the check on the grandchild too.
    EXPECT_EQ(copiedChild.m_Father, &copy);
    EXPECT_EQ(copiedChild.m_Children.front().m_Father, &copiedChild);
    EXPECT_EQ(copy.m_Father, nullptr);
}

TEST(FieldRenames, OldNamesAreKeptPerClassAndField)
{
    CreateFieldRenameTable();
    // The arguments are class, old name, current name; lookups go by class and current name.
    RegisterFieldRename("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterFieldRename("Camera", "is ortho graphic", "orthographic");
    RegisterFieldRename("Camera", "ortho", "orthographic");
    const auto* camera = GetFieldRenames("Camera", "orthographic");
    ASSERT_NE(camera, nullptr);
    std::vector<std::string> names(camera->begin(), camera->end());
    // This order is both the order of registration and the alphabetical one, so the check does not
    // tell which of them the table keeps.
    EXPECT_EQ(names, (std::vector<std::string>{"is ortho graphic", "ortho"}));
    // The field is known only under PlayerSettings. A pair without renames yields null, not an
    // empty set, so callers must check before using the result.
    EXPECT_EQ(GetFieldRenames("Camera", "defaultScreenWidthWeb"), nullptr);
    EXPECT_EQ(GetFieldRenames("PlayerSettings", "defaultScreenWidthWeb")->size(), 1u);
    DestroyFieldRenameTable();
    // Lookups stay allowed once the table is gone and report no renames.
    EXPECT_EQ(GetFieldRenames("Camera", "orthographic"), nullptr);
}
