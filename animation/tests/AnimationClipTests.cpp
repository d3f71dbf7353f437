// Tests of the animation clip: the stored form against hand-written bytes, plain and compressed rotation curves,
// old field names, consistency repair, the remapping order, range and length, the reload and destruction
// notices, and the refusal of unusable stored curves.
#include "animation/clips/AnimationClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animation/kinemar/BlobTransfer.h"
#include "animation/kinemar/ClipMuscleConstant.h"
#include "animation/tests/AnimationClipTestSupport.h"
#include "object/BuiltinMessages.h"
#include "object/IntrusiveList.h"
#include "object/MessageDispatch.h"
#include "object/ObjectTypeTree.h"
#include "serialize/FieldRenames.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/TypeTree.h"
#include "tests/support/LogCapture.h"

namespace
{
// As a slope, infinity marks a stepped key and is kept; as a time or a value it makes the stored
// curve unusable. NaN is refused as a time and as a slope.
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// A legacy clip with one curve of each kind, two events, bounds, three bindings and two mapping entries.
void FillLegacyClip(AnimationClip& clip)
{
    // LegacyStoredBytes spells out the bytes of exactly this content, so a value changed here has
    // to be changed there as well.
    clip.SetName("Walk");
    clip.SetSampleRate(30.0f);
    clip.SetWrapMode(2);
    clip.SetBounds(AABB(Vector3f(1, 2, 3), Vector3f(4, 5, 6)));

    QuaternionCurve rotation;
    rotation.path = "Hips";
    // The key times are whole hundredths because the compressed test expects them back exactly.
    // The x slopes run from 0 to 0.5, and that span sets the slope tolerance there.
    rotation.curve.m_Curve = {KeyframeQuat(0.0f, Quaternionf(0, 0, 0, 1), Quaternionf(0.5f, 0, 0, 0),
                                           Quaternionf(0.25f, 0, 0, 0)),
                              KeyframeQuat(0.5f, Quaternionf(0, 1, 0, 0), Quaternionf(0, 0, 0, 0),
                                           Quaternionf(0, 0, 0, 0))};
    // Two different values, so that swapping the fields would show in the bytes. The position
    // curve below keeps the default of 2 for both.
    rotation.curve.m_PreInfinity = 2;
    rotation.curve.m_PostInfinity = 1;
    clip.GetRotationCurves().push_back(rotation);

    Vector3Curve position;
    position.path = "Hips/Leg";
    position.curve.m_Curve = {KeyframeVec3(0.5f, Vector3f(1, 2, 3), Vector3f(0.5f, 0, -1), Vector3f(0.25f, 0, 0))};
    clip.GetPositionCurves().push_back(position);

    Vector3Curve scale;
    scale.curve.m_Curve = {KeyframeVec3(0.0f, Vector3f(1, 1, 1), Vector3f(0, 0, 0), Vector3f(0, 0, 0))};
    scale.curve.m_PreInfinity = 0;
    clip.GetScaleCurves().push_back(scale);

    FloatCurve speed;
    speed.attribute = "m_Speed";
    speed.classID = 114;
    // References are given as bare instance IDs; the tests compare the IDs and do not follow them
    // to an object.
    speed.script = PPtr<MonoScript>(6);
    speed.curve.m_Curve = {Keyframe(0.0f, 1.0f, 0.0f, 0.0f), Keyframe(2.0f, 3.0f, kInf, 0.5f)};
    clip.GetFloatCurves().push_back(speed);

    PPtrCurve sprite;
    sprite.path = "Body";
    sprite.attribute = "m_Sprite";
    sprite.classID = 212;
    sprite.curve = {PPtrKeyframe{0.0f, PPtr<Object>(8)}, PPtrKeyframe{1.0f, PPtr<Object>(10)}};
    clip.GetPPtrCurves().push_back(sprite);

    GenericBinding a;
    // Four different bytes, so a wrong byte order cannot go unnoticed.
    a.path = 0x11223344u;
    a.attribute = 7;
    a.script = PPtr<Object>(6);
    a.classID = 114;
    a.customType = 24;
    GenericBinding b;
    b.path = 5;
    b.attribute = 0xFFFFFFFFu;
    b.classID = 212;
    // The first binding has customType 24 and isPPtrCurve 0, this one 0 and 1, so the two
    // neighbouring byte fields cannot be mistaken for each other.
    b.isPPtrCurve = 1;
    GenericBinding c;
    c.classID = 4;
    clip.GetBindingConstant().genericBindings = {a, b, c};
    clip.GetBindingConstant().pptrCurveMapping = {PPtr<Object>(8), PPtr<Object>(10)};

    AnimationEvent step;
    step.time = 0.25f;
    step.functionName = "Step";
    step.data = "L";
    step.objectReferenceParameter = PPtr<Object>(12);
    step.floatParameter = 0.5f;
    step.intParameter = 3;
    step.messageOptions = 1;
    // Sets just a time and a function name, which pins how the default parameters are stored: an
    // empty string, a null reference and zeros.
    AnimationEvent land;
    land.time = 0.75f;
    land.functionName = "Land";
    clip.GetEvents() = {step, land};
}

// These bytes come from the serializer itself and are not written by hand. Tests that use them
// check where the constant stands among the clip's fields, not its inner layout.
std::vector<uint8_t> DefaultMuscleConstantBytes()
{
    kinemar::memory::ChainedAllocator allocator(4096);
    kinemar::animation::ClipMuscleConstant constant;
    kinemar::WithAllocator<kinemar::animation::ClipMuscleConstant> field{constant, allocator};
    return WriteValueToBytes(field);
}

void RotationCurveBytes(StoredBytes& b)
{
    b.U32(1);                                               // one curve
    b.U32(2);                                               // two keys: time, value, inSlope, outSlope
    // Thirteen floats a key: the time, then four each for value, in slope and out slope. The sixth
    // float, 0.5, is therefore the x of the in slope.
    b.Floats({0.0f, 0, 0, 0, 1, 0.5f, 0, 0, 0, 0.25f, 0, 0, 0});
    b.Floats({0.5f, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    b.I32(2).I32(1);                                        // pre- and post-infinity
    b.Str("Hips");
}

// Everything after the two rotation arrays.
void ClipTailBytes(StoredBytes& b)
{
    // Vector keys take ten floats: the time, then three each for value, in slope and out slope.
    // The infinity modes follow the keys and the path comes last.
    b.U32(1).U32(1).Floats({0.5f, 1, 2, 3, 0.5f, 0, -1, 0.25f, 0, 0}).I32(2).I32(2).Str("Hips/Leg");
    b.U32(1).U32(1).Floats({0.0f, 1, 1, 1, 0, 0, 0, 0, 0, 0}).I32(0).I32(2).Str("");
    // A float key is time, value, in slope, out slope. The infinite in slope goes into the bytes
    // unchanged.
    b.U32(1).U32(2).Floats({0.0f, 1.0f, 0.0f, 0.0f}).Floats({2.0f, 3.0f, kInf, 0.5f}).I32(2).I32(2);
    // The attribute comes before the path, which is empty here; class ID and script close the
    // record.
    b.Str("m_Speed").Str("").I32(114).Ref(6);
    // Object-reference curves have no slopes and no infinity modes: the keys are pairs of time and
    // reference, and the attribute follows them directly.
    b.U32(1).U32(2).F(0.0f).Ref(8).F(1.0f).Ref(10).Str("m_Sprite").Str("Body").I32(212).Ref(0);
    b.F(30.0f).I32(2);                                      // sample rate, wrap mode
    b.Floats({1, 2, 3, 4, 5, 6});                           // bounds: centre, extent
    // A size of 0 does not mean that the constant is left out; its bytes follow in any case.
    b.U32(0);                                               // muscle clip size
    b.Append(DefaultMuscleConstantBytes());
    // Bindings: 20 bytes each, no alignment after the byte fields.
    b.U32(3);
    // 4 + 4 + 8 + 2 + 1 + 1 = 20 bytes, with customType ahead of isPPtrCurve.
    b.U32(0x11223344u).U32(7).Ref(6).U16(114).U8(24).U8(0);
    b.U32(5).U32(0xFFFFFFFFu).Ref(0).U16(212).U8(0).U8(1);
    b.U32(0).U32(0).Ref(0).U16(4).U8(0).U8(0);
    b.U32(2).Ref(8).Ref(10);                                // pptrCurveMapping
    b.U32(2);
    b.F(0.25f).Str("Step").Str("L").Ref(12).F(0.5f).I32(3).I32(1);
    b.F(0.75f).Str("Land").Str("").Ref(0).F(0.0f).I32(0).I32(0);
}

// Flag, plain array and compressed records are chosen separately, so a test can also build a mix
// that the clip does not write itself, such as the compressed flag with a filled plain array.
std::vector<uint8_t> LegacyStoredBytes(uint8_t compressedFlag, bool plainRotations,
                                     const std::vector<uint8_t>& compressedRecords)
{
    StoredBytes b;
    // The two flags take one byte each, and the alignment adds two more so that the next count
    // starts on a four-byte boundary.
    b.Str("Walk").I32(1).U8(compressedFlag).U8(1).Align();
    if (plainRotations)
        RotationCurveBytes(b);
    else
        b.U32(0);
    b.Append(compressedRecords);
    ClipTailBytes(b);
    return b.bytes;
}

// An empty array is stored as its 32-bit count alone.
const std::vector<uint8_t> kNoCompressedRecords = {0, 0, 0, 0};

void ExpectSameKeys(const AnimationCurveQuat& a, const AnimationCurveQuat& b)
{
    // Guards the indexing below. A failed ASSERT returns from this helper only; the calling test
    // carries on.
    ASSERT_EQ(a.m_Curve.size(), b.m_Curve.size());
    for (size_t i = 0; i < a.m_Curve.size(); ++i)
    {
        EXPECT_EQ(a.m_Curve[i].time, b.m_Curve[i].time);
        EXPECT_EQ(a.m_Curve[i].value.x, b.m_Curve[i].value.x);
        EXPECT_EQ(a.m_Curve[i].value.w, b.m_Curve[i].value.w);
        EXPECT_EQ(a.m_Curve[i].inSlope.x, b.m_Curve[i].inSlope.x);
    }
}
} // namespace

// Writing and reading are each held against the hand-written bytes, not against each other, so a
// mistake made the same way in both directions cannot cancel out.
TEST_F(AnimationClipTest, StoredFormMatchesHandWrittenBytes)
{
    AnimationClip* clip = NewClip();
    FillLegacyClip(*clip);
    const std::vector<uint8_t> expected = LegacyStoredBytes(0, true, kNoCompressedRecords);
    EXPECT_EQ(WriteClip(*clip), expected);

    AnimationClip* read = NewClip();
    // Uses a smaller block size than the default 256. The count returned must be the full size,
    // which shows that reading stopped neither short of the last event nor beyond it.
    EXPECT_EQ(ReadClip(expected, *read, 64), expected.size());
    EXPECT_STREQ(read->GetName(), "Walk");
    ASSERT_EQ(read->GetRotationCurves().size(), 1u);
    EXPECT_EQ(read->GetRotationCurves()[0].path, "Hips");
    ExpectSameKeys(read->GetRotationCurves()[0].curve, clip->GetRotationCurves()[0].curve);
    EXPECT_EQ(read->GetRotationCurves()[0].curve.m_PostInfinity, 1);
    ASSERT_EQ(read->GetPositionCurves().size(), 1u);
    EXPECT_EQ(read->GetPositionCurves()[0].path, "Hips/Leg");
    EXPECT_EQ(read->GetPositionCurves()[0].curve.m_Curve[0].inSlope.z, -1.0f);
    EXPECT_EQ(read->GetScaleCurves()[0].curve.m_PreInfinity, 0);
    ASSERT_EQ(read->GetFloatCurves().size(), 1u);
    EXPECT_EQ(read->GetFloatCurves()[0].attribute, "m_Speed");
    EXPECT_EQ(read->GetFloatCurves()[0].script.GetInstanceID(), 6);
    EXPECT_EQ(read->GetFloatCurves()[0].curve.m_Curve[1].inSlope, kInf);  // the step marker stays
    ASSERT_EQ(read->GetPPtrCurves().size(), 1u);
    EXPECT_EQ(read->GetPPtrCurves()[0].curve[1].value.GetInstanceID(), 10);
    EXPECT_EQ(read->GetSampleRate(), 30.0f);
    EXPECT_EQ(read->GetBounds().m_Extent.z, 6.0f);
    ASSERT_EQ(read->GetBindingConstant().genericBindings.size(), 3u);
    EXPECT_EQ(read->GetBindingConstant().genericBindings[0].path, 0x11223344u);
    EXPECT_EQ(read->GetBindingConstant().genericBindings[0].customType, 24);
    EXPECT_EQ(read->GetBindingConstant().genericBindings[1].isPPtrCurve, 1);
    EXPECT_EQ(read->GetBindingConstant().genericBindings[2].classID, 4);
    ASSERT_EQ(read->GetEvents().size(), 2u);
    EXPECT_EQ(read->GetEvents()[0].data, "L");
    EXPECT_EQ(read->GetEvents()[0].objectReferenceParameter.GetInstanceID(), 12);
    EXPECT_EQ(read->GetEvents()[0].messageOptions, 1);
    EXPECT_EQ(read->GetEvents()[1].functionName, "Land");
    // Reading leaves the hash of a record alone.
    EXPECT_EQ(read->GetPositionCurves()[0].hash, 0);
}

TEST_F(AnimationClipTest, EventStoredFormPadsStringsAndStoresTheReferencePair)
{
    AnimationEvent event;
    event.time = 1.5f;
    event.functionName = "Step";
    event.data = "abcde";
    event.objectReferenceParameter = PPtr<Object>(14);
    event.floatParameter = -2.0f;
    event.intParameter = -7;
    event.messageOptions = 1;
    StoredBytes b;
    b.F(1.5f).Str("Step").Str("abcde").Ref(14).F(-2.0f).I32(-7).I32(1);
    // Time 4; "Step" 4 for the length plus 4 characters; "abcde" 4 + 5 plus 3 bytes of padding;
    // the reference pair 8; three four-byte numbers 12. That makes 44 bytes.
    ASSERT_EQ(b.bytes.size(), 4u + 8u + 12u + 8u + 12u);
    EXPECT_EQ(WriteValueToBytes(event), b.bytes);

    AnimationEvent read;
    EXPECT_EQ(ReadValueFromBytes(b.bytes, read), b.bytes.size());
    EXPECT_EQ(read.data, "abcde");
    EXPECT_EQ(read.objectReferenceParameter.GetInstanceID(), 14);
    EXPECT_EQ(read.intParameter, -7);
    // The sender is not among the stored fields, so reading leaves it null.
    EXPECT_EQ(read.stateSender, nullptr);
}

TEST_F(AnimationClipTest, CompressedClipStoresRecordsAndReadsPlainCurvesBack)
{
    AnimationClip* clip = NewClip();
    FillLegacyClip(*clip);
    clip->SetCompressed(true);
    std::vector<CompressedAnimationCurve> records;
    // Calls the compressor directly for the expected records. The byte comparison thus proves that
    // the clip writes these records and an empty plain array; whether the compression is accurate
    // is judged by the values read back further down.
    CompressRotationCurves(clip->GetRotationCurves(), "Walk", clip->GetInstanceID(), records);
    const std::vector<uint8_t> expected = LegacyStoredBytes(1, false, WriteValueToBytes(records));
    EXPECT_EQ(WriteClip(*clip), expected);
    // The clip itself keeps its plain curves.
    ASSERT_EQ(clip->GetRotationCurves().size(), 1u);
    EXPECT_EQ(clip->GetRotationCurves()[0].curve.m_Curve[1].value.y, 1.0f);

    AnimationClip* read = NewClip();
    EXPECT_EQ(ReadClip(expected, *read), expected.size());
    ASSERT_EQ(read->GetRotationCurves().size(), 1u);
    const QuaternionCurve& curve = read->GetRotationCurves()[0];
    EXPECT_EQ(curve.path, "Hips");
    EXPECT_EQ(curve.curve.m_PreInfinity, 2);
    EXPECT_EQ(curve.curve.m_PostInfinity, 1);
    ASSERT_EQ(curve.curve.m_Curve.size(), 2u);
    // Times in whole hundredths come back exactly; rotations keep 9 or 10 bits, slopes 6 bits over their range.
    EXPECT_EQ(curve.curve.m_Curve[0].time, 0.0f);
    EXPECT_EQ(curve.curve.m_Curve[1].time, 0.5f);
    EXPECT_NEAR(curve.curve.m_Curve[0].value.w, 1.0f, 1e-3f);
    EXPECT_NEAR(curve.curve.m_Curve[1].value.y, 1.0f, 1e-3f);
    // Nine bits give 511 steps, here across the range -1 to 1, so a component may be off by up to
    // one step of 2/511, about 0.004.
    EXPECT_NEAR(curve.curve.m_Curve[1].value.x, 0.0f, 2.0f / 511.0f);
    // Six bits give 63 steps over the slopes' own range, 0 to 0.5 in this curve: one step is about
    // 0.008.
    EXPECT_NEAR(curve.curve.m_Curve[0].inSlope.x, 0.5f, 0.5f / 63.0f);
    EXPECT_NEAR(curve.curve.m_Curve[0].outSlope.x, 0.25f, 0.5f / 63.0f);

    // Written again, the clip gives the stored records back bit for bit.
    EXPECT_EQ(WriteClip(*read), expected);
}

TEST_F(AnimationClipTest, CompressedStreamReadsAndDiscardsAPlainArray)
{
    // The flag says compressed, yet the plain array holds the "Hips" curve and the record array is
    // empty.
    const std::vector<uint8_t> bytes = LegacyStoredBytes(1, true, kNoCompressedRecords);
    AnimationClip* read = NewClip();
    EXPECT_EQ(ReadClip(bytes, *read), bytes.size());
    EXPECT_TRUE(read->GetCompressed());
    // With the flag set, the rotation curves come from the records alone; there are none, so the
    // list ends up empty.
    EXPECT_TRUE(read->GetRotationCurves().empty());
    // The fields after the discarded array are still in step.
    EXPECT_EQ(read->GetPositionCurves().size(), 1u);
    EXPECT_EQ(read->GetEvents().size(), 2u);
}

TEST_F(AnimationClipTest, TypeTreeRootIsVersionFourWithTheFieldsInStoredOrder)
{
    AnimationClip* clip = NewClip();
    TypeTree tree;
    GenerateTypeTree(*clip, tree, 0);
    EXPECT_STREQ(tree.m_Name.c_str(), "Base");
    EXPECT_STREQ(tree.m_Type.c_str(), "AnimationClip");
    EXPECT_EQ(tree.m_Version, 4);
    // The indices used further down count into this list: 2 is m_Compressed, 4 m_RotationCurves,
    // 12 m_Bounds, 15 m_ClipBindingConstant and 16 m_Events. A field added or moved shifts them.
    const std::vector<std::string> expectedFields = {
        "m_Name", "m_AnimationType", "m_Compressed", "m_UseHighQualityCurve", "m_RotationCurves",
        "m_CompressedRotationCurves", "m_PositionCurves", "m_ScaleCurves", "m_FloatCurves", "m_PPtrCurves",
        "m_SampleRate", "m_WrapMode", "m_Bounds", "m_MuscleClipSize", "m_MuscleClip", "m_ClipBindingConstant",
        "m_Events"};
    std::vector<std::string> fields;
    std::vector<const TypeTree*> nodes;
    for (const TypeTree& child : tree.m_Children)
    {
        fields.push_back(child.m_Name.c_str());
        // Points into the tree's own children, so the tree must stay alive and unchanged while the
        // list is used.
        nodes.push_back(&child);
    }
    EXPECT_EQ(fields, expectedFields);
    // The comparison before it does not end the test when it fails, so the count is asserted
    // before the nodes are indexed.
    ASSERT_EQ(nodes.size(), expectedFields.size());
    EXPECT_STREQ(nodes[2]->m_Type.c_str(), "bool");
    EXPECT_EQ(nodes[2]->m_MetaFlag & 0x10u, 0x10u);
    EXPECT_EQ(nodes[4]->m_MetaFlag & kMetaHideInEditor, kMetaHideInEditor);
    EXPECT_EQ(nodes[16]->m_MetaFlag & kMetaHideInEditor, kMetaHideInEditor);
    EXPECT_STREQ(nodes[12]->m_Type.c_str(), "AABB");
    EXPECT_STREQ(nodes[15]->m_Type.c_str(), "AnimationClipBindingConstant");
}

TEST_F(AnimationClipTest, OldFieldNamesFillTheCurrentFields)
{
    // The lookup goes from class and current field name to the set of old names accepted for that
    // field.
    const auto* compressed = GetFieldRenames("AnimationClip", "m_Compressed");
    ASSERT_NE(compressed, nullptr);
    EXPECT_EQ(compressed->count("m_UseCompression"), 1u);
    const auto* settings = GetFieldRenames("AnimationClip", "m_AnimationClipSettings");
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->count("m_MuscleClipInfo"), 1u);

    JSONValue fields;
    std::string error;
    // Holds the old name only, so the flag can become true by no other way than the rename.
    ASSERT_TRUE(ParseJSON(R"({"m_Name": "Old", "m_UseCompression": true})", fields, error)) << error;
    AnimationClip* clip = NewClip();
    JSONFieldReader reader(fields, nullptr);
    // Renames are kept per class, so the reader has to be told whose fields it is reading.
    reader.SetRenamedFieldsClass("AnimationClip");
    clip->SerializeReadJSON(reader);
    EXPECT_TRUE(reader.Ok()) << reader.GetError();
    EXPECT_TRUE(clip->GetCompressed());
}

TEST_F(AnimationClipTest, ConsistencyTurnsUnknownTypesIntoLegacyClipsWithoutAMuscleClip)
{
    struct TypeCase
    {
        int32_t storedType;
        int32_t typeAfter;
        bool keepsConstant;
    };
    // Types 1 to 3 are known and stay; 0 and 4 lie on either side of them and become 1. The last
    // row shows that type 1 alone does not cost a clip its constant: it is dropped only when the
    // type is converted.
    for (const TypeCase& c : {TypeCase{0, 1, false}, TypeCase{4, 1, false}, TypeCase{2, 2, true},
                              TypeCase{3, 3, true}, TypeCase{1, 1, true}})
    {
        SCOPED_TRACE(c.storedType);
        AnimationClip* source = NewClip();
        FillLegacyClip(*source);
        source->SetAnimationType(c.storedType);
        // A stored size: the read constant is the clip's.
        std::vector<uint8_t> bytes = WriteClip(*source);
        AnimationClip* clip = NewClip();
        ReadClip(bytes, *clip);
        // Makes sure that the null seen after the check is not an effect of the check.
        ASSERT_EQ(clip->GetMuscleClip(), nullptr);  // stored size 0
        clip->CheckConsistency();
        EXPECT_EQ(clip->GetAnimationType(), c.typeAfter);
        // A conversion also empties the binding constant: the three generic bindings are gone for
        // types 0 and 4 and still there for the others.
        EXPECT_EQ(clip->GetBindingConstant().genericBindings.size(), c.keepsConstant ? 3u : 0u);
        // The allocator's first block shows whether the constant's memory was given back, which
        // GetMuscleClip cannot tell because it answers null in all five cases.
        EXPECT_EQ(clip->GetClipAllocator().GetFirstBlock() != nullptr, c.keepsConstant);
        EXPECT_EQ(clip->GetMuscleClip(), nullptr);
    }
}

TEST_F(AnimationClipTest, MuscleClipAnswersOnlyWithAStoredSizeAndGivesTheLengthOfMuscleTypes)
{
    // The constant exists once read, but a stored size of 0 hides it.
    AnimationClip* source = NewClip();
    FillLegacyClip(*source);
    std::vector<uint8_t> bytes = WriteClip(*source);
    AnimationClip* sizeless = NewClip();
    ReadClip(bytes, *sizeless);
    // Asserted because the next line follows the pointer. It also shows that the null from
    // GetMuscleClip is due to the stored size and not to a constant that was never created.
    ASSERT_NE(sizeless->GetClipAllocator().GetFirstBlock(), nullptr);
    EXPECT_EQ(sizeless->GetClipAllocator().GetFirstBlock()->capacity, 4096u);
    EXPECT_EQ(sizeless->GetMuscleClip(), nullptr);
}

TEST_F(AnimationClipTest, RemappingVisitsTheReferencesInStoredOrder)
{
    // Notes the IDs in the order they are visited and answers each with the ID plus 100, so both
    // the order and the writing back into the clip can be checked.
    class Recorder : public GenerateIDFunctor
    {
    public:
        InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t) override
        {
            seen.push_back(instanceID);
            return instanceID + 100;
        }
        std::vector<InstanceID> seen;
    } recorder;
    AnimationClip* clip = NewClip();
    FillLegacyClip(*clip);
    // Distinct IDs everywhere: float-curve script 6, keys 8 and 10 then the curve's script 20, binding scripts 6,
    // 0, 0, the mapping 8 and 10, event objects 12 and 0.
    clip->GetPPtrCurves()[0].script = PPtr<MonoScript>(20);
    ReferenceRemapVisitor remap(0, true);
    remap.SetGenerateIDFunctor(&recorder);
    clip->SerializeRemap(remap);
    // An object-reference curve hands over its keys before its script, and null references are
    // visited too: the zeros belong to the second and third binding and to the second event.
    EXPECT_EQ(recorder.seen, (std::vector<InstanceID>{6, 8, 10, 20, 6, 0, 0, 8, 10, 12, 0}));
    // 12 + 100: the new ID has been stored in the event, not merely asked for.
    EXPECT_EQ(clip->GetEvents()[0].objectReferenceParameter.GetInstanceID(), 112);
    EXPECT_EQ(clip->GetBindingConstant().pptrCurveMapping[1].GetInstanceID(), 110);
}

TEST_F(AnimationClipTest, RangeAndLengthFollowCurvesKeysAndEvents)
{
    // Start and stop are what GetRange returns. The length is not their difference for a legacy
    // clip but the stop time: keys from 2 to 5 give a length of 5.
    struct RangeCase
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table must not capture anything.
        void (*fill)(AnimationClip&);
        float start;
        float stop;
        float length;
    };
    const RangeCase cases[] = {
        {"empty clip", [](AnimationClip&) {}, 0.0f, 1.0f, 1.0f},
        {"float curve from 2 to 5",
         [](AnimationClip& clip) {
             FloatCurve curve;
             curve.curve.m_Curve = {Keyframe(2.0f, 0.0f), Keyframe(5.0f, 1.0f)};
             clip.GetFloatCurves().push_back(curve);
         },
         2.0f, 5.0f, 5.0f},
        {"object-reference curve one frame past its last key",
         [](AnimationClip& clip) {
             // At 30 frames a second one frame is 1/30 s, so the last key at 1.0 moves the stop to
             // about 1.033. Without that frame the last object would be shown for no time at all.
             clip.SetSampleRate(30.0f);
             PPtrCurve curve;
             curve.curve = {PPtrKeyframe{0.0f, {}}, PPtrKeyframe{1.0f, {}}};
             clip.GetPPtrCurves().push_back(curve);
         },
         0.0f, 1.0f + 1.0f / 30.0f, 1.0f + 1.0f / 30.0f},
        {"object-reference curve without keys widens nothing",
         [](AnimationClip& clip) {
             // If the empty curve counted as a stretch starting at 0, the range would begin there
             // and not at 0.5.
             clip.GetPPtrCurves().push_back(PPtrCurve());
             Vector3Curve position;
             position.curve.m_Curve = {KeyframeVec3(0.5f, Vector3f(0, 0, 0)), KeyframeVec3(1.5f, Vector3f(1, 0, 0))};
             clip.GetPositionCurves().push_back(position);
         },
         0.5f, 1.5f, 1.5f},
        {"events widen the range",
         [](AnimationClip& clip) {
             // The keys span 1 to 2 and the events lie outside on both sides, so start and stop
             // each have to come from an event.
             QuaternionCurve rotation;
             rotation.curve.m_Curve = {KeyframeQuat(1.0f, Quaternionf(0, 0, 0, 1)),
                                       KeyframeQuat(2.0f, Quaternionf(0, 0, 0, 1))};
             clip.GetRotationCurves().push_back(rotation);
             AnimationEvent early;
             early.time = 0.25f;
             AnimationEvent late;
             late.time = 3.0f;
             clip.GetEvents() = {early, late};
         },
         0.25f, 3.0f, 3.0f},
        {"muscle type takes the constant's times",
         [](AnimationClip& clip) {
             // The keys reach to 9 while the constant says 0.5 to 2. GetRange still follows the
             // keys, but the length of a muscle type is the constant's stop minus start, 1.5.
             FloatCurve curve;
             curve.curve.m_Curve = {Keyframe(0.0f, 0.0f), Keyframe(9.0f, 1.0f)};
             clip.GetFloatCurves().push_back(curve);
             clip.SetAnimationType(2);
             (void)WriteClip(clip);  // the write pass creates the constant
             // GetMuscleClip would give null for a stored size of 0, so the constant is reached
             // through the allocator. This relies on the constant being the first thing placed in
             // the first block.
             auto* constant = const_cast<kinemar::animation::ClipMuscleConstant*>(
                 reinterpret_cast<const kinemar::animation::ClipMuscleConstant*>(
                     clip.GetClipAllocator().GetFirstBlock()->dataStart));
             constant->m_StartTime = 0.5f;
             constant->m_StopTime = 2.0f;
         },
         0.0f, 9.0f, 1.5f},
    };
    for (const RangeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A new clip for each case, because the first GetRange caches its result.
        AnimationClip* clip = NewClip();
        c.fill(*clip);
        const std::pair<float, float> range = clip->GetRange();
        EXPECT_FLOAT_EQ(range.first, c.start);
        EXPECT_FLOAT_EQ(range.second, c.stop);
        EXPECT_FLOAT_EQ(clip->GetLength(), c.length);
    }
}

namespace
{
// Shared by the state hook and the message handler, so one list shows the order between the two
// kinds of notice. The test clears it before each step it checks.
std::vector<std::string> gClipNotices;

// A stand-in for the legacy states: records each call and drops every state node when the clip goes.
void RecordStateHook(bool reloaded, AnimationClipStateNode& stateList)
{
    int count = 0;
    // The list is circular and the clip's own node is its head, so the walk ends on coming back to
    // it; an empty list gives 0.
    for (AnimationClipStateNode* node = stateList.next; node != &stateList; node = node->next)
        ++count;
    gClipNotices.push_back(std::string(reloaded ? "reloaded" : "destroyed") + " with " + std::to_string(count));
    // The list head goes away with the clip, so nodes left linked would point into freed memory.
    if (!reloaded)
        DetachAllListNodes(stateList);
}

void RecordMotionMessage(Object* receiver, int32_t, MessageData&)
{
    gClipNotices.push_back("OnDidModifyMotion to " + std::string(receiver->GetName()));
}
} // namespace

TEST_F(AnimationClipTest, FinishLoadingResetsTheRangeAndTellsDependantsAndStates)
{
    AnimationClip* clip = NewClip("Run");
    // This call does more than check the empty clip's default of 0 to 1: it fills the cache that
    // the next GetRange is expected to answer from.
    EXPECT_EQ(clip->GetRange(), (std::pair<float, float>(0.0f, 1.0f)));
    FloatCurve curve;
    curve.curve.m_Curve = {Keyframe(1.0f, 0.0f), Keyframe(4.0f, 1.0f)};
    clip->GetFloatCurves().push_back(curve);
    // Cached until the clip finishes loading again.
    EXPECT_EQ(clip->GetRange(), (std::pair<float, float>(0.0f, 1.0f)));

    // Two dependants (other clips stand in for controllers, whose dependency lists point here), told last first.
    AnimationClip* first = NewClip("first");
    AnimationClip* second = NewClip("second");
    // The dependency lists live on the test's stack, while the clip is deleted inside the test, so
    // the unlinking can be checked on them afterwards.
    NotifyList firstDependencies(first);
    NotifyList secondDependencies(second);
    clip->AddDependant(firstDependencies);
    clip->AddDependant(secondDependencies);
    gClipNotices.clear();
    // The message reaches clips through a handler registered for the test only.
    CreateMessageHandlerTable();
    RegisterMessageHandler(ClassIDs::AnimationClip, kOnDidModifyMotionMessage, &RecordMotionMessage, 0);
    BuildMessageHandlerTable();
    AnimationClipStateNode playing;
    UnlinkListNode(playing);
    // Inserts the node behind the head by hand. The old first node is reached through the head's
    // next pointer, so its back link has to be set before that pointer is overwritten. In an empty
    // list the old first node is the head itself, and the same four steps hold.
    playing.next = clip->GetStateList().next;
    playing.previous = &clip->GetStateList();
    clip->GetStateList().next->previous = &playing;
    clip->GetStateList().next = &playing;
    SetAnimationClipStateHook(&RecordStateHook);

    // Drops the cached range, so the keys at 1 and 4 count now, and then sends the notices: first
    // the dependants, the one added last in front, then the state hook.
    clip->OnAfterLoad(0);
    EXPECT_EQ(clip->GetRange(), (std::pair<float, float>(1.0f, 4.0f)));
    EXPECT_EQ(gClipNotices, (std::vector<std::string>{"OnDidModifyMotion to second", "OnDidModifyMotion to first",
                                                      "reloaded with 1"}));

    gClipNotices.clear();
    // From here on the clip pointer is dead; only the notices, the state node and the two
    // dependency lists may be looked at.
    DeleteObjectNow(clip);
    // The order is the reverse of a reload: the states are told first and the dependants after
    // them.
    EXPECT_EQ(gClipNotices, (std::vector<std::string>{"destroyed with 1", "OnDidModifyMotion to second",
                                                      "OnDidModifyMotion to first"}));
    // A null link shows that the hook detached the node, which lives on the stack and outlasts the
    // clip.
    EXPECT_EQ(playing.next, nullptr);
    // The motion unlinked its dependants as it went.
    EXPECT_EQ(firstDependencies.Size(), 0u);
    EXPECT_EQ(secondDependencies.Size(), 0u);
}

TEST_F(AnimationClipTest, StoredCurvesThatEvaluationCannotUseAreDroppedWithOneLineEach)
{
    struct FaultCase
    {
        const char* name;
        Keyframe second;
        const char* reason;
    };
    // Each row puts one fault into the second key, which the message calls key 1 because keys
    // count from 0. The last row repeats the time 0.5: times must rise strictly, so equal ones are
    // refused too.
    const FaultCase cases[] = {
        {"NaN time", Keyframe(kNaN, 1.0f), "key 1: time is not finite"},
        {"infinite time", Keyframe(kInf, 1.0f), "key 1: time is not finite"},
        {"infinite value", Keyframe(1.0f, -kInf), "key 1: value is not finite"},
        {"NaN slope", Keyframe(1.0f, 1.0f, 0.0f, kNaN), "key 1: a slope is NaN"},
        {"time not after the one before", Keyframe(0.5f, 1.0f), "key 1: time 0.5 is not after the key before (0.5)"},
    };
    for (const FaultCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        AnimationClip* source = NewClip("Broken");
        FloatCurve bad;
        bad.path = "Arm/Hand";
        bad.curve.m_Curve = {Keyframe(0.5f, 0.0f), c.second};
        FloatCurve good;
        good.path = "Arm";
        // Infinite slopes on a key must not be taken for the fault that drops the other curve.
        good.curve.m_Curve = {Keyframe(0.0f, 0.0f, kInf, kInf), Keyframe(1.0f, 1.0f)};  // steps stay
        // The broken curve stands first, so the sound one behind it also proves that dropping a
        // curve does not put the reading out of step.
        source->GetFloatCurves() = {bad, good};
        const std::vector<uint8_t> bytes = WriteClip(*source);

        AnimationClip* read = NewClip();
        // Created after the write, so that only messages from reading are counted.
        LogCapture capture;
        ReadClip(bytes, *read);
        ASSERT_EQ(read->GetFloatCurves().size(), 1u);
        EXPECT_EQ(read->GetFloatCurves()[0].path, "Arm");
        const std::vector<std::string> lines = LogMessages(capture.Texts());
        ASSERT_EQ(lines.size(), 1u);
        // The reading clip was created without a name. 'Broken' can appear here because the name
        // is stored, and therefore read, before the curves.
        EXPECT_EQ(lines[0], std::string("The AnimationClip 'Broken' drops its curve 'Arm/Hand' of m_FloatCurves: ") +
                                c.reason + ".");
    }
}

// An object-reference curve lasts one frame, 1 / rate, past its last key: a stored rate of 0 made the range endless,
// NaN made it NaN. Such a rate is read as the default, with one line naming the clip and the rate.
TEST_F(AnimationClipTest, AStoredSampleRateThatIsNoPositiveNumberIsReadAsTheDefaultWithOneLine)
{
    struct RateCase
    {
        float rate;
        const char* text;
    };
    const RateCase cases[] = {{0.0f, "0"}, {kNaN, "nan"}, {-30.0f, "-30"}, {kInf, "inf"}};
    for (const RateCase& c : cases)
    {
        SCOPED_TRACE(c.text);
        AnimationClip* source = NewClip("Blink");
        // Neither the setter nor the write corrects the rate; it reaches the bytes as it is, and
        // the replacement takes place on reading.
        source->SetSampleRate(c.rate);
        PPtrCurve sprite;
        sprite.attribute = "m_Sprite";
        sprite.curve = {PPtrKeyframe{0.25f, PPtr<Object>(8)}, PPtrKeyframe{0.5f, PPtr<Object>(10)}};
        source->GetPPtrCurves() = {sprite};
        const std::vector<uint8_t> bytes = WriteClip(*source);

        AnimationClip* read = NewClip();
        LogCapture capture;
        ReadClip(bytes, *read);
        const std::vector<std::string> lines = LogMessages(capture.Texts());
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], std::string("The AnimationClip 'Blink' has a sample rate of ") + c.text +
                                ", which is not a positive number; it is read as 60.");
        EXPECT_EQ(read->GetSampleRate(), 60.0f);
        // The last key at 0.5 plus one frame at the substituted rate: 0.5 + 1/60, about 0.517. A
        // finite stop shows that the unusable rate no longer enters the range.
        EXPECT_EQ(read->GetRange(), std::make_pair(0.25f, 0.5f + 1.0f / 60.0f));
    }
    // A sound rate, however small, stays and says nothing.
    AnimationClip* source = NewClip("Slow");
    // Below one frame a second, yet positive and finite, and nothing more is asked of a rate.
    source->SetSampleRate(0.5f);
    const std::vector<uint8_t> bytes = WriteClip(*source);
    AnimationClip* read = NewClip();
    LogCapture capture;
    ReadClip(bytes, *read);
    EXPECT_TRUE(LogMessages(capture.Texts()).empty());
    EXPECT_EQ(read->GetSampleRate(), 0.5f);
}

TEST_F(AnimationClipTest, CompressedKeysThatCollapseOntoOneHundredthAreDropped)
{
    AnimationClip* source = NewClip("Tight");
    source->SetCompressed(true);
    QuaternionCurve curve;
    curve.path = "Root";
    // Compressed times are kept in whole hundredths. 0.004 s is 0.4 of a hundredth and becomes 0,
    // so the second key lands on the time of the first.
    curve.curve.m_Curve = {KeyframeQuat(0.0f, Quaternionf(0, 0, 0, 1)), KeyframeQuat(0.004f, Quaternionf(0, 0, 0, 1))};
    source->GetRotationCurves().push_back(curve);
    const std::vector<uint8_t> bytes = WriteClip(*source);
    AnimationClip* read = NewClip();
    LogCapture capture;
    ReadClip(bytes, *read);
    EXPECT_TRUE(read->GetRotationCurves().empty());
    // The collapsed time is caught by the same check of rising times as in plain curves. The
    // message gives the time after compression, 0, and not the 0.004 of the source.
    EXPECT_EQ(capture.Count("drops its curve 'Root' of m_RotationCurves: key 1: time 0 is not after"), 1);
}

TEST_F(AnimationClipTest, KeyCountTheBytesCannotHoldIsRefusedAsCorrupted)
{
    StoredBytes b;
    b.Str("Huge").I32(1).U8(0).U8(1).Align();
    b.U32(0).U32(0).U32(0).U32(0);          // rotation, compressed, position, scale arrays
    // A float key takes 16 bytes, so this count asks for 48,000,000 bytes where only the 16 of the
    // next line follow. The count has to be checked against the data before memory is set aside
    // for it.
    b.U32(1).U32(3000000);                  // one float curve claiming three million keys, with none behind
    b.Floats({0, 1, 0, 0});
    AnimationClip* read = NewClip();
    LogCapture capture;
    ReadClip(b.bytes, *read);
    EXPECT_TRUE(capture.Contains("is corrupted!"));
    // The curve record itself may remain in the list, but it must not hold keys that were never
    // read.
    for (const FloatCurve& curve : read->GetFloatCurves())
        EXPECT_TRUE(curve.curve.m_Curve.empty());
}

TEST_F(AnimationClipTest, TwoMillionKeysLoadAndEvaluateAsHermiteSegments)
{
    // At 16 bytes a key this is 32,000,000 bytes of keys, a large count that the data does back up
    // and that must therefore load.
    constexpr size_t kKeys = 2000000;
    AnimationClip* source = NewClip("Long");
    FloatCurve curve;
    curve.attribute = "m_Value";
    curve.curve.m_Curve.resize(kKeys);
    // Times 0.25 s apart; values and slopes vary by key so each segment differs.
    auto keyAt = [](size_t i) {
        // The cycles of 97, 5 and 7 have no common factor, so the pattern of value and slopes
        // repeats only after 3395 keys; a lookup that lands on a neighbouring segment gives a
        // different result. Multiples of 0.25 up to 499999.75 are exact in float32, so the key
        // times carry no rounding.
        const float v = static_cast<float>(i % 97) * 0.5f;
        return Keyframe(static_cast<float>(i) * 0.25f, v, static_cast<float>(i % 5) - 2.0f,
                        static_cast<float>(i % 7) - 3.0f);
    };
    for (size_t i = 0; i < kKeys; ++i)
        curve.curve.m_Curve[i] = keyAt(i);
    source->GetFloatCurves().push_back(curve);
    const std::vector<uint8_t> bytes = WriteClip(*source);
    AnimationClip* read = NewClip();
    ASSERT_EQ(ReadClip(bytes, *read, 1 << 16), bytes.size());
    ASSERT_EQ(read->GetFloatCurves().size(), 1u);
    AnimationCurve& loaded = read->GetFloatCurves()[0].curve;
    ASSERT_EQ(loaded.m_Curve.size(), kKeys);
    // Samples the first segment, two inner ones and the last. 499999.6 divided by 0.25 is about
    // 1999998.4, so the right-hand key is 1999999, the final one.
    for (const float time : {0.1f, 12345.6f, 249999.9f, 499999.6f})
    {
        SCOPED_TRACE(time);
        // The time as the curve sees it: float32, whose steps reach 1/32 s near the end.
        const double t = time;
        // The keys stand at multiples of 0.25 from 0 on, so cutting off the fraction gives the key
        // at or before the time. The time must stay below the last key, as the next line takes the
        // key after it.
        const size_t left = static_cast<size_t>(t / 0.25);
        const Keyframe k0 = keyAt(left);
        const Keyframe k1 = keyAt(left + 1);
        const double dt = k1.time - k0.time;
        const double s = (t - k0.time) / dt;
        // The four cubic Hermite weights for s from 0 to 1. At s = 0 only h00 is 1 and at s = 1
        // only h01, so the curve passes through both keys.
        const double h00 = 2 * s * s * s - 3 * s * s + 1;
        const double h10 = s * s * s - 2 * s * s + s;
        const double h01 = -2 * s * s * s + 3 * s * s;
        const double h11 = s * s * s - s * s;
        // A segment uses the out slope of its left key and the in slope of its right key. Slopes
        // are per second while s runs from 0 to 1, hence the factor dt.
        const double expected = h00 * k0.value + h10 * dt * k0.outSlope + h01 * k1.value + h11 * dt * k1.inSlope;
        // The expected value is computed in double and the curve returns a float, so a small
        // difference is allowed.
        EXPECT_NEAR(loaded.EvaluateClamp(time), expected, 2e-3);
    }
}

TEST_F(AnimationClipTest, AClipAskedBeforeItFinishesLoadingComputesItsRange)
{
    // Created directly and not through NewClip, which would already call OnAfterLoad.
    auto* clip = static_cast<AnimationClip*>(
        Object::CreateFromClassID(ClassIDs::AnimationClip, 0, kMemBaseObject, kCreateObjectDefault));
    FloatCurve curve;
    curve.curve.m_Curve = {Keyframe(2.0f, 0.0f), Keyframe(5.0f, 1.0f)};
    clip->GetFloatCurves().push_back(curve);
    // The range is worked out on the first request even without OnAfterLoad: the keys give 2 to 5,
    // not the empty clip's 0 to 1.
    EXPECT_EQ(clip->GetRange(), (std::pair<float, float>(2.0f, 5.0f)));
}
