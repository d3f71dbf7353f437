// Tests of the Animation component's sampler: curve keys and their hash, binding by path, class and attribute,
// the material attribute grammar, blending by layer and weight, and rebinding after a target is destroyed.
#include "animation/legacy/Animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "animation/clips/AnimationClip.h"
#include "animation/legacy/AnimationState.h"
#include "animation/legacy/LegacyAnimationManager.h"
#include "animation/legacy/LegacyCurveBinding.h"
#include "animation/tests/AnimationEventTestClasses.h"
#include "animation/tests/AnimationSceneFixture.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "scripting/MonoBehaviour.h"
#include "scripting/MonoScript.h"
#include "scripting/TextAsset.h"
#include "shaders/FastPropertyName.h"
#include "tests/support/LogCapture.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "render/Mesh.h"
#include "render/SkinnedMeshRenderer.h"
#include "render/Skybox.h"
#include "render/SpriteRenderer.h"

namespace
{
// [Keys]

TEST(LegacyCurveKeyTest, HashIsTheElfHashOfPathXorFourXorAttributeAndNeverBelowTwo)
{
    // ELF("a") = 0x61, ELF("ab") = 0x61 << 4 + 0x62 = 0x672.
    EXPECT_EQ(HashCurveID("", "a"), 0x61 ^ 4);
    // The path is hashed first, then combined with 4 and the attribute's hash by xor: 0x672 ^ 4 =
    // 0x676, and 0x676 ^ 0x61 = 0x617. Since xor ignores order, path and attribute swapped would
    // give the same hash, so the hash alone can't tell keys apart.
    EXPECT_EQ(HashCurveID("ab", "a"), 0x672 ^ 4 ^ 0x61);
    // The byte 0xFF enters as -1: h = 0xFFFFFFFF, its top nibble folded in (0xF0) and cleared.
    EXPECT_EQ(HashCurveID("\xff", ""), 0x0FFFFF0F ^ 4);
    // 0 and 1 are the set's markers: ELF("\x04") = 4 and ELF("\x05") = 5 cancel the 4 to 0 and 1.
    EXPECT_EQ(HashCurveID("", "\x04"), 2);
    EXPECT_EQ(HashCurveID("", "\x05"), 2);
}

// Covers two layers of the same rule: operator== must look at all five parts of a key, and
// CurveIDSet must fall back on that comparison when hashes are equal. Class and script don't enter
// HashCurveID, so keys that differ only there share a hash in real use too.
TEST(LegacyCurveKeyTest, KeysAreEqualOnlyWhenEveryPartIsEqual)
{
    // Two ints lend their addresses as script identities. They are far too small to be an Object,
    // so the key comparison and the set may compare these pointers but must not read through them.
    int scriptA = 0;
    int scriptB = 0;
    const auto* a = reinterpret_cast<const Object*>(&scriptA);
    const auto* b = reinterpret_cast<const Object*>(&scriptB);
    const CurveID base{"Arm", "m_Speed", 114, a, HashCurveID("Arm", "m_Speed")};
    EXPECT_TRUE(base == (CurveID{"Arm", "m_Speed", 114, a, base.hash}));
    // Each entry differs from base in exactly one part, so a comparison that forgets a part fails
    // on one identifiable row. The rows for "Leg" and "m_Spin" keep base's hash although their
    // text would hash differently, which forces the text itself to be compared.
    const CurveID others[] = {
        {"Arm", "m_Speed", 114, a, base.hash + 1},
        {"Arm", "m_Speed", 4, a, base.hash},
        {"Leg", "m_Speed", 114, a, base.hash},
        {"Arm", "m_Spin", 114, a, base.hash},
        {"Arm", "m_Speed", 114, b, base.hash},
    };
    for (const CurveID& other : others)
        EXPECT_FALSE(base == other) << other.path << " " << other.attribute << " " << other.classID;

    // The set gives indices in order of first insertion and keeps them for repeated keys.
    CurveIDSet set;
    EXPECT_EQ(set.Insert(base), 0);
    // Same path, attribute, script and hash as base, only class 4 instead of 114. It must get a
    // new index, which shows that an equal hash isn't taken as an equal key.
    EXPECT_EQ(set.Insert(others[1]), 1);
    EXPECT_EQ(set.Insert(CurveID{"Arm", "m_Speed", 114, a, base.hash}), 0);
    // This key was never inserted, though its hash matches both stored keys. Find reports -1 and
    // adds nothing, so the size below stays 2: base and the class 4 key, with the repeated base
    // not counted.
    EXPECT_EQ(set.Find(others[4]), -1);
    EXPECT_EQ(set.Size(), 2);
}

TEST(LegacyCurveKeyTest, SetGrowsPastItsFirstBucketsAndKeepsEveryIndex)
{
    // The names are all built before the first c_str() is taken. Growing the vector in the
    // insertion loop could move short strings and leave keys with dangling character pointers.
    std::vector<std::string> names;
    for (int i = 0; i < 3000; ++i)
        names.push_back("bone" + std::to_string(i));
    CurveIDSet set;
    // Insertion i must return i even when the set has just grown. The assertion is fatal because
    // one wrong index would shift the ones that follow and bury the first failure.
    for (int i = 0; i < 3000; ++i)
        ASSERT_EQ(set.Insert(CurveID{names[i].c_str(), "m_LocalPosition", 4, nullptr,
                                     HashCurveID(names[i].c_str(), "m_LocalPosition")}),
                  i);
    // Looks up every seventh name (0, 7, ... 2996) after all growth is over, with keys built anew.
    // An index that was lost or renumbered during a rehash shows up here, not in the insertion
    // loop.
    for (int i = 0; i < 3000; i += 7)
        EXPECT_EQ(set.Find(CurveID{names[i].c_str(), "m_LocalPosition", 4, nullptr,
                                   HashCurveID(names[i].c_str(), "m_LocalPosition")}),
                  i);
}

// [Material grammar]

struct MaterialCase
{
    const char* attribute;
    // When false, the remaining members are placeholders: the test checks only that the type is
    // kBoundNone and goes on to the next case.
    bool binds;
    int32_t type;
    int32_t component;
    // The number in the leading brackets, or 0 when the attribute has no brackets. A binding
    // carries it in its address member.
    uintptr_t materialIndex;
    // The name without the bracket prefix and the component suffix. It is null for attributes that
    // don't bind and isn't read for them.
    const char* propertyName;
};

// An attribute is an optional "[n]." prefix, a property name and an optional suffix. One letter
// picks a vector component, sx, sy, ox and oy pick scale and offset parts 0 to 3, and no suffix
// means a float. So "[12]._Color.b" gives a vector binding for _Color, component 2, material 12.
TEST(LegacyCurveKeyTest, MaterialAttributesFollowTheGrammar)
{
    // The refused rows each break one rule: a bracket never closed, no dot after the bracket, no
    // digits, a sign, an unknown component letter, and a suffix that merely starts with a valid
    // letter.
    const MaterialCase cases[] = {
        {"_Color.a", true, kBoundMaterialVector, 3, 0, "_Color"},
        {"_Color.r", true, kBoundMaterialVector, 0, 0, "_Color"},
        {"_Tint.g", true, kBoundMaterialVector, 1, 0, "_Tint"},
        {"_Offset.z", true, kBoundMaterialVector, 2, 0, "_Offset"},
        {"[1]._Glossiness", true, kBoundMaterialFloat, 0, 1, "_Glossiness"},
        {"[12]._Color.b", true, kBoundMaterialVector, 2, 12, "_Color"},
        {"_MainTex.sx", true, kBoundMaterialScaleOffset, 0, 0, "_MainTex"},
        {"_MainTex.sy", true, kBoundMaterialScaleOffset, 1, 0, "_MainTex"},
        {"_MainTex.ox", true, kBoundMaterialScaleOffset, 2, 0, "_MainTex"},
        {"_MainTex.oy", true, kBoundMaterialScaleOffset, 3, 0, "_MainTex"},
        {"[2", false, 0, 0, 0, nullptr},
        {"[1]x", false, 0, 0, 0, nullptr},
        {"[]._Color", false, 0, 0, 0, nullptr},
        {"[-1]._Color", false, 0, 0, 0, nullptr},
        {"_Color.q", false, 0, 0, 0, nullptr},
        {"_Color.red", false, 0, 0, 0, nullptr},
        // Indices that would wrap in 32 bits (2^32 + 1) or overflow any integer bind nothing.
        {"[4294967297]._Color.a", false, 0, 0, 0, nullptr},
        {"[99999999999999999999999]._Color.a", false, 0, 0, 0, nullptr},
    };
    // The grammar never touches the target: room for one, not an object, is enough.
    alignas(Object) unsigned char room[sizeof(Object)] = {};
    auto& target = *reinterpret_cast<Object*>(room);
    for (const MaterialCase& c : cases)
    {
        // A new binding for each case, so a result left by an earlier row can't satisfy the checks
        // of a later one.
        CurveBinding out;
        ASSERT_EQ(BindCurve(ClassIDs::Material, target, c.attribute, out), c.binds) << c.attribute;
        if (!c.binds)
        {
            EXPECT_EQ(out.type, kBoundNone) << c.attribute;
            continue;
        }
        // The type packs three values: the kind in bits 0 to 3, the property index in bits 4 to 27
        // and the component in bits 28 to 31. For "_Color.a" with property index p it is 3 << 28 |
        // p << 4 | kBoundMaterialVector. The cast to unsigned keeps the shift by 28 from copying a
        // sign bit.
        const auto type = static_cast<uint32_t>(out.type);
        EXPECT_EQ(static_cast<int32_t>(type & 0xF), c.type) << c.attribute;
        EXPECT_EQ(static_cast<int32_t>(type >> 28), c.component) << c.attribute;
        EXPECT_EQ(static_cast<int32_t>((type >> 4) & 0xFFFFFF), FastPropertyName(c.propertyName).index) << c.attribute;
        // For material bindings the address is a plain number, the material index, and not a
        // pointer. Code that handles bound curves must check the kind before it dereferences the
        // address.
        EXPECT_EQ(reinterpret_cast<uintptr_t>(out.address), c.materialIndex) << c.attribute;
    }
}

// [Layer weights]

struct LayerCase
{
    const char* what;
    // The vectors run in parallel, one entry per state, and the rows list higher layers first.
    // CalculateLayerWeights gets them in that order, the same order SortStates has to establish
    // for real states.
    std::vector<int32_t> layers;
    std::vector<float> weights;
    // A state marked false gets 0 and doesn't use up any share: in the "uncounted" row the third
    // state receives the whole 0.4 left by layer 1.
    std::vector<bool> counted;
    std::vector<float> expected;
};

// Layers are served from the top. A layer whose weights sum to more than 1 is scaled down to 1,
// otherwise its weights stand, and the rest passes to the layer below. With 0.25 and 0.5 on layer
// 2, 0.25 is left for layer 0. At the end the shares are scaled to sum to 1, which turns a lone
// 0.3 into 1.
TEST(LegacyCurveKeyTest, LayerWeightsGiveHigherLayersTheirShareFirst)
{
    const LayerCase cases[] = {
        {"two of one layer", {0, 0}, {1.0f, 1.0f}, {true, true}, {0.5f, 0.5f}},
        {"one alone is normalised", {0}, {0.3f}, {true}, {1.0f}},
        {"higher layer over lower", {1, 0}, {0.6f, 1.0f}, {true, true}, {0.6f, 0.4f}},
        {"within a layer under 1 kept", {2, 2, 0}, {0.25f, 0.5f, 1.0f}, {true, true, true}, {0.25f, 0.5f, 0.25f}},
        {"uncounted take nothing", {1, 0, 0}, {0.6f, 1.0f, 1.0f}, {true, false, true}, {0.6f, 0.0f, 0.4f}},
        {"nothing above the cut", {0, 0}, {0.00004f, 0.00004f}, {true, true}, {0.0f, 0.0f}},
    };
    for (const LayerCase& c : cases)
    {
        const auto n = static_cast<int32_t>(c.layers.size());
        // The flags are copied because std::vector<bool> packs its bits and has no bool array to
        // pass on. Both buffers hold eight entries, so a case may have at most eight states.
        bool counted[8];
        float out[8];
        for (int32_t i = 0; i < n; ++i)
            counted[i] = c.counted[i];
        // In the last row both weights are 0.00004. They must come out as 0 and not be scaled up
        // to 0.5 each, so the cut applies before the shares are normalised.
        CalculateLayerWeights(c.layers.data(), c.weights.data(), counted, n, out);
        for (int32_t i = 0; i < n; ++i)
            EXPECT_NEAR(out[i], c.expected[i], 1e-6f) << c.what << " state " << i;
    }
}

// [Scenes]

AnimationCurveVec3 ConstantVec3(const Vector3f& value, float length = 1.0f)
{
    // Two keys are needed even for a constant, because a curve with a single key is bound but
    // drives nothing, as ScaleBoolAndSingleKeyCurves shows for a float curve.
    AnimationCurveVec3 curve;
    curve.AddKey(KeyframeVec3(0.0f, value));
    curve.AddKey(KeyframeVec3(length, value));
    return curve;
}

AnimationCurveQuat ConstantQuat(const Quaternionf& value)
{
    // The value goes in as given, without being normalised here, so that a test can pass a negated
    // or an all-zero quaternion.
    AnimationCurveQuat curve;
    curve.AddKey(KeyframeQuat(0.0f, value));
    curve.AddKey(KeyframeQuat(1.0f, value));
    return curve;
}

// A straight line from (0, from) to (length, to): equal slopes at both keys.
AnimationCurve Line(float from, float to, float length = 1.0f)
{
    // With both key slopes equal to the slope of the chord, the cubic between the keys becomes a
    // straight line, so expected values can be worked out by hand: Line(0, 4) at 0.5 is 2. The
    // length must not be 0.
    const float slope = (to - from) / length;
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, from, slope, slope));
    curve.AddKey(Keyframe(length, to, slope, slope));
    return curve;
}

// Builds the chain Hero, Arm, Hand and puts the Animation on Hero, so curve paths are relative to
// Hero: "" is Hero itself and "Arm/Hand" the last link. The usual order is NewClip, the Add
// helpers, MakeAnimation, Enable, then SampleStates, with SortStates before it when layers have
// changed.
class AnimationSamplingTest : public AnimationSceneTest
{
protected:
    void SetUp() override
    {
        AnimationSceneTest::SetUp();
        hero = MakeGameObject("Hero");
        arm = MakeGameObject("Arm", hero->FindTransform());
        hand = MakeGameObject("Hand", arm->FindTransform());
    }

    // Returns a clip without curves. Tests add the curves before MakeAnimation, which runs the
    // clip's after-load step.
    AnimationClip* NewClip(const char* name, int32_t wrapMode = kWrapLoop)
    {
        auto* clip = Create<AnimationClip>(ClassIDs::AnimationClip);
        clip->SetName(name);
        clip->SetWrapMode(wrapMode);
        clip->SetAnimationType(AnimationClip::kLegacyType);
        return clip;
    }
    // Appends in call order, and that order decides the index of the bound curve that tests look
    // up later. The record's hash isn't set here; the binding test checks that it gets filled in.
    static void AddPosition(AnimationClip& clip, const char* path, const AnimationCurveVec3& curve)
    {
        Vector3Curve record;
        record.path = path;
        record.curve = curve;
        clip.GetPositionCurves().push_back(record);
    }
    // The class ID is passed through unchecked, which lets the binding test feed in IDs that no
    // class has.
    static void AddFloat(AnimationClip& clip, const char* path, int32_t classID, const char* attribute,
                         const AnimationCurve& curve)
    {
        FloatCurve record;
        record.path = path;
        record.classID = classID;
        record.attribute = attribute;
        record.curve = curve;
        clip.GetFloatCurves().push_back(record);
    }
    // Finishes loading the clips, hands them to a new Animation and creates its states, so
    // GetState works on return. Every call adds one more Animation to Hero, and a test that calls
    // it twice must keep the returned pointers apart.
    Animation* MakeAnimation(const std::vector<AnimationClip*>& clips)
    {
        for (AnimationClip* clip : clips)
            clip->OnAfterLoad(0);
        auto* animation = Create<Animation>(ClassIDs::Animation);
        std::vector<PPtr<AnimationClip>> references;
        for (AnimationClip* clip : clips)
            references.emplace_back(clip);
        animation->SetClips(references);
        // Turned off before the component joins Hero, so that no clip starts by itself and the
        // test alone decides which states are enabled.
        animation->SetPlayAutomatically(false);
        animation->SetEnabledFromStorage(true);
        hero->AddComponentInternal(animation);
        animation->EnsureStates();
        return animation;
    }
    // The layer is set on the state only; the component's list isn't sorted again here, so callers
    // that change layers must call SortStates before sampling.
    static void Enable(Animation& animation, const char* name, float weight, int32_t layer = 0)
    {
        AnimationState* state = animation.GetState(name);
        // A fatal assertion in a helper ends just the helper. The test records the failure but
        // carries on after the call.
        ASSERT_NE(state, nullptr) << name;
        state->SetEnabled(true);
        state->SetWeight(weight, false);
        state->SetLayer(layer);
    }
    Transform& ArmTransform() const { return *arm->FindTransform(); }
    // The clip's component with its one state enabled at full weight, sampled once at the time.
    Animation* SampleAlone(AnimationClip* clip, double time)
    {
        Animation* animation = MakeAnimation({clip});
        Enable(*animation, clip->GetName(), 1.0f);
        // The time is set by hand and SampleStates is called directly, with no clock involved, so
        // the curves are read at exactly this time.
        animation->GetState(clip->GetName())->SetTime(time);
        animation->SampleStates();
        return animation;
    }

    ::GameObject* hero = nullptr;
    ::GameObject* arm = nullptr;
    ::GameObject* hand = nullptr;
};

TEST_F(AnimationSamplingTest, EachPropertyBindsToItsTargetAndUnbindableOnesStayUnbound)
{
    // The clip holds 13 curves: one rotation, two positions, one scale and nine floats. Those that
    // can't bind are mixed in with good ones, since a failed curve must keep its slot; if it were
    // dropped, the indices after it would point to the wrong curve.
    AnimationClip* clip = NewClip("Bind");
    QuaternionCurve rotation;
    rotation.path = "Arm";
    rotation.curve = ConstantQuat(Quaternionf::Identity());
    clip->GetRotationCurves().push_back(rotation);
    AddPosition(*clip, "Arm", ConstantVec3({1.0f, 2.0f, 3.0f}));
    AddPosition(*clip, "Leg", ConstantVec3({1.0f, 2.0f, 3.0f}));
    Vector3Curve scale;
    scale.path = "Arm/Hand";
    scale.curve = ConstantVec3({2.0f, 2.0f, 2.0f});
    clip->GetScaleCurves().push_back(scale);
    AddFloat(*clip, "Arm", ClassIDs::Transform, "m_LocalPosition.x", Line(0.0f, 1.0f));
    AddFloat(*clip, "Arm/Hand", ClassIDs::GameObject, "m_IsActive", Line(1.0f, 1.0f));
    AddFloat(*clip, "", ClassIDs::Animation, "m_AnimatePhysics", Line(0.0f, 0.0f));
    AddFloat(*clip, "", ClassIDs::Animation, "m_WrapMode", Line(0.0f, 0.0f));      // an int field
    AddFloat(*clip, "", ClassIDs::Animation, "m_NoSuchField", Line(0.0f, 0.0f));
    AddFloat(*clip, "Arm", ClassIDs::Animation, "m_AnimatePhysics", Line(0.0f, 0.0f)); // no such component
    // Class IDs no class can have, as damaged data gives them.
    for (int32_t classID : {-1, kClassIDBound, std::numeric_limits<int32_t>::max()})
        AddFloat(*clip, "Arm", classID, "m_LocalPosition.x", Line(0.0f, 0.0f));
    Animation* animation = MakeAnimation({clip});
    // No state has been enabled. Bindings are made for the curves of the component's clips whether
    // or not a state plays.
    animation->SampleStates();

    // Indices follow the insertion order: rotations, positions, scales, then float curves.
    const LabeledArray<LegacyBoundCurve>& bound = animation->GetBoundCurves();
    ASSERT_EQ(bound.Size(), 13u);
    Transform& armTransform = ArmTransform();
    Transform& handTransform = *hand->FindTransform();
    struct Expected
    {
        int32_t type;
        Object* target;
        // Null means the address isn't compared. The m_AnimatePhysics row is bound but leaves it
        // null, so only its type and target object are checked.
        const void* address;
    };
    // Slot 0 is the rotation, 1 and 2 the positions, 3 the scale and 4 to 12 the floats. Slots 1
    // and 4 overlap on purpose of the data: the whole position, and the x inside it. For
    // m_IsActive the address is the game object itself and not a field.
    const Expected expected[] = {
        {kBoundRotation, &armTransform, &armTransform.GetLocalRotation()},
        {kBoundPosition, &armTransform, &armTransform.GetLocalPosition()},
        {kBoundNone, nullptr, nullptr},
        {kBoundScale, &handTransform, &handTransform.GetLocalScale()},
        {kBoundFloat, &armTransform, &armTransform.GetLocalPosition().x},
        {kBoundActive, hand, hand},
        {kBoundBool, animation, nullptr},
        {kBoundNone, nullptr, nullptr},
        {kBoundNone, nullptr, nullptr},
        {kBoundNone, nullptr, nullptr},
        {kBoundNone, nullptr, nullptr},
        {kBoundNone, nullptr, nullptr},
        {kBoundNone, nullptr, nullptr},
    };
    for (size_t i = 0; i < 13; ++i)
    {
        EXPECT_EQ(bound[i].type, expected[i].type) << i;
        EXPECT_EQ(bound[i].targetObject, expected[i].target) << i;
        if (expected[i].address != nullptr)
        {
            EXPECT_EQ(bound[i].target, expected[i].address) << i;
        }
        if (expected[i].target != nullptr)
        {
            EXPECT_EQ(bound[i].targetInstanceID, expected[i].target->GetInstanceID()) << i;
        }
    }
    // Position (also through its x alone), rotation and scale bits; the arm is the top-most animated transform.
    EXPECT_EQ(animation->GetTransformChangeMask(), kPositionChanged | kRotationChanged | kScaleChanged);
    // Hand is animated as well, through its scale, but it lies below Arm and isn't listed: a
    // change notice to Arm reaches its children.
    EXPECT_EQ(animation->GetAnimatedTransforms(), std::vector<InstanceID>{armTransform.GetInstanceID()});
    // The records cache their keys' hashes.
    EXPECT_EQ(clip->GetPositionCurves()[1].hash, HashCurveID("Leg", "m_LocalPosition"));
    // The "Leg" record checked above never bound, yet its hash was cached too, so the hash doesn't
    // depend on finding a target.
    EXPECT_EQ(clip->GetFloatCurves()[0].hash, HashCurveID("Arm", "m_LocalPosition.x"));
}

TEST_F(AnimationSamplingTest, StatesBlendByLayerAndWeight)
{
    AnimationClip* a = NewClip("A");
    AddPosition(*a, "Arm", ConstantVec3({2.0f, 0.0f, 0.0f}));
    AnimationClip* b = NewClip("B");
    AddPosition(*b, "Arm", ConstantVec3({0.0f, 4.0f, 1.0f}));
    Animation* animation = MakeAnimation({a, b});

    struct Case
    {
        const char* what;
        float weightA;
        int32_t layerA;
        float weightB;
        int32_t layerB;
        Vector3f expected;
    };
    // With shares a and b the result is a * (2, 0, 0) + b * (0, 4, 1). Equal weights on one layer
    // give 0.5 each, so (1, 2, 0.5). A at 0.6 on the upper layer leaves 0.4 for B: x = 1.2, y =
    // 1.6, z = 0.4. A at 0.3 beside a weight of 0 is scaled up to a full share.
    const Case cases[] = {
        {"one layer, both at 1", 1.0f, 0, 1.0f, 0, {1.0f, 2.0f, 0.5f}},
        {"A alone at 0.3", 0.3f, 0, 0.0f, 0, {2.0f, 0.0f, 0.0f}},
        {"A at 0.6 on layer 1 over B", 0.6f, 1, 1.0f, 0, {1.2f, 1.6f, 0.4f}},
        {"B at 0.6 on layer 1 over A", 1.0f, 0, 0.6f, 1, {0.8f, 2.4f, 0.6f}},
    };
    for (const Case& c : cases)
    {
        // Both states are set in full for each case, so nothing carries over from the case before.
        Enable(*animation, "A", c.weightA, c.layerA);
        Enable(*animation, "B", c.weightB, c.layerB);
        // The hand's cached world matrix is current before the pass; the arm's notification must reach it.
        hand->FindTransform()->GetLocalToWorldMatrix();
        // Enable has just changed the layers, and the shares are given out in list order from the
        // highest layer down. Without the sort, the last case would still serve A before B.
        animation->SortStates();
        animation->SampleStates();
        const Vector3f& p = ArmTransform().GetLocalPosition();
        EXPECT_NEAR(p.x, c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(p.y, c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(p.z, c.expected.z, 1e-5f) << c.what;
        // Elements 12 to 14 hold the translation. It equals Arm's local position because Hero and
        // Hand add no offset of their own.
        const Matrix4x4f world = hand->FindTransform()->GetLocalToWorldMatrix();
        EXPECT_NEAR(world[12], c.expected.x, 1e-5f) << c.what;
        EXPECT_NEAR(world[13], c.expected.y, 1e-5f) << c.what;
        EXPECT_NEAR(world[14], c.expected.z, 1e-5f) << c.what;
    }
}

// q and -q describe the same rotation, but summed as they are they cancel to zero. The blend has
// to flip one to the other's side before adding. Only a sum that is really zero may fall back to
// the identity.
TEST_F(AnimationSamplingTest, OppositeQuaternionsGiveTheirOrientationAndAZeroSumTheIdentity)
{
    // 90 degrees about y, off the identity so a lost sign would show.
    const float h = std::sqrt(0.5f);
    const Quaternionf q(0.0f, h, 0.0f, h);
    AnimationClip* a = NewClip("A");
    AnimationClip* b = NewClip("B");
    AnimationClip* zero = NewClip("Zero");
    for (auto [clip, value] : {std::pair{a, q}, std::pair{b, q * -1.0f},
                               std::pair{zero, Quaternionf(0.0f, 0.0f, 0.0f, 0.0f)}})
    {
        QuaternionCurve record;
        record.path = "Arm";
        record.curve = ConstantQuat(value);
        clip->GetRotationCurves().push_back(record);
    }
    Animation* animation = MakeAnimation({a, b, zero});
    Enable(*animation, "A", 1.0f);
    Enable(*animation, "B", 1.0f);
    animation->SampleStates();
    Quaternionf r = ArmTransform().GetLocalRotation();
    // Either sign is the orientation; the blend keeps the sign of the first state in list order ("B", the name
    // that compares greater).
    EXPECT_NEAR(r.y, -h, 1e-5f);
    // B comes first with -q, so A's q is flipped to -q and the two halves add up to -q. That is
    // why both y and w are expected at -h.
    EXPECT_NEAR(r.w, -h, 1e-5f);
    EXPECT_NEAR(r.x, 0.0f, 1e-6f);
    EXPECT_NEAR(r.z, 0.0f, 1e-6f);

    // With A and B off, the zero quaternion is the only input and the sum has no length to
    // normalise by. The later comparison with the identity is exact, because the result is
    // substituted and not computed.
    animation->GetState("A")->SetEnabled(false);
    animation->GetState("B")->SetEnabled(false);
    Enable(*animation, "Zero", 1.0f);
    animation->SampleStates();
    r = ArmTransform().GetLocalRotation();
    EXPECT_TRUE(r == Quaternionf::Identity());
}

TEST_F(AnimationSamplingTest, ScaleBoolAndSingleKeyCurves)
{
    AnimationClip* clip = NewClip("C");
    Vector3Curve scale;
    scale.path = "Arm";
    scale.curve = ConstantVec3({2.0f, 3.0f, 2.0f});
    clip->GetScaleCurves().push_back(scale);
    AddFloat(*clip, "", ClassIDs::Animation, "m_AnimatePhysics", Line(0.0f, 1.0f));
    AnimationCurve single;
    single.AddKey(Keyframe(0.0f, 7.0f));
    AddFloat(*clip, "Arm", ClassIDs::Transform, "m_LocalPosition.y", single);
    Animation* animation = MakeAnimation({clip});
    Enable(*animation, "C", 1.0f);
    AnimationState* state = animation->GetState("C");

    const Vector3f before = ArmTransform().GetLocalPosition();
    struct Case
    {
        double time;
        // The fourth case goes back to time 0, so a flag that gets set but is never cleared again
        // would fail there.
        bool expected;
    };
    // The line passes 0.001 at t = 0.001; exactly 0.001 still reads as false.
    for (const Case& c : {Case{0.0, false}, Case{0.001, false}, Case{0.25, true}, Case{0.0, false}})
    {
        state->SetTime(c.time);
        animation->SampleStates();
        EXPECT_EQ(animation->GetAnimatePhysics(), c.expected) << c.time;
    }
    EXPECT_EQ(ArmTransform().GetLocalScale().y, 3.0f);
    // One axis that differs is enough: (2, 3, 2) is non-uniform. The check also shows that writing
    // a scale from a curve updates the stored scale kind along with the vector.
    EXPECT_EQ(ArmTransform().GetScaleKind(), kScaleKindNonUniform);
    // The single-key curve is bound but drives nothing.
    EXPECT_EQ(ArmTransform().GetLocalPosition().y, before.y);
}

// A finished Once state gets one last sample at its end before it is disabled. The tiny weight of
// that sample is normalised like the others, so alone it gives the full end pose and beside a
// state of weight 1 it hardly counts.
TEST_F(AnimationSamplingTest, AOnceStateEndingAloneLeavesItsLastPoseAndBesideAnotherItsShareIsNegligible)
{
    AnimationClip* once = NewClip("Once", kWrapOnce);
    AnimationCurveVec3 ramp;
    ramp.AddKey(KeyframeVec3(0.0f, Vector3f(0.0f, 0.0f, 0.0f)));
    ramp.AddKey(KeyframeVec3(1.0f, Vector3f(3.0f, 0.0f, 0.0f)));
    AddPosition(*once, "Arm", ramp);
    AnimationClip* hold = NewClip("Hold");
    AddPosition(*hold, "Arm", ConstantVec3({0.0f, 0.0f, 0.0f}));
    Animation* animation = MakeAnimation({once, hold});

    // The manager reads this test clock. It has to be set before Play, so that the state starts at
    // 0; the jump to 5 then puts the update well past the clip's end at 1.
    AnimationTestClock::now = 0.0;
    animation->Play("Once", kPlayStopSameLayer);
    AnimationTestClock::now = 5.0;
    LegacyAnimationManager::Update();
    EXPECT_FALSE(animation->GetState("Once")->IsEnabled());
    EXPECT_NEAR(ArmTransform().GetLocalPosition().x, 3.0f, 1e-5f);

    AnimationTestClock::now = 6.0;
    animation->Play("Once", kPlayStopSameLayer);
    // Hold is enabled after Play because kPlayStopSameLayer stops the other states on the layer,
    // and both states are on the same one.
    animation->GetState("Hold")->SetEnabled(true);
    animation->GetState("Hold")->SetWeight(1.0f, false);
    AnimationTestClock::now = 11.0;
    LegacyAnimationManager::Update();
    // The final sample weighs 0.0001 against 1: 3 * 0.0001 / 1.0001 of the ramp's end.
    EXPECT_LT(ArmTransform().GetLocalPosition().x, 0.001f);
}

// The count of 33 is what leads to the per-curve path named in the title, so it has to stay when
// the test is edited.
TEST_F(AnimationSamplingTest, ThirtyThreeStatesTakeThePerCurvePathWithLayerWeights)
{
    std::vector<AnimationClip*> clips;
    std::vector<std::string> names;
    for (int i = 0; i < 33; ++i)
        names.push_back("S" + std::to_string(i));
    for (int i = 0; i < 33; ++i)
    {
        AnimationClip* clip = NewClip(names[i].c_str());
        // State 32 on layer 1 at 0.5 with x = 100; states 0-31 on layer 0 with x = i.
        AddPosition(*clip, "Arm", ConstantVec3({i == 32 ? 100.0f : static_cast<float>(i), 1.0f, 0.0f}));
        clips.push_back(clip);
    }
    // One clip also drives the hand: it alone counts there.
    AddPosition(*clips[5], "Arm/Hand", ConstantVec3({0.0f, 0.0f, 9.0f}));
    Animation* animation = MakeAnimation(clips);
    for (int i = 0; i < 33; ++i)
        Enable(*animation, names[i].c_str(), i == 32 ? 0.5f : 1.0f, i == 32 ? 1 : 0);
    animation->SortStates();
    animation->SampleStates();
    // 0.5 * 100 + 0.5 * mean(0..31) = 50 + 7.75.
    EXPECT_NEAR(ArmTransform().GetLocalPosition().x, 57.75f, 1e-3f);
    // Every clip has y = 1, so this holds only if the shares of all 33 states sum to 1.
    EXPECT_NEAR(ArmTransform().GetLocalPosition().y, 1.0f, 1e-5f);
    // Only state 5 has a curve for Hand. Shares are worked out per curve from the states that
    // drive it, so it gets the full 9 and not its 1/64 share of the arm's blend.
    EXPECT_NEAR(hand->FindTransform()->GetLocalPosition().z, 9.0f, 1e-5f);
    // Zero although 33 states are enabled: the list of active states isn't used on this path,
    // which confirms which path ran.
    EXPECT_EQ(animation->GetActiveStateCount(), 0);
}

TEST_F(AnimationSamplingTest, ADestroyedChildIsUnboundAtTheNextPassAndTheRestStillAnimate)
{
    AnimationClip* clip = NewClip("C");
    AddPosition(*clip, "Arm/Hand", ConstantVec3({0.0f, 5.0f, 0.0f}));
    AddPosition(*clip, "Arm", ConstantVec3({1.0f, 0.0f, 0.0f}));
    Animation* animation = MakeAnimation({clip});
    Enable(*animation, "C", 1.0f);
    animation->SampleStates();
    // Makes sure the curve was bound before the destruction; otherwise the kBoundNone below would
    // prove nothing.
    ASSERT_EQ(animation->GetBoundCurves()[0].type, kBoundPosition);

    DestroyObjectWithChecks(hand, false);
    hand = nullptr;
    // Puts the arm back to 0, so that x = 1 at the end can only come from the second pass.
    ArmTransform().SetLocalPosition(Vector3f(0.0f, 0.0f, 0.0f));
    animation->SampleStates();
    const LabeledArray<LegacyBoundCurve>& bound = animation->GetBoundCurves();
    // Still two slots: the lost curve is unbound in place, and the arm's curve keeps index 1.
    ASSERT_EQ(bound.Size(), 2u);
    EXPECT_EQ(bound[0].type, kBoundNone);
    EXPECT_EQ(bound[0].targetObject, nullptr);
    EXPECT_EQ(bound[1].type, kBoundPosition);
    EXPECT_EQ(ArmTransform().GetLocalPosition().x, 1.0f);
}

TEST_F(AnimationSamplingTest, EveryPassAnnouncesTheAnimatedTransformsWhetherOrNotAnObjectWasDestroyedBetween)
{
    // The arm's x goes from 0 to 2 along a line (equal slopes), so x = 2 t; the hand sits on the arm and its
    // world matrix, cached at each read, is only dropped by the arm's change notice.
    AnimationCurveVec3 line;
    line.AddKey(KeyframeVec3(0.0f, {0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}));
    line.AddKey(KeyframeVec3(1.0f, {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}));
    AnimationClip* clip = NewClip("Reach");
    AddPosition(*clip, "Arm", line);
    Animation* animation = MakeAnimation({clip});
    Enable(*animation, "Reach", 1.0f);
    AnimationState* state = animation->GetState("Reach");
    Transform* handTransform = hand->FindTransform();

    const struct
    {
        float time;
        bool destroyOtherBefore;   // an unrelated object goes first: the next pass finds its transforms again
    } passes[] = {{0.25f, false}, {0.75f, false}, {0.5f, true}, {0.125f, false}, {0.625f, true}};
    for (const auto& pass : passes)
    {
        if (pass.destroyOtherBefore)
            DestroyObjectWithChecks(MakeGameObject("Other"), false);
        state->SetTime(pass.time);
        animation->SampleStates();
        // Reading the position caches the matrix again, ready for the next pass to make stale. A
        // pass without a notice would return the previous value, 0.5 instead of 1.5 at the second
        // step. Exact comparison works because the times are binary fractions.
        EXPECT_EQ(handTransform->GetWorldPosition().x, 2.0f * pass.time) << pass.time;
    }
}
} // namespace

namespace
{
using animation_event_test::AnimatedFields;

class AnimationFieldSamplingTest : public AnimationSamplingTest
{
protected:
    // Extends the base list and doesn't replace it. Skybox and SpriteRenderer get their register
    // callbacks here because the field test adds both components to Arm.
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = AnimationSamplingTest::HandOverExtraClasses();
        HandOverAssetClasses(classes);
        SetCoreClassCallbacks(ClassIDs::Skybox, {&Skybox::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::SpriteRenderer, {&SpriteRenderer::RegisterClass, nullptr, nullptr, nullptr});
        for (int32_t classID : {ClassIDs::Skybox, ClassIDs::SpriteRenderer})
            classes.push_back(classID);
        return classes;
    }

    // The path stays empty, so the curve aims at a component on Hero itself. All scripts share the
    // MonoBehaviour class ID, and the script reference is what tells two script components apart.
    static void AddScriptFloat(AnimationClip& clip, MonoScript* script, const char* attribute,
                               const AnimationCurve& curve)
    {
        FloatCurve record;
        record.classID = ClassIDs::MonoBehaviour;
        record.attribute = attribute;
        record.script = PPtr<MonoScript>(script);
        record.curve = curve;
        clip.GetFloatCurves().push_back(record);
    }
};

TEST_F(AnimationFieldSamplingTest, ScriptFieldsBindByTypeAndOnlyWithAnInstance)
{
    MonoScript* script = MakeScript("AnimatedFields");
    MonoBehaviour* fields = AddScriptComponent(hero, script);
    // A script whose class the assemblies lack: its component has no instance.
    MonoScript* missing = MakeScript("NoSuchClass");
    MonoBehaviour* orphan = AddScriptComponent(hero, missing);
    ASSERT_EQ(orphan->GetInstance(), nullptr);
    // The instance's memory is viewed directly as AnimatedFields, so that the test can compare
    // field addresses with the bound ones and read the written values.
    auto* instance = static_cast<AnimatedFields*>(static_cast<void*>(fields->GetInstance()));
    ASSERT_NE(instance, nullptr);
    // The transform and two script components: the orphan remains a real component of Hero, so its
    // curve fails to bind for lack of an instance and not for lack of a component.
    ASSERT_EQ(hero->GetComponentCount(), 3);
    auto* renderer = static_cast<Renderer*>(AddComponent(hero, ClassIDs::MeshRenderer));
    auto* skybox = static_cast<Skybox*>(AddComponent(arm, ClassIDs::Skybox));
    auto* sprite = static_cast<SpriteRenderer*>(AddComponent(arm, ClassIDs::SpriteRenderer));

    AnimationClip* clip = NewClip("Fields");
    AddScriptFloat(*clip, script, "m_Speed", Line(0.0f, 4.0f));
    AddScriptFloat(*clip, script, "m_Armed", Line(0.0f, 1.0f));
    AddScriptFloat(*clip, script, "m_Count", Line(0.0f, 4.0f));
    AddScriptFloat(*clip, script, "m_Look", Line(0.0f, 4.0f));
    AddScriptFloat(*clip, script, "m_Face", Line(0.0f, 4.0f));
    AddScriptFloat(*clip, missing, "m_Speed", Line(0.0f, 4.0f));
    AddFloat(*clip, "", ClassIDs::MeshRenderer, "m_LightmapIndex", Line(0.0f, 4.0f));  // UInt8 without the bool flag
    AddFloat(*clip, "", ClassIDs::Animation, "m_Enabled", Line(1.0f, 1.0f));           // UInt8 with it
    AddFloat(*clip, "Arm", ClassIDs::Skybox, "m_CustomSkybox", Line(0.0f, 4.0f));
    AddFloat(*clip, "Arm", ClassIDs::SpriteRenderer, "m_Sprite", Line(0.0f, 4.0f));
    Animation* animation = SampleAlone(clip, 0.5);

    const LabeledArray<LegacyBoundCurve>& bound = animation->GetBoundCurves();
    ASSERT_EQ(bound.Size(), 10u);
    // Script references carry their managed class in the type name ("PPtr<$Material>"): not bindable.
    const int32_t types[] = {kBoundFloat, kBoundBool, kBoundNone, kBoundNone, kBoundNone,
                             kBoundNone,  kBoundNone, kBoundBool, kBoundMaterialRef, kBoundSpriteRef};
    for (size_t i = 0; i < 10; ++i)
        EXPECT_EQ(bound[i].type, types[i]) << i;
    // The binding points straight at the field inside the script instance, while the target object
    // is the MonoBehaviour component that owns the instance.
    EXPECT_EQ(bound[0].target, &instance->m_Speed);
    EXPECT_EQ(bound[1].target, &instance->m_Armed);
    EXPECT_EQ(bound[0].targetObject, fields);
    EXPECT_EQ(bound[7].targetObject, animation);
    EXPECT_EQ(bound[8].targetObject, skybox);
    EXPECT_EQ(bound[9].targetObject, sprite);
    // Line(0, 4) at 0.5 is 2; Line(0, 1) at 0.5 is 0.5, above the bool threshold.
    EXPECT_FLOAT_EQ(instance->m_Speed, 2.0f);
    EXPECT_TRUE(instance->m_Armed);
    EXPECT_EQ(instance->m_Count, 0);
    EXPECT_EQ(instance->m_Look, nullptr);
    EXPECT_EQ(instance->m_Face, nullptr);
    // Reference bindings are kept but never written.
    EXPECT_EQ(skybox->m_CustomSkybox.GetInstanceID(), 0);
    EXPECT_EQ(sprite->GetSprite().GetInstanceID(), 0);
    EXPECT_EQ(bound[8].target, &skybox->m_CustomSkybox);
    // The curve is 2 at time 0.5, so a write through the refused UInt8 field would have replaced
    // the initial index.
    EXPECT_EQ(renderer->GetLightmapIndex(), kNoLightmapIndex);
}

TEST_F(AnimationFieldSamplingTest, MaterialWritesGoToTheRenderersOwnCopyAndIndicesPastItsMaterialsWriteNothing)
{
    auto* renderer = static_cast<Renderer*>(AddComponent(arm, ClassIDs::MeshRenderer));
    Material* shared = Material::NewMaterial(0, kMemBaseObject);
    ASSERT_NE(shared, nullptr);
    shared->SetFloat(FastPropertyName("_Glossiness"), 0.25f);
    // One slot only, which makes index 1 of the "[1]._Glossiness" curve the first one past the
    // end.
    renderer->SetMaterialCount(1);
    renderer->StoreMaterialSlot(PPtr<Material>(shared), 0);

    AnimationClip* clip = NewClip("Looks");
    AddFloat(*clip, "Arm", ClassIDs::Material, "_Glossiness", Line(0.5f, 0.5f));
    AddFloat(*clip, "Arm", ClassIDs::Material, "_Color.g", Line(0.75f, 0.75f));
    AddFloat(*clip, "Arm", ClassIDs::Material, "[1]._Glossiness", Line(0.9f, 0.9f));
    Animation* animation = MakeAnimation({clip});
    Enable(*animation, "Looks", 1.0f);
    animation->SampleStates();

    // The pass has replaced the renderer's slot with a copy, so the ID must be read after
    // sampling. Both the float and the color curve are then checked on this one copy.
    const InstanceID copyID = renderer->GetMaterial(0).GetInstanceID();
    ASSERT_NE(copyID, shared->GetInstanceID());
    auto* copy = static_cast<Material*>(FindLoadedObject(copyID));
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->GetFloat(FastPropertyName("_Glossiness")), 0.5f);
    EXPECT_NEAR(copy->GetColor(FastPropertyName("_Color")).g, 0.75f, 1e-6f);
    // The shared material keeps its value; material 1 does not exist and nothing was made for it.
    EXPECT_FLOAT_EQ(shared->GetFloat(FastPropertyName("_Glossiness")), 0.25f);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
    // The curve for the absent material is still bound: binding looks at the attribute's text
    // alone, and the index is held against the renderer's materials only when a value is written.
    EXPECT_EQ(animation->GetBoundCurves()[2].type & 0xF, kBoundMaterialFloat);
}

// Makes a mesh with channel names and no shape geometry, which is all that binding by name needs.
// A name's position in the list is its shape index.
Mesh* NewShapeMesh(std::initializer_list<const char*> names)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    for (const char* name : names)
    {
        MeshBlendShapeChannel channel;
        channel.name = name;
        mesh->m_Shapes.channels.push_back(channel);
    }
    return mesh;
}

TEST_F(AnimationFieldSamplingTest, BlendShapesBindByNameAndAnIndexPastTheWeightsLogsTheRenderersError)
{
    auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponent(arm, ClassIDs::SkinnedMeshRenderer));
    renderer->SetMesh(PPtr<Mesh>(NewShapeMesh({"brow", "smile", "blink"})));
    AnimationClip* clip = NewClip("Face");
    AddFloat(*clip, "Arm", ClassIDs::SkinnedMeshRenderer, "blendShape.blink", Line(40.0f, 40.0f));
    AddFloat(*clip, "Arm", ClassIDs::SkinnedMeshRenderer, "blendShape.smile", Line(10.0f, 30.0f));
    AddFloat(*clip, "Arm", ClassIDs::SkinnedMeshRenderer, "blendShape.frown", Line(1.0f, 1.0f));
    AddFloat(*clip, "Arm", ClassIDs::SkinnedMeshRenderer, "blendShape.Blink", Line(1.0f, 1.0f));
    Animation* animation = SampleAlone(clip, 0.5);

    const LabeledArray<LegacyBoundCurve>& bound = animation->GetBoundCurves();
    ASSERT_EQ(bound.Size(), 4u);
    // The shape index sits above the low four bits that hold the kind: "blink" is third in the
    // list, so index 2 gives 2 * 16 + kBoundBlendShape.
    EXPECT_EQ(bound[0].type, 2 * 16 + kBoundBlendShape);
    EXPECT_EQ(bound[1].type, 1 * 16 + kBoundBlendShape);
    EXPECT_EQ(bound[2].type, kBoundNone);   // no such shape
    EXPECT_EQ(bound[3].type, kBoundNone);   // names compare exactly
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(2), 40.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(1), 20.0f);
    EXPECT_FLOAT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);

    // A mesh of fewer shapes keeps the bindings until the next rebind: the renderer refuses the index itself.
    auto* fresh = static_cast<SkinnedMeshRenderer*>(AddComponent(hand, ClassIDs::SkinnedMeshRenderer));
    fresh->SetMesh(PPtr<Mesh>(NewShapeMesh({"brow", "smile", "blink"})));
    AnimationClip* handClip = NewClip("HandFace");
    AddFloat(*handClip, "Arm/Hand", ClassIDs::SkinnedMeshRenderer, "blendShape.blink", Line(5.0f, 5.0f));
    Animation* handAnimation = MakeAnimation({handClip});
    Enable(*handAnimation, "HandFace", 1.0f);
    // Binds now, while the mesh still has three shapes, and so fixes index 2 for "blink". The mesh
    // set afterwards has one shape, and the binding isn't renewed for it.
    handAnimation->RebuildBindings();
    fresh->SetMesh(PPtr<Mesh>(NewShapeMesh({"brow"})));
    // Starts after the setup, so only messages from the pass below are counted.
    LogCapture capture;
    handAnimation->SampleStates();
    // The size in the message is that of the renderer's weight list, which is still empty, and not
    // the new mesh's shape count of 1. The refused write must not enlarge the list either, as the
    // next check shows.
    EXPECT_EQ(capture.Count("Array index (2) is out of bounds (size=0)"), 1);
    EXPECT_TRUE(fresh->GetBlendShapeWeights().empty());
}
} // namespace

namespace
{
// Arm's two curves are separated by one for Hand, so the written transforms don't arrive grouped
// by target, and parent and child both have to be announced.
TEST_F(AnimationSamplingTest, FloatWritesIntoATransformAreAnnouncedByItsAfterLoadStep)
{
    AnimationClip* clip = NewClip("Floats");
    AddFloat(*clip, "Arm", ClassIDs::Transform, "m_LocalPosition.x", Line(2.0f, 2.0f));
    AddFloat(*clip, "Arm/Hand", ClassIDs::Transform, "m_LocalPosition.z", Line(-3.0f, -3.0f));
    AddFloat(*clip, "Arm", ClassIDs::Transform, "m_LocalPosition.y", Line(0.5f, 0.5f));
    Animation* animation = MakeAnimation({clip});
    Enable(*animation, "Floats", 1.0f);
    // Both world matrices cached before the pass: only the after-load step of each written transform makes them
    // stale, since the floats are stored in place.
    Transform& handTransform = *hand->FindTransform();
    handTransform.GetLocalToWorldMatrix();
    ArmTransform().GetLocalToWorldMatrix();
    animation->SampleStates();
    const Matrix4x4f armWorld = ArmTransform().GetLocalToWorldMatrix();
    const Matrix4x4f handWorld = handTransform.GetLocalToWorldMatrix();
    EXPECT_FLOAT_EQ(armWorld[12], 2.0f);
    EXPECT_FLOAT_EQ(armWorld[13], 0.5f);
    // Hand has no curve for x or y, so these values come from Arm alone. They show that the
    // parent's change reached the child's cached matrix, while z below comes from Hand's own
    // curve.
    EXPECT_FLOAT_EQ(handWorld[12], 2.0f);
    EXPECT_FLOAT_EQ(handWorld[13], 0.5f);
    EXPECT_FLOAT_EQ(handWorld[14], -3.0f);
}
} // namespace
