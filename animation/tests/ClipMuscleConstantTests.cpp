// Tests of the muscle clip constant: defaults, the stored form against hand-written bytes, fixed arrays, the type
// tree and stored counts and sizes that the stream cannot back.
#include "animation/kinemar/ClipMuscleConstant.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/BaseAllocator.h"
#include "core/MemoryManager.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/TypeTreeBuilder.h"
#include "serialize/tests/StreamTestSupport.h"
#include "animation/tests/StoredBytes.h"
#include "tests/support/LogCapture.h"

using kinemar::WithAllocator;
using kinemar::animation::Clip;
using kinemar::animation::ClipMuscleConstant;
using kinemar::animation::ValueDelta;
using kinemar::human::HumanPose;
using kinemar::math::xform;
using kinemar::memory::ChainedAllocator;

namespace
{
using Bytes = StoredBytes;

// A default hand: identity grab, 20 zero degrees of freedom, four zero weights.
void DefaultHand(Bytes& b)
{
    // A hand takes 148 bytes: 48 for the transform, 4 for the count, 80 for the degrees of freedom
    // and 16 for the weights. The fixed array carries a count even though its length is known.
    b.Identity().U32(20).Repeat(0, 20).Repeat(0, 4);
}

// The pose with goals given by weight pairs: a goal count of goalWeights.size().
void Pose(Bytes& b, const std::vector<std::pair<float, float>>& goalWeights)
{
    // The bytes follow the pose's field order: root transform, look-at position and weight, goals,
    // both hands, then the body. With four goals this comes to 816 bytes, a figure the offsets in
    // the stored-count test depend on.
    b.Identity().Repeat(0, 4).Repeat(0, 4);
    b.U32(static_cast<uint32_t>(goalWeights.size()));
    // One goal is a transform of 48 bytes and two weights, 56 bytes in all. Passing fewer or more
    // than four goals produces the mismatched counts that the fixed-array test needs.
    for (const auto& [t, r] : goalWeights)
        b.Identity().F(t).F(r);
    DefaultHand(b);
    DefaultHand(b);
    // The body's degrees of freedom come last, so the final four bytes of a pose are the last of
    // them. The fixed-array test overwrites exactly those bytes.
    b.U32(52).Repeat(0, 52);
}

struct ClipBytes
{
    // The initial values here mirror a default constant, such as a stop time of 1, so an empty
    // ClipBytes describes what a freshly created constant writes.
    std::vector<uint32_t> words;
    uint32_t curveCount = 0;
    int32_t frameCount = 0;
    uint32_t denseCurveCount = 0;
    float sampleRate = 0;
    float beginTime = 0;
    std::vector<float> samples;
    std::vector<float> constants;
    // Each inner vector must hold exactly four words. They are written without a length of their
    // own, so a shorter or longer one would shift everything behind it.
    std::vector<std::vector<uint32_t>> bindings;  // m_ID, m_TypeID, m_Type, m_Index
    float startTime = 0;
    float stopTime = 1;
    std::vector<ValueDelta> deltas;
    uint8_t loopTime = 0;
};

// Spells out the stored form field by field without using the transfer code, so a change of order,
// width or padding in that code shows up as a byte difference and cannot cancel out between
// reading and writing.
std::vector<uint8_t> ConstantBytes(const ClipBytes& c)
{
    Bytes b;
    Pose(b, {{0, 0}, {0, 0}, {0, 0}, {0, 0}});
    for (int x = 0; x < 5; ++x)  // start, left foot, right foot, motion start, motion stop
        b.Identity();
    b.Repeat(0, 4);  // average speed
    b.U32(static_cast<uint32_t>(c.words.size()));
    for (uint32_t word : c.words)
        b.U32(word);
    // The curve count of the streamed part follows its words, whereas the dense part below stores
    // its numbers first and its samples last.
    b.U32(c.curveCount);
    b.I32(c.frameCount).U32(c.denseCurveCount).F(c.sampleRate).F(c.beginTime);
    b.U32(static_cast<uint32_t>(c.samples.size()));
    for (float sample : c.samples)
        b.F(sample);
    b.U32(static_cast<uint32_t>(c.constants.size()));
    for (float value : c.constants)
        b.F(value);
    b.U32(static_cast<uint32_t>(c.bindings.size()));
    for (const auto& binding : c.bindings)
        for (uint32_t field : binding)
            b.U32(field);
    b.F(c.startTime).F(c.stopTime).Repeat(0, 4);
    // This array has a fixed length in memory but is stored with its count of 134, and -1 marks an
    // unused entry, matching the default.
    b.U32(134);
    for (int i = 0; i < 134; ++i)
        b.I32(-1);
    b.U32(static_cast<uint32_t>(c.deltas.size()));
    for (const ValueDelta& delta : c.deltas)
        b.F(delta.m_Start).F(delta.m_Stop);
    // Mirror, loop time, loop blend, its orientation, Y and XZ, keep orientation, Y, XZ, height from feet.
    for (uint8_t flag : {uint8_t(0), c.loopTime, uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0), uint8_t(0),
                         uint8_t(1), uint8_t(0), uint8_t(0)})
        b.U8(flag);
    // Ten one-byte flags are followed by two padding bytes, making 12. The stored-count test uses
    // that 12 to find the delta count from the end.
    b.Align();
    return b.bytes;
}

// The clip's muscle-clip step, as the clip's passes run it.
struct MuscleClipHolder
{
    // The constant and all its arrays live in this allocator's blocks, so the allocator must
    // outlive any use of the constant. Nothing here frees it separately.
    ChainedAllocator& allocator;
    // On reading, this guides how much the allocator reserves up front. 0 means the size is
    // unknown, and blocks then open as they are needed.
    uint32_t storedSize = 0;
    // Starts as null and is set by a read. Passes that only describe the type or remap references
    // must leave it null.
    ClipMuscleConstant* constant = nullptr;

    static const char* GetTypeString() { return "Holder"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The call goes through the same function for each pass, with the pass given by the
        // transfer type. The name must match the one used for the direct tree below, as both dumps
        // are compared as text.
        kinemar::animation::TransferMuscleClip(transfer, constant, storedSize, allocator, "m_MuscleClip");
    }
};

// Writing needs an allocator too, because a constant without a clip or a binding table gets empty
// ones created during the write. The constant is therefore not const and may change here.
std::vector<uint8_t> WriteConstant(ClipMuscleConstant& constant, ChainedAllocator& allocator)
{
    WithAllocator<ClipMuscleConstant> field{constant, allocator};
    return WriteValueToBytes(field);
}

// The dump without the running node numbers, so a section reads the same wherever it sits.
std::string WithoutNodeIndices(const std::string& dump)
{
    std::string out;
    for (size_t i = 0; i < dump.size(); ++i)
    {
        // Drops the hash sign, the digits and one space, so "#12 size int" becomes "size int". The
        // other spaces stay, since the indentation shows the depth of a node.
        if (dump[i] == '#')
        {
            while (i + 1 < dump.size() && dump[i + 1] != ' ')
                ++i;
            ++i;  // the space after the number
            continue;
        }
        out.push_back(dump[i]);
    }
    return out;
}

// From the line starting with `from` up to the line starting with `to`.
std::string Section(const std::string& dump, const std::string& from, const std::string& to)
{
    // Searching for a newline plus the text matches only at line starts, and leading spaces in the
    // text select the depth. The dump's first line has no newline before it, hence the separate
    // check.
    const size_t begin = dump.rfind(from, 0) == 0 ? 0 : dump.find("\n" + from);
    // A returned message and not an empty string makes a failed comparison name the section that
    // was not found.
    if (begin == std::string::npos)
        return "missing " + from;
    const size_t start = begin == 0 ? 0 : begin + 1;
    // The search starts at the section itself, so an earlier line with the same beginning cannot
    // end it. Without a match the section runs to the end of the dump, and with one the last
    // newline is kept.
    const size_t end = dump.find("\n" + to, start);
    return dump.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// The three groups of four are zeros, then a quaternion with only its last part set, then ones. A
// zeroed transform would fail, since its quaternion and scale would be 0.
void ExpectIdentity(const xform& x)
{
    EXPECT_EQ(x, (xform{{0, 0, 0, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}}));
}
} // namespace

TEST(ClipMuscleConstant, DefaultsToTheIdentityPoseAndOneSecond)
{
    ChainedAllocator allocator(4096);
    // With a stored size of 0 nothing is reserved ahead, so the constant opens an ordinary block
    // of the allocator's own size, as the capacity check shows.
    ClipMuscleConstant* constant = kinemar::animation::CreateClipMuscleConstant(allocator, 0);
    ASSERT_NE(constant, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(constant) % 16, 0u);
    EXPECT_EQ(allocator.GetFirstBlock()->capacity, 4096u);
    const HumanPose& pose = constant->m_DeltaPose;
    ExpectIdentity(pose.m_RootX);
    EXPECT_EQ(pose.m_LookAtPosition, (kinemar::math::float4{}));
    EXPECT_EQ(pose.m_LookAtWeight, (kinemar::math::float4{}));
    for (const auto& goal : pose.m_GoalArray)
    {
        ExpectIdentity(goal.m_X);
        EXPECT_EQ(goal.m_WeightT, 0.0f);
        EXPECT_EQ(goal.m_WeightR, 0.0f);
    }
    for (const auto* hand : {&pose.m_LeftHandPose, &pose.m_RightHandPose})
    {
        ExpectIdentity(hand->m_GrabX);
        for (float dof : hand->m_DoFArray)
            EXPECT_EQ(dof, 0.0f);
        EXPECT_EQ(hand->m_Override + hand->m_CloseOpen + hand->m_InOut + hand->m_Grab, 0.0f);
    }
    for (float dof : pose.m_DoFArray)
        EXPECT_EQ(dof, 0.0f);
    for (const xform* x : {&constant->m_StartX, &constant->m_LeftFootStartX, &constant->m_RightFootStartX,
                           &constant->m_MotionStartX, &constant->m_MotionStopX})
        ExpectIdentity(*x);
    // A new constant has no clip at all. Code that reads it must check for null first, because the
    // empty clip appears only once the constant is written or read.
    EXPECT_TRUE(constant->m_Clip.IsNull());
    EXPECT_EQ(constant->m_StartTime, 0.0f);
    EXPECT_EQ(constant->m_StopTime, 1.0f);
    for (int32_t index : constant->m_IndexArray)
        EXPECT_EQ(index, -1);
    EXPECT_EQ(constant->m_ValueArrayDeltaCount, 0u);
    const bool flags[] = {constant->m_Mirror, constant->m_LoopTime, constant->m_LoopBlend,
                          constant->m_LoopBlendOrientation, constant->m_LoopBlendPositionY,
                          constant->m_LoopBlendPositionXZ, constant->m_KeepOriginalOrientation,
                          constant->m_KeepOriginalPositionY, constant->m_KeepOriginalPositionXZ,
                          constant->m_HeightFromFeet};
    // The flags are listed in stored order, and index 7 is m_KeepOriginalPositionY, the only one
    // that starts as true.
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(flags[i], i == 7) << i;
}

TEST(ClipMuscleConstant, DefaultWritesAnEmptyClipAndBindingTable)
{
    ChainedAllocator allocator(4096);
    ClipMuscleConstant* constant = kinemar::animation::CreateClipMuscleConstant(allocator, 0);
    // The write itself creates the missing clip and its binding table, because the stored form has
    // no way to express a null pointer. The checks that follow confirm that both now exist in the
    // constant.
    EXPECT_EQ(WriteConstant(*constant, allocator), ConstantBytes({}));
    ASSERT_FALSE(constant->m_Clip.IsNull());
    EXPECT_FALSE(constant->m_Clip->m_Binding.IsNull());
    EXPECT_EQ(reinterpret_cast<uintptr_t>(constant->m_Clip.Get()) % 8, 0u);
}

TEST(ClipMuscleConstant, StoredFormReadsAndWritesByteForByte)
{
    ClipBytes stored;
    stored.words = {0xA1B2C3D4u, 7u};
    stored.curveCount = 2;
    stored.frameCount = 3;
    stored.denseCurveCount = 1;
    stored.sampleRate = 30;
    stored.beginTime = 0.5f;
    stored.samples = {1.5f, -2.0f, 4.0f};
    stored.constants = {0.25f};
    // Each field has a value of its own, so two fields read in swapped order would give a wrong
    // number and not pass unnoticed.
    stored.bindings = {{11, 22, 33, 44}, {55, 66, 77, 88}};
    stored.startTime = 0.125f;
    stored.stopTime = 2.5f;
    stored.deltas = {{0.5f, 2.0f}};
    stored.loopTime = 1;
    const std::vector<uint8_t> bytes = ConstantBytes(stored);

    ChainedAllocator allocator(4096);
    // The stored size of 4096 is far more than this small clip needs, so the reserved block can
    // take the constant, the clip and every array.
    MuscleClipHolder holder{allocator, 4096};
    EXPECT_EQ(ReadValueFromBytes(bytes, holder, 64), bytes.size());
    ASSERT_NE(holder.constant, nullptr);
    const ClipMuscleConstant& constant = *holder.constant;
    // The stored size covers everything: one block.
    EXPECT_EQ(allocator.GetFirstBlock(), allocator.GetLastBlock());
    ASSERT_FALSE(constant.m_Clip.IsNull());
    const Clip& clip = *constant.m_Clip;
    ASSERT_EQ(clip.m_StreamedClip.dataSize, 2u);
    EXPECT_EQ(clip.m_StreamedClip.data[0], 0xA1B2C3D4u);
    EXPECT_EQ(clip.m_StreamedClip.data[1], 7u);
    EXPECT_EQ(clip.m_StreamedClip.curveCount, 2u);
    EXPECT_EQ(clip.m_DenseClip.m_FrameCount, 3);
    EXPECT_EQ(clip.m_DenseClip.m_SampleRate, 30.0f);
    ASSERT_EQ(clip.m_DenseClip.m_SampleArraySize, 3u);
    EXPECT_EQ(clip.m_DenseClip.m_SampleArray[2], 4.0f);
    ASSERT_EQ(clip.m_ConstantClip.dataSize, 1u);
    EXPECT_EQ(clip.m_ConstantClip.data[0], 0.25f);
    ASSERT_FALSE(clip.m_Binding.IsNull());
    ASSERT_EQ(clip.m_Binding->m_Count, 2u);
    EXPECT_EQ(clip.m_Binding->m_ValueArray[1].m_Type, 77u);
    EXPECT_EQ(clip.m_Binding->m_ValueArray[0].m_Index, 44u);
    EXPECT_EQ(constant.m_StartTime, 0.125f);
    EXPECT_EQ(constant.m_StopTime, 2.5f);
    ASSERT_EQ(constant.m_ValueArrayDeltaCount, 1u);
    EXPECT_EQ(constant.m_ValueArrayDelta[0].m_Stop, 2.0f);
    EXPECT_TRUE(constant.m_LoopTime);
    EXPECT_TRUE(constant.m_KeepOriginalPositionY);
    EXPECT_FALSE(constant.m_Mirror);

    // Writing what was just read must give the original bytes again, which also covers the fields
    // not checked one by one above.
    EXPECT_EQ(WriteConstant(*holder.constant, allocator), bytes);

    // Read again into a fresh allocator with no stored size: further blocks open as needed, the bytes stay.
    ChainedAllocator fresh(256);
    MuscleClipHolder again{fresh, 0};
    EXPECT_EQ(ReadValueFromBytes(bytes, again, 64), bytes.size());
    ASSERT_NE(again.constant, nullptr);
    // The constant alone is larger than 256 bytes and fills a block of its own, so the clip has to
    // go into another. The offset pointers must therefore reach across separate blocks.
    EXPECT_NE(fresh.GetFirstBlock(), fresh.GetLastBlock());
    EXPECT_EQ(WriteConstant(*again.constant, fresh), bytes);
}

TEST(ClipMuscleConstant, NewBindingEntriesTakeType10)
{
    const kinemar::ValueConstant value;
    // The type is the one field with a default other than 0, so code that adds entries without
    // setting it gets 10.
    EXPECT_EQ(value.m_Type, 10u);
    EXPECT_EQ(value.m_ID + value.m_TypeID + value.m_Index, 0u);
}

TEST(ClipMuscleConstant, TypeTreeHasTheStoredNodes)
{
    ChainedAllocator allocator(4096);
    ClipMuscleConstant constant;
    // The constant is wrapped together with an allocator because its transfer needs one for the
    // arrays. Describing the type must still leave that allocator untouched.
    WithAllocator<ClipMuscleConstant> field{constant, allocator};
    TypeTree tree;
    TypeTreeBuilder builder(tree, 0, nullptr, 0);
    builder.Transfer(field, "m_MuscleClip");
    const std::string dump = WithoutNodeIndices(DumpTypeTree(tree));
    // Building the tree allocates nothing and points nothing.
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);
    EXPECT_TRUE(constant.m_Clip.IsNull());

    // The clip's step builds the same nodes from a default constant, and neither it nor the remapping pass creates
    // a constant.
    MuscleClipHolder holder{allocator, 4096};
    TypeTree holderTree;
    TypeTreeBuilder holderBuilder(holderTree, 0, nullptr, 0);
    holderBuilder.Transfer(holder, "Holder");
    ASSERT_FALSE(holderTree.m_Children.empty());
    // The holder is the root of its own tree, so its first child is compared with the root of the
    // direct one. The running node numbers differ between the two and were removed for that
    // reason.
    EXPECT_EQ(WithoutNodeIndices(DumpTypeTree(holderTree.m_Children.front())), dump);
    ReferenceRemapVisitor remap(0, false);
    remap.Transfer(holder, "Holder");
    // Both passes went through the same step as a read, so a null constant here shows that only
    // passes with data to store create one.
    EXPECT_EQ(holder.constant, nullptr);
    EXPECT_EQ(allocator.GetFirstBlock(), nullptr);

    // Version 2; the one alignment, after the booleans, marks the root (kMetaAnyChildAlignsAfter).
    EXPECT_EQ(Section(dump, "m_MuscleClip ", "  m_DeltaPose"), "m_MuscleClip ClipMuscleConstant -1 0x8000 @-1 v2\n");
    // The array has a fixed capacity, yet its size is -1 because it is stored with a count. One
    // goal has a known size of 56 bytes, from 48 for the transform and 4 for each weight.
    EXPECT_EQ(Section(dump, "    m_GoalArray", "          m_X"), "    m_GoalArray staticvector -1 0x0 @-1\n"
                                                                 "      Array Array -1 0x0 @-1 array\n"
                                                                 "        size int 4 0x0 @-1\n"
                                                                 "        data HumanGoal 56 0x0 @-1\n");
    // An offset pointer appears in the tree as a node with a single data child, so its target is
    // stored in place and no offset is written. A binding entry is 16 bytes, four words of 4.
    EXPECT_EQ(Section(dump, "  m_Clip ", "  m_StartTime"),
              "  m_Clip OffsetPtr -1 0x0 @-1\n"
              "    data Clip -1 0x0 @-1\n"
              "      m_StreamedClip StreamedClip -1 0x0 @-1\n"
              "        data vector -1 0x0 @-1\n"
              "          Array Array -1 0x0 @-1 array\n"
              "            size int 4 0x0 @-1\n"
              "            data unsigned int 4 0x0 @-1\n"
              "        curveCount unsigned int 4 0x0 @-1\n"
              "      m_DenseClip DenseClip -1 0x0 @-1\n"
              "        m_FrameCount int 4 0x0 @-1\n"
              "        m_CurveCount unsigned int 4 0x0 @-1\n"
              "        m_SampleRate float 4 0x0 @-1\n"
              "        m_BeginTime float 4 0x0 @-1\n"
              "        m_SampleArray vector -1 0x0 @-1\n"
              "          Array Array -1 0x0 @-1 array\n"
              "            size int 4 0x0 @-1\n"
              "            data float 4 0x0 @-1\n"
              "      m_ConstantClip ConstantClip -1 0x0 @-1\n"
              "        data vector -1 0x0 @-1\n"
              "          Array Array -1 0x0 @-1 array\n"
              "            size int 4 0x0 @-1\n"
              "            data float 4 0x0 @-1\n"
              "      m_Binding OffsetPtr -1 0x0 @-1\n"
              "        data ValueArrayConstant -1 0x0 @-1\n"
              "          m_ValueArray vector -1 0x0 @-1\n"
              "            Array Array -1 0x0 @-1 array\n"
              "              size int 4 0x0 @-1\n"
              "              data ValueConstant 16 0x0 @-1\n"
              "                m_ID unsigned int 4 0x0 @-1\n"
              "                m_TypeID unsigned int 4 0x0 @-1\n"
              "                m_Type unsigned int 4 0x0 @-1\n"
              "                m_Index unsigned int 4 0x0 @-1\n");
    EXPECT_EQ(Section(dump, "  m_IndexArray", "  m_LoopBlendOrientation"),
              "  m_IndexArray staticvector -1 0x0 @-1\n"
              "    Array Array -1 0x0 @-1 array\n"
              "      size int 4 0x0 @-1\n"
              "      data int 4 0x0 @-1\n"
              "  m_ValueArrayDelta vector -1 0x0 @-1\n"
              "    Array Array -1 0x0 @-1 array\n"
              "      size int 4 0x0 @-1\n"
              "      data ValueDelta 8 0x0 @-1\n"
              "        m_Start float 4 0x0 @-1\n"
              "        m_Stop float 4 0x0 @-1\n"
              "  m_Mirror bool 1 0x0 @-1\n"
              "  m_LoopTime bool 1 0x0 @-1\n"
              "  m_LoopBlend bool 1 0x0 @-1\n");
    // Only the last boolean aligns after itself (kMetaAlignAfter).
    EXPECT_EQ(Section(dump, "  m_KeepOriginalPositionXZ", "none"), "  m_KeepOriginalPositionXZ bool 1 0x0 @-1\n"
                                                                      "  m_HeightFromFeet bool 1 0x4000 @-1\n");
}

TEST(ClipMuscleConstant, FixedArraysFillUpToTheirCapacityAndStayInStep)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<float, float>> storedGoals;
        float expectWeightT[4];
    };
    // Stored goals fill the array from the front and the preset 9 stands for entries left alone.
    // With a count of 2 the result is 1, 2, 9, 9. With 6, goals five and six are consumed but not
    // kept.
    const Case cases[] = {
        {"count 2 keeps the last two", {{1, 10}, {2, 20}}, {1, 2, 9, 9}},
        {"count 4 replaces all", {{1, 10}, {2, 20}, {3, 30}, {4, 40}}, {1, 2, 3, 4}},
        {"count 6 fills four and reads past two", {{1, 10}, {2, 20}, {3, 30}, {4, 40}, {5, 50}, {6, 60}},
         {1, 2, 3, 4}},
        {"count 0 keeps every goal", {}, {9, 9, 9, 9}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Bytes b;
        Pose(b, c.storedGoals);
        // The body's last degree of freedom marks whether the fields after the goals were read in step.
        std::vector<uint8_t> bytes = b.bytes;
        const float last = 0.75f;
        // The stored pose ends with the 52 body values, so these four bytes are entry 51. If
        // surplus goals were not read past, the later fields would shift and this number would
        // land elsewhere or be lost.
        memcpy(bytes.data() + bytes.size() - 4, &last, 4);

        HumanPose pose;
        // A preset that differs from both the default 0 and the stored weights separates an entry
        // that was kept from one that was reset.
        for (auto& goal : pose.m_GoalArray)
            goal.m_WeightT = goal.m_WeightR = 9;
        EXPECT_EQ(ReadValueFromBytes(bytes, pose), bytes.size());
        for (int g = 0; g < 4; ++g)
        {
            EXPECT_EQ(pose.m_GoalArray[g].m_WeightT, c.expectWeightT[g]) << g;
            // Every stored rotation weight is ten times its position weight, so the second
            // expectation follows from the first. Entries still at the preset keep 9 for both.
            EXPECT_EQ(pose.m_GoalArray[g].m_WeightR, c.expectWeightT[g] == 9 ? 9 : c.expectWeightT[g] * 10) << g;
        }
        ExpectIdentity(pose.m_LeftHandPose.m_GrabX);
        EXPECT_EQ(pose.m_DoFArray[51], 0.75f);
    }
}

TEST(ClipMuscleConstant, StoredCountsBeyondTheBytesLeftAreRefusedBeforeAllocating)
{
    struct Case
    {
        const char* name;
        size_t countOffset;  // where in the default bytes the count sits
    };
    // The streamed words' count follows the pose, five xforms and the average speed.
    const size_t poseBytes = 48 + 32 + 4 + 4 * 56 + 2 * (48 + 4 + 80 + 16) + 4 + 208;
    // The pose takes 816 bytes, the five transforms 240 and the average speed 16, so the count of
    // streamed words sits at byte 1072.
    const size_t wordsCountAt = poseBytes + 5 * 48 + 16;
    const std::vector<uint8_t> defaultBytes = ConstantBytes({});
    // The file ends with the flags padded to 12 bytes, and the delta count is the 4 bytes before
    // them. This holds only because the default bytes contain no deltas.
    const size_t deltaCountAt = defaultBytes.size() - 12 - 4;
    // The goal count follows the root transform and the two look-at vectors, at byte 80. The index
    // array's count lies 540 bytes before the delta count: 4 for itself and 134 entries of 4.
    const Case cases[] = {
        {"streamed words", wordsCountAt},
        {"goal array", 48 + 32},
        {"index array", deltaCountAt - 4 - 134 * 4},
        {"value deltas", deltaCountAt},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = defaultBytes;
        // Even at 4 bytes per element this count would need 160 million bytes, far more than the
        // stream holds, so it must be refused by comparing it with the bytes left.
        const uint32_t millions = 40000000;
        memcpy(bytes.data() + c.countOffset, &millions, 4);
        ChainedAllocator allocator(4096);
        // The stored size is 0 so that nothing is reserved in advance. Any extra block or unusual
        // capacity below would then come from the damaged count.
        MuscleClipHolder holder{allocator, 0};
        LogCapture log;
        ReadValueFromBytes(bytes, holder, 64);
        // The stream fails at the count (the file's end and the range's end are one here, each reported);
        // nothing after it is read.
        EXPECT_GE(log.Count("Position out of bounds!"), 1);
        // Every captured message must be this one, so the refusal may not set off other
        // complaints, for example from a failed allocation.
        EXPECT_EQ(log.Count("Position out of bounds!"), static_cast<int>(log.Texts().size()));
        // The constant is created before its fields are read and stays in place after a failure,
        // so callers get an object with defaults and empty arrays and not null.
        ASSERT_NE(holder.constant, nullptr);
        // Nothing beyond the first block was asked for.
        EXPECT_EQ(allocator.GetFirstBlock(), allocator.GetLastBlock());
        EXPECT_EQ(allocator.GetFirstBlock()->capacity, 4096u);
        // Whether a clip exists depends on how far the read came, so its array is checked only if
        // there is one.
        if (!holder.constant->m_Clip.IsNull())
        {
            EXPECT_EQ(holder.constant->m_Clip->m_StreamedClip.dataSize, 0u);
        }
        EXPECT_EQ(holder.constant->m_ValueArrayDeltaCount, 0u);
    }
}

TEST(ClipMuscleConstant, StoredSizeReservesNoMoreThanTheStreamCouldFill)
{
    // These three structures are needed even for an empty clip. They take room in memory that the
    // count of stored bytes does not reflect, so the bound adds them on top.
    const size_t fixed = sizeof(ClipMuscleConstant) + sizeof(Clip) + sizeof(kinemar::ValueArrayConstant);
    // A stored size below the bound is used as it stands, and 0 stays 0, which keeps the meaning
    // of no reserve.
    EXPECT_EQ(kinemar::animation::BoundedMuscleClipReserve(5000, 100000), 5000u);
    EXPECT_EQ(kinemar::animation::BoundedMuscleClipReserve(0, 100), 0u);
    const size_t bounded = kinemar::animation::BoundedMuscleClipReserve(0xFFFFFFFFu, 100);
    EXPECT_GE(bounded, fixed + 100);
    // The allowance of 8 times 16 bytes leaves room for alignment padding between the separate
    // allocations. Anything above it would let the stored size drive the reserve beyond what the
    // data can fill.
    EXPECT_LE(bounded, fixed + 100 + 8 * 16);

    // Read with a stored size of 0xFFFFFFFF: the first block holds what these bytes can make, and they still fit.
    const std::vector<uint8_t> bytes = ConstantBytes({});
    ChainedAllocator allocator(4096);
    MuscleClipHolder holder{allocator, 0xFFFFFFFFu};
    EXPECT_EQ(ReadValueFromBytes(bytes, holder, 64), bytes.size());
    ASSERT_NE(holder.constant, nullptr);
    // The whole input is still unread when the reserve is made, so the bound is worked out from
    // the full size of the bytes.
    EXPECT_EQ(allocator.GetFirstBlock()->capacity,
              kinemar::animation::BoundedMuscleClipReserve(0xFFFFFFFFu, bytes.size()));
    // A single block shows that the bound is not too tight either: everything these bytes describe
    // fits into the reserve, padding included.
    EXPECT_EQ(allocator.GetFirstBlock(), allocator.GetLastBlock());
    EXPECT_EQ(WriteConstant(*holder.constant, allocator), bytes);
}
