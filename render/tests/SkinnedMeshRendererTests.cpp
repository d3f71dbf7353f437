// Tests of the skinned mesh renderer: skin matrices from bone transforms and from an animator's skeleton (through a
// stand-in animation module and animator), bone-based and blend-shape bounds under scaled parents, the skinning
// list, the per-frame bounds refresh, mesh messages, blend-shape weights, their curve binding and the stored form.
#include "render/SkinnedMeshRenderer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "core/IAnimation.h"
#include "core/JobScheduler.h"
#include "core/ModuleInterfaces.h"
#include "core/ThreadID.h"
#include "core/Vector2.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GPUSkinningInfo.h"
#include "gfx/GfxDeviceTypes.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "gfx/VertexChannelBindings.h"
#include "object/AddComponent.h"
#include "object/Behaviour.h"
#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "render/BlendshapePropertyBinding.h"
#include "render/CullingScene.h"
#include "render/tests/RendererTestSupport.h"
#include "serialize/FieldRenames.h"
#include "serialize/JSONFieldReader.h"
#include "serialize/JSONValue.h"
#include "tests/support/LogCapture.h"

namespace
{
// Stands in for the animator: a behaviour under its class ID, found in the renderer's ancestors.
class StandInAnimator : public Behaviour
{
public:
    StandInAnimator(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::Animator; }
    void AddToManager() override {}
    void RemoveFromManager() override {}
    static void RegisterClass()
    {
        ClassRegistry::AddClassFromTable(ClassIDs::Animator, sizeof(StandInAnimator), &ProduceObject<StandInAnimator>);
    }
};

// Stands in for the animation module: skeleton node i sits at (i, 0, 0); a hash maps to node hash % 100 unless it
// is listed as missing.
class StandInAnimation : public IAnimation
{
public:
    // Each output matrix is a translation by the node number along x, so a bone mapped to node 7
    // shows up as x = 7 in the result. The answer is true whatever the input, which means a failed
    // bone lookup in these tests comes from the binding step or earlier, not from here.
    bool GetSkeletonWorldMatrices(Object& animator, const uint16_t* indices, int32_t count, Matrix4x4f* out) override
    {
        ++matrixCalls;
        lastAnimator = animator.GetInstanceID();
        for (int32_t i = 0; i < count; ++i)
            out[i].SetTranslate(Vector3f(static_cast<float>(indices[i]), 0, 0));
        return true;
    }
    // The mapping stops at the first missing hash and leaves the rest of the output unwritten, so
    // a caller must not use the map after false. The call is counted before any hash is looked at,
    // so a refusal counts as well. Hashes 7 and 107 both give node 7.
    bool BindSkeletonIndices(Object&, const uint32_t* hashes, int32_t count, uint16_t* out) override
    {
        ++bindCalls;
        for (int32_t i = 0; i < count; ++i)
        {
            if (hashes[i] == missingHash)
                return false;
            out[i] = static_cast<uint16_t>(hashes[i] % 100);
        }
        return true;
    }
    int bindCalls = 0;
    int matrixCalls = 0;
    InstanceID lastAnimator = 0;
    // The default matches none of the hashes that NewSkinnedMesh hands out (7, 107, 207 and so
    // on), so binding succeeds until a test sets this to one of them.
    uint32_t missingHash = 0xFFFFFFFFu;
};

constexpr float kTolerance = 1e-5f;

// Compares the sixteen stored floats one by one with an absolute tolerance. A failure names the
// flat storage index, not a row and a column.
void ExpectMatrixNear(const Matrix4x4f& actual, const Matrix4x4f& expected)
{
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[i], expected[i], kTolerance) << "element " << i;
}

void ExpectBoxNear(const AABB& actual, const Vector3f& center, const Vector3f& extent)
{
    EXPECT_NEAR(actual.m_Center.x, center.x, kTolerance);
    EXPECT_NEAR(actual.m_Center.y, center.y, kTolerance);
    EXPECT_NEAR(actual.m_Center.z, center.z, kTolerance);
    EXPECT_NEAR(actual.m_Extent.x, extent.x, kTolerance);
    EXPECT_NEAR(actual.m_Extent.y, extent.y, kTolerance);
    EXPECT_NEAR(actual.m_Extent.z, extent.z, kTolerance);
}

// Returns a times b by value so that products can be nested. Points are transformed by the
// right-hand factor first: in Multiply(Multiply(root, bone), bindPose) a vertex passes through the
// bind pose, then the bone, then the root.
Matrix4x4f Multiply(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f out;
    MultiplyMatrix4x4(a, b, out);
    return out;
}

// Fixture that puts a recording device in place of a real one and offers builders for renderers,
// bones and meshes. The builders use small fixed coordinates, so the expected boxes and matrices
// in the tests can be worked out by hand.
class SkinnedMeshRendererTest : public RendererTestBase
{
protected:
    void SetUp() override
    {
        RendererTestBase::SetUp();
        device = std::make_unique<RecordingGfxDevice>();
        // The main device is set as a plain pointer while the fixture keeps ownership. The pointer
        // therefore has to be replaced or cleared before the device member is reset.
        SetMainGfxDevice(device.get());
    }
    void TearDown() override
    {
        SetAnimationInterface(nullptr);
        // The manager slots hold plain pointers to settings objects that the tests created. They
        // are emptied ahead of the base teardown, so a renderer that goes away during it finds no
        // settings instead of an object that may have been deleted first.
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
        // Renderers going away find no device to hand their buffers to.
        SetMainGfxDevice(nullptr);
        RendererTestBase::TearDown();
        // The device is destroyed last, after the base teardown has finished with the objects, so
        // its recorded state stays valid for as long as a renderer might exist.
        device.reset();
    }
    void RegisterExtraClasses() override
    {
        // The two settings classes fill callback entries that the core class list already has,
        // whereas the animator is added as a new entry. That is why the calls differ, and why
        // ForgetExtraClasses resets the two core entries by assigning empty callbacks.
        SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::PlayerSettings, {&PlayerSettings::RegisterClass, nullptr, nullptr, nullptr});
        ClassRegistry::AddClassCallbacks(ClassIDs::Animator, &StandInAnimator::RegisterClass, nullptr, nullptr,
                                         nullptr);
    }
    void ForgetExtraClasses() override
    {
        SetCoreClassCallbacks(ClassIDs::QualitySettings, {});
        SetCoreClassCallbacks(ClassIDs::PlayerSettings, {});
    }

    static SkinnedMeshRenderer* NewSkinned(const char* name, Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform", "SkinnedMeshRenderer"});
        // Parenting keeps the local values, so the child's own position and scale stay as created
        // and its world matrix picks up the parent's. A parent scaled by 2 thus gives a child with
        // world scale 2, which the scaled-parent test depends on.
        if (parent != nullptr)
            gameObject->FindTransform()->SetParent(parent, kSetParentKeepLocalValues);
        return static_cast<SkinnedMeshRenderer*>(gameObject->FindComponentOfExactClass(ClassIDs::SkinnedMeshRenderer));
    }
    static Transform* NewTransform(const char* name, const Vector3f& position, Transform* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, {"Transform"});
        Transform* transform = gameObject->FindTransform();
        if (parent != nullptr)
            transform->SetParent(parent, kSetParentKeepLocalValues);
        // The position is set after parenting and as a local value, so with a parent the given
        // numbers are relative to it.
        transform->SetLocalPosition(position);
        return transform;
    }
    // Vertices (0,0,0) and (1,0,0) follow bone 0, (0,1,0) bone 1 (bone 0 when alone); further bones move nothing. Bind poses are the
    // identity unless given.
    static Mesh* NewSkinnedMesh(int32_t boneCount, const std::vector<Matrix4x4f>& bindPoses = {})
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh->SetVertices(positions, 3);
        mesh->m_Skin.resize(3);
        for (size_t v = 0; v < 3; ++v)
        {
            // Slot 0 gets the full weight and the remaining slots keep their defaults, so a vertex
            // moves rigidly with one bone. With two or more bones the indices are 0, 0, 1.
            mesh->m_Skin[v].weight[0] = 1.0f;
            mesh->m_Skin[v].boneIndex[0] = v == 2 && boneCount > 1 ? 1 : 0;
        }
        // Without given bind poses there is one identity matrix per bone. A given list is taken as
        // it is, so its length and not boneCount then sets how many bones the mesh expects.
        mesh->m_BindPose = bindPoses.empty() ? std::vector<Matrix4x4f>(static_cast<size_t>(boneCount)) : bindPoses;
        for (int32_t bone = 0; bone < boneCount; ++bone)
            mesh->m_BoneNameHashes.push_back(static_cast<uint32_t>(100 * bone + 7));
        mesh->RecalculateBounds();
        return mesh;
    }
    // A mesh without bone weights whose channels are named as given, each name hashed as curves hash it.
    static Mesh* NewBlendShapeMesh(const std::vector<std::string>& channelNames)
    {
        auto* mesh =
            static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        // These two corners give a box with centre (0, 0, 1) and extent (1, 1, 1), the numbers
        // from which the scaled-parent test builds its expected box.
        const Vector3f positions[] = {{-1, -1, 0}, {1, 1, 2}};
        mesh->SetVertices(positions, 2);
        mesh->RecalculateBounds();
        for (const std::string& name : channelNames)
        {
            // The channel carries a name and its hash but no frames or shape vertices. Such a mesh
            // serves for counting, naming and binding channels; for real vertex offsets
            // NewTriangleMesh fills in shapes as well.
            MeshBlendShapeChannel channel;
            channel.name = name;
            channel.nameHash = ComputeCrc32(name);
            mesh->m_Shapes.channels.push_back(channel);
        }
        return mesh;
    }
    // A null transform is kept as a null reference and not dropped. Bones pair with bind poses by
    // position, so leaving one out would shift those behind it and change the count.
    static SkinnedMeshRenderer::BoneArray Bones(std::initializer_list<Transform*> transforms)
    {
        SkinnedMeshRenderer::BoneArray bones;
        for (Transform* transform : transforms)
            bones.push_back(PPtr<Transform>(transform));
        return bones;
    }
    static QualitySettings* InstallQualitySettings(int32_t blendWeights)
    {
        auto* quality = static_cast<QualitySettings*>(
            Object::CreateFromClassID(ClassIDs::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        quality->Reset();
        // Changes the limit of the current level alone. That is the value a renderer whose own
        // quality is 0 falls back to, and the object is returned so that a test can alter it
        // between renderers.
        quality->m_QualitySettings[static_cast<size_t>(quality->m_CurrentQuality)].blendWeights = blendWeights;
        GetManagerContext().SetManager(kQualitySettingsSlot, quality);
        return quality;
    }
    static StandInAnimator* AddAnimator(GameObject& gameObject)
    {
        return static_cast<StandInAnimator*>(AddComponent(gameObject, ClassIDs::Animator, nullptr, nullptr));
    }

    int CountCalls(const std::string& prefix) const
    {
        int count = 0;
        // rfind with start position 0 can match only at the beginning of the string, so this
        // counts calls by prefix. "BeginSkinning" therefore also counts "BeginSkinning 3", and a
        // number in the prefix narrows it, though "BeginSkinning 1" would match "BeginSkinning 10"
        // too.
        for (const std::string& call : device->Calls())
            count += call.rfind(prefix, 0) == 0 ? 1 : 0;
        return count;
    }

    // Held through the base recording type so that a derived fixture can swap in another kind of
    // recording device.
    std::unique_ptr<RecordingGfxDevice> device;
};
} // namespace

// [SECTION] BONES AND SKIN MATRICES

TEST_F(SkinnedMeshRendererTest, SkinMatricesAreRootTimesBoneTimesBindPoseWithUnresolvedBonesAsIdentity)
{
    Matrix4x4f bindPose0;
    bindPose0.SetTranslate(Vector3f(-1, 0, 0));
    Matrix4x4f bindPose1;
    bindPose1.SetScale(Vector3f(2, 2, 2));
    Mesh* mesh = NewSkinnedMesh(2, {bindPose0, bindPose1});
    SkinnedMeshRenderer* renderer = NewSkinned("Skinned");
    Transform* bone = NewTransform("Bone", Vector3f(0, 3, 0));
    // The scale along z makes the order of the factors visible. With the root at (0, 0, 10), the
    // point (0, 0, 1) goes to (-1, 0, 1) by the bind pose, to (-1, 3, 4) by the bone and to (-1,
    // 3, 14) by the root.
    bone->SetLocalScale(Vector3f(1, 1, 4));
    renderer->SetMesh(PPtr<Mesh>(mesh));
    // The null second bone counts as identity, so skin[1] is the root times a scale of 2: the
    // point (1, 1, 1) lands on (2, 2, 12). One bone that resolves is enough for the call to
    // succeed.
    renderer->SetBones(Bones({bone, nullptr}));

    Matrix4x4f root;
    root.SetTranslate(Vector3f(0, 0, 10));
    Matrix4x4f skin[2];
    ASSERT_TRUE(renderer->ComputeSkinMatrices(root, skin, 2));
    ExpectMatrixNear(skin[0], Multiply(Multiply(root, bone->GetLocalToWorldMatrix()), bindPose0));
    ExpectMatrixNear(skin[1], Multiply(root, bindPose1));

    // With no bone resolving there is nothing to skin by.
    renderer->SetBones(Bones({nullptr, nullptr}));
    EXPECT_FALSE(renderer->ComputeSkinMatrices(root, skin, 2));
    // Bones beyond the mesh's bind poses are refused rather than composed with nothing.
    renderer->SetBones(Bones({bone, bone, bone}));
    Matrix4x4f three[3];
    EXPECT_FALSE(renderer->ComputeSkinMatrices(root, three, 3));
}

// A bone count that differs from the bind-pose count makes the renderer refuse to skin. Its bounds
// then collapse to a zero box that stays marked dirty, so that a later, matching set of bones
// still gets its bounds computed.
TEST_F(SkinnedMeshRendererTest, ThreeBonesForFourBindPosesAreNotSkinnedAndKeepAZeroBoxMarkedDirty)
{
    Mesh* mesh = NewSkinnedMesh(4);
    SkinnedMeshRenderer* renderer = NewSkinned("Short");
    Transform* a = NewTransform("A", Vector3f(1, 0, 0));
    Transform* b = NewTransform("B", Vector3f(2, 0, 0));
    Transform* c = NewTransform("C", Vector3f(3, 0, 0));
    renderer->SetMesh(PPtr<Mesh>(mesh));
    renderer->SetBones(Bones({a, b, c}));
    renderer->SetStoredAABB(AABB(Vector3f(5, 5, 5), Vector3f(1, 1, 1)));
    renderer->SetBones(Bones({a, b, c}));   // the stored box is asked of the bones again

    Matrix4x4f matrices[4];
    EXPECT_FALSE(renderer->GetBoneWorldMatrices(matrices, 4));
    EXPECT_FALSE(renderer->ComputeSkinMatrices(Matrix4x4f(), matrices, 4));
    // Asking for the world box is what replaces the stored (5, 5, 5) box with zeros. The dirty
    // mark has to survive that: a clean zero box would be taken as final and the bounds would not
    // recover once the fourth bone arrives.
    const AABB world = renderer->GetWorldAABB();
    ExpectBoxNear(world, Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    ExpectBoxNear(renderer->GetStoredAABB(), Vector3f(0, 0, 0), Vector3f(0, 0, 0));
    EXPECT_TRUE(renderer->IsAABBDirty());

    // With the fourth bone the bounds come from the bones and the box is clean.
    Transform* d = NewTransform("D", Vector3f(4, 0, 0));
    renderer->SetBones(Bones({a, b, c, d}));
    // Called for its side effect: with four bones for four bind poses it computes the stored box
    // from the bones and clears the dirty mark, which the next checks read.
    renderer->GetWorldAABB();
    EXPECT_FALSE(renderer->IsAABBDirty());
    // Bone 0 carries (0,0,0) and (1,0,0) to x 1..2; bone 1 carries (0,1,0) to (2,1,0).
    ExpectBoxNear(renderer->GetStoredAABB(), Vector3f(1.5f, 0.5f, 0), Vector3f(0.5f, 0.5f, 0));
}

// Follows one binding through its whole life: made on the first request, reused, dropped by the
// release event or a new mesh, moved to another animator when the bound one dies, and removed from
// the animator when the renderer dies.
TEST_F(SkinnedMeshRendererTest, BonesFromTheAnimatorBindThroughTheModuleAndDropOnReleaseOrANewMesh)
{
    StandInAnimation animation;
    SetAnimationInterface(&animation);
    Transform* rig = NewTransform("Rig", Vector3f(0, 0, 0));
    StandInAnimator* animator = AddAnimator(*rig->GetGameObjectPtr());
    ASSERT_NE(animator, nullptr);
    // The renderer has no bones of its own and sits below the rig, so its matrices have to come
    // from the animator it finds among its ancestors.
    SkinnedMeshRenderer* renderer = NewSkinned("Body", rig);
    renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(2)));   // hashes 7 and 107: nodes 7 and 7

    Matrix4x4f matrices[2];
    ASSERT_TRUE(renderer->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(animation.bindCalls, 1);
    EXPECT_EQ(animation.lastAnimator, animator->GetInstanceID());
    EXPECT_EQ(renderer->GetBoundAnimator(), animator->GetInstanceID());
    EXPECT_EQ(std::vector<uint16_t>(renderer->GetSkeletonIndices().begin(), renderer->GetSkeletonIndices().end()),
              (std::vector<uint16_t>{7, 7}));
    EXPECT_FLOAT_EQ(matrices[0].Get(0, 3), 7.0f);
    // A second ask uses the map it has.
    ASSERT_TRUE(renderer->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(animation.bindCalls, 1);

    // The animator's release event drops the binding; the next ask binds again.
    animator->InvokeEventCallbacks(kObjectEventAnimatorReleased);
    EXPECT_EQ(renderer->GetBoundAnimator(), 0);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    ASSERT_TRUE(renderer->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(animation.bindCalls, 2);

    // Other events leave it.
    animator->InvokeEventCallbacks(kObjectEventBecameVisible);
    EXPECT_EQ(renderer->GetBoundAnimator(), animator->GetInstanceID());

    // A new mesh drops it too, and the animator no longer calls the renderer.
    renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(3)));
    EXPECT_EQ(renderer->GetBoundAnimator(), 0);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    Matrix4x4f three[3];
    ASSERT_TRUE(renderer->GetBoneWorldMatrices(three, 3));
    EXPECT_EQ(renderer->GetSkeletonIndices().size(), 3u);

    // An animator destroyed while bound leaves nothing stale: the renderer binds to the next one it finds.
    StandInAnimator* first = AddAnimator(*renderer->GetGameObjectPtr());
    ASSERT_NE(first, nullptr);
    // The renderer is still bound to the rig's animator here. Setting a mesh drops that binding,
    // so the next request searches again and finds the nearer animator.
    renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(2)));
    ASSERT_TRUE(renderer->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(renderer->GetBoundAnimator(), first->GetInstanceID());
    DestroyObjectWithChecks(first, false);
    ASSERT_TRUE(renderer->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(renderer->GetBoundAnimator(), animator->GetInstanceID());

    // A destroyed renderer leaves no callback behind on its animator.
    const InstanceID animatorID = animator->GetInstanceID();
    DestroyObjectWithChecks(renderer->GetGameObjectPtr(), false);
    animator = static_cast<StandInAnimator*>(FindLoadedObject(animatorID));
    ASSERT_NE(animator, nullptr);
    // There is no value to check after this call. Had the renderer's callback stayed registered,
    // the event would run on a destroyed object; getting through it is the result.
    animator->InvokeEventCallbacks(kObjectEventAnimatorReleased);
}

TEST_F(SkinnedMeshRendererTest, TheAnimatorPathBindsNothingWhenHashesAndBindPosesDifferOrTheModuleRefuses)
{
    StandInAnimation animation;
    SetAnimationInterface(&animation);
    Transform* rig = NewTransform("Rig", Vector3f(0, 0, 0));
    AddAnimator(*rig->GetGameObjectPtr());
    SkinnedMeshRenderer* renderer = NewSkinned("Body", rig);
    Mesh* mesh = NewSkinnedMesh(2);
    // The extra hash makes three against two bind poses. The renderer has to notice this before it
    // turns to the module, hence the expected bind count of 0 along with the one message.
    mesh->m_BoneNameHashes.push_back(999);   // three hashes, two bind poses
    renderer->SetMesh(PPtr<Mesh>(mesh));

    LogCapture capture;
    Matrix4x4f matrices[2];
    EXPECT_FALSE(renderer->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(capture.Count("Bones do not match bindpose."), 1);
    EXPECT_EQ(animation.bindCalls, 0);
    EXPECT_EQ(renderer->GetBoundAnimator(), 0);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());

    // The module's refusal frees the map: no bones, no skinning.
    mesh->m_BoneNameHashes.pop_back();
    // Hash 7 still maps and hash 107 is refused, so the module fails after writing part of the
    // map. The renderer must throw away that part and not ask for matrices.
    animation.missingHash = 107;
    EXPECT_FALSE(renderer->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(animation.bindCalls, 1);
    EXPECT_TRUE(renderer->GetSkeletonIndices().empty());
    EXPECT_EQ(animation.matrixCalls, 0);

    // No animator anywhere above: nothing bound, nothing asked.
    SkinnedMeshRenderer* loose = NewSkinned("Loose");
    loose->SetMesh(PPtr<Mesh>(NewSkinnedMesh(2)));
    EXPECT_FALSE(loose->GetBoneWorldMatrices(matrices, 2));
    EXPECT_EQ(animation.bindCalls, 1);
}

// [SECTION] BOUNDS AND DRAWING MATRIX

TEST_F(SkinnedMeshRendererTest, UpdateWhenOffscreenBoundsAreTheUnionOfTheBoneBoxesUnderTheCurrentBones)
{
    // One bone per vertex keeps the value 2 out of the transform kind, so the later check for kind
    // 0 depends on scale alone.
    InstallQualitySettings(1);
    SkinnedMeshRenderer* renderer = NewSkinned("Offscreen");
    renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(3)));
    Transform* bone0 = NewTransform("Bone0", Vector3f(10, 0, 0));
    Transform* bone1 = NewTransform("Bone1", Vector3f(0, -5, 0));
    Transform* bone2 = NewTransform("Bone2", Vector3f(100, 100, 100));   // moves no vertex: adds nothing
    renderer->SetBones(Bones({bone0, bone1, bone2}));
    renderer->SetUpdateWhenOffscreen(true);
    renderer->GetRenderTransform()->SetLocalPosition(Vector3f(0, 0, 3));
    // The renderer is marked dirty by hand after the transforms were moved, so that the next
    // request for its box works from the current positions.
    renderer->MarkTransformDirty();

    // (0,0,0)..(1,0,0) moved to x 10..11, (0,1,0) moved to (0,-4,0).
    ExpectBoxNear(renderer->GetWorldAABB(), Vector3f(5.5f, -2, 0), Vector3f(5.5f, 2, 0));
    // The local box is the world box in the root's frame.
    ExpectBoxNear(renderer->GetLocalAABB(), Vector3f(5.5f, -2, -3), Vector3f(5.5f, 2, 0));
    EXPECT_EQ(renderer->GetTransformKind(), 0);

    // With bone 1 back at the origin, vertex (0, 1, 0) stays where it is. The union is then x 0 to
    // 11 and y 0 to 1, which gives centre (5.5, 0.5, 0) and extent (5.5, 0.5, 0).
    bone1->SetLocalPosition(Vector3f(0, 0, 0));
    renderer->MarkTransformDirty();
    ExpectBoxNear(renderer->GetWorldAABB(), Vector3f(5.5f, 0.5f, 0), Vector3f(5.5f, 0.5f, 0));
}

// The kind is a set of bits: 1 for uniform scale, 2 for non-uniform scale and 4 for mirroring.
// Skinned meshes lose the scale bits because their matrix is drawn without scale, but keep the
// mirroring bit.
TEST_F(SkinnedMeshRendererTest, UnderAScaledParentSkinnedMeshesDrawWithoutScaleAndBlendShapeMeshesWithIt)
{
    InstallQualitySettings(1);
    const struct
    {
        const char* what;
        Vector3f parentScale;
        bool skinned;
        // Expected length of the world matrix's x axis. For parent scale (1, 2, 3) this is 1 even
        // when the scale is kept, so that row relies on its kind of 2 to show the non-uniform
        // scale.
        float axisLength;
        int32_t kind;
        // Differs from 1 only for the uniformly scaled blend-shape mesh, where scale 2 gives 1 / 2
        // = 0.5. Non-uniform scale has no single inverse and reports 1.
        float inverseScale;
    } cases[] = {
        {"skinned, uniform", {2, 2, 2}, true, 1.0f, 0, 1.0f},
        {"skinned, non-uniform", {1, 2, 3}, true, 1.0f, 0, 1.0f},
        {"skinned, mirrored", {-1, 1, 1}, true, 1.0f, 4, 1.0f},
        {"blend shapes, uniform", {2, 2, 2}, false, 2.0f, 1, 0.5f},
        {"blend shapes, non-uniform", {1, 2, 3}, false, 1.0f, 2, 1.0f},
        {"blend shapes, unscaled", {1, 1, 1}, false, 1.0f, 0, 1.0f},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        Transform* parent = NewTransform("Parent", Vector3f(1, 2, 3));
        parent->SetLocalScale(c.parentScale);
        SkinnedMeshRenderer* renderer = NewSkinned("Child", parent);
        Transform* bone = NewTransform("Bone", Vector3f(0, 0, 0));
        if (c.skinned)
        {
            renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(1)));
            renderer->SetBones(Bones({bone}));
        }
        else
            renderer->SetMesh(PPtr<Mesh>(NewBlendShapeMesh({"smile"})));
        // The result is ignored; the call brings the renderer's transform data up to date before
        // the getters below read it.
        renderer->GetWorldAABB();
        EXPECT_EQ(renderer->GetTransformKind(), c.kind);
        EXPECT_NEAR(Magnitude(renderer->GetWorldMatrix().GetAxisX()), c.axisLength, kTolerance);
        EXPECT_FLOAT_EQ(renderer->GetInverseScale(), c.inverseScale);
        // The translation must survive when the scale is removed: x and z come from the parent's
        // position (1, 2, 3) in all six cases.
        EXPECT_NEAR(renderer->GetWorldMatrix().Get(0, 3), 1.0f, kTolerance);
        EXPECT_NEAR(renderer->GetWorldMatrix().Get(2, 3), 3.0f, kTolerance);
        if (!c.skinned)
        {
            // The mesh's own box, through the parent's full matrix.
            Matrix4x4f full = renderer->GetRenderTransform()->GetLocalToWorldMatrix();
            // The local box is the one spanned by the vertices of NewBlendShapeMesh. Under scale 2
            // and position (1, 2, 3) it becomes centre (1, 2, 5) with extent (2, 2, 2).
            const AABB expected = TransformAABB(AABB(Vector3f(0, 0, 1), Vector3f(1, 1, 1)), full);
            ExpectBoxNear(renderer->GetWorldAABB(), expected.m_Center, expected.m_Extent);
        }
    }
}

// A renderer quality of 0 takes the bone limit from the quality level, and any other value
// overrides it. Row {1, 4, 0} asks for one bone although the level allows four, so the bit stays
// clear; row {2, 1, 2} is the reverse.
TEST_F(SkinnedMeshRendererTest, BonesPerVertexOtherThanOneSetKindBitOneEvenUnscaled)
{
    QualitySettings* quality = InstallQualitySettings(1);
    const struct
    {
        int32_t quality;
        int32_t levelWeights;
        int32_t kind;
    } cases[] = {{0, 1, 0}, {0, 2, 2}, {0, 4, 2}, {1, 4, 0}, {2, 1, 2}, {4, 1, 2}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "m_Quality " << c.quality << ", level " << c.levelWeights);
        quality->m_QualitySettings[static_cast<size_t>(quality->m_CurrentQuality)].blendWeights = c.levelWeights;
        SkinnedMeshRenderer* renderer = NewSkinned("Unscaled");
        renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(1)));
        renderer->SetBones(Bones({NewTransform("Bone", Vector3f(0, 0, 0))}));
        renderer->SetQuality(c.quality);
        renderer->GetWorldAABB();
        EXPECT_EQ(renderer->GetTransformKind(), c.kind);
    }
    // Without quality settings a renderer asking the level takes one bone.
    GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
    // A new renderer has quality 0 and so asks the level. It also has no mesh here, so the call
    // shows that the bounds can be requested without one.
    SkinnedMeshRenderer* renderer = NewSkinned("NoSettings");
    renderer->GetWorldAABB();
    EXPECT_EQ(renderer->GetTransformKind(), 0);
}

// [SECTION] SKINNING LIST AND PER-FRAME BOUNDS

TEST_F(SkinnedMeshRendererTest, TheSkinningListHoldsARendererExactlyWhenVisibleEnabledAndActive)
{
    // Walks through the eight combinations of three flags. Only 7, with all three bits set, may
    // put the renderer into the list.
    for (int bits = 0; bits < 8; ++bits)
    {
        const bool visible = (bits & 1) != 0;
        const bool enabled = (bits & 2) != 0;
        const bool active = (bits & 4) != 0;
        SCOPED_TRACE(testing::Message() << "visible " << visible << ", enabled " << enabled << ", active " << active);
        SkinnedMeshRenderer* renderer = NewSkinned("Listed");
        if (visible)
            renderer->BecameVisible();
        renderer->SetEnabled(enabled);
        // The active state is passed in directly and the game object itself is not deactivated,
        // which lets the loop vary it independently of the other two flags.
        renderer->UpdateActiveListMembership(active);
        EXPECT_EQ(renderer->IsInActiveList(), visible && enabled && active);
        const std::vector<SkinnedMeshRenderer*> listed = SkinnedMeshRenderer::GetActiveRenderers();
        EXPECT_EQ(std::count(listed.begin(), listed.end(), renderer), visible && enabled && active ? 1 : 0);
        // Removing the renderer gives the next combination a fresh start. The last pass has the
        // renderer in the list, so the check after the loop shows that destruction takes it out.
        DestroyObjectWithChecks(renderer->GetGameObjectPtr(), false);
    }
    EXPECT_TRUE(SkinnedMeshRenderer::GetActiveRenderers().empty());
}

TEST_F(SkinnedMeshRendererTest, CullingJoinsTheListAndInvisibilityDisablingOrDeactivationLeaveIt)
{
    SkinnedMeshRenderer* renderer = NewSkinned("Seen");
    renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(1)));
    // Renderers enter the culling scene through a queue, so the scene handle becomes valid only
    // once the queue is flushed. Being in the scene is not yet being seen, hence no place in the
    // skinning list.
    Renderer::FlushPendingSceneRegistrations();
    ASSERT_NE(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_FALSE(renderer->IsInActiveList());

    SeeThisFrame({renderer});
    EXPECT_TRUE(renderer->IsVisibleForSkinning());
    EXPECT_TRUE(renderer->IsInActiveList());
    EXPECT_TRUE(renderer->NeedsUpdate());
    EXPECT_EQ(SkinnedMeshRenderer::GetActiveRenderers(), std::vector<SkinnedMeshRenderer*>{renderer});

    // A frame that does not see it: "OnBecameInvisible".
    GetCullingScene().EndFrameVisibility();
    GetCullingScene().EndFrameVisibility();
    EXPECT_FALSE(renderer->IsVisibleForSkinning());
    EXPECT_FALSE(renderer->IsInActiveList());

    SeeThisFrame({renderer});
    ASSERT_TRUE(renderer->IsInActiveList());
    renderer->SetEnabled(false);
    EXPECT_FALSE(renderer->IsInActiveList());
    renderer->SetEnabled(true);
    // Enabling puts the renderer back in the registration queue, so the flush has to come before a
    // culling result can name it again.
    Renderer::FlushPendingSceneRegistrations();
    SeeThisFrame({renderer});
    ASSERT_TRUE(renderer->IsInActiveList());
    renderer->GetGameObjectPtr()->SetSelfActive(false);
    EXPECT_FALSE(renderer->IsInActiveList());
}

// An unseen renderer normally keeps the scene box it registered with. With a root bone or
// offscreen updates it must queue itself again in every flush, or the box would stay behind while
// the bones move away and culling would test the wrong place.
TEST_F(SkinnedMeshRendererTest, RootBoneOrOffscreenUpdateKeepsAnUnseenRendererQueuedForNewBoundsEveryFrame)
{
    InstallQualitySettings(1);
    const struct
    {
        const char* what;
        bool rootBone;
        bool offscreen;
        bool queued;
    } cases[] = {{"neither", false, false, false},
                 {"root bone", true, false, true},
                 {"update when offscreen", false, true, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.what);
        SkinnedMeshRenderer* renderer = NewSkinned("Unseen");
        Transform* bone = NewTransform("Bone", Vector3f(0, 0, 0));
        renderer->SetMesh(PPtr<Mesh>(NewSkinnedMesh(1)));
        renderer->SetBones(Bones({bone}));
        if (c.rootBone)
            renderer->SetRootBone(PPtr<Transform>(bone));
        renderer->SetUpdateWhenOffscreen(c.offscreen);
        Renderer::FlushPendingSceneRegistrations();   // returns although the renderer queues itself again
        EXPECT_EQ(renderer->IsPendingSceneRegistration(), c.queued);
        EXPECT_FALSE(renderer->IsVisibleInScene());
        // Copied by value because the next flush may rewrite the scene's bounds array, and the
        // test needs the old box to compare with.
        const AABB before = GetCullingScene().GetBounds()[renderer->GetSceneHandle()];

        // The next frame's flush brings the scene's box after the moved bone.
        bone->SetLocalPosition(Vector3f(0, 20, 0));
        Renderer::FlushPendingSceneRegistrations();
        const AABB after = GetCullingScene().GetBounds()[renderer->GetSceneHandle()];
        // The bone moves 20 units up, so a queued renderer's box centre must rise by the same
        // amount. The other renderer compares exactly equal because nothing touched its entry.
        if (c.queued)
            EXPECT_NEAR(after.m_Center.y - before.m_Center.y, 20.0f, kTolerance);
        else
            EXPECT_EQ(after.m_Center.y, before.m_Center.y);
        // A renderer that queues itself again would otherwise still be handled in the flushes of
        // the next case.
        DestroyObjectWithChecks(renderer->GetGameObjectPtr(), false);
    }
}

// [SECTION] MESH MESSAGES, LOADING AND DRAWING

TEST_F(SkinnedMeshRendererTest, DeletingTheMeshLeavesNoCachedMeshAndNoBlendShapes)
{
    SkinnedMeshRenderer* renderer = NewSkinned("Holder");
    Mesh* mesh = NewBlendShapeMesh({"a", "b"});
    renderer->SetMesh(PPtr<Mesh>(mesh));
    ASSERT_EQ(renderer->GetCachedMesh(), mesh);
    ASSERT_EQ(renderer->GetBlendShapeCount(), 2u);

    // The renderer holds a cached pointer to the mesh, so it has to drop it when the mesh goes.
    // The count and the weight must then come out as 0 without going through that pointer.
    DestroyObjectWithChecks(mesh, false);
    EXPECT_EQ(renderer->GetCachedMesh(), nullptr);
    EXPECT_EQ(renderer->GetBlendShapeCount(), 0u);
    EXPECT_EQ(renderer->GetBlendShapeWeight(0), 0.0f);
}

// Loading fits the stored weights to the mesh's three channels: a missing tail is filled with
// zeros, as {5} becomes {5, 0, 0}, and a surplus is cut off, as the 4 in {1, 2, 3, 4}.
TEST_F(SkinnedMeshRendererTest, LoadingCachesTheMeshSizesTheWeightsAndMakesTheDeviceSkinningRecord)
{
    const struct
    {
        std::vector<float> stored;
        std::vector<float> loaded;
    } cases[] = {{{5}, {5, 0, 0}}, {{1, 2, 3, 4}, {1, 2, 3}}, {{}, {0, 0, 0}}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.stored.size() << " stored weights");
        Mesh* mesh = NewBlendShapeMesh({"a", "b", "c"});
        SkinnedMeshRenderer* renderer = NewSkinned("Loaded");
        std::string weights;
        for (float weight : c.stored)
            weights += (weights.empty() ? "" : ", ") + std::to_string(weight);
        ASSERT_EQ(ReadDescription(*renderer, "{\"m_BlendShapeWeights\": [" + weights + "]}"), "");
        renderer->SetMesh(PPtr<Mesh>(mesh));
        // The recorded calls are cleared here so that the count further down covers this load and
        // not the setup or the previous case.
        device->ClearCalls();
        renderer->OnAfterLoad(0);
        EXPECT_EQ(renderer->GetCachedMesh(), mesh);
        EXPECT_EQ(std::vector<float>(renderer->GetBlendShapeWeights().begin(), renderer->GetBlendShapeWeights().end()),
                  c.loaded);
        EXPECT_TRUE(renderer->IsTransformDirty());
        // This device cannot skin on the GPU (it answers null), so each load asks it once more.
        EXPECT_EQ(CountCalls("CreateGPUSkinningInfo"), 1);
    }
}

TEST_F(SkinnedMeshRendererTest, DrawingAMeshWithoutSkinOrBlendShapesLogsAtEveryAttempt)
{
    SkinnedMeshRenderer* renderer = NewSkinned("Plain");
    auto* plain =
        static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    LogCapture capture;
    // Empty bindings are enough because the check for skin or blend shapes comes before anything
    // that would need the channels.
    const VertexChannelBindings channels;
    renderer->Render(0, channels);   // no mesh: nothing
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    renderer->SetMesh(PPtr<Mesh>(plain));
    renderer->Render(0, channels);
    renderer->Render(0, channels);
    EXPECT_EQ(capture.Count("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."), 2);
    capture.Clear();
    // One channel is enough to pass that check, even without shape vertices, so this draw logs
    // nothing.
    renderer->SetMesh(PPtr<Mesh>(NewBlendShapeMesh({"a"})));
    renderer->Render(0, channels);
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
}

// [SECTION] BLEND-SHAPE WEIGHTS AND THEIR BINDING

TEST_F(SkinnedMeshRendererTest, WeightsGrowToTheChannelCountOnFirstWriteAndRefuseIndicesBeyondIt)
{
    SkinnedMeshRenderer* renderer = NewSkinned("Face");
    renderer->SetMesh(PPtr<Mesh>(NewBlendShapeMesh({"brow", "smile", "blink"})));
    ASSERT_TRUE(renderer->GetBlendShapeWeights().empty());

    LogCapture capture;
    // Channel 3 of a three-channel mesh is one past the end. The size of 0 in the message is that
    // of the weight array, which has not grown yet, and a refused write must not make it grow.
    renderer->SetBlendShapeWeight(3, 1.0f);
    EXPECT_EQ(capture.Count("Array index (3) is out of bounds (size=0)"), 1);
    EXPECT_TRUE(renderer->GetBlendShapeWeights().empty());

    // The first accepted write sizes the array to the channel count and not to index + 1, and
    // fills the others with zero. Index 2 happens to be the last channel, so both give 3 here.
    renderer->SetBlendShapeWeight(2, 50.0f);
    EXPECT_EQ(std::vector<float>(renderer->GetBlendShapeWeights().begin(), renderer->GetBlendShapeWeights().end()),
              (std::vector<float>{0, 0, 50}));
    EXPECT_EQ(renderer->GetBlendShapeWeight(2), 50.0f);
    EXPECT_EQ(renderer->GetBlendShapeWeight(5), 0.0f);

    capture.Clear();
    renderer->SetBlendShapeWeight(3, 7.0f);
    EXPECT_EQ(capture.Texts().size(), 1u);
    EXPECT_EQ(capture.Count("Array index (3) is out of bounds (size=3)"), 1);
    EXPECT_EQ(std::vector<float>(renderer->GetBlendShapeWeights().begin(), renderer->GetBlendShapeWeights().end()),
              (std::vector<float>{0, 0, 50}));

    // A mesh with fewer channels reads only its own.
    renderer->SetMesh(PPtr<Mesh>(NewBlendShapeMesh({"one", "two"})));
    // Changing the mesh leaves the three stored weights in place. Reading index 2 still gives 0
    // and not the stored 50, because the channel count of the new mesh sets the limit.
    EXPECT_EQ(renderer->GetBlendShapeWeights().size(), 3u);
    EXPECT_EQ(renderer->GetBlendShapeWeight(2), 0.0f);
}

TEST_F(SkinnedMeshRendererTest, CurvesNamedBlendShapeDotChannelBindByTheChannelNamesCrc32)
{
    // This is the well-known check value of the standard CRC-32. It pins the exact variant, since
    // curves find their channels by hash and any other polynomial or bit order would break those
    // bindings.
    EXPECT_EQ(ComputeCrc32("123456789"), 0xCBF43926u);
    ASSERT_EQ(GetAnimationBindingCache().GetBinding(BlendshapePropertyBinding::kBindingTypeIndex),
              GetBlendshapePropertyBinding());
    EXPECT_EQ(GetAnimationBindingCache().GetBindingClassID(BlendshapePropertyBinding::kBindingTypeIndex),
              ClassIDs::SkinnedMeshRenderer);
    const IAnimationBinding& binding = *GetBlendshapePropertyBinding();

    SkinnedMeshRenderer* renderer = NewSkinned("Face");
    renderer->SetMesh(PPtr<Mesh>(NewBlendShapeMesh({"brow", "smile", "", "blink"})));
    const struct
    {
        const char* attribute;
        bool pptrCurve;
        bool generated;
        // Expected channel index. Generating a binding looks only at the attribute text, so
        // "blendShape.frown" passes that step and is turned down when BindValue searches the mesh.
        int32_t bound;   // -1 not bound, else the channel
    } cases[] = {
        {"blendShape.smile", false, true, 1},
        {"blendShape.blink", false, true, 3},
        {"blendShape.", false, true, 2},            // hashes like the empty name
        {"blendShape.frown", false, true, -1},
        {"blendShape.smile", true, false, -1},      // object-valued curves are refused
        {"blendshape.smile", false, false, -1},
        {"m_Enabled", false, false, -1},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.attribute);
        GenericBinding generic;
        ASSERT_EQ(binding.GenerateBinding(c.attribute, c.pptrCurve, generic), c.generated);
        if (!c.generated)
            continue;
        // The prefix "blendShape." is 11 characters long, so substr(11) leaves the channel name,
        // and the hash covers just that part.
        EXPECT_EQ(generic.attribute, ComputeCrc32(std::string(c.attribute).substr(11)));
        BoundProperty bound;
        const int32_t answer = binding.BindValue(*renderer, generic, bound);
        EXPECT_EQ(answer, c.bound < 0 ? -1 : kAnimationFloatValue);
        if (c.bound < 0)
            continue;
        EXPECT_EQ(bound.value, static_cast<uint32_t>(c.bound));
        // The caller supplies the target; the test sets it itself before using the bound property.
        // What BindValue has to provide is the channel index in value.
        bound.target = renderer;
        // The value depends on the channel, 26 for channel 1 and 28 for channel 3, so a write that
        // reached the wrong channel would be noticed.
        binding.SetFloatValue(bound, 25.0f + static_cast<float>(c.bound));
        EXPECT_EQ(renderer->GetBlendShapeWeight(static_cast<uint32_t>(c.bound)), 25.0f + static_cast<float>(c.bound));
        EXPECT_EQ(binding.GetFloatValue(bound), 25.0f + static_cast<float>(c.bound));
    }
    BoundProperty bound;
    bound.target = renderer;
    // Weights are plain numbers, so writing an object reference must have no effect and reading
    // one gives 0.
    binding.SetObjectReferenceValue(bound, 5);
    EXPECT_EQ(binding.GetObjectReferenceValue(bound), 0);

    // A renderer without mesh binds nothing; after a mesh change the same curve binds the new mesh's channel.
    GenericBinding smile;
    ASSERT_TRUE(binding.GenerateBinding("blendShape.smile", false, smile));
    SkinnedMeshRenderer* bare = NewSkinned("Bare");
    EXPECT_EQ(binding.BindValue(*bare, smile, bound), -1);
    bare->SetMesh(PPtr<Mesh>(NewBlendShapeMesh({"smile"})));
    // The generated binding holds the name's hash and not an index. The same binding therefore
    // finds "smile" as channel 0 here, although it was channel 1 on the first mesh.
    EXPECT_EQ(binding.BindValue(*bare, smile, bound), kAnimationFloatValue);
    EXPECT_EQ(bound.value, 0u);
    // A target of another class binds nothing either.
    EXPECT_EQ(binding.BindValue(*bare->GetGameObjectPtr(), smile, bound), -1);
}

// Converts in both directions between the serialized array path and the curve name. The failing
// rows cover the first index past the end, a negative index, an empty index and one too large for
// 32 bits, and each gives an empty name.
TEST_F(SkinnedMeshRendererTest, WeightPropertyPathsAndAttributeNamesConvertBothWays)
{
    const IAnimationBinding& binding = *GetBlendshapePropertyBinding();
    SkinnedMeshRenderer* renderer = NewSkinned("Face");
    renderer->SetMesh(PPtr<Mesh>(NewBlendShapeMesh({"brow", "smile", "blink"})));
    const struct
    {
        const char* path;
        const char* attribute;
    } cases[] = {
        {"m_BlendShapeWeights.Array.data[1]", "blendShape.smile"},
        {"m_BlendShapeWeights.Array.data[0]", "blendShape.brow"},
        {"m_BlendShapeWeights.Array.data[2]", "blendShape.blink"},
        {"m_BlendShapeWeights.Array.data[3]", ""},
        {"m_BlendShapeWeights.Array.data[-1]", ""},
        {"m_BlendShapeWeights.Array.data[]", ""},
        {"m_BlendShapeWeights.Array.data[99999999999]", ""},
        {"m_Enabled", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(binding.PropertyPathToAttributeName(renderer, c.path), c.attribute) << c.path;
    EXPECT_EQ(binding.PropertyPathToAttributeName(renderer->GetGameObjectPtr(), cases[0].path), "");
    EXPECT_EQ(binding.PropertyPathToAttributeName(nullptr, cases[0].path), "");
    EXPECT_EQ(binding.BoundIndexToPropertyPath(1), "m_BlendShapeWeights.Array.data[1]");
    // Going from index to path involves no renderer, so there is no channel count to check against
    // and index 12 is written out as it is.
    EXPECT_EQ(binding.BoundIndexToPropertyPath(12), "m_BlendShapeWeights.Array.data[12]");
}

// [SECTION] STORED FORM

TEST_F(SkinnedMeshRendererTest, TheStoredFormIsVersionTwoWithItsFieldsInOrder)
{
    SkinnedMeshRenderer* renderer = NewSkinned("Stored");
    StoredBytes bytes;
    // A reference takes two ints, so a null one is eight zero bytes. Vectors start with an int
    // count, and single bytes are followed by Align, which pads to the next multiple of four.
    bytes.Int(0).Int(0);                                  // m_GameObject
    bytes.Byte(1).Byte(0).Byte(1).Byte(255);              // enabled, cast, receive, lightmap index
    bytes.Float(1).Float(1).Float(0).Float(0);            // m_LightmapTilingOffset
    bytes.Int(1).Int(0).Int(0);                           // m_Materials: one null reference
    bytes.Int(0);                                         // m_SubsetIndices
    bytes.Int(0).Int(0);                                  // m_StaticBatchRoot
    bytes.Byte(0).Align();                                // m_UseLightProbes
    bytes.Int(0).Int(0);                                  // m_LightProbeAnchor
    bytes.Int(0);                                         // m_SortingLayerID
    bytes.Byte(0).Byte(0).Align();                        // m_SortingOrder
    bytes.Int(4);                                         // m_Quality
    bytes.Byte(1).Align();                                // m_UpdateWhenOffscreen
    bytes.Int(0).Int(0);                                  // m_Mesh
    bytes.Int(2).Int(0).Int(0).Int(0).Int(0);             // m_Bones: two null references
    bytes.Int(3).Float(0.5f).Float(0).Float(100);         // m_BlendShapeWeights
    bytes.Int(0).Int(0);                                  // m_RootBone
    bytes.Float(1).Float(2).Float(3).Float(0.5f).Float(0.25f).Float(4);   // m_AABB
    bytes.Byte(0).Align();                                // m_DirtyAABB

    auto* read = static_cast<SkinnedMeshRenderer*>(
        Object::CreateFromClassID(ClassIDs::SkinnedMeshRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    // The reader returns how many bytes it used. Equality with the whole size shows that no field
    // was left over or read twice.
    ASSERT_EQ(ReadStoredForm(*read, bytes.bytes), bytes.bytes.size());
    EXPECT_EQ(read->GetQuality(), 4);
    EXPECT_TRUE(read->GetUpdateWhenOffscreen());
    EXPECT_EQ(read->GetBones().size(), 2u);
    EXPECT_EQ(read->GetBlendShapeWeights().size(), 3u);
    ExpectBoxNear(read->GetStoredAABB(), Vector3f(1, 2, 3), Vector3f(0.5f, 0.25f, 4));
    EXPECT_FALSE(read->IsAABBDirty());
    EXPECT_EQ(WriteStoredForm(*read), bytes.bytes);

    // A reset renderer stores the defaults: quality 0, no offscreen update, a zero box still to compute.
    StoredBytes defaults;
    // The fields before m_Quality take 72 bytes: 8 + 4 + 16 + 12 + 4 + 8 + 4 + 8 + 4 + 4. They are
    // copied to give the right length but are not compared, since this renderer belongs to a game
    // object while the hand-made bytes start with a null reference.
    defaults.bytes.assign(bytes.bytes.begin(), bytes.bytes.begin() + 72);
    // After quality and the padded flag come six zero ints: two for the mesh reference, one each
    // for the empty bone and weight counts, and two for the root bone.
    defaults.Int(0).Byte(0).Align().Int(0).Int(0).Int(0).Int(0).Int(0).Int(0);
    for (int i = 0; i < 6; ++i)
        defaults.Float(0);
    defaults.Byte(1).Align();
    EXPECT_EQ(WriteStoredForm(*renderer).size(), defaults.bytes.size());
    std::vector<uint8_t> written = WriteStoredForm(*renderer);
    EXPECT_TRUE(std::equal(written.begin() + 72, written.end(), defaults.bytes.begin() + 72));

    const std::string tree = DumpStoredTypeTree(*renderer);
    const char* expectedLines[] = {
        "Base SkinnedMeshRenderer -1 0x8000 v2\n",
        "  m_Quality int 4 0x800\n",
        "  m_UpdateWhenOffscreen bool 1 0x4800\n",
        "  m_Mesh PPtr<Mesh> 8 0x0\n",
        "  m_Bones vector -1 0x4001\n",
        "      data PPtr<Transform> 8 0x1\n",
        "  m_BlendShapeWeights vector -1 0x0\n",
        "      data float 4 0x0\n",
        "  m_RootBone PPtr<Transform> 8 0x0\n",
        "  m_AABB AABB 24 0x0\n",
        "    m_Center Vector3f 12 0x200000\n",
        "    m_Extent Vector3f 12 0x200000\n",
        "      x float 4 0x200000\n",
        "  m_DirtyAABB bool 1 0x4001\n",
    };
    // Every line is searched for by itself, so this checks type, size and flags but not the order.
    // The order is fixed by the byte comparison above.
    for (const char* line : expectedLines)
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

TEST_F(SkinnedMeshRendererTest, OldDescriptionsLoadTheMeshUnderItsNewName)
{
    Mesh* mesh = NewBlendShapeMesh({"a"});
    const auto* meshNames = GetFieldRenames("SkinnedMeshRenderer", "m_Mesh");
    ASSERT_NE(meshNames, nullptr);
    EXPECT_EQ(meshNames->count("m_LodMesh"), 1u);
    const auto* animationNames = GetFieldRenames("SkinnedMeshRenderer", "m_DisableAnimationWhenOffscreen");
    ASSERT_NE(animationNames, nullptr);
    EXPECT_EQ(animationNames->count("m_Animation"), 1u);

    // Resolves any reference to the one mesh it was given and ignores the text, so "@mesh" needs
    // no real lookup. The class check accepts everything for the same reason.
    class Resolver : public JSONReferenceResolver
    {
    public:
        explicit Resolver(InstanceID id) : id(id) {}
        bool ResolveReference(const JSONValue&, InstanceID& outID, std::string&) override
        {
            outID = id;
            return true;
        }
        bool CheckReferencedClass(InstanceID, int32_t, std::string&) override { return true; }
        InstanceID id;
    } resolver(mesh->GetInstanceID());
    const char* descriptions[] = {R"({"m_LodMesh": "@mesh", "m_Quality": 2})", R"({"m_Mesh": "@mesh", "m_Quality": 2})"};
    for (const char* text : descriptions)
    {
        SCOPED_TRACE(text);
        SkinnedMeshRenderer* renderer = NewSkinned("Old");
        JSONValue fields;
        std::string error;
        ASSERT_TRUE(ParseJSON(text, fields, error)) << error;
        JSONFieldReader reader(fields, &resolver);
        // Names the class whose rename table the reader is to use; this is what lets the old key
        // "m_LodMesh" fill m_Mesh. The second description uses the current key and must give the
        // same result.
        reader.SetRenamedFieldsClass("SkinnedMeshRenderer");
        renderer->SerializeReadJSON(reader);
        EXPECT_TRUE(reader.Ok()) << reader.GetError();
        EXPECT_EQ(renderer->GetMesh(), mesh);
        EXPECT_EQ(renderer->GetQuality(), 2);
    }
}

// [SECTION] SKINNING EVERY FRAME

namespace
{
// A GPU skinning record that only remembers what it was given.
struct StandInGPUSkinning : GPUSkinningInfo
{
    void UpdateSourceData(const void*, const void*, bool) override { ++sourceUpdates; }
    void UpdateBonePoses(int32_t, const Matrix4x4f*) override {}
    void SkinOnGPU(bool) override {}
    int sourceUpdates = 0;
};

// The recording device, able to skin on the GPU.
class GPUSkinningRecordingDevice : public RecordingGfxDevice
{
public:
    using RecordingGfxDevice::RecordingGfxDevice;
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return new StandInGPUSkinning(); }
    // The counterpart of the new in CreateGPUSkinningInfo: the device that made a record also
    // deletes it, so a renderer must hand its record back while that device still exists.
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override { delete info; }
};

// Fixture for tests that actually skin. Its device makes real buffers in memory, so a test can run
// the frame pass or a draw and then read the resulting positions back.
class SkinningFrameTest : public SkinnedMeshRendererTest
{
protected:
    void SetUp() override
    {
        SkinnedMeshRendererTest::SetUp();
        UseDevice<RecordingGfxDevice>();
    }
    void TearDown() override
    {
        // This device makes buffers: the renderers hand theirs back to it before it goes.
        std::vector<Object*> live;
        FindObjectsOfClass(ClassIDs::SkinnedMeshRenderer, &live, true);
        // The pointers are turned into IDs before the first deletion, and each object is looked up
        // again when its turn comes. All of this has to happen before the base TearDown, which
        // clears the main device.
        std::vector<InstanceID> ids;
        for (Object* object : live)
            ids.push_back(object->GetInstanceID());
        for (InstanceID id : ids)
            DeleteObjectNow(FindLoadedObject(id));
        SkinnedMeshRendererTest::TearDown();
    }
    // A device that makes buffers, so skinned vertices can be read back.
    template <class Device>
    void UseDevice()
    {
        // The main device is cleared before the assignment below destroys the old one, so the
        // global pointer at no time refers to a dead device. Call this before creating renderers,
        // because their buffers and skinning records belong to the device that made them.
        SetMainGfxDevice(nullptr);
        RecordingGfxCapabilities capabilities;
        capabilities.makesBuffers = true;
        device = std::make_unique<Device>(capabilities);
        SetMainGfxDevice(device.get());
    }
    // A triangle on two bones with identity bind poses: vertices 0 and 1 follow bone 0, vertex 2 bone 1.
    Mesh* NewTriangleMesh(int32_t shapeCount = 0)
    {
        Mesh* mesh = NewSkinnedMesh(2);
        const int32_t triangle[] = {0, 1, 2};
        mesh->SetTriangles(triangle, 3, 0);
        for (int32_t i = 0; i < shapeCount; ++i)
        {
            // Channel i moves vertex 0 by (0, 0, i + 1) at full weight 100.
            MeshBlendShapeChannel channel;
            channel.name = "shape" + std::to_string(i);
            // Channel, shape and full weight share the index i: channel i has one frame, which
            // uses shapes[i] and fullWeights[i], and that shape covers one entry starting at
            // vertices[i]. With two shapes at full weight, vertex 0 would move by 1 + 2 = 3 along
            // z.
            channel.frameIndex = i;
            channel.frameCount = 1;
            mesh->m_Shapes.channels.push_back(channel);
            BlendShapeVertex vertex;
            vertex.vertex = Vector3f(0, 0, static_cast<float>(i + 1));
            mesh->m_Shapes.shapes.push_back({static_cast<uint32_t>(i), 1, false, false});
            mesh->m_Shapes.vertices.push_back(vertex);
            mesh->m_Shapes.fullWeights.push_back(100.0f);
        }
        return mesh;
    }
    SkinnedMeshRenderer* NewVisible(const char* name, Mesh* mesh, Transform* bone0, Transform* bone1)
    {
        SkinnedMeshRenderer* renderer = NewSkinned(name);
        renderer->SetMesh(PPtr<Mesh>(mesh));
        renderer->SetBones(Bones({bone0, bone1}));
        // Visibility is reported directly, without a culling pass, and this puts the renderer into
        // the skinning list.
        renderer->BecameVisible();
        return renderer;
    }
    // Reads a position from the start of the vertex in stream 0, at stream offset + vertex *
    // stride. The renderer must have been skinned before, since without a vertex buffer there is
    // nothing to read.
    static Vector3f SkinnedPosition(const SkinnedMeshRenderer& renderer, int32_t vertex)
    {
        auto* vbo = static_cast<RecordingVBO*>(renderer.GetVertexBuffer());
        Vector3f p;
        std::memcpy(&p, vbo->vertexBytes.data() + vbo->GetStream(0).offset +
                            static_cast<size_t>(vertex) * vbo->GetStream(0).stride,
                    sizeof(p));
        return p;
    }
};
} // namespace

TEST_F(SkinningFrameTest, PreparationAppliesOnlyWeightsThatCountAndRefusesBadBoneIndices)
{
    Mesh* mesh = NewTriangleMesh(3);
    Transform* bone = NewTransform("Bone", Vector3f(0, 0, 0));
    SkinnedMeshRenderer* renderer = NewVisible("Shaped", mesh, bone, bone);
    // Of the weights 0.5, 0 and 0.00005 the last is too small to matter. The count runs up to the
    // last weight that does, so it is 1 here.
    renderer->SetBlendShapeWeight(0, 0.5f);
    renderer->SetBlendShapeWeight(1, 0.0f);
    renderer->SetBlendShapeWeight(2, 0.00005f);
    SkinMeshInfo info;
    ASSERT_TRUE(renderer->PrepareSkinning(0, 0, info, nullptr));
    EXPECT_EQ(info.blendWeightCount, 1);
    EXPECT_EQ(info.boneCount, 2);
    EXPECT_FALSE(info.gpu);
    // A successful preparation hands its buffers to the caller, who has to release them. A refused
    // one leaves ownedMemory null, as checked further down, so there is nothing to release.
    ReleaseSkinMeshBuffers(info);

    // The bind-pose count, and a negative index a damaged file stores (-1 before any other slot, or in a later
    // slot of a vertex whose other indices are good): each names no bone.
    const struct
    {
        size_t vertex;
        int slot;
        // With two bind poses, index 2 is the first that is out of range. The last row writes the
        // smallest 32-bit value as a subtraction because 2147483648 does not fit an int, and it
        // sits in a slot to which the mesh builder gives no weight, so unweighted slots are
        // checked too.
        int32_t index;
    } badIndices[] = {{2, 0, 2}, {1, 0, -1}, {2, 3, -2147483647 - 1}};
    for (const auto& c : badIndices)
    {
        SCOPED_TRACE(testing::Message() << "vertex " << c.vertex << " slot " << c.slot << " index " << c.index);
        Mesh* bad = NewTriangleMesh();
        bad->m_Skin[c.vertex].boneIndex[c.slot] = c.index;
        SkinnedMeshRenderer* refusing = NewVisible("Refused", bad, bone, bone);
        LogCapture log;
        SkinMeshInfo refused;
        EXPECT_FALSE(refusing->PrepareSkinning(0, 0, refused, nullptr));
        EXPECT_EQ(log.Count("Bone influences do not match bones."), 1);
        EXPECT_EQ(refused.ownedMemory, nullptr);
    }
}

TEST_F(SkinningFrameTest, GPUSkinningOnlyWithoutActiveBlendShapes)
{
    // The device is exchanged before the renderer exists, because OnAfterLoad takes the skinning
    // record from whichever device is current.
    UseDevice<GPUSkinningRecordingDevice>();
    auto* settings = static_cast<PlayerSettings*>(
        Object::CreateFromClassID(ClassIDs::PlayerSettings, 0, kMemBaseObject, kCreateObjectDefault));
    settings->gpuSkinning = true;
    GetManagerContext().SetManager(kPlayerSettingsSlot, settings);
    Mesh* mesh = NewTriangleMesh(2);
    Transform* bone = NewTransform("Bone", Vector3f(0, 0, 0));
    SkinnedMeshRenderer* renderer = NewVisible("Gpu", mesh, bone, bone);
    renderer->OnAfterLoad(0);   // takes the device's GPU skinning record

    SkinMeshInfo info;
    // GPU skinning needs several things together: the player setting, a device record, the allow
    // flag and no active blend shape. The blocks below take away the flag and then add a shape,
    // and each time the CPU path is chosen.
    ASSERT_TRUE(renderer->PrepareSkinning(0, SkinnedMeshRenderer::kSkinAllowGPU, info, nullptr));
    EXPECT_TRUE(info.gpu);
    ReleaseSkinMeshBuffers(info);
    // Without the flag (the draw path) the same renderer skins on the CPU.
    SkinMeshInfo drawPath;
    ASSERT_TRUE(renderer->PrepareSkinning(0, 0, drawPath, nullptr));
    EXPECT_FALSE(drawPath.gpu);
    ReleaseSkinMeshBuffers(drawPath);

    renderer->SetBlendShapeWeight(1, 0.3f);
    SkinMeshInfo blended;
    ASSERT_TRUE(renderer->PrepareSkinning(0, SkinnedMeshRenderer::kSkinAllowGPU, blended, nullptr));
    EXPECT_FALSE(blended.gpu);
    // The weights are 0 and 0.3. The count is 2 although one weight is active, because channels
    // are addressed by position and the zero in front has to stay.
    EXPECT_EQ(blended.blendWeightCount, 2);
    ReleaseSkinMeshBuffers(blended);
    // The renderer hands its GPU record back to the device that made it.
    DestroyGameObjectHierarchy(*renderer->GetGameObjectPtr());
}

TEST_F(SkinningFrameTest, FramePassSkinsEveryVisibleRendererOnceAndSkipsHiddenOnes)
{
    Transform* still = NewTransform("Still", Vector3f(0, 0, 0));
    Transform* moved = NewTransform("Moved", Vector3f(0.5f, 0, 0));
    std::vector<SkinnedMeshRenderer*> visible;
    for (int i = 0; i < 3; ++i)
        visible.push_back(NewVisible("Visible", NewTriangleMesh(), still, moved));
    SkinnedMeshRenderer* hidden = NewVisible("Hidden", NewTriangleMesh(), still, moved);
    // Hiding takes the renderer out of the skinning list again, so the pass must neither count it
    // nor give it a vertex buffer.
    hidden->BecameInvisible();
    device->ClearCalls();

    SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
    EXPECT_EQ(CountCalls("BeginSkinning 3"), 1);
    // The shorter prefix matches a batch of any size. Together with the check before it, this
    // shows that the three renderers went into a single batch and that no second one was started.
    EXPECT_EQ(CountCalls("BeginSkinning"), 1);
    EXPECT_EQ(CountCalls("SkinMesh"), 3);
    EXPECT_EQ(hidden->GetVertexBuffer(), nullptr);
    for (SkinnedMeshRenderer* renderer : visible)
    {
        const Vector3f p0 = SkinnedPosition(*renderer, 0);
        const Vector3f p2 = SkinnedPosition(*renderer, 2);
        EXPECT_NEAR(p0.x, 0.0f, 1e-6f);
        EXPECT_NEAR(p2.x, 0.5f, 1e-6f);   // (0, 1, 0) on the moved bone
        EXPECT_NEAR(p2.y, 1.0f, 1e-6f);
        EXPECT_FALSE(renderer->NeedsUpdate());
    }
}

TEST_F(SkinningFrameTest, NewlySeenRendererIsSkinnedOnItsDrawAndShapesApply)
{
    Transform* bone = NewTransform("Bone", Vector3f(0, 0, 0));
    Mesh* mesh = NewTriangleMesh(1);
    SkinnedMeshRenderer* renderer = NewVisible("Late", mesh, bone, bone);
    renderer->SetBlendShapeWeight(0, 100.0f);
    device->ClearCalls();
    VertexChannelBindings channels;
    // No frame pass has run, as for a renderer that culling finds after the pass. The draw has to
    // notice that its vertices are out of date and skin this one renderer itself.
    renderer->Render(0, channels);
    EXPECT_EQ(CountCalls("BeginSkinning 1"), 1);
    EXPECT_EQ(CountCalls("SkinMesh"), 1);
    // Weight 100 equals the full weight of the shape, so its whole offset (0, 0, 1) is applied to
    // vertex 0.
    EXPECT_NEAR(SkinnedPosition(*renderer, 0).z, 1.0f, 1e-6f);
    // Skinned once, the next draw uses the buffer as filled.
    device->ClearCalls();
    renderer->Render(0, channels);
    EXPECT_EQ(CountCalls("BeginSkinning"), 0);
}

TEST_F(SkinningFrameTest, MeshWithNeitherBonesNorShapesLogsAtEachDraw)
{
    auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    mesh->SetVertices(positions, 3);
    SkinnedMeshRenderer* renderer = NewSkinned("Plain");
    renderer->SetMesh(PPtr<Mesh>(mesh));
    LogCapture log;
    VertexChannelBindings channels;
    renderer->Render(0, channels);
    // The second draw must log again: the message is not limited to the first time, and the failed
    // draw must not leave the renderer looking as if it had been skinned.
    renderer->Render(0, channels);
    EXPECT_EQ(log.Count("SkinnedMeshRenderer requires a mesh with skinning or blendshape information."), 2);
}

namespace
{
// Atomic because the jobs may run on several worker threads at once.
std::atomic<int> gSkinPoseJobs{0};

// The animation module's skin-pose job over the stand-in skeleton (node n at (n, 0, 0)):
// output[i] = root x node[map[i]] x bind pose[i].
void* StandInSkinPoseJob(void* data)
{
    auto* job = static_cast<SkinPoseJob*>(data);
    gSkinPoseJobs.fetch_add(1);
    Matrix4x4f root;
    std::copy(job->rootMatrix, job->rootMatrix + 16, root.m_Data);
    for (int32_t i = 0; i < job->boneCount; ++i)
    {
        Matrix4x4f node;
        node.SetTranslate(Vector3f(static_cast<float>(job->skeletonIndices[i]), 0, 0));
        const Matrix4x4f rootNode = Multiply(root, node);
        // Without bind poses the product ends at the node. With an identity root and bind pose and
        // node 7, the vertex (0, 1, 0) comes out at (7, 1, 0), which the test below expects.
        job->output[i] = job->bindPoses != nullptr ? Multiply(rootNode, job->bindPoses[i]) : rootNode;
    }
    return nullptr;
}

// The stand-in module with an avatar pose for every animator and its skin-pose job.
class PoseAnimation : public StandInAnimation
{
public:
    const void* GetAnimatorPose(Object&) override { return &pose; }
    JobFunction GetSkinPoseJobFunction() override { return &StandInSkinPoseJob; }
    int pose = 0;
};
} // namespace

TEST_F(SkinningFrameTest, AnimatorSkeletonsGetTheirSkinMatricesFromTheModulesJobsOnTheWorkers)
{
    PoseAnimation animation;
    SetAnimationInterface(&animation);
    Transform* rig = NewTransform("Rig", Vector3f(0, 0, 0));
    ASSERT_NE(AddAnimator(*rig->GetGameObjectPtr()), nullptr);
    // Bone-less renderers under the animator: bones 0 and 1 (hashes 7 and 107) map to node 7, at (7, 0, 0).
    std::vector<SkinnedMeshRenderer*> renderers;
    for (int i = 0; i < 3; ++i)
    {
        SkinnedMeshRenderer* renderer = NewSkinned("Body", rig);
        renderer->SetMesh(PPtr<Mesh>(NewTriangleMesh()));
        renderer->BecameVisible();
        renderers.push_back(renderer);
    }
    // The scheduler exists just for this pass and is destroyed before the results are read, so the
    // job count and the buffers are checked after the workers have finished.
    CreateJobScheduler();
    gSkinPoseJobs = 0;
    device->ClearCalls();
    SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
    DestroyJobScheduler();
    EXPECT_EQ(gSkinPoseJobs.load(), 3);
    // The main thread never asked the module for bone matrices: the jobs made them.
    EXPECT_EQ(animation.matrixCalls, 0);
    EXPECT_EQ(CountCalls("BeginSkinning 3"), 1);
    EXPECT_EQ(CountCalls("SkinMesh"), 3);
    for (SkinnedMeshRenderer* renderer : renderers)
    {
        const Vector3f p0 = SkinnedPosition(*renderer, 0);
        const Vector3f p2 = SkinnedPosition(*renderer, 2);
        EXPECT_NEAR(p0.x, 7.0f, 1e-5f);
        EXPECT_NEAR(p2.x, 7.0f, 1e-5f);
        EXPECT_NEAR(p2.y, 1.0f, 1e-5f);
    }
}

// A stream with more than positions, normals and tangents is reported and skinned by the strided loop: every
// vertex lands where its bone puts it and the other channel's bytes stay as the mesh wrote them.
TEST_F(SkinningFrameTest, AStreamWithOtherChannelsIsReportedAndSkinnedThroughTheStridedLoop)
{
    // Laid out before it had bone weights, as a stored mesh may be: positions and uvs share the first stream.
    auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    const Vector2f uvs[] = {{0.25f, 0.5f}, {0.75f, 0.5f}, {0.5f, 1.0f}};
    mesh->SetVertices(positions, 3);
    mesh->SetUv(0, uvs, 3);
    const int32_t triangle[] = {0, 1, 2};
    mesh->SetTriangles(triangle, 3, 0);
    mesh->m_Skin.resize(3);
    for (size_t v = 0; v < 3; ++v)
    {
        mesh->m_Skin[v].weight[0] = 1.0f;
        mesh->m_Skin[v].boneIndex[0] = v == 2 ? 1 : 0;
    }
    mesh->m_BindPose.assign(2, Matrix4x4f());
    const StreamInfo& stream = mesh->GetVertexData().GetStream(0);
    ASSERT_NE(stream.channelMask & ~0x23u, 0u) << "the uvs share the first stream";
    // Mask and stride are copied before skinning, and the expected message and buffer layout are
    // built from them, so the test does not depend on how the mesh happens to be laid out.
    const uint32_t mask = stream.channelMask;
    const uint32_t stride = stream.stride;
    const ChannelInfo& uvChannel = mesh->GetVertexData().GetChannelInfo(kShaderChannelTexCoord0);
    Transform* still = NewTransform("Still", Vector3f(0, 0, 0));
    Transform* moved = NewTransform("Moved", Vector3f(0.5f, 0, 0));
    SkinnedMeshRenderer* renderer = NewVisible("Striped", mesh, still, moved);

    LogCapture log;
    SkinnedMeshRenderer::UpdateAllSkinning(true, nullptr);
    char expected[128];
    std::snprintf(expected, sizeof(expected),
                  "Skinned mesh stream should contain only positions, normals and tangents. channelMask was %x", mask);
    EXPECT_EQ(log.Count(expected), 1) << log.All();
    auto* vbo = static_cast<RecordingVBO*>(renderer->GetVertexBuffer());
    ASSERT_NE(vbo, nullptr);
    // The skinned buffer has to keep the stride of the mesh, since the uvs lie between the
    // positions and are found with the same offsets.
    ASSERT_EQ(vbo->GetStream(0).stride, stride);
    // Vertices 0 and 1 follow the bone at the origin and stay in place, while vertex 2 goes from
    // (0, 1, 0) to (0.5, 1, 0) with the moved bone.
    const Vector3f skinned[] = {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}};
    for (int32_t v = 0; v < 3; ++v)
    {
        const Vector3f p = SkinnedPosition(*renderer, v);
        EXPECT_NEAR(p.x, skinned[v].x, 1e-6f) << "vertex " << v;
        EXPECT_NEAR(p.y, skinned[v].y, 1e-6f) << "vertex " << v;
        Vector2f uv;
        // The uv lies at stream offset + vertex * stride + the offset of its channel within the
        // vertex. Reading it per vertex would reveal a loop that wrote positions with the wrong
        // step and ran over the uvs.
        std::memcpy(&uv, vbo->vertexBytes.data() + vbo->GetStream(0).offset + static_cast<size_t>(v) * stride +
                             uvChannel.offset,
                    sizeof(uv));
        EXPECT_FLOAT_EQ(uv.x, uvs[v].x) << "vertex " << v;
        EXPECT_FLOAT_EQ(uv.y, uvs[v].y) << "vertex " << v;
    }
}
