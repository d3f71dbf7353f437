// Tests of the animator's bindings to the scene over hand-built avatars and animation sets: path hashes, skeleton
// and exposed-transform binding, binding a set with and without a hierarchy (records, root indices, change mask,
// the constant optimization, default values, skeleton triples, root-motion layers), the per-frame writes and the
// destruction callbacks.
#include "animation/bindings/AnimatorBindings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "animation/bindings/AnimationSetBindings.h"
#include "animation/bindings/GenericAnimationBinding.h"
#include "animation/kinemar/AnimationSet.h"
#include "animation/kinemar/AvatarConstant.h"
#include "animation/kinemar/ControllerConstant.h"
#include "animation/kinemar/KinemarAllocator.h"
#include "animation/tests/AnimationEventTestClasses.h"
#include "animation/tests/AnimationSceneFixture.h"
#include "core/Crc32.h"
#include "object/Behaviour.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/Transform.h"
#include "render/Mesh.h"
#include "render/SkinnedMeshRenderer.h"
#include "scripting/MonoBehaviour.h"
#include "serialize/Transfer.h"
#include "shaders/Material.h"
#include "tests/support/LogCapture.h"

// A behaviour with two animatable floats that records the after-load modes it is given.
class LevelProbe : public Behaviour
{
    using Super = Behaviour;

public:
    LevelProbe(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    // The probe takes the Halo identifier, so a binding with that class identifier resolves to it
    // in these tests.
    int32_t GetClassID() const override { return ClassIDs::Halo; }
    void OnAfterLoad(int32_t mode) override
    {
        modes.push_back(mode);
        // The hook is optional, and calling an empty std::function would throw. The mode is
        // recorded first, so it is kept whatever the hook destroys.
        if (onAfterLoad)
            onAfterLoad();
    }
    void AddToManager() override {}
    void RemoveFromManager() override {}

    DECLARE_OBJECT_SERIALIZE()

    float m_Level = 0.0f;
    float m_Tilt = 0.0f;
    // One entry per notice in order of arrival, so a test can check how often the probe was told
    // as well as the mode. Tests clear it before the writes they watch.
    std::vector<int32_t> modes;
    std::function<void()> onAfterLoad;
};

template <class TransferFunction>
void LevelProbe::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Bindings look these fields up by the hash of their names, so renaming a field here means
    // renaming it in the tests' bindings as well.
    TRANSFER(m_Level);
    TRANSFER(m_Tilt);
}

INSTANTIATE_OBJECT_TRANSFER(LevelProbe)
IMPLEMENT_OBJECT_SERIALIZE(LevelProbe)

namespace
{
using kinemar::ValueArray;
using kinemar::ValueArrayConstant;
using kinemar::ValueConstant;
using kinemar::animation::AvatarConstant;
using kinemar::animation::ControllerConstant;
using kinemar::math::xform;
using kinemar::memory::KinemarAllocator;

// Attribute numbers of a transform binding, also seen as the kind of a bound record. They start at
// 1 and must stay consecutive, because HandSet turns them into value types by adding them to
// kPositionValueType and subtracting 1: kScale becomes kPositionValueType + 2.
constexpr uint32_t kPosition = 1;
constexpr uint32_t kRotation = 2;
constexpr uint32_t kScale = 3;

uint32_t Hash(const char* text)
{
    // Paths and attribute names are matched by this CRC32 only. A path joins the names below the
    // root with "/" and leaves out the root's own name, as in "Body/Arm".
    return ComputeCrc32(text);
}

void RegisterLevelProbe()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Halo, sizeof(LevelProbe), &ProduceObject<LevelProbe>);
}

// Serves object references as well as floats: isPPtr 1 marks a reference curve, and script gives
// the MonoScript whose field is meant.
GenericBinding FloatBinding(uint32_t path, int32_t classID, const char* attribute, uint8_t isPPtr = 0,
                            Object* script = nullptr)
{
    GenericBinding binding;
    binding.path = path;
    // The binding holds the class identifier in 16 bits, so a value above 65535 would be cut off
    // here.
    binding.classID = static_cast<uint16_t>(classID);
    binding.attribute = Hash(attribute);
    binding.isPPtrCurve = isPPtr;
    binding.script = PPtr<Object>(script);
    return binding;
}

// An avatar of nodes given by (path, parent), with optional name identifiers, human bones and poses.
struct HandAvatar
{
    // A node's place in the list is its index, and parents, humanBones and rootMotionBone all
    // refer to nodes by it. The root has parent -1.
    HandAvatar(const std::vector<std::pair<const char*, int32_t>>& nodeList, std::vector<int32_t> humanBones,
               int32_t rootMotionBone = -1)
        : human(std::move(humanBones))
    {
        for (const auto& [path, parent] : nodeList)
        {
            kinemar::skeleton::Node node;
            node.m_ParentId = parent;
            nodes.push_back(node);
            // The identifier is the hash of the whole path as given. Nothing derives it from the
            // parent index, so the path and the parent have to agree in the test's own list:
            // "Body/Arm" must name the index of "Body".
            ids.push_back(Hash(path));
        }
        // Name identifiers start equal to the skeleton identifiers. Tests that need to tell the
        // two lookups apart change one of the lists afterwards.
        names = ids;
        poses.resize(nodes.size());
        Link();
        constant.m_RootMotionBoneIndex = rootMotionBone;
    }
    // The constant points into this object's own vectors and members, so a copy would go on
    // pointing at the original. HandSet and HandLayers forbid copying for the same reason.
    HandAvatar(const HandAvatar&) = delete;
    HandAvatar& operator=(const HandAvatar&) = delete;

    // Takes all counts and pointers from the vectors again. Assigning a whole list, as with ids =
    // {...}, can move its storage, so this has to run before the avatar is bound. Changing a
    // single element in place leaves the pointers valid.
    void Link()
    {
        skeleton.m_Count = skeleton.m_IDCount = static_cast<uint32_t>(nodes.size());
        skeleton.m_Node.Set(nodes.data());
        skeleton.m_ID.Set(ids.data());
        pose.m_Count = static_cast<uint32_t>(poses.size());
        pose.m_X.Set(poses.data());
        constant.m_AvatarSkeleton.Set(&skeleton);
        constant.m_AvatarSkeletonPose.Set(&pose);
        constant.m_SkeletonNameIDCount = static_cast<uint32_t>(names.size());
        // An empty list is passed as null with a count of 0, since data() of an empty vector need
        // not be null.
        constant.m_SkeletonNameIDArray.Set(names.empty() ? nullptr : names.data());
        constant.m_HumanSkeletonIndexCount = static_cast<uint32_t>(human.size());
        constant.m_HumanSkeletonIndexArray.Set(human.empty() ? nullptr : human.data());
    }

    std::vector<kinemar::skeleton::Node> nodes;
    std::vector<uint32_t> ids;
    std::vector<uint32_t> names;
    std::vector<int32_t> human;
    std::vector<xform> poses;
    kinemar::skeleton::Skeleton skeleton;
    kinemar::skeleton::SkeletonPose pose;
    AvatarConstant constant;
};

// An animation set as the set builder leaves it: float, reference and transform bindings (animated transforms
// first, then the constant ones with their stored values), the value constant over them in that order, and the
// links of float values to controller parameters.
struct HandSet
{
    // The first `animated` transform bindings change over time and the rest are constant.
    // constantValues holds only the constant ones, in binding order and without gaps: three floats
    // for a position or scale, four for a rotation.
    HandSet(std::vector<GenericBinding> floatList, std::vector<GenericBinding> referenceList,
            std::vector<TransformBinding> transformList, uint32_t animated, std::vector<float> constantValues)
        : floatBindings(std::move(floatList)), referenceBindings(std::move(referenceList)),
          transformBindings(std::move(transformList)), defaults(std::move(constantValues))
    {
        // One running index per attribute. Attributes start at 1, so entry 0 stays unused.
        uint32_t counts[4] = {0, 0, 0, 0};
        for (size_t i = 0; i < floatBindings.size(); ++i)
            values.push_back(ValueConstant{floatBindings[i].attribute, 0, kinemar::kFloatValueType,
                                           static_cast<uint32_t>(i)});
        for (size_t i = 0; i < referenceBindings.size(); ++i)
            values.push_back(ValueConstant{referenceBindings[i].attribute, 0, kinemar::kIntValueType,
                                           static_cast<uint32_t>(i)});
        // Each kind is numbered on its own, so the bindings arm position, root rotation, leg
        // position get the indices 0, 0 and 1. These are the slots the value arrays are read and
        // written by.
        for (const TransformBinding& binding : transformBindings)
            values.push_back(ValueConstant{binding.path, 0, kinemar::kPositionValueType + binding.attribute - 1,
                                           counts[binding.attribute]++});
        valueConstant.m_Count = static_cast<uint32_t>(values.size());
        valueConstant.m_ValueArray.Set(values.empty() ? nullptr : values.data());
        runtime.m_DynamicFullValuesConstant = &valueConstant;
        set.floatBindingsCount = static_cast<uint32_t>(floatBindings.size());
        // The set keeps plain addresses into the vectors, so the lists must not grow after
        // construction.
        set.floatBindings = floatBindings.data();
        set.pptrBindingsCount = static_cast<uint32_t>(referenceBindings.size());
        set.pptrBindings = referenceBindings.data();
        set.animatedTransformCount = animated;
        set.transformBindingsCount = static_cast<uint32_t>(transformBindings.size());
        set.transformBindings = transformBindings.data();
        set.defaultValuesCount = static_cast<uint32_t>(defaults.size());
        set.defaultValues = defaults.data();
        set.animationSet = &runtime;
    }
    HandSet(const HandSet&) = delete;
    HandSet& operator=(const HandSet&) = delete;

    // Float value `value` drives controller parameter `parameter`.
    void LinkParameters(std::vector<int32_t> links)
    {
        // The list is indexed by parameter and holds float value numbers, with -1 where nothing
        // drives the parameter: {-1, 2} lets float value 2 drive parameter 1. It is kept in a
        // member because the runtime set stores only its address.
        parameterLinks = std::move(links);
        runtime.m_AdditionalCount = static_cast<uint32_t>(parameterLinks.size());
        runtime.m_AdditionalIndexArray = parameterLinks.data();
    }

    std::vector<GenericBinding> floatBindings;
    std::vector<GenericBinding> referenceBindings;
    std::vector<TransformBinding> transformBindings;
    std::vector<float> defaults;
    std::vector<ValueConstant> values;
    std::vector<int32_t> parameterLinks;
    ValueArrayConstant valueConstant;
    kinemar::animation::AnimationSet runtime;
    AnimationSetBindings set;
};

// A controller of layers masked by (path hash, weight) lists, and float parameters with defaults.
struct HandLayers
{
    HandLayers(const std::vector<std::vector<kinemar::skeleton::SkeletonMaskElement>>& layerMasks,
               std::vector<float> parameterDefaults)
        : elements(layerMasks), defaults(std::move(parameterDefaults))
    {
        // All three vectors reach their final size before an address is taken from them. Growing
        // one inside the loop could move its elements and leave the earlier pointers dangling.
        masks.resize(elements.size());
        layers.resize(elements.size());
        layerPointers.resize(elements.size());
        for (size_t i = 0; i < elements.size(); ++i)
        {
            masks[i].m_Count = static_cast<uint32_t>(elements[i].size());
            masks[i].m_Data.Set(elements[i].empty() ? nullptr : elements[i].data());
            layers[i].m_SkeletonMask.Set(&masks[i]);
            layerPointers[i].Set(&layers[i]);
        }
        // Parameters store their defaults in reverse order, so an index mix-up shows.
        for (size_t i = 0; i < defaults.size(); ++i)
            parameters.push_back(ValueConstant{static_cast<uint32_t>(100 + i), 0, kinemar::kFloatValueType,
                                               static_cast<uint32_t>(defaults.size() - 1 - i)});
        // With defaults {4, 6.5}, parameter 0 has index 1 and parameter 1 has index 0, while
        // stored is {6.5, 4}. Going through the index gives each parameter its own default;
        // reading stored by parameter number would swap them.
        stored.assign(defaults.rbegin(), defaults.rend());
        parameterConstant.m_Count = static_cast<uint32_t>(parameters.size());
        parameterConstant.m_ValueArray.Set(parameters.empty() ? nullptr : parameters.data());
        defaultArray.m_FloatCount = static_cast<uint32_t>(stored.size());
        defaultArray.m_FloatValues.Set(stored.empty() ? nullptr : stored.data());
        constant.m_LayerCount = static_cast<uint32_t>(layers.size());
        constant.m_LayerArray.Set(layerPointers.empty() ? nullptr : layerPointers.data());
        constant.m_Values.Set(&parameterConstant);
        constant.m_DefaultValues.Set(&defaultArray);
    }
    HandLayers(const HandLayers&) = delete;
    HandLayers& operator=(const HandLayers&) = delete;

    std::vector<std::vector<kinemar::skeleton::SkeletonMaskElement>> elements;
    std::vector<float> defaults;  // by parameter
    std::vector<float> stored;
    std::vector<kinemar::skeleton::SkeletonMask> masks;
    std::vector<kinemar::animation::LayerConstant> layers;
    std::vector<kinemar::OffsetPtr<kinemar::animation::LayerConstant>> layerPointers;
    std::vector<ValueConstant> parameters;
    ValueArrayConstant parameterConstant;
    ValueArray defaultArray;
    ControllerConstant constant;
};

// Gives each test a fresh scene and owns whatever is bound through its helpers. A test gets plain
// pointers from BindHierarchy, BindSkeleton, Keep and Values and must not destroy them itself.
class AnimatorBindingsTest : public AnimationSceneTest
{
protected:
    void SetUp() override
    {
        AnimationSceneTest::SetUp();
        // Arm is made before Leg, so the depth-first order is Hero, Body, Arm, Hand, Leg, which
        // the path test relies on. Hero is the root the sets are bound to, so its name appears in
        // no path.
        hero = MakeGameObject("Hero");
        body = MakeGameObject("Body", T(hero));
        arm = MakeGameObject("Arm", T(body));
        hand = MakeGameObject("Hand", T(arm));
        leg = MakeGameObject("Leg", T(body));
    }
    void TearDown() override
    {
        // Bound objects are released while the scene still exists, before the base class ends it.
        // The locals of the test body are already gone at this point, and a bound set still holds
        // the address of its animation set, so destroying it must not follow that pointer.
        for (BoundAnimationSet* bound : boundSets)
            DestroyBoundAnimationSet(bound, allocator);
        for (AvatarSkeletonBinding* binding : skeletons)
            DestroyAvatarSkeletonBinding(binding, allocator);
        AnimationSceneTest::TearDown();
    }
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = AnimationSceneTest::HandOverExtraClasses();
        HandOverAssetClasses(classes);
        // The callbacks are set before the identifier joins the list handed back, so the class is
        // registered with the rest of the core classes.
        SetCoreClassCallbacks(ClassIDs::Halo, {&RegisterLevelProbe, nullptr, nullptr, nullptr});
        classes.push_back(ClassIDs::Halo);
        return classes;
    }
    static Transform* T(::GameObject* gameObject) { return gameObject->FindTransform(); }
    LevelProbe* AddProbe(::GameObject* gameObject)
    {
        // The cast holds because this fixture registers LevelProbe as the class behind the Halo
        // identifier.
        return static_cast<LevelProbe*>(AddComponent(gameObject, ClassIDs::Halo));
    }
    BoundAnimationSet* BindHierarchy(const HandSet& set, bool optimize, const AvatarConstant* avatar = nullptr,
                                     const ControllerConstant* controller = nullptr)
    {
        // The optimization is a parameter here because tests compare both settings. Null is passed
        // on to the test and not recorded, so TearDown only sees real sets.
        BoundAnimationSet* bound =
            BindAnimationSetToHierarchy(set.set, *T(hero), avatar, controller, optimize, allocator);
        if (bound != nullptr)
            boundSets.push_back(bound);
        return bound;
    }
    BoundAnimationSet* BindSkeleton(const HandSet& set, const AvatarConstant& avatar,
                                    const ControllerConstant* controller = nullptr)
    {
        // This layout is always bound with the optimization on, so trailing constants that equal
        // the avatar's pose are dropped.
        BoundAnimationSet* bound = BindAnimationSetToSkeleton(set.set, *T(hero), &avatar, controller, true, allocator);
        if (bound != nullptr)
            boundSets.push_back(bound);
        return bound;
    }
    // Hands the binding straight back, so a bind call can be wrapped in it where its result is
    // used.
    AvatarSkeletonBinding* Keep(AvatarSkeletonBinding* binding)
    {
        if (binding != nullptr)
            skeletons.push_back(binding);
        return binding;
    }
    // Evaluated values for a bound set's workspace constant.
    ValueArray* Values(const BoundAnimationSet& bound)
    {
        // The array is sized by the bound set's own constant, which leaves out dropped values, and
        // not by the HandSet's. It starts with zeros, so a test fills in the values it wants
        // written.
        ValueArray* values = kinemar::CreateValueArray(*bound.workspace.valueConstant, allocator);
        valueArrays.emplace_back(values, [this](ValueArray* v) { kinemar::DestroyValueArray(v, allocator); });
        return values;
    }
    static void ExpectVector(const Vector3f& actual, float x, float y, float z)
    {
        EXPECT_FLOAT_EQ(actual.x, x);
        EXPECT_FLOAT_EQ(actual.y, y);
        EXPECT_FLOAT_EQ(actual.z, z);
    }

    // Declared ahead of valueArrays, whose deleters use it. Members are destroyed in reverse
    // order, so the allocator outlives the arrays.
    KinemarAllocator allocator{kMemAnimation};
    ::GameObject* hero = nullptr;
    ::GameObject* body = nullptr;
    ::GameObject* arm = nullptr;
    ::GameObject* hand = nullptr;
    ::GameObject* leg = nullptr;
    std::vector<BoundAnimationSet*> boundSets;
    std::vector<AvatarSkeletonBinding*> skeletons;
    std::vector<std::unique_ptr<ValueArray, std::function<void(ValueArray*)>>> valueArrays;
};
} // namespace

// [Paths]

TEST_F(AnimatorBindingsTest, PathsAreCollectedDepthFirstWithTheRootAtZeroAndStepwiseHashesOfTheJoinedNames)
{
    std::vector<TransformPathEntry> paths;
    // With null as the second argument there are no nodes to look up, so each skeletonIndex stays
    // -1 even though the lookup is asked for.
    CollectTransformPaths(*T(hero), nullptr, kLookupSkeletonNodes, paths);
    const std::vector<std::pair<Transform*, uint32_t>> expected = {
        {T(hero), 0u}, {T(body), Hash("Body")}, {T(arm), Hash("Body/Arm")}, {T(hand), Hash("Body/Arm/Hand")},
        {T(leg), Hash("Body/Leg")}};
    ASSERT_EQ(paths.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(paths[i].transform, expected[i].first);
        EXPECT_EQ(paths[i].pathHash, expected[i].second);
        EXPECT_EQ(paths[i].skeletonIndex, -1);
    }
    // Step by step: the root's start state, no separator after it, "/" before every deeper name.
    uint32_t state = AppendPathName(CRC32Begin(), true, "Body");
    // The state stays open between names, so a child goes on from its parent's state without
    // hashing the whole path again. CRC32End turns such a state into the hash that bindings use.
    state = AppendPathName(state, false, "Arm");
    EXPECT_EQ(CRC32End(state), Hash("Body/Arm"));
    // Treating a child of the root as a deeper one hashes "/Body", which matches no binding.
    EXPECT_NE(CRC32End(AppendPathName(CRC32Begin(), false, "Body")), Hash("Body"));
}

TEST_F(AnimatorBindingsTest, OfTwoSiblingsWithOneNameTheFirstInDepthFirstOrderTakesTheBinding)
{
    ::GameObject* twin = MakeGameObject("Arm", T(body));
    T(arm)->SetLocalPosition(Vector3f(1, 0, 0));
    T(twin)->SetLocalPosition(Vector3f(2, 0, 0));
    HandSet set({}, {}, {{Hash("Body/Arm"), kPosition}}, 1, {});
    BoundAnimationSet* bound = BindHierarchy(set, false);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->transforms.size(), 1u);
    EXPECT_EQ(bound->transforms[0].target, T(arm)->GetInstanceID());
    // The twin would give 2, so this shows that the default is read from the same transform that
    // the record targets.
    EXPECT_FLOAT_EQ(bound->workspace.defaultValues->m_PositionValues[0], 1.0f);
}

// [Skeleton]

TEST_F(AnimatorBindingsTest, HumanBonesAndTheAncestorsOfTheFirstBindAndOtherNodesStayEmpty)
{
    // 0 root, 1 Body (hips, the first human bone), 2 Body/Arm (human), 3 Body/Leg (not human), 4 Body/Gone
    // (human, no transform), 5 Body/Arm/Hand (human).
    HandAvatar avatar({{"", -1}, {"Body", 0}, {"Body/Arm", 1}, {"Body/Leg", 1}, {"Body/Gone", 1},
                       {"Body/Arm/Hand", 2}},
                      {1, 2, -1, 4, 5});
    // The root's identifier is the empty path's hash, 0.
    avatar.ids[0] = 0;
    avatar.Link();
    AvatarSkeletonBinding* binding = Keep(BindAvatarSkeleton(*T(hero), avatar.constant, allocator));
    ASSERT_NE(binding, nullptr);
    // The root binds as the parent of the first human bone. Leg is not human and Gone has no
    // transform, so both hold 0, and the -1 in the human list marks nothing. Entries keep their
    // node's index, so an empty one is never left out.
    const std::vector<InstanceID> expected = {T(hero)->GetInstanceID(), T(body)->GetInstanceID(),
                                              T(arm)->GetInstanceID(), 0, 0, T(hand)->GetInstanceID()};
    EXPECT_EQ(binding->nodeTransforms, expected);
    EXPECT_EQ(binding->boundFlags, 3u);

    // No human bone: nothing is marked, nothing binds, and the flag word stays 0.
    HandAvatar generic({{"", -1}, {"Body", 0}}, {});
    AvatarSkeletonBinding* none = Keep(BindAvatarSkeleton(*T(hero), generic.constant, allocator));
    EXPECT_EQ(none->nodeTransforms, (std::vector<InstanceID>{0, 0}));
    EXPECT_EQ(none->boundFlags, 0u);

    // A destroyed bone's node becomes empty; the others stay.
    DestroyGameObjectHierarchy(*arm);
    // Hand goes with its parent, so nodes 2 and 5 are both emptied. The existing binding is
    // updated in place, without being bound again.
    const std::vector<InstanceID> afterDestroy = {T(hero)->GetInstanceID(), T(body)->GetInstanceID(), 0, 0, 0, 0};
    EXPECT_EQ(binding->nodeTransforms, afterDestroy);
}

TEST_F(AnimatorBindingsTest, ExposedTransformsAreDirectChildrenFoundByNameOrBySkinnedRootBone)
{
    ::GameObject* skin = MakeGameObject("Skin", T(hero));
    ::GameObject* stray = MakeGameObject("Stray", T(hero));
    // Names: 0 "", 1 Body, 2 Skin, 3 Body/Arm; skeleton identifiers differ from the names for node 2 so the root
    // bone lookup (by skeleton identifier) is told apart from the name lookup.
    HandAvatar avatar({{"", -1}, {"Body", 0}, {"Skin", 0}, {"Body/Arm", 1}}, {});
    avatar.ids = {0, Hash("Body"), Hash("Hips"), Hash("Body/Arm")};
    avatar.names[0] = 0;
    avatar.Link();
    auto* mesh = Create<Mesh>(ClassIDs::Mesh);
    // "Hips" is only found among the skeleton identifiers, at node 2, while that node's name
    // identifier is still "Skin".
    mesh->m_RootBoneNameHash = Hash("Hips");
    auto* renderer = static_cast<SkinnedMeshRenderer*>(AddComponent(skin, ClassIDs::SkinnedMeshRenderer));
    renderer->SetMesh(mesh);

    AvatarSkeletonBinding* binding = Keep(BindExposedTransforms(*T(hero), avatar.constant, allocator));
    ASSERT_NE(binding, nullptr);
    ASSERT_EQ(binding->exposed.size(), 2u);  // Stray has no node; Arm is not a direct child
    EXPECT_EQ(binding->exposed[0].transform, T(body)->GetInstanceID());
    EXPECT_EQ(binding->exposed[0].nameIDIndex, 1);
    EXPECT_EQ(binding->exposed[0].skeletonIndex, 1);
    EXPECT_EQ(binding->exposed[1].transform, T(skin)->GetInstanceID());
    EXPECT_EQ(binding->exposed[1].nameIDIndex, 2);
    EXPECT_EQ(binding->exposed[1].skeletonIndex, 2);

    // A root bone the skeleton lacks leaves the name's node.
    mesh->m_RootBoneNameHash = Hash("Nowhere");
    avatar.names[2] = Hash("Body/Arm");  // Skin's name now points at node 3
    avatar.names[3] = Hash("Skin");
    AvatarSkeletonBinding* byName = Keep(BindExposedTransforms(*T(hero), avatar.constant, allocator));
    ASSERT_EQ(byName->exposed.size(), 2u);
    // The name "Skin" now sits at index 3. "Nowhere" matches no skeleton identifier, so that index
    // also serves as the node, and both numbers move from 2 to 3.
    EXPECT_EQ(byName->exposed[1].nameIDIndex, 3);
    EXPECT_EQ(byName->exposed[1].skeletonIndex, 3);
    (void)stray;

    // The global pose of each node goes to its exposed transform, in world space.
    avatar.poses[1].t = {1, 2, 3, 0};
    avatar.poses[1].q = {0, 0, 2, 0};  // not normalized: 180 degrees about z once normalized
    avatar.poses[3].t = {-4, 0.5f, 0, 0};
    // Hero is moved before the poses are applied to tell world space from local space: Body must
    // land at (1, 2, 3), while a local write would put it at (11, 2, 3).
    T(hero)->SetLocalPosition(Vector3f(10, 0, 0));
    // This binding pairs Body with node 1 and Skin with node 3, so Skin takes the pose set for
    // index 3 although the avatar first named node 2 for it.
    ApplyExposedTransforms(*byName, avatar.pose);
    ExpectVector(T(body)->GetWorldPosition(), 1, 2, 3);
    EXPECT_NEAR(T(body)->GetWorldRotation().z, 1.0f, 1e-6f);
    ExpectVector(T(skin)->GetWorldPosition(), -4, 0.5f, 0);
    ExpectVector(T(hero)->GetWorldPosition(), 10, 0, 0);
}

// [Binding a set with a hierarchy]

TEST_F(AnimatorBindingsTest, TransformRecordsCarryKindsIndicesRootIndicesAndTheChangeMask)
{
    HandSet set({}, {},
                {{Hash("Body/Arm"), kPosition}, {0, kRotation}, {Hash("Missing"), kPosition}, {0, kPosition},
                 {Hash("Body/Leg"), kRotation}},
                5, {});
    BoundAnimationSet* bound = BindHierarchy(set, true);
    ASSERT_NE(bound, nullptr);
    ASSERT_EQ(bound->transformCount, 5u);
    const InstanceID root = T(hero)->GetInstanceID();
    const std::vector<std::pair<uint32_t, InstanceID>> expected = {
        {kPosition, T(arm)->GetInstanceID()}, {kRotation, root}, {kPosition, 0}, {kPosition, root},
        {kRotation, T(leg)->GetInstanceID()}};
    // Positions count arm 0, missing 1, root 2, and rotations count root 0, leg 1. The unmatched
    // binding still uses up an index; skipping it would make the root read the missing transform's
    // value.
    const int32_t expectedIndex[] = {0, 0, 1, 2, 1};
    for (size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(bound->transforms[i].kind, expected[i].first);
        EXPECT_EQ(bound->transforms[i].target, expected[i].second);
        EXPECT_EQ(bound->transforms[i].kindIndex, expectedIndex[i]);
    }
    // Root indices count within a kind, not over the records: the root position is record 3 but
    // position value 2. A kind the root has no binding for gives -1.
    EXPECT_EQ(bound->rootPositionIndex, 2);
    EXPECT_EQ(bound->rootRotationIndex, 0);
    EXPECT_EQ(bound->rootScaleIndex, -1);
    EXPECT_TRUE(HasRootTransformBinding(*bound));
    EXPECT_EQ(bound->transformChangeMask, 3u);
    EXPECT_FALSE(bound->hasRectTransform);

    HandSet scaled({}, {}, {{Hash("Body"), kScale}}, 1, {});
    // A single bound scale gives 11, which is 3 with 8 added; 8 is also the change bit that a
    // scale write leaves pending in the transform write test.
    EXPECT_EQ(BindHierarchy(scaled, true)->transformChangeMask, 11u);
    HandSet unbound({}, {}, {{Hash("Nobody"), kScale}}, 1, {});
    BoundAnimationSet* none = BindHierarchy(unbound, true);
    // A set that matches nothing still binds. Its record has no target and adds nothing to the
    // mask.
    EXPECT_EQ(none->transformChangeMask, 0u);
    EXPECT_FALSE(HasRootTransformBinding(*none));
}

TEST_F(AnimatorBindingsTest, TrailingConstantsEqualToTheSceneAreDroppedAndADifferingOneKeepsAllBeforeIt)
{
    T(arm)->SetLocalPosition(Vector3f(1, 2, 3));
    T(leg)->SetLocalScale(Vector3f(2, 2, 2));
    T(body)->SetLocalRotation(Quaternionf(0, 0, 0, 1));
    struct Case
    {
        const char* name;
        // Ten floats without padding: three for the position, four for the rotation and three for
        // the scale.
        std::vector<float> stored;  // arm position, body rotation, leg scale
        // The animated leg position always counts, so 1 is the least. Only constants after the
        // last differing one go: when the body rotation differs and the leg scale matches, the
        // animated record, the arm and the body remain, which makes 3, although the arm equals the
        // scene.
        uint32_t written;
        bool allSkipped;
    };
    // The rows bracket the tolerance: a difference of 9e-6 counts as equal, one of 2e-5 does not.
    // One differing component is enough to keep the whole value.
    const Case cases[] = {
        {"all equal", {1, 2, 3, 0, 0, 0, 1, 2, 2, 2}, 1, true},
        {"equal within the tolerance", {1 + 9e-6f, 2, 3, 0, 0, 0, 1, 2, 2, 2 - 9e-6f}, 1, true},
        {"last differs", {1, 2, 3, 0, 0, 0, 1, 2, 2, 2.5f}, 4, false},
        {"middle differs by the tolerance", {1, 2, 3, 0, 0, 2e-5f, 1, 2, 2, 2}, 3, false},
        {"first differs", {1, 2, 3.5f, 0, 0, 0, 1, 2, 2, 2}, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        HandSet set({}, {},
                    {{Hash("Body/Leg"), kPosition}, {Hash("Body/Arm"), kPosition}, {Hash("Body"), kRotation},
                     {Hash("Body/Leg"), kScale}},
                    1, c.stored);
        BoundAnimationSet* bound = BindHierarchy(set, true);
        ASSERT_NE(bound, nullptr);
        EXPECT_EQ(bound->transformCount, c.written);
        EXPECT_EQ(bound->allConstantsSkipped, c.allSkipped);
        // The workspace holds only the written values.
        EXPECT_EQ(bound->workspace.valueConstant->m_Count, c.written);
        // Without the optimization everything is written.
        EXPECT_EQ(BindHierarchy(set, false)->transformCount, 4u);
    }
    // An unmatched constant binding is never compared.
    HandSet unmatched({}, {}, {{Hash("Body/Leg"), kPosition}, {Hash("Gone"), kPosition}}, 1, {9, 9, 9});
    // "Gone" has no transform to compare with, so its stored 9s don't hold it back, and only the
    // animated leg position is left.
    EXPECT_EQ(BindHierarchy(unmatched, true)->transformCount, 1u);
}

TEST_F(AnimatorBindingsTest, DefaultsComeFromTheSceneThePropertiesAndTheControllerParameters)
{
    T(arm)->SetLocalPosition(Vector3f(1, 2, 3));
    T(leg)->SetLocalPosition(Vector3f(-1, 0, 4));
    T(body)->SetLocalScale(Vector3f(2, 3, 4));
    LevelProbe* probe = AddProbe(arm);
    probe->m_Level = 0.75f;
    probe->m_Tilt = -2.0f;
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* behaviour = AddScriptComponent(leg, script);
    Material* look = Material::NewMaterial(0, kMemBaseObject);
    const GenericBinding lookBinding = FloatBinding(Hash("Body/Leg"), ClassIDs::MonoBehaviour, "m_Look", 1, script);
    BoundProperty setUp;
    // The field gets its material through a binding of its own before the set is bound. The
    // default read later is then a real instance identifier and not the 0 of an empty reference.
    ASSERT_EQ(BindObjectReferenceCurve(GetAnimationBindingCache(), lookBinding, *T(leg), setUp), ClassIDs::Material);
    ASSERT_TRUE(SetBoundObjectReferenceValue(setUp, look->GetInstanceID()));

    // Floats: the probe's tilt and level, then an animator parameter curve, then one that binds to nothing.
    GenericBinding parameter = FloatBinding(0, ClassIDs::Animator, "Speed");
    // Tilt comes before level, against the order of the fields, so the defaults must follow the
    // bindings. The last path, "Body/Hand", doesn't exist because Hand lies under Arm, and that
    // leaves the float unbound.
    HandSet set({FloatBinding(Hash("Body/Arm"), ClassIDs::Halo, "m_Tilt"),
                 FloatBinding(Hash("Body/Arm"), ClassIDs::Halo, "m_Level"), parameter,
                 FloatBinding(Hash("Body/Hand"), ClassIDs::Halo, "m_Level")},
                {lookBinding},
                {{Hash("Body/Leg"), kPosition}, {Hash("Body/Arm"), kPosition}, {Hash("Body"), kScale}}, 3, {});
    // Parameter 1 (default 6.5) is driven by float value 2; parameter 0 by nothing.
    set.LinkParameters({-1, 2});
    HandLayers layers({}, {4.0f, 6.5f});
    BoundAnimationSet* bound = BindHierarchy(set, true, nullptr, &layers.constant);
    ASSERT_NE(bound, nullptr);
    const ValueArray& defaults = *bound->workspace.defaultValues;
    ASSERT_EQ(defaults.m_PositionCount, 2u);
    // Leg is bound first, so its position fills slot 0 and the arm's slot 1, with three floats to
    // a slot.
    const float positions[] = {-1, 0, 4, 1, 2, 3};
    for (int i = 0; i < 6; ++i)
        EXPECT_FLOAT_EQ(defaults.m_PositionValues[static_cast<uint32_t>(i)], positions[i]) << i;
    ASSERT_EQ(defaults.m_ScaleCount, 1u);
    EXPECT_FLOAT_EQ(defaults.m_ScaleValues[0], 2.0f);
    EXPECT_FLOAT_EQ(defaults.m_ScaleValues[2], 4.0f);
    ASSERT_EQ(defaults.m_FloatCount, 4u);
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[0], -2.0f);
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[1], 0.75f);
    // Parameter 1 is linked to float value 2. Its constant has index 0, and the stored default
    // there is 6.5; using the parameter number as the index would give 4.
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[2], 6.5f);
    // An unbound float has nothing to read a default from and gets 0.
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[3], 0.0f);
    ASSERT_EQ(defaults.m_IntCount, 1u);
    EXPECT_EQ(defaults.m_IntValues[0], look->GetInstanceID());
    // The bound records came through the binding cache.
    EXPECT_EQ(bound->floats[1].target, probe);
    // The record holds the address of the field itself, so it is only valid while the probe lives.
    // Destroying the probe therefore has to clear the record.
    EXPECT_EQ(bound->floats[1].value, reinterpret_cast<uintptr_t>(&probe->m_Level));
    EXPECT_EQ(bound->floats[3].kind, kBoundPropertyUnbound);
    EXPECT_EQ(bound->references[0].target, behaviour);
}

TEST_F(AnimatorBindingsTest, WorkspaceTriplesIndexEachNodesValuesAndLayersFlagTheRootMotionBone)
{
    // Nodes 0 root, 1 Body, 2 Body/Arm; the root-motion bone is node 1.
    HandAvatar avatar({{"", -1}, {"Body", 0}, {"Body/Arm", 1}}, {}, 1);
    avatar.ids[0] = 0;
    avatar.Link();
    HandSet set({}, {},
                {{Hash("Body/Arm"), kRotation}, {Hash("Body"), kPosition}, {Hash("Body/Arm"), kPosition},
                 {Hash("Body"), kRotation}, {Hash("Body/Leg"), kScale}},
                5, {});
    // Layer 0 lists Body with weight; layer 1 lists it at 0 (the first entry decides); layer 2 not at all;
    // layer 3 has no entries.
    HandLayers layers({{{Hash("Body"), 0.5f}},
                       {{Hash("Body"), 0.0f}, {Hash("Body"), 1.0f}},
                       {{0, 1.0f}, {Hash("Body/Arm"), 1.0f}},
                       {}},
                      {});
    BoundAnimationSet* bound = BindHierarchy(set, false, &avatar.constant, &layers.constant);
    ASSERT_NE(bound, nullptr);
    const std::vector<SkeletonValueTriple>& triples = bound->workspace.skeletonTriples;
    ASSERT_EQ(triples.size(), 3u);
    // There is one triple per skeleton node, with an index within each kind or -1 where the set
    // has no value. The arm's rotation is listed first and gets rotation 0, while its position
    // follows Body's and gets position 1. Leg's scale has no node, so it shows up in no triple.
    EXPECT_EQ(triples[0].position, -1);
    EXPECT_EQ(triples[1].position, 0);
    EXPECT_EQ(triples[1].rotation, 1);
    EXPECT_EQ(triples[1].scale, -1);
    EXPECT_EQ(triples[2].position, 1);
    EXPECT_EQ(triples[2].rotation, 0);
    EXPECT_EQ(bound->workspace.layerRootMotion, (std::vector<uint8_t>{1, 0, 0, 0}));
    // The workspace keeps the addresses of the avatar, the controller and the animation set, so
    // all three must outlive any use of the bound set.
    EXPECT_EQ(bound->workspace.avatar, &avatar.constant);
    EXPECT_EQ(bound->workspace.controller, &layers.constant);
    EXPECT_EQ(bound->workspace.animationSet, &set.runtime);

    // Without a root-motion bone the root's identifier 0 is looked for.
    HandAvatar plain({{"", -1}, {"Body", 0}}, {});
    plain.ids[0] = 0;
    plain.Link();
    BoundAnimationSet* rootMotion = BindHierarchy(set, false, &plain.constant, &layers.constant);
    // Among the same layers only layer 2 lists identifier 0, so the flag moves there from layer 0.
    EXPECT_EQ(rootMotion->workspace.layerRootMotion, (std::vector<uint8_t>{0, 0, 1, 0}));
}

TEST_F(AnimatorBindingsTest, SkeletonLayoutTakesDefaultsFromThePoseAndBindsPropertiesThroughTheNodes)
{
    ::GameObject* skin = MakeGameObject("Skin", T(hero));
    LevelProbe* probe = AddProbe(skin);
    probe->m_Level = 3.0f;
    // Node 2 has the skeleton identifier of the path "Body/Arm" but is exposed under the name "Skin".
    HandAvatar avatar({{"", -1}, {"Body", 0}, {"Body/Arm", 1}}, {});
    avatar.ids[0] = 0;
    avatar.names = {0, Hash("Body"), Hash("Skin")};
    avatar.poses[1].t = {1, 2, 3, 0};
    avatar.poses[2].t = {4, 5, 6, 0};
    avatar.poses[2].q = {0, 1, 0, 0};
    avatar.Link();
    // Arm's position is constant and equal to the pose: dropped.
    HandSet set({FloatBinding(Hash("Body/Arm"), ClassIDs::Halo, "m_Level")}, {},
                {{Hash("Body/Arm"), kRotation}, {Hash("Body"), kPosition}, {Hash("Body/Arm"), kPosition}}, 2,
                {4, 5, 6});
    BoundAnimationSet* bound = BindSkeleton(set, avatar.constant);
    ASSERT_NE(bound, nullptr);
    // This layout makes no transform records. The animated values are reached through the skeleton
    // triples instead.
    EXPECT_EQ(bound->transformCount, 0u);
    EXPECT_TRUE(bound->transforms.empty());
    EXPECT_TRUE(bound->allConstantsSkipped);
    // One float and the two animated transforms remain; the dropped arm position is not counted.
    EXPECT_EQ(bound->workspace.valueConstant->m_Count, 3u);
    EXPECT_EQ(bound->workspace.skeletonTriples[2].rotation, 0);
    EXPECT_EQ(bound->workspace.skeletonTriples[2].position, -1);  // dropped
    EXPECT_EQ(bound->workspace.skeletonTriples[1].position, 0);
    const ValueArray& defaults = *bound->workspace.defaultValues;
    // Position 0 belongs to Body and comes from the pose of node 1, not from the scene object.
    EXPECT_FLOAT_EQ(defaults.m_PositionValues[0], 1.0f);
    EXPECT_FLOAT_EQ(defaults.m_PositionValues[2], 3.0f);
    EXPECT_FLOAT_EQ(defaults.m_RotationValues[1], 1.0f);
    EXPECT_FLOAT_EQ(defaults.m_RotationValues[3], 0.0f);
    // The float binding's path names node 2, whose collected entry is Skin.
    EXPECT_EQ(bound->floats[0].target, probe);
    EXPECT_FLOAT_EQ(defaults.m_FloatValues[0], 3.0f);
}

// [Per frame]

TEST_F(AnimatorBindingsTest, FloatAndReferenceWritesNotifyEachChangedTargetOnce)
{
    LevelProbe* armProbe = AddProbe(arm);
    LevelProbe* legProbe = AddProbe(leg);
    armProbe->m_Level = 1.0f;
    MonoScript* script = MakeScript("BindingFields");
    MonoBehaviour* behaviour = AddScriptComponent(leg, script);
    Material* look = Material::NewMaterial(0, kMemBaseObject);
    HandSet set({FloatBinding(Hash("Body/Arm"), ClassIDs::Halo, "m_Level"),
                 FloatBinding(Hash("Body/Arm"), ClassIDs::Halo, "m_Tilt"),
                 FloatBinding(Hash("Body/Leg"), ClassIDs::Halo, "m_Level")},
                {FloatBinding(Hash("Body/Leg"), ClassIDs::MonoBehaviour, "m_Look", 1, script)}, {}, 0, {});
    BoundAnimationSet* bound = BindHierarchy(set, true);
    ASSERT_NE(bound, nullptr);
    ValueArray* values = Values(*bound);
    // Notices from before the writes are thrown away, so only those sent by the Apply calls are
    // counted.
    armProbe->modes.clear();
    legProbe->modes.clear();

    // Arm: both change (one notice); leg: unchanged (none).
    values->m_FloatValues[0] = 2.0f;
    values->m_FloatValues[1] = 0.5f;
    // The leg's level is already 0, so this write finds nothing to change.
    values->m_FloatValues[2] = 0.0f;
    ApplyFloatValues(*bound, *values);
    EXPECT_FLOAT_EQ(armProbe->m_Level, 2.0f);
    EXPECT_FLOAT_EQ(armProbe->m_Tilt, 0.5f);
    // The two writes follow each other on one target and share a single notice, sent after both
    // fields hold their new values.
    EXPECT_EQ(armProbe->modes, std::vector<int32_t>{16});
    EXPECT_TRUE(legProbe->modes.empty());

    // The same values again change nothing and notify nobody.
    ApplyFloatValues(*bound, *values);
    EXPECT_EQ(armProbe->modes, std::vector<int32_t>{16});

    values->m_IntValues[0] = look->GetInstanceID();
    ApplyObjectReferenceValues(*bound, *values);
    // The managed instance is read through a C++ struct, so BindingFields has to match the field
    // layout of the script class named in MakeScript.
    auto* fields = static_cast<animation_event_test::BindingFields*>(static_cast<void*>(behaviour->GetInstance()));
    ASSERT_NE(fields->m_Look, nullptr);
    EXPECT_EQ(fields->m_Look->m_InstanceID, look->GetInstanceID());
    // The probe shares Leg's game object with the script but was not written to, so it hears
    // nothing.
    EXPECT_EQ(legProbe->modes, std::vector<int32_t>{});
}

TEST_F(AnimatorBindingsTest, TransformWritesAreStoredWithTheirFlagsAndSkipTheAnimatorsOwnTransform)
{
    // The leg's scale is set before binding because a later check depends on it not being 1.
    T(leg)->SetLocalScale(Vector3f(2, 2, 2));
    HandSet set({}, {},
                {{Hash("Body/Arm"), kPosition}, {0, kPosition}, {Hash("Body/Leg"), kRotation},
                 {Hash("Body"), kScale}, {0, kRotation}},
                5, {});
    BoundAnimationSet* bound = BindHierarchy(set, true);
    ASSERT_NE(bound, nullptr);
    ValueArray* values = Values(*bound);
    const float positions[] = {1, 2, 3, 7, 8, 9};
    // The arm's position is in slot 0 and the root's in slot 1. The rotations are ordered the same
    // way, with the leg first and the root second.
    std::copy(positions, positions + 6, values->m_PositionValues.Get());
    const float rotations[] = {0, 0, 0, 2, 0, 2, 0, 0};  // leg: 2w -> identity; root: 2y -> 180 about y
    std::copy(rotations, rotations + 8, values->m_RotationValues.Get());
    const float scales[] = {1, 3, 1};
    std::copy(scales, scales + 3, values->m_ScaleValues.Get());

    // The last argument names the transform to leave out. The root's values stay in the array
    // until ApplyRootTransformValues takes them.
    ApplyTransformValues(*bound, *values, T(hero)->GetInstanceID());
    ExpectVector(T(arm)->GetLocalPosition(), 1, 2, 3);
    // The write stores the value and marks it as pending, here with bit 1 for a position; a
    // rotation marks 2 and a scale 8. FlushTransformChanges clears the marks afterwards.
    EXPECT_EQ(T(arm)->GetPendingChangeMask(), 1u);
    EXPECT_FLOAT_EQ(T(leg)->GetLocalRotation().w, 1.0f);
    // A rotation under a non-unit scale marks the scale too.
    EXPECT_EQ(T(leg)->GetPendingChangeMask(), 2u | 8u);
    ExpectVector(T(body)->GetLocalScale(), 1, 3, 1);
    EXPECT_EQ(T(body)->GetPendingChangeMask(), 8u);
    EXPECT_EQ(T(body)->GetScaleKind(), kScaleKindNonUniform);
    // The animator's own transform was left alone.
    ExpectVector(T(hero)->GetLocalPosition(), 0, 0, 0);
    EXPECT_EQ(T(hero)->GetPendingChangeMask(), 0u);

    FlushTransformChanges(*bound, nullptr);
    EXPECT_EQ(T(arm)->GetPendingChangeMask(), 0u);
    EXPECT_EQ(T(leg)->GetPendingChangeMask(), 0u);

    // The root-motion step writes the root from its indices.
    ApplyRootTransformValues(*bound, *values);
    ExpectVector(T(hero)->GetLocalPosition(), 7, 8, 9);
    EXPECT_NEAR(T(hero)->GetLocalRotation().y, 1.0f, 1e-6f);
    EXPECT_EQ(T(hero)->GetPendingChangeMask(), 0u);  // flushed
    ExpectVector(T(arm)->GetLocalPosition(), 1, 2, 3);
}

TEST_F(AnimatorBindingsTest, DestroyingABoundChildClearsItsRecordsAndLaterWritesSkipItWhileOthersWork)
{
    LevelProbe* handProbe = AddProbe(hand);
    LevelProbe* legProbe = AddProbe(leg);
    HandSet set({FloatBinding(Hash("Body/Arm/Hand"), ClassIDs::Halo, "m_Level"),
                 FloatBinding(Hash("Body/Leg"), ClassIDs::Halo, "m_Level")},
                {},
                {{Hash("Body/Arm"), kPosition}, {Hash("Body/Arm/Hand"), kPosition}, {Hash("Body/Leg"), kPosition}},
                3, {});
    BoundAnimationSet* bound = BindHierarchy(set, true);
    ASSERT_NE(bound, nullptr);
    ValueArray* values = Values(*bound);
    const float positions[] = {1, 1, 1, 2, 2, 2, 3, 3, 3};
    std::copy(positions, positions + 9, values->m_PositionValues.Get());
    values->m_FloatValues[0] = 5.0f;
    values->m_FloatValues[1] = 6.0f;
    (void)handProbe;

    // Destroying Arm takes Hand and its probe with it.
    DestroyGameObjectHierarchy(*arm);
    // Records are emptied in place and never removed, so those behind them keep their position and
    // value index.
    EXPECT_EQ(bound->transforms[0].kind, 0u);
    EXPECT_EQ(bound->transforms[0].target, 0);
    EXPECT_EQ(bound->transforms[1].target, 0);
    EXPECT_EQ(bound->transforms[2].target, T(leg)->GetInstanceID());
    EXPECT_EQ(bound->floats[0].kind, kBoundPropertyUnbound);
    EXPECT_EQ(bound->floats[0].target, nullptr);

    LogCapture log;
    ApplyTransformValues(*bound, *values, T(hero)->GetInstanceID());
    ApplyFloatValues(*bound, *values);
    FlushTransformChanges(*bound, nullptr);
    // Skipping an emptied record is a normal case and must not log anything.
    EXPECT_TRUE(log.Texts().empty());
    // Leg still takes its own (third) value, not one shifted by the cleared records.
    ExpectVector(T(leg)->GetLocalPosition(), 3, 3, 3);
    EXPECT_FLOAT_EQ(legProbe->m_Level, 6.0f);
}

TEST_F(AnimatorBindingsTest, AHandlerThatDestroysALaterTargetDuringTheWritesIsSurvived)
{
    LevelProbe* armProbe = AddProbe(arm);
    LevelProbe* legProbe = AddProbe(leg);
    // The arm's two fields are split by the leg's on purpose: a notice goes out whenever the
    // target changes, so the arm is told in the middle of the writes.
    HandSet set({FloatBinding(Hash("Body/Arm"), ClassIDs::Halo, "m_Level"),
                 FloatBinding(Hash("Body/Leg"), ClassIDs::Halo, "m_Level"),
                 FloatBinding(Hash("Body/Arm"), ClassIDs::Halo, "m_Tilt")},
                {}, {}, 0, {});
    BoundAnimationSet* bound = BindHierarchy(set, true);
    ValueArray* values = Values(*bound);
    values->m_FloatValues[0] = 1.0f;
    values->m_FloatValues[1] = 2.0f;
    values->m_FloatValues[2] = 3.0f;
    // The arm's notice (sent when the writes move on to the leg) destroys the leg's game object.
    armProbe->modes.clear();
    // The handler keeps the identifier, not the pointer. It runs a second time after the last
    // write, when the leg is already gone; the lookup then gives null and it does nothing.
    const InstanceID legID = leg->GetInstanceID();
    armProbe->onAfterLoad = [legID] {
        if (auto* target = static_cast<::GameObject*>(FindLoadedObject(legID)))
            DestroyGameObjectHierarchy(*target);
    };
    ApplyFloatValues(*bound, *values);
    EXPECT_FLOAT_EQ(armProbe->m_Level, 1.0f);
    // The writes go on past the emptied leg record. For this to hold, a record's target has to be
    // read after the previous target's notice, since that notice can clear it.
    EXPECT_FLOAT_EQ(armProbe->m_Tilt, 3.0f);
    EXPECT_EQ(FindLoadedObject(legID), nullptr);
    EXPECT_EQ(bound->floats[1].target, nullptr);
    // Arm was told after each run of its writes: before the leg's and at the end.
    EXPECT_EQ(armProbe->modes, (std::vector<int32_t>{16, 16}));
    (void)legProbe;
}

TEST_F(AnimatorBindingsTest, WithARectTransformAmongTheTargetsEveryWriteGoesThroughTheSetters)
{
    auto* panel = Create<::GameObject>(ClassIDs::GameObject);
    panel->SetName("Panel");
    // The panel gets a Transform made under the RectTransform class identifier, put together by
    // hand in place of MakeGameObject.
    auto* rect = Create<Transform>(ClassIDs::RectTransform);
    ASSERT_NE(rect, nullptr);
    rect->Reset();
    panel->AddComponentInternal(rect);
    rect->SetParent(T(hero), kSetParentKeepLocalValues);
    panel->Activate();
    HandSet set({}, {}, {{Hash("Panel"), kPosition}, {Hash("Body/Arm"), kPosition}}, 2, {});
    BoundAnimationSet* bound = BindHierarchy(set, false);
    ASSERT_NE(bound, nullptr);
    // One such target is enough to switch the whole set to the setters, so the arm, an ordinary
    // transform, is written that way too.
    EXPECT_TRUE(bound->hasRectTransform);
    ValueArray* values = Values(*bound);
    const float positions[] = {4, 5, 6, -1, -2, -3};
    std::copy(positions, positions + 6, values->m_PositionValues.Get());
    ApplyTransformValues(*bound, *values, T(hero)->GetInstanceID());
    ExpectVector(rect->GetLocalPosition(), 4, 5, 6);
    ExpectVector(T(arm)->GetLocalPosition(), -1, -2, -3);
    // The setters announced at once: nothing waits for a flush.
    EXPECT_EQ(rect->GetPendingChangeMask(), 0u);
    // In the transform write test the same kind of write to the arm left 1 pending until the
    // flush.
    EXPECT_EQ(T(arm)->GetPendingChangeMask(), 0u);
}
