// Tests of the blob writer: layouts per target, self-relative offsets, byte swapping and the copied block.
#include "serialize/BlobWrite.h"

#include <gtest/gtest.h>

#include <vector>

#include "serialize/SerializeObject.h"

namespace
{
// The float takes bytes 0..4 and the tag 4..6; alignment to 4 pads the size to 8.
struct BlobLeaf
{
    float value = 0.0f;
    int16_t tag = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(value);
        TRANSFER(tag);
    }
};

// The 16-byte alignment makes the position of a pointee's block depend on rounding, which the
// 4-byte-aligned leaf would not show.
struct alignas(16) BlobVector
{
    float v[4] = {};
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(v);
    }
};

// Mixes padding after a bool, set and unset pointers, and a structure stored in place. On the
// running platform the pointers start at 8, 24 and 40, inlineLeaf at 56 and tail at 64, and the
// size rounds up to 72.
struct BlobRoot
{
    int32_t count = 0;
    bool flag = false;
    OffsetPtr<BlobLeaf> leaf;
    OffsetPtr<BlobLeaf> missing;
    OffsetPtr<BlobVector> vector;
    BlobLeaf inlineLeaf;
    int32_t tail = 0;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(count);
        TRANSFER(flag);
        TRANSFER(leaf);
        TRANSFER(missing);
        TRANSFER(vector);
        TRANSFER(inlineLeaf);
        TRANSFER(tail);
    }
};

// The source tree in one object, so its offsets are distances inside one allocation.
struct BlobSourceTree
{
    BlobRoot root;
    BlobLeaf leaf;
    BlobVector vector;
};

// The 2-byte field before the pointer forces padding whose length follows the pointer's alignment:
// up to byte 4 with narrow offsets, up to byte 8 with wide ones.
struct BlobSmall
{
    uint16_t a = 0;
    OffsetPtr<uint32_t> p;
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(a);
        TRANSFER(p);
    }
};

// Keeps the pointer and its pointee in one object, so the self-relative offset is a distance
// inside it.
struct BlobSmallSource
{
    BlobSmall small;
    uint32_t pointee = 0;
};

// A standard vector lets one EXPECT_EQ compare length and content, and print both on failure.
std::vector<uint8_t> BlobBytes(const LabeledArray<uint8_t>& buffer)
{
    return std::vector<uint8_t>(buffer.begin(), buffer.end());
}
} // namespace

TEST(BlobWrite, LayoutsFollowTheTargetsPointerWidth)
{
    // The running platform's layout is the compiler's.
    EXPECT_EQ(BlobLayoutOf<BlobRoot>(kBlobDefaultTarget).sizeBytes, sizeof(BlobRoot));
    EXPECT_EQ(BlobLayoutOf<BlobRoot>(kBlobDefaultTarget).alignment, alignof(BlobRoot));
    EXPECT_EQ(BlobLayoutOf<BlobVector>(kBlobDefaultTarget).sizeBytes, 16u);
    EXPECT_EQ(BlobLayoutOf<BlobVector>(kBlobDefaultTarget).alignment, 16u);

    // BlobSmall shows the three pointer forms. After padding, a 4-byte offset gives 4 + 4 = 8, an
    // 8-byte one 8 + 8 = 16, and the running platform's 16-byte pointer 8 + 16 = 24.
    struct LayoutCase
    {
        int32_t target;
        size_t smallSize;
        size_t rootSize;
    };
    // Root: count, flag, three pointers, the 8-byte leaf, tail.
    const LayoutCase cases[] = {
        {kBlobDefaultTarget, 24, 72},
        {19, 16, 48},   // wide offsets, nothing after them
        {25, 16, 48},
        {9, 8, 32},     // 4-byte offsets
        {2, 8, 32},
    };
    for (const LayoutCase& c : cases)
    {
        // Names the target in a failure message, since all rows share the same two checks.
        SCOPED_TRACE(c.target);
        EXPECT_EQ(BlobLayoutOf<BlobSmall>(c.target).sizeBytes, c.smallSize);
        EXPECT_EQ(BlobLayoutOf<BlobRoot>(c.target).sizeBytes, c.rootSize);
    }
    EXPECT_TRUE(IsTargetPlatform64Bit(-2));
    EXPECT_TRUE(IsTargetPlatform64Bit(22));
    EXPECT_TRUE(IsTargetPlatform64Bit(24));
    EXPECT_FALSE(IsTargetPlatform64Bit(9));
}

// One source is written for each target, and the expected offset is the distance in the written
// layout: 8 - 4 = 4 for narrow, 16 - 8 = 8 for wide, and 24 - 8 = 16 for the running platform.
// Swapping reverses each value within its own width and leaves field positions and padding alone.
TEST(BlobWrite, PointersBecomeSelfRelativeOffsetsPerTargetAndOptions)
{
    struct BytesCase
    {
        const char* name;
        int32_t target;
        uint32_t options;
        std::vector<uint8_t> bytes;
    };
    const BytesCase cases[] = {
        {"narrow", 9, 0,
         {
             0x02, 0x01, 0, 0,        // a, then padding to the pointer
             4, 0, 0, 0,              // p: the pointee lies 4 bytes after this field
             0x0D, 0x0C, 0x0B, 0x0A,  // the pointee's own block
         }},
        {"narrow swapped", 9, kBlobWriteSwapEndianness,
         {
             0x01, 0x02, 0, 0,
             0, 0, 0, 4,
             0x0A, 0x0B, 0x0C, 0x0D,
         }},
        {"wide", 19, 0,
         {
             0x02, 0x01, 0, 0, 0, 0, 0, 0,
             8, 0, 0, 0, 0, 0, 0, 0,  // 8-byte offset, nothing after it
             0x0D, 0x0C, 0x0B, 0x0A,
         }},
        {"wide swapped", 19, kBlobWriteSwapEndianness,
         {
             0x01, 0x02, 0, 0, 0, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 8,
             0x0A, 0x0B, 0x0C, 0x0D,
         }},
        {"running platform", kBlobDefaultTarget, 0,
         {
             0x02, 0x01, 0, 0, 0, 0, 0, 0,
             16, 0, 0, 0, 0, 0, 0, 0,
             0, 0, 0, 0, 0, 0, 0, 0,  // the 8 bytes that stay zero
             0x0D, 0x0C, 0x0B, 0x0A,
         }},
    };
    for (const BytesCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        BlobSmallSource source;
        // All bytes of the two values differ, so a wrong byte order cannot pass unnoticed.
        source.small.a = 0x0102;
        source.pointee = 0x0A0B0C0D;
        source.small.p.Set(&source.pointee);

        LabeledArray<uint8_t> buffer;
        BlobWriter writer(buffer, c.options, c.target);
        writer.Transfer(source.small);
        EXPECT_EQ(BlobBytes(buffer), c.bytes);
        EXPECT_EQ(writer.UsesDefaultTarget(), c.target == kBlobDefaultTarget);
    }
}

// Drives the writer by hand on a target with 4-byte offsets. The 12-byte block holds a value at 0,
// a null pointer at 4 and a set pointer at 8; only the set pointer makes the writer ask for
// another block.
TEST(BlobWrite, NullPointerWritesZeroAndRecordsTheNullValue)
{
    LabeledArray<uint8_t> buffer;
    BlobWriter writer(buffer, 0, 9);
    EXPECT_TRUE(writer.NeedsBlock());
    writer.PushBlock(12, nullptr, 4);
    EXPECT_FALSE(writer.NeedsBlock());
    writer.WriteValue<uint32_t>(7);

    BlobOffsetRecord record;
    writer.WriteOffsetPtr(false, &record, 16);
    EXPECT_FALSE(writer.NeedsBlock());
    // A null pointer has no target, so all three record fields hold 0xFFFFF instead of positions.
    EXPECT_EQ(record.fieldOffset, 0xFFFFFu);
    EXPECT_EQ(record.targetOffset, 0xFFFFFu);
    EXPECT_EQ(record.bufferSize, 0xFFFFFu);

    // A non-null one points at the buffer's end rounded up to the pointee's alignment.
    writer.WriteOffsetPtr(true, &record, 16);
    EXPECT_TRUE(writer.NeedsBlock());
    // The field is at 8 and the buffer ends at 12, which rounds up to 16 for the pointee.
    EXPECT_EQ(record.fieldOffset, 8u);
    EXPECT_EQ(record.targetOffset, 16u);
    EXPECT_EQ(record.bufferSize, 12u);
    // Size and alignment must match what the offset was computed for: the block then starts at 16,
    // where the pointer already points.
    writer.PushBlock(4, nullptr, 16);
    // All bits set, so the pointee stands out from the zero gap before it.
    writer.WriteValue<uint32_t>(0xFFFFFFFF);
    // One pop for each push, the pointee's block first and then the outer one.
    writer.PopBlock();
    writer.PopBlock();
    EXPECT_EQ(BlobBytes(buffer), (std::vector<uint8_t>{7, 0, 0, 0,   // the value
                                                       0, 0, 0, 0,   // the null pointer
                                                       8, 0, 0, 0,   // 16 - 8
                                                       0, 0, 0, 0,   // alignment gap, zero
                                                       0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(BlobWrite, CopiedTreeIsValidWhereverItLies)
{
    BlobSourceTree source;
    source.root.count = 3;
    source.root.flag = true;
    // The floats used here are exact in binary, so the checks below can compare them with plain
    // equality.
    source.root.inlineLeaf = {2.5f, -7};
    source.root.tail = 99;
    source.leaf = {1.25f, 12};
    source.vector = {{1, 2, 3, 4}};
    // Only two pointers are set; "missing" keeps its default and has to come out null in the copy.
    source.root.leaf.Set(&source.leaf);
    source.root.vector.Set(&source.vector);

    size_t sizeBytes = 0;
    BlobRoot* copy = CopyBlob(source.root, kMemAnimation, &sizeBytes);
    ASSERT_NE(copy, nullptr);
    // Root 72 bytes, the leaf block 72..80, the vector block on the next multiple of 16.
    EXPECT_EQ(sizeBytes, 96u);
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(copy);
    // Padding after the flag and the unused half of the first pointer are zero.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 5, bytes + 8), std::vector<uint8_t>(3, 0));
    // The first pointer occupies bytes 8..24, with its offset in the first 8.
    EXPECT_EQ(std::vector<uint8_t>(bytes + 16, bytes + 24), std::vector<uint8_t>(8, 0));

    // The copy moves as one piece of memory; each pointer still finds its pointee.
    void* moved = TAVIX_MALLOC_ALIGNED(kMemAnimation, sizeBytes + 32, 16);
    ASSERT_NE(moved, nullptr);
    memcpy(static_cast<uint8_t*>(moved) + 32, copy, sizeBytes);
    // The same checks run on the copy and on its moved twin, while both are still allocated.
    const BlobRoot* roots[] = {copy, reinterpret_cast<const BlobRoot*>(static_cast<uint8_t*>(moved) + 32)};
    for (const BlobRoot* root : roots)
    {
        EXPECT_EQ(root->count, 3);
        EXPECT_TRUE(root->flag);
        // An assertion rather than an expectation, because the next lines dereference the pointer.
        ASSERT_FALSE(root->leaf.IsNull());
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(root->leaf.Get()) - reinterpret_cast<const uint8_t*>(root), 72);
        EXPECT_EQ(root->leaf->value, 1.25f);
        EXPECT_EQ(root->leaf->tag, 12);
        EXPECT_TRUE(root->missing.IsNull());
        EXPECT_EQ(root->missing.Get(), nullptr);
        ASSERT_FALSE(root->vector.IsNull());
        // The leaf block ends at 80, already a multiple of 16, so the vector follows without a gap
        // and ends at 96.
        EXPECT_EQ(reinterpret_cast<const uint8_t*>(root->vector.Get()) - reinterpret_cast<const uint8_t*>(root), 80);
        EXPECT_EQ(root->vector->v[3], 4.0f);
        EXPECT_EQ(root->inlineLeaf.value, 2.5f);
        EXPECT_EQ(root->inlineLeaf.tag, -7);
        EXPECT_EQ(root->tail, 99);
    }
    // Both blocks belong to the test and are released under the label they were allocated with.
    TAVIX_FREE(kMemAnimation, moved);
    TAVIX_FREE(kMemAnimation, copy);
}
