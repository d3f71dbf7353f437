// Tests of the animation-set bindings over hand-built clip constants and controllers: constant and animated
// transforms, binding order, the clips' curve-index maps, the value array constant, layer masks, parameter links,
// and the clips a set cannot index.
#include "animation/bindings/AnimationSetBindings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animation/clips/AnimationClip.h"
#include "animation/kinemar/AnimationSet.h"
#include "animation/kinemar/ClipMuscleConstant.h"
#include "animation/kinemar/ControllerConstant.h"
#include "animation/kinemar/KinemarAllocator.h"
#include "animation/tests/AnimationSceneFixture.h"
#include "core/Crc32.h"
#include "tests/support/LogCapture.h"

namespace
{
using kinemar::ValueArrayConstant;
using kinemar::ValueConstant;
using kinemar::animation::AnimationSet;
using kinemar::animation::AnimationSetClip;
using kinemar::animation::ClipMuscleConstant;
using kinemar::animation::ControllerConstant;
using kinemar::animation::LayerConstant;
using kinemar::memory::KinemarAllocator;
using kinemar::skeleton::SkeletonMask;
using kinemar::skeleton::SkeletonMaskElement;

// The attribute of a transform binding also fixes how many consecutive curves it takes in a clip:
// three for position, four for rotation, three for scale. Other bindings in these tests take one.
// The curve numbers expected below are running sums of these widths.
constexpr uint32_t kPosition = 1;
constexpr uint32_t kRotation = 2;
constexpr uint32_t kScale = 3;

// Fills in just the three fields that tell transform bindings apart here. The rest keep the
// defaults of GenericBinding.
GenericBinding TransformCurve(uint32_t path, uint32_t attribute)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = ClassIDs::Transform;
    return binding;
}

// Builds a binding of a class other than Transform. The class ID is narrowed to sixteen bits on
// the way in, and isPPtrCurve set to 1 sends the binding to the reference bindings instead of the
// floats.
GenericBinding Curve(int32_t classID, uint32_t path, uint32_t attribute, uint8_t customType = 0,
                     uint8_t isPPtrCurve = 0, InstanceID script = 0)
{
    GenericBinding binding;
    binding.path = path;
    binding.attribute = attribute;
    binding.classID = static_cast<uint16_t>(classID);
    binding.customType = customType;
    binding.isPPtrCurve = isPPtrCurve;
    binding.script = PPtr<Object>(script);
    return binding;
}

// Compares field by field. Scripts are compared by instance ID, so the IDs used in the tests, such
// as 6 and -4, need no object behind them.
bool SameBinding(const GenericBinding& a, const GenericBinding& b)
{
    return a.path == b.path && a.attribute == b.attribute && a.classID == b.classID &&
           a.customType == b.customType && a.isPPtrCurve == b.isPPtrCurve &&
           a.script.GetInstanceID() == b.script.GetInstanceID();
}

// A clip constant: the first animatedCurves curves are animated, the constant values follow.
struct HandClip
{
    // The vectors are moved into the members before the body runs, so the constant clip points at
    // storage this object owns. The number of constant values should equal the curves left over
    // after the animated ones: position, rotation and scale with 3 animated curves need 4 + 3 = 7
    // values.
    HandClip(std::vector<GenericBinding> clipBindings, uint32_t animatedCurves, std::vector<float> constantValues)
        : bindings(std::move(clipBindings)), constants(std::move(constantValues))
    {
        // The animated curves are split over the streamed and the dense clip, with the odd one
        // going to the dense clip: 3 gives 1 and 2, 1 gives 0 and 1. Curve numbers run through
        // streamed, dense and constant in that order, so the first constant curve is the sum of
        // both counts.
        clip.m_StreamedClip.curveCount = animatedCurves / 2;
        clip.m_DenseClip.m_CurveCount = animatedCurves - animatedCurves / 2;
        clip.m_ConstantClip.dataSize = static_cast<uint32_t>(constants.size());
        // The pointer is taken once here, so the constants vector must not be resized after
        // construction.
        clip.m_ConstantClip.data.Set(constants.empty() ? nullptr : constants.data());
        muscle.m_Clip.Set(&clip);
    }
    // The clip points into the constants vector and the muscle constant points at the clip. A
    // memberwise copy would not set these pointers up for its own members, so copying is
    // forbidden.
    HandClip(const HandClip&) = delete;
    HandClip& operator=(const HandClip&) = delete;

    // Hands out raw pointers into this object, which therefore has to stay alive and unchanged
    // while they are used. The values are read at the time of the call, so a test may still change
    // the name, the mapping or the muscle constant between construction and the build.
    AnimationSetClipSource Source() const
    {
        AnimationSetClipSource source;
        source.name = name.c_str();
        source.muscleClip = &muscle;
        source.bindings = bindings.data();
        source.bindingCount = static_cast<uint32_t>(bindings.size());
        source.pptrCurveMapping = mapping.data();
        source.pptrCurveMappingCount = static_cast<uint32_t>(mapping.size());
        return source;
    }

    std::string name = "Clip";
    std::vector<GenericBinding> bindings;
    std::vector<float> constants;
    std::vector<PPtr<Object>> mapping;
    kinemar::animation::Clip clip;
    ClipMuscleConstant muscle;
};

// A controller of layers with optional skeleton masks and parameters by identifier.
struct HandController
{
    // One entry per layer: null for no mask, else the (path hash, weight) pairs (possibly none).
    HandController(const std::vector<const std::vector<SkeletonMaskElement>*>& layerMasks,
                   const std::vector<uint32_t>& parameterIDs)
    {
        // All arrays get their final size before the loop takes addresses of their elements.
        // Growing one of them inside the loop could move its elements and leave the pointers
        // already set behind.
        layers.resize(layerMasks.size());
        masks.resize(layerMasks.size());
        maskElements.resize(layerMasks.size());
        layerPointers.resize(layerMasks.size());
        for (size_t i = 0; i < layerMasks.size(); ++i)
        {
            // A layer without a mask keeps an unset mask pointer, whereas an empty list gives a
            // real mask with a count of zero. The two forms reach the builder differently, and the
            // layer mask test covers both.
            if (layerMasks[i] != nullptr)
            {
                maskElements[i] = *layerMasks[i];
                masks[i].m_Count = static_cast<uint32_t>(maskElements[i].size());
                masks[i].m_Data.Set(maskElements[i].empty() ? nullptr : maskElements[i].data());
                layers[i].m_SkeletonMask.Set(&masks[i]);
            }
            layerPointers[i].Set(&layers[i]);
        }
        for (size_t i = 0; i < parameterIDs.size(); ++i)
            parameters.push_back(ValueConstant{parameterIDs[i], 0, kinemar::kFloatValueType, static_cast<uint32_t>(i)});
        // The parameter array is complete at this point, so its address no longer changes. The
        // value constant is attached even with no parameters, in which case it has count zero and
        // a null array.
        parameterConstant.m_Count = static_cast<uint32_t>(parameters.size());
        parameterConstant.m_ValueArray.Set(parameters.empty() ? nullptr : parameters.data());
        constant.m_LayerCount = static_cast<uint32_t>(layers.size());
        constant.m_LayerArray.Set(layerPointers.empty() ? nullptr : layerPointers.data());
        constant.m_Values.Set(&parameterConstant);
    }
    HandController(const HandController&) = delete;
    HandController& operator=(const HandController&) = delete;

    std::vector<LayerConstant> layers;
    std::vector<SkeletonMask> masks;
    std::vector<std::vector<SkeletonMaskElement>> maskElements;
    std::vector<kinemar::OffsetPtr<LayerConstant>> layerPointers;
    std::vector<ValueConstant> parameters;
    ValueArrayConstant parameterConstant;
    ControllerConstant constant;
};

// Fixture that owns the allocator and every set made through Build, so a test can build several
// sets without freeing them itself.
class AnimationSetBindingsTest : public ::testing::Test
{
protected:
    // Runs after the test body has returned, when the clips declared in the body are already gone.
    // Destroying a set must therefore not follow its pointers to muscle constants or curve
    // mappings. The allocator is a fixture member and is still alive here.
    void TearDown() override
    {
        for (AnimationSetBindings* built : builds)
            DestroyAnimationSetBindings(built, allocator);
    }
    // Turns the clips into sources, with a default source for a null entry so that later clips
    // keep their position. The source array lives only until this function returns, so a set must
    // not keep pointers into it, though it may keep the pointers that the sources carry.
    AnimationSetBindings* Build(const ControllerConstant* controller, const std::vector<const HandClip*>& clips)
    {
        std::vector<AnimationSetClipSource> sources;
        for (const HandClip* clip : clips)
            sources.push_back(clip != nullptr ? clip->Source() : AnimationSetClipSource{});
        AnimationSetBindings* built = BuildAnimationSetBindingsFromSources(
            controller, sources.data(), static_cast<uint32_t>(sources.size()), allocator);
        // A null controller gives no set, so there is nothing to record for TearDown.
        if (built != nullptr)
            builds.push_back(built);
        return built;
    }
    // Copies an index map into a vector so that it can be compared as a whole. A null map becomes
    // an empty vector, which differs from a map whose single entry is -1.
    static std::vector<int16_t> Map(const int16_t* map, int32_t count)
    {
        return map != nullptr ? std::vector<int16_t>(map, map + count) : std::vector<int16_t>();
    }

    KinemarAllocator allocator{kMemAnimation};
    // A controller with neither layers nor parameters, for tests where just the bindings and the
    // clips matter.
    HandController noLayers{{}, {}};
    std::vector<AnimationSetBindings*> builds;
};

// [Constant and animated transforms]

TEST_F(AnimationSetBindingsTest, TransformsConstantInEveryClipWithEqualValuesStayConstantWithOneSetOfDefaults)
{
    // Clip A: position of 7 animated (curves 0-2); rotation of 8 and scale of 9 constant (curves 3-9).
    HandClip a({TransformCurve(7, kPosition), TransformCurve(8, kRotation), TransformCurve(9, kScale)}, 3,
               {0.1f, 0.2f, 0.3f, 0.9f, 2.0f, 2.0f, 2.0f});
    // Clip B: the same rotation, another scale, and the position constant.
    HandClip b({TransformCurve(9, kScale), TransformCurve(8, kRotation), TransformCurve(7, kPosition)}, 0,
               {3.0f, 3.0f, 3.0f, 0.1f, 0.2f, 0.3f, 0.9f, 5.0f, 6.0f, 7.0f});
    // The rotation starts at curve 3 in both clips but at different constants. In A it is constant
    // 3 - 3 = 0, as three curves are animated; in B it is constant 3 - 0 = 3, as none are.
    // Equality therefore has to be judged on the values each clip resolves to, not on their
    // offsets.
    const AnimationSetBindings* set = Build(&noLayers.constant, {&a, &b});
    ASSERT_NE(set, nullptr);

    // Animated first (position of 7 animated in A; scale of 9 differs between the clips), then the constant
    // rotation; each group by attribute.
    ASSERT_EQ(set->transformBindingsCount, 3u);
    // This count is the boundary within the transform array: entries below 2 are animated, entries
    // from 2 on are constant and take their values from the defaults.
    EXPECT_EQ(set->animatedTransformCount, 2u);
    const uint32_t expected[][2] = {{7, kPosition}, {9, kScale}, {8, kRotation}};
    for (uint32_t i = 0; i < 3; ++i)
    {
        EXPECT_EQ(set->transformBindings[i].path, expected[i][0]) << i;
        EXPECT_EQ(set->transformBindings[i].attribute, expected[i][1]) << i;
    }
    // Just the constant rotation contributes defaults, one float per component and once for the
    // whole set, although two clips hold the values.
    ASSERT_EQ(set->defaultValuesCount, 4u);
    const float rotation[] = {0.1f, 0.2f, 0.3f, 0.9f};
    for (uint32_t i = 0; i < 4; ++i)
        EXPECT_EQ(set->defaultValues[i], rotation[i]) << i;
}

// Each case puts one scale binding in two clips and varies only where its curves lie and what they
// hold. The binding is constant if both clips keep it among their constant curves with identical
// bytes; otherwise it counts as animated.
TEST_F(AnimationSetBindingsTest, ConstantnessIsDecidedPerBindingAcrossClips)
{
    struct Case
    {
        const char* name;
        uint32_t animatedInFirst;   // curves of the first clip that are animated
        uint32_t animatedInSecond;
        std::vector<float> firstValues;
        std::vector<float> secondValues;
        bool constant;
    };
    const Case cases[] = {
        {"equal constants", 0, 0, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.0f}, true},
        {"animated in the second", 0, 3, {1.0f, 2.0f, 3.0f}, {}, false},
        {"animated in the first", 3, 0, {}, {1.0f, 2.0f, 3.0f}, false},
        {"one component differs", 0, 0, {1.0f, 2.0f, 3.0f}, {1.0f, 2.0f, 3.5f}, false},
        // Byte-for-byte: -0 and 0 compare equal as floats but are not the same constant.
        {"negative zero", 0, 0, {0.0f, 2.0f, 3.0f}, {-0.0f, 2.0f, 3.0f}, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandClip first({TransformCurve(4, kScale)}, c.animatedInFirst, c.firstValues);
        HandClip second({TransformCurve(4, kScale)}, c.animatedInSecond, c.secondValues);
        const AnimationSetBindings* set = Build(&noLayers.constant, {&first, &second});
        ASSERT_NE(set, nullptr);
        ASSERT_EQ(set->transformBindingsCount, 1u);
        // Both clips name the same binding, so the set holds it once in every case. The outcome
        // only decides on which side of the animated boundary it falls.
        EXPECT_EQ(set->animatedTransformCount, c.constant ? 0u : 1u);
        // A constant scale leaves three default floats. An animated one leaves none, even where a
        // clip stores constant values for it.
        ASSERT_EQ(set->defaultValuesCount, c.constant ? 3u : 0u);
        if (c.constant)
        {
            EXPECT_EQ(set->defaultValues[2], c.firstValues[2]);
        }
    }
}

// [Order]

TEST_F(AnimationSetBindingsTest, BindingsComeTransformsFirstThenByClassReferenceCustomTypePathScriptAttribute)
{
    const std::vector<GenericBinding> scrambled = {
        Curve(114, 3, 50, 0, 0, 6),          // script 6
        TransformCurve(9, kScale),
        Curve(25, 2, 3),                     // path before attribute: (1, 9) comes before (2, 3)
        Curve(114, 3, 40, 0, 0, -4),         // a negative script ID sorts first
        TransformCurve(5, kPosition),
        Curve(25, 1, 9),
        Curve(137, 0, 0x90000000u, 20),      // attributes compare unsigned
        TransformCurve(1, kRotation),
        Curve(137, 0, 0x10000000u, 20),
        Curve(25, 0, 1, 0, 1),               // a reference curve after the float curves of its class
        TransformCurve(2, kPosition),
        Curve(23, 0, 8),
        Curve(25, 5, 1, 21, 1),
    };
    // The bindings take 13 transform curves and 9 single curves, 22 in all. With 64 animated
    // curves none of them reaches the constants, so constantness cannot disturb the order under
    // test.
    HandClip clip(scrambled, 64, {});
    const AnimationSetBindings* set = Build(&noLayers.constant, {&clip});
    ASSERT_NE(set, nullptr);

    // Transforms are ordered by attribute first and by path within one attribute. That is why path
    // 1, a rotation, comes after the positions of paths 2 and 5.
    const uint32_t transforms[][2] = {{2, kPosition}, {5, kPosition}, {1, kRotation}, {9, kScale}};
    ASSERT_EQ(set->transformBindingsCount, 4u);
    for (uint32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(set->transformBindings[i].path, transforms[i][0]) << i;
        EXPECT_EQ(set->transformBindings[i].attribute, transforms[i][1]) << i;
    }
    // The class decides first: 23, then 25, 114 and 137. Within class 25 the path decides, and the
    // two curves of class 137 differ only in their attribute, where the one with the high bit set
    // has to come last.
    const GenericBinding floats[] = {
        Curve(23, 0, 8),         Curve(25, 1, 9),          Curve(25, 2, 3),
        Curve(114, 3, 40, 0, 0, -4), Curve(114, 3, 50, 0, 0, 6), Curve(137, 0, 0x10000000u, 20),
        Curve(137, 0, 0x90000000u, 20),
    };
    ASSERT_EQ(set->floatBindingsCount, 7u);
    for (uint32_t i = 0; i < 7; ++i)
        EXPECT_TRUE(SameBinding(set->floatBindings[i], floats[i])) << i;
    // Reference curves get an array of their own, so they do not take up places among the floats
    // of the same class.
    ASSERT_EQ(set->pptrBindingsCount, 2u);
    EXPECT_TRUE(SameBinding(set->pptrBindings[0], Curve(25, 0, 1, 0, 1)));
    EXPECT_TRUE(SameBinding(set->pptrBindings[1], Curve(25, 5, 1, 21, 1)));

    // The value array constant: floats, then references, then transforms with their index within the kind.
    const ValueArrayConstant* constant = set->animationSet->m_DynamicFullValuesConstant;
    ASSERT_NE(constant, nullptr);
    // One value per binding: 7 floats, 2 references and 4 transforms.
    ASSERT_EQ(constant->m_Count, 13u);
    std::vector<ValueConstant> expected;
    for (uint32_t i = 0; i < 7; ++i)
        expected.push_back(ValueConstant{floats[i].attribute, 0, 1, i});
    // Floats and references are identified by their attribute, transforms by their path. Position,
    // rotation and scale have separate types, and the index starts again at 0 for each, so
    // identifier 1 can stand for two references and a rotation.
    expected.push_back(ValueConstant{1, 0, 3, 0});
    expected.push_back(ValueConstant{1, 0, 3, 1});
    expected.push_back(ValueConstant{2, 0, 6, 0});
    expected.push_back(ValueConstant{5, 0, 6, 1});
    expected.push_back(ValueConstant{1, 0, 7, 0});
    expected.push_back(ValueConstant{9, 0, 8, 0});
    for (uint32_t i = 0; i < 13; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(constant->m_ValueArray[i].m_ID, expected[i].m_ID);
        EXPECT_EQ(constant->m_ValueArray[i].m_Type, expected[i].m_Type);
        EXPECT_EQ(constant->m_ValueArray[i].m_Index, expected[i].m_Index);
    }
    // The lookup returns the place in the whole array, not the index within the kind. Path 5
    // follows 7 floats, 2 references and the position of path 2, which makes it entry 10. An
    // identifier that is not present gives -1.
    EXPECT_EQ(kinemar::FindValueIndex(constant, 5), 10);
    EXPECT_EQ(kinemar::FindValueIndex(constant, 12345), -1);
}

// [Curve-index maps]

TEST_F(AnimationSetBindingsTest, EachClipMapsWhereItsCurvesStartAndMinusOneWhereItLacksABinding)
{
    // Two bindings are shared as variables so that both clips name exactly the same ones. A float
    // and a reference curve each take one curve in a clip.
    const GenericBinding speed = Curve(114, 0, 77);
    const GenericBinding sprite = Curve(212, 0, 0, 23, 1);
    // A: position (0-2), speed (3), sprite (4). B: speed (0), rotation (1-4), position (5-7).
    HandClip a({TransformCurve(6, kPosition), speed, sprite}, 5, {});
    HandClip b({speed, TransformCurve(3, kRotation), TransformCurve(6, kPosition)}, 8, {});
    // Assigned after construction, which is in time because the mapping is read when the set is
    // built.
    a.mapping = {PPtr<Object>(11), PPtr<Object>(12)};
    const AnimationSetBindings* set = Build(&noLayers.constant, {&a, &b});
    ASSERT_NE(set, nullptr);
    const AnimationSet& runtime = *set->animationSet;
    ASSERT_EQ(runtime.m_ClipCount, 2u);
    EXPECT_EQ(runtime.m_BuilderValue, 4);

    const AnimationSetClip& first = runtime.m_ClipConstArray[0];
    const AnimationSetClip& second = runtime.m_ClipConstArray[1];
    // The entry points at the muscle constant of the caller and holds no copy, so the clip has to
    // outlive the use of the set.
    EXPECT_EQ(first.m_Clip, &a.muscle);
    EXPECT_EQ(first.m_ClipIndex, 0);
    EXPECT_EQ(second.m_ClipIndex, 1);
    EXPECT_EQ(Map(first.m_PositionIndex, 1), std::vector<int16_t>({0}));
    // The maps have one slot per binding of the set, not of the clip. A has no rotation, but B
    // brings one into the set, so A still has a slot for it and marks it with -1.
    EXPECT_EQ(Map(first.m_RotationIndex, 1), std::vector<int16_t>({-1}));
    EXPECT_EQ(Map(first.m_ScaleIndex, 0), std::vector<int16_t>());
    EXPECT_EQ(Map(first.m_FloatIndex, 1), std::vector<int16_t>({3}));
    // Reference curves are mapped through the integer index array. The sprite comes after three
    // position curves and one float, so it starts at curve 4.
    EXPECT_EQ(Map(first.m_IntIndex, 1), std::vector<int16_t>({4}));
    // B lists its bindings in another order, so the starts differ from those of A: the float takes
    // curve 0, the rotation 1 to 4, and the position begins at 5.
    EXPECT_EQ(Map(second.m_PositionIndex, 1), std::vector<int16_t>({5}));
    EXPECT_EQ(Map(second.m_RotationIndex, 1), std::vector<int16_t>({1}));
    EXPECT_EQ(Map(second.m_FloatIndex, 1), std::vector<int16_t>({0}));
    EXPECT_EQ(Map(second.m_IntIndex, 1), std::vector<int16_t>({-1}));
    EXPECT_EQ(first.m_CurveCount, 5);
    EXPECT_EQ(second.m_CurveCount, 8);
    // The mapping is also referenced in place, so the vector must not be resized while the set is
    // in use.
    EXPECT_EQ(first.m_PPtrCurveMapping, a.mapping.data());
    EXPECT_EQ(first.m_PPtrCurveMappingCount, 2u);
    EXPECT_EQ(second.m_PPtrCurveMappingCount, 0u);
}

// The number of curves to evaluate is the larger of two ends: one past the last curve of a varying
// binding, and one past the highest curve stored in the index array. Here the first is 4, and a
// stored index of 6 raises it to 7, while a stored index of 2 gives only 3 and changes nothing.
TEST_F(AnimationSetBindingsTest, CurveCountEndsAtTheLastVaryingBindingOrPastTheStoredIndexArray)
{
    // Position of 1 animated (0-2), float (3) animated, rotation of 2 constant (4-7) in both clips.
    const std::vector<GenericBinding> bindings = {TransformCurve(1, kPosition), Curve(114, 0, 5),
                                                  TransformCurve(2, kRotation)};
    const std::vector<float> rotation = {0.0f, 0.0f, 0.0f, 1.0f};
    struct Case
    {
        const char* name;
        int32_t storedIndex;  // written to m_IndexArray[10]; -1 leaves it empty
        int32_t curveCount;
    };
    const Case cases[] = {
        {"trailing constant curves are not evaluated", -1, 4},
        {"the index array reaches into the constants", 6, 7},
        {"the index array within the animated curves", 2, 4},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandClip clip(bindings, 4, rotation);
        // The second clip holds the same rotation values, which keeps the rotation constant across
        // the set. Its index array is left alone, so it also shows that a stored index raises the
        // count of its own clip only.
        HandClip other(bindings, 4, rotation);
        // Written before the build, since the set works out the curve count while it is being
        // built.
        clip.muscle.m_IndexArray[10] = c.storedIndex;
        const AnimationSetBindings* set = Build(&noLayers.constant, {&clip, &other});
        ASSERT_NE(set, nullptr);
        EXPECT_EQ(set->animatedTransformCount, 1u);
        EXPECT_EQ(set->animationSet->m_ClipConstArray[0].m_CurveCount, c.curveCount);
        EXPECT_EQ(set->animationSet->m_ClipConstArray[1].m_CurveCount, 4);
        // The constant rotation still has its slot and start.
        EXPECT_EQ(Map(set->animationSet->m_ClipConstArray[0].m_RotationIndex, 1), std::vector<int16_t>({4}));
    }
}

// [Layer masks]

TEST_F(AnimationSetBindingsTest, LayersWithoutMaskSeeEverythingAndMasksHideMissingOrZeroWeightTransforms)
{
    // The elements are pairs of identifier and weight. They cover a full weight, a zero weight
    // that must hide, and a partial weight that must still show.
    const std::vector<SkeletonMaskElement> mask = {{10, 1.0f}, {20, 0.0f}, {88, 0.5f}};
    const std::vector<SkeletonMaskElement> empty = {};
    HandController controller({nullptr, &mask, &empty}, {});
    // The transforms are looked up in the mask by their path and the reference curves by their
    // attribute, here 88 and 99, since their path is 0. The float has attribute 20, which the mask
    // lists with weight 0, to show that floats skip the lookup.
    HandClip clip({TransformCurve(10, kPosition), TransformCurve(20, kRotation), TransformCurve(30, kScale),
                   TransformCurve(10, kScale), Curve(114, 0, 20), Curve(212, 0, 88, 23, 1), Curve(212, 0, 99, 23, 1)},
                  20, {});
    const AnimationSetBindings* set = Build(&controller.constant, {&clip});
    ASSERT_NE(set, nullptr);
    const AnimationSet& runtime = *set->animationSet;
    ASSERT_EQ(runtime.m_LayerCount, 3u);

    // Every layer has its own mask over the same bindings of the set, with one flag per value and
    // separate arrays for each kind.
    const kinemar::ValueArrayMask& open = *runtime.m_DynamicValuesMaskArray[0];
    const kinemar::ValueArrayMask& masked = *runtime.m_DynamicValuesMaskArray[1];
    const kinemar::ValueArrayMask& emptyMask = *runtime.m_DynamicValuesMaskArray[2];
    ASSERT_EQ(masked.m_PositionCount, 1u);
    ASSERT_EQ(masked.m_RotationCount, 1u);
    ASSERT_EQ(masked.m_ScaleCount, 2u);
    ASSERT_EQ(masked.m_FloatCount, 1u);
    ASSERT_EQ(masked.m_IntCount, 2u);
    // An empty mask behaves like no mask at all. It does not hide everything, although none of the
    // transforms is listed in it.
    for (const kinemar::ValueArrayMask* layer : {&open, &emptyMask})
    {
        EXPECT_TRUE(layer->m_PositionValues[0]);
        EXPECT_TRUE(layer->m_RotationValues[0]);
        EXPECT_TRUE(layer->m_ScaleValues[0]);
        EXPECT_TRUE(layer->m_ScaleValues[1]);
        EXPECT_TRUE(layer->m_FloatValues[0]);
        EXPECT_TRUE(layer->m_IntValues[0]);
        EXPECT_TRUE(layer->m_IntValues[1]);
    }
    // Scale values in order of path: 10 (listed, weight 1) then 30 (not listed).
    EXPECT_TRUE(masked.m_PositionValues[0]);   // path 10, weight 1
    EXPECT_FALSE(masked.m_RotationValues[0]);  // path 20, weight 0
    EXPECT_TRUE(masked.m_ScaleValues[0]);      // path 10
    EXPECT_FALSE(masked.m_ScaleValues[1]);     // path 30, not in the mask
    EXPECT_TRUE(masked.m_FloatValues[0]);      // floats are never masked, though 20 has weight 0
    EXPECT_TRUE(masked.m_IntValues[0]);        // identifier 88 listed with weight 0.5
    EXPECT_FALSE(masked.m_IntValues[1]);       // identifier 99 not listed
}

// [Animator parameters and built-in values]

TEST_F(AnimationSetBindingsTest, AnimatorFloatCurvesLinkToTheParameterOfTheirAttribute)
{
    const uint32_t jump = ComputeCrc32("Jump");
    const uint32_t speed = ComputeCrc32("Speed");
    // The parameters are jump at 0, an unused one at 1 and speed at 2. The link array of the set
    // follows this order.
    HandController controller({nullptr}, {jump, ComputeCrc32("Unused"), speed});
    // Each curve probes one condition. The first has a parameter's attribute but belongs to a
    // script, the second matches in class and attribute, the third matches but has a custom type
    // that carries no value, and the last is an animator curve with no parameter of its name.
    HandClip clip({Curve(114, 0, jump), Curve(ClassIDs::Animator, 0, speed), Curve(ClassIDs::Animator, 0, jump, 8),
                   Curve(ClassIDs::Animator, 0, ComputeCrc32("Nothing"))},
                  4, {});
    const AnimationSetBindings* set = Build(&controller.constant, {&clip});
    ASSERT_NE(set, nullptr);
    // The custom type 8 curve has no value: three floats remain, the animator's after the script's.
    ASSERT_EQ(set->floatBindingsCount, 3u);
    EXPECT_EQ(set->floatBindings[0].classID, ClassIDs::Animator);
    EXPECT_EQ(set->floatBindings[1].classID, ClassIDs::Animator);
    EXPECT_EQ(set->floatBindings[2].classID, 114);
    // The two animator floats are sorted by the hash of their names, so which comes first depends
    // on the hash values. The test finds the place of speed instead of assuming it.
    const uint32_t speedIndex = set->floatBindings[0].attribute == speed ? 0u : 1u;
    EXPECT_EQ(set->floatBindings[speedIndex].attribute, speed);

    const AnimationSet& runtime = *set->animationSet;
    // There is one link per controller parameter, not per curve. Each link holds an index into the
    // float bindings, or -1 if no animator curve drives the parameter.
    ASSERT_EQ(runtime.m_AdditionalCount, 3u);
    EXPECT_EQ(runtime.m_AdditionalIndexArray[0], -1);  // only a script curve and a no-value animator curve
    EXPECT_EQ(runtime.m_AdditionalIndexArray[1], -1);
    EXPECT_EQ(runtime.m_AdditionalIndexArray[2], static_cast<int32_t>(speedIndex));
    // The no-value curve advances the clip's curves but fills no slot.
    EXPECT_EQ(runtime.m_ClipConstArray[0].m_CurveCount, 4);
    // None of the curves carries the name hash for gravity weight, so its index stays at -1.
    EXPECT_EQ(runtime.m_GravityWeightIndex, -1);
}

TEST_F(AnimationSetBindingsTest, GravityWeightIsFoundByItsNameHash)
{
    HandClip clip({Curve(114, 0, 3), Curve(114, 0, 2), Curve(ClassIDs::Animator, 0, ComputeCrc32("GravityWeight"))},
                  3, {});
    const AnimationSetBindings* set = Build(&noLayers.constant, {&clip});
    ASSERT_NE(set, nullptr);
    // Floats by class: the animator's (95) comes before the script's (114).
    EXPECT_EQ(set->animationSet->m_GravityWeightIndex, 0);
    // Here the curve belongs to class 200, which sorts after 114, so the index moves to 1. The
    // lookup goes by the attribute alone and does not need the animator class.
    HandClip later({Curve(200, 0, ComputeCrc32("GravityWeight")), Curve(114, 0, 2)}, 2, {});
    const AnimationSetBindings* second = Build(&noLayers.constant, {&later});
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->animationSet->m_GravityWeightIndex, 1);
}

// [Missing, many and unusable clips]

TEST_F(AnimationSetBindingsTest, NullControllerGivesNullAndMissingClipsGiveEmptyEntries)
{
    HandClip clip({TransformCurve(1, kPosition)}, 3, {});
    // Without a controller no set is made, even though the clip is usable.
    EXPECT_EQ(Build(nullptr, {&clip}), nullptr);

    const AnimationSetBindings* set = Build(&noLayers.constant, {nullptr, &clip, nullptr});
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->animationSet->m_ClipCount, 3u);
    // A missing clip keeps its entry but has no muscle constant, no maps and no curves. Checking
    // m_Clip for null is enough to tell such an entry apart.
    for (uint32_t i : {0u, 2u})
    {
        const AnimationSetClip& entry = set->animationSet->m_ClipConstArray[i];
        EXPECT_EQ(entry.m_Clip, nullptr);
        EXPECT_EQ(entry.m_PositionIndex, nullptr);
        EXPECT_EQ(entry.m_CurveCount, 0);
    }
    // The clip index is the place in the list passed in, so the missing clip before it is still
    // counted.
    EXPECT_EQ(set->animationSet->m_ClipConstArray[1].m_ClipIndex, 1);
    EXPECT_EQ(set->transformBindingsCount, 1u);

    // A list with nothing but missing clips still gives a set, unlike a null controller. With no
    // bindings there are no values to describe, so the value array constant is null.
    const AnimationSetBindings* none = Build(&noLayers.constant, {nullptr});
    ASSERT_NE(none, nullptr);
    EXPECT_EQ(none->transformBindingsCount + none->floatBindingsCount + none->pptrBindingsCount, 0u);
    EXPECT_EQ(none->animationSet->m_DynamicFullValuesConstant, nullptr);
}

// Builds a reference set from two clips, then repeats the same clips in lists just below, at and
// well above the size where scratch memory moves to the heap. Repeating clips adds no bindings, so
// the large sets must agree with the small one in bindings, defaults and maps.
TEST_F(AnimationSetBindingsTest, ManyClipsTakeTheirScratchFromTheHeapAndGiveTheSameSet)
{
    HandClip a({TransformCurve(6, kPosition), Curve(114, 0, 77), TransformCurve(8, kRotation)}, 4,
               {0.0f, 0.0f, 0.0f, 1.0f});
    HandClip b({Curve(114, 0, 77), TransformCurve(8, kRotation), Curve(212, 0, 0, 23, 1)}, 1,
               {0.0f, 0.0f, 0.0f, 1.0f, 9.0f});
    const AnimationSetBindings* small = Build(&noLayers.constant, {&a, &b});
    ASSERT_NE(small, nullptr);

    // 2000 bytes of pointers per array is the first count the stack does not take.
    const uint32_t stackCount = static_cast<uint32_t>(2000 / sizeof(void*)) - 1;
    for (uint32_t count : {stackCount, stackCount + 1, 600u})
    {
        SCOPED_TRACE(count);
        std::vector<const HandClip*> clips;
        for (uint32_t i = 0; i < count; ++i)
            clips.push_back(i % 2 == 0 ? &a : &b);
        // The counter is not reset between builds, so only its growth over this one build tells
        // anything. It grows by one for a build that uses the heap, whatever the number of clips.
        const int32_t heapBefore = GetAnimationSetHeapScratchCount();
        const AnimationSetBindings* many = Build(&noLayers.constant, clips);
        ASSERT_NE(many, nullptr);
        EXPECT_EQ(GetAnimationSetHeapScratchCount() - heapBefore, count > stackCount ? 1 : 0);

        ASSERT_EQ(many->transformBindingsCount, small->transformBindingsCount);
        EXPECT_EQ(many->animatedTransformCount, small->animatedTransformCount);
        for (uint32_t i = 0; i < small->transformBindingsCount; ++i)
        {
            EXPECT_EQ(many->transformBindings[i].path, small->transformBindings[i].path);
            EXPECT_EQ(many->transformBindings[i].attribute, small->transformBindings[i].attribute);
        }
        ASSERT_EQ(many->floatBindingsCount, small->floatBindingsCount);
        ASSERT_EQ(many->pptrBindingsCount, small->pptrBindingsCount);
        ASSERT_EQ(many->defaultValuesCount, small->defaultValuesCount);
        for (uint32_t i = 0; i < small->defaultValuesCount; ++i)
            EXPECT_EQ(many->defaultValues[i], small->defaultValues[i]);
        ASSERT_EQ(many->animationSet->m_ClipCount, count);
        // The step is odd, so the samples alternate between the two clips: 0 is compared with the
        // first model, 97 with the second, 194 with the first again. An even step would look at
        // one clip only.
        for (uint32_t i = 0; i < count; i += 97)
        {
            const AnimationSetClip& entry = many->animationSet->m_ClipConstArray[i];
            const AnimationSetClip& model = small->animationSet->m_ClipConstArray[i % 2];
            // The same clip appears many times in the list, yet each occurrence has its own entry
            // with its own index.
            EXPECT_EQ(entry.m_ClipIndex, static_cast<int32_t>(i));
            EXPECT_EQ(entry.m_CurveCount, model.m_CurveCount);
            EXPECT_EQ(Map(entry.m_PositionIndex, 1), Map(model.m_PositionIndex, 1));
            EXPECT_EQ(Map(entry.m_RotationIndex, 1), Map(model.m_RotationIndex, 1));
            EXPECT_EQ(Map(entry.m_FloatIndex, 1), Map(model.m_FloatIndex, 1));
            EXPECT_EQ(Map(entry.m_IntIndex, 1), Map(model.m_IntIndex, 1));
        }
    }
    // The rotation is constant in both with equal values; the position only in one clip, and animated there.
    EXPECT_EQ(small->animatedTransformCount, 1u);
    EXPECT_EQ(small->defaultValuesCount, 4u);
}

// Curve starts and counts are kept in signed sixteen-bit range, at most 32767. A clip beyond that,
// or with a stored index outside -1 to its last curve, is treated like a missing one and reported,
// while the rest of the set is built as usual.
TEST_F(AnimationSetBindingsTest, ClipsWhoseCurvesDoNotFitTheSixteenBitIndicesAreLeftOutWithOneLine)
{
    // The paths start at 1 and rise by one, so sorting leaves the rotations in the order they are
    // listed and binding i starts at curve 4 * i.
    auto rotations = [](int32_t count) {
        std::vector<GenericBinding> bindings;
        for (int32_t i = 0; i < count; ++i)
            bindings.push_back(TransformCurve(static_cast<uint32_t>(i + 1), kRotation));
        return bindings;
    };
    // 8191 rotations and 3 floats: 32767 curves, the most a set maps.
    std::vector<GenericBinding> largest = rotations(8191);
    for (uint32_t i = 0; i < 3; ++i)
        largest.push_back(Curve(114, 0, i));
    // One more float makes 8191 * 4 + 4 = 32768 curves. Its own start, 32767, would still fit in
    // sixteen bits, so it is the number of curves that rules the clip out.
    std::vector<GenericBinding> tooMany = largest;
    tooMany.push_back(Curve(114, 0, 3));

    struct Case
    {
        const char* name;
        std::vector<GenericBinding> bindings;
        uint32_t animatedCurves;
        int32_t storedIndex;  // m_IndexArray[0]
        bool used;
    };
    // Three position curves and one float make four curves, so 3 is the highest index that may be
    // stored and 4 is the first beyond them. The value -1 means that nothing is stored, which
    // makes -2 the first bad value on the other side.
    const std::vector<GenericBinding> small = {TransformCurve(1, kPosition), Curve(114, 0, 9)};
    const Case cases[] = {
        {"32767 curves", largest, 32767, -1, true},
        {"32768 curves", tooMany, 32768, -1, false},
        {"stored index at the last curve", small, 4, 3, true},
        {"stored index past the curves", small, 4, 4, false},
        {"stored index below -1", small, 4, -2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandClip clip(c.bindings, c.animatedCurves, {});
        clip.name = "Wide";
        clip.muscle.m_IndexArray[0] = c.storedIndex;
        HandClip other({TransformCurve(1, kPosition)}, 3, {});
        // Set up just before the build and renewed for each case, so the lines it holds come from
        // this build alone.
        LogCapture log;
        const AnimationSetBindings* set = Build(&noLayers.constant, {&clip, &other});
        ASSERT_NE(set, nullptr);
        // The entry is looked up at its original place, because a clip that is left out keeps its
        // entry and does not shift the clip after it.
        const AnimationSetClip& entry = set->animationSet->m_ClipConstArray[0];
        if (c.used)
        {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_EQ(entry.m_Clip, &clip.muscle);
            // All curves are animated in the cases that are used, so the count equals their
            // number. A stored index of 3 asks for 3 + 1 = 4 curves, which is what the bindings
            // already need.
            EXPECT_EQ(entry.m_CurveCount, static_cast<int32_t>(c.animatedCurves));
        }
        else
        {
            // One line for the whole clip, however many of its bindings are affected.
            EXPECT_EQ(log.Lines().size(), 1u);
            EXPECT_EQ(log.Count("The animation clip 'Wide' has curve indices an animation set cannot map; it is "
                                "left out of the set."),
                      1);
            EXPECT_EQ(entry.m_Clip, nullptr);
            EXPECT_EQ(entry.m_FloatIndex, nullptr);
            EXPECT_EQ(entry.m_CurveCount, 0);
            // Only the other clip's binding is in the set.
            EXPECT_EQ(set->transformBindingsCount, 1u);
            EXPECT_EQ(set->floatBindingsCount, 0u);
        }
        // The other clip is unaffected.
        EXPECT_EQ(set->animationSet->m_ClipConstArray[1].m_CurveCount, 3);
    }
    // The widest clip's last binding starts at 32766.
    HandClip clip(largest, 32767, {});
    const AnimationSetBindings* set = Build(&noLayers.constant, {&clip});
    ASSERT_NE(set, nullptr);
    // The 8191 rotations end at curve 32763, so the floats start at 32764, 32765 and 32766. The
    // last rotation is number 8190 and starts at 8190 * 4 = 32760.
    EXPECT_EQ(set->animationSet->m_ClipConstArray[0].m_FloatIndex[2], 32766);
    EXPECT_EQ(set->animationSet->m_ClipConstArray[0].m_RotationIndex[8190], 32760);
}

// [Clips as assets]

class AnimationSetFromClipsTest : public AnimationSceneTest
{
};

// Goes through the overload that takes clip assets instead of ready-made sources. A clip that has
// bindings but no muscle constant must contribute nothing, just like a reference that points to no
// clip.
TEST_F(AnimationSetFromClipsTest, ClipsWithoutMuscleConstantOrUnresolvedGiveEmptyEntriesAndNoBindings)
{
    auto* clip = Create<AnimationClip>(ClassIDs::AnimationClip);
    clip->SetName("Walk");
    // Gives the clip a binding, so that the count of zero below shows the binding was ignored
    // rather than never there.
    clip->GetBindingConstant().genericBindings.push_back(TransformCurve(1, kPosition));
    ASSERT_EQ(clip->GetMuscleClip(), nullptr);
    HandController controller({nullptr}, {});
    // This test does not use the fixture that frees sets, so it owns the allocator itself and has
    // to destroy the set while the allocator is still in scope.
    KinemarAllocator allocator(kMemAnimation);
    const PPtr<AnimationClip> clips[] = {PPtr<AnimationClip>(clip), PPtr<AnimationClip>()};
    AnimationSetBindings* set = BuildAnimationSetBindings(&controller.constant, clips, 2, allocator);
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->animationSet->m_ClipCount, 2u);
    EXPECT_EQ(set->animationSet->m_ClipConstArray[0].m_Clip, nullptr);
    EXPECT_EQ(set->animationSet->m_ClipConstArray[1].m_Clip, nullptr);
    EXPECT_EQ(set->transformBindingsCount, 0u);
    EXPECT_EQ(set->animationSet->m_BuilderValue, 4);
    EXPECT_EQ(BuildAnimationSetBindings(nullptr, clips, 2, allocator), nullptr);
    DestroyAnimationSetBindings(set, allocator);
    // Destroying a null set has to be accepted and do nothing, so that callers can pass on the
    // result of a build that gave none.
    DestroyAnimationSetBindings(nullptr, allocator);
}
} // namespace
