// Tests of the renderer base and the culling scene's maintenance: deferred registration and the visibility
// messages, node moves on removal, the dirty-bounds list, material and subset-index bookkeeping, lightmap indices,
// the transform info with scale taken out of the drawing matrix, and the property-block hash.
#include <cmath>
#include <string>
#include <vector>

#include "core/MurmurHash.h"
#include "core/Vector4.h"
#include "object/DestroyObject.h"
#include "object/Transform.h"
#include "object/tests/StoredFormSupport.h"
#include "render/Pipeline.h"
#include "render/tests/RendererTestSupport.h"
#include "shaders/CustomPropertyBlock.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "scripting/TextAsset.h"
#include "tests/support/LogCapture.h"

namespace
{
// Checks how a renderer enters, moves within and leaves the culling scene, and the state it keeps
// for drawing. Most scene tests follow one path: NewRenderer queues a renderer,
// FlushRendererUpdates gives it a node and a handle, SeeThisFrame and EndFrameVisibility step the
// frames, and the recorded messages and node arrays are compared. Handles are indices into the
// node array, so removals are checked on the renderers that moved as well as on the one that left.
// The remaining tests cover materials, lightmaps, scale, hashes, sort keys, the stored form and
// game object bounds.
class RendererTest : public RendererTestBase
{
protected:
    // The base fixture calls this before RegisterAllClassCallbacks. The material test needs these
    // three classes on top of those handed over by the base.
    void RegisterExtraClasses() override
    {
        SetCoreClassCallbacks(ClassIDs::TextAsset, {&TextAsset::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Shader, {&Shader::RegisterClass, nullptr, nullptr, nullptr});
        SetCoreClassCallbacks(ClassIDs::Material, {&Material::RegisterClass, nullptr, nullptr, nullptr});
    }
    // Has to name the same classes as RegisterExtraClasses, or an entry would stay set for the
    // next fixture.
    void ForgetExtraClasses() override
    {
        for (int32_t classID : {ClassIDs::TextAsset, ClassIDs::Shader, ClassIDs::Material})
            SetCoreClassCallbacks(classID, {});
    }
};

void ExpectVectorNear(const Vector3f& actual, const Vector3f& expected, const char* what)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-5f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-5f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-5f) << what;
}

// Elements are stored column by column, so column 1 starts at index 4. The translation in elements
// 12 to 14 plays no part for columns 0 to 2.
float AxisLength(const Matrix4x4f& m, int column)
{
    return std::sqrt(m[column * 4] * m[column * 4] + m[column * 4 + 1] * m[column * 4 + 1] +
                     m[column * 4 + 2] * m[column * 4 + 2]);
}

// Copies the indices into a vector so that they can be compared with an expected list and printed
// on failure.
std::vector<uint32_t> Subsets(const Renderer& renderer)
{
    return {renderer.GetSubsetIndices().begin(), renderer.GetSubsetIndices().end()};
}
} // namespace

// Creation only puts the renderer in a pending queue. A caller that needs its handle or node has
// to flush first.
TEST_F(RendererTest, ARendererJoinsTheSceneAtTheNextFlushNotWhenItIsAdded)
{
    RecordingRenderer* renderer = NewRenderer("A");
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_TRUE(renderer->IsPendingSceneRegistration());
    EXPECT_EQ(Scene().GetNodeCount(), 0);

    FlushRendererUpdates();
    // The handle is the node's index, so the first renderer in an empty scene gets 0.
    ASSERT_EQ(renderer->GetSceneHandle(), 0);
    EXPECT_FALSE(renderer->IsPendingSceneRegistration());
    ASSERT_EQ(Scene().GetNodeCount(), 1);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, static_cast<BaseRenderer*>(renderer));
    // The node holds the renderer's world bounds.
    ExpectVectorNear(Scene().GetBounds()[0].m_Extent, Vector3f(1, 1, 1), "node bounds");
}

// Disabling takes the node out at once and sends the message from within SetEnabled, while
// enabling only queues the renderer again.
TEST_F(RendererTest, DisablingASeenRendererSendsOneOnBecameInvisibleAndReEnablingWaitsForTheFlush)
{
    RecordingRenderer* renderer = NewRenderer("Seen");
    FlushRendererUpdates();
    SeeThisFrame({renderer});
    EXPECT_EQ(renderer->becameVisible, 1);
    EXPECT_TRUE(renderer->IsVisible());

    renderer->SetEnabled(false);
    EXPECT_EQ(renderer->becameInvisible, 1);
    EXPECT_FALSE(renderer->IsVisible());
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetNodeCount(), 0);
    // The frame bookkeeping has nothing left of it to report.
    Scene().EndFrameVisibility();
    // Two frame starts are needed: the first turns the current frame into the previous one, and
    // the second would report a renderer seen then but not since. A leftover entry would raise the
    // count to 2.
    Scene().EndFrameVisibility();
    EXPECT_EQ(renderer->becameInvisible, 1);

    renderer->SetEnabled(true);
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetNodeCount(), 0);
    FlushRendererUpdates();
    EXPECT_EQ(renderer->GetSceneHandle(), 0);
    EXPECT_EQ(Scene().GetNodeCount(), 1);
    // Rejoining the scene sends no message by itself; became-visible has to wait until culling
    // sees the renderer again.
    EXPECT_EQ(renderer->becameVisible, 1);
}

// The message compares two frames, so it lags behind the last sighting. Seen in frames 1 and 2,
// the renderer hears nothing when frame 3 starts and is told when frame 4 starts.
TEST_F(RendererTest, ARendererSeenLastFrameAndNotSinceHearsSoWhenTheNextFrameStarts)
{
    RecordingRenderer* renderer = NewRenderer("Fading");
    FlushRendererUpdates();
    SeeThisFrame({renderer});
    Scene().EndFrameVisibility();   // frame 2 starts: seen in frame 1
    SeeThisFrame({renderer});       // seen again: no second became-visible
    EXPECT_EQ(renderer->becameVisible, 1);
    Scene().EndFrameVisibility();   // frame 3 starts: seen in frame 2
    EXPECT_EQ(renderer->becameInvisible, 0);
    Scene().EndFrameVisibility();   // frame 4 starts: not seen in frame 3
    EXPECT_EQ(renderer->becameInvisible, 1);
    EXPECT_FALSE(renderer->IsVisible());
    // Being out of sight does not cost a renderer its node: it keeps handle 0 and can be seen
    // again without a flush.
    EXPECT_EQ(renderer->GetSceneHandle(), 0);
}

// A renderer needs both its own enabled flag and an active game object to be queued. Either one
// changing must lead to the same check.
TEST_F(RendererTest, EnablingUnderAnInactiveGameObjectKeepsItOutUntilTheObjectIsActivated)
{
    RecordingRenderer* renderer = NewRenderer("Inactive");
    GameObject* gameObject = renderer->GetGameObjectPtr();
    FlushRendererUpdates();
    gameObject->SetSelfActive(false);
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetNodeCount(), 0);

    // Toggling ends with the renderer enabled but its object still inactive, so nothing may be
    // queued. The flush after it proves that no node appears.
    renderer->SetEnabled(false);
    renderer->SetEnabled(true);
    EXPECT_FALSE(renderer->IsPendingSceneRegistration());
    FlushRendererUpdates();
    EXPECT_EQ(Scene().GetNodeCount(), 0);

    gameObject->SetSelfActive(true);
    // Activation queues the renderer just as creation does, so the node count stays 0 until the
    // next flush.
    EXPECT_TRUE(renderer->IsPendingSceneRegistration());
    EXPECT_EQ(Scene().GetNodeCount(), 0);
    FlushRendererUpdates();
    EXPECT_EQ(renderer->GetSceneHandle(), 0);
    EXPECT_EQ(Scene().GetNodeCount(), 1);
}

// The dirty list holds a node at most once however often it is marked. Updating the list refreshes
// the bounds and empties it.
TEST_F(RendererTest, BoundsMarkedDirtyTwiceBetweenUpdatesQueueTheNodeOnce)
{
    RecordingRenderer* renderer = NewRenderer("Dirty");
    FlushRendererUpdates();
    EXPECT_EQ(Scene().GetDirtyBounds().Size(), 0u);

    // Changing box alone has no effect on the scene. The renderer reads it in UpdateLocalAABB,
    // once its bounds are marked dirty.
    renderer->box = AABB(Vector3f(0, 0, 0), Vector3f(3, 3, 3));
    renderer->MarkBoundsDirty();
    renderer->MarkBoundsDirty();
    EXPECT_EQ(Scene().GetDirtyBounds().Size(), 1u);
    Scene().UpdateDirtyBounds();
    EXPECT_EQ(Scene().GetDirtyBounds().Size(), 0u);
    ExpectVectorNear(Scene().GetBounds()[0].m_Extent, Vector3f(3, 3, 3), "refreshed bounds");

    // A move reaches the renderer through its transform's change message and queues the node again.
    renderer->GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(5, 0, 0));
    EXPECT_EQ(Scene().GetDirtyBounds().Size(), 1u);
    EXPECT_TRUE(renderer->IsTransformDirty());
    // The flush also refreshes dirty bounds, so no separate UpdateDirtyBounds call is needed after
    // a move.
    FlushRendererUpdates();
    ExpectVectorNear(Scene().GetBounds()[0].m_Center, Vector3f(5, 0, 0), "moved bounds");
}

// Removal keeps the node array dense by filling the gap with the last node. Any code that stores a
// handle must expect it to change when another renderer leaves.
TEST_F(RendererTest, ARemovalMovesTheLastNodeIntoTheHoleAndRewritesItsHandle)
{
    RecordingRenderer* first = NewRenderer("First");
    RecordingRenderer* middle = NewRenderer("Middle");
    RecordingRenderer* last = NewRenderer("Last");
    FlushRendererUpdates();
    ASSERT_EQ(last->GetSceneHandle(), 2);
    // The last node is queued dirty before it moves: it must be refreshed at its new index.
    last->box = AABB(Vector3f(0, 0, 0), Vector3f(7, 7, 7));
    last->MarkBoundsDirty();

    // Nodes are First, Middle, Last. Removing index 0 moves Last from 2 to 0 and leaves Middle at
    // 1.
    first->SetEnabled(false);
    EXPECT_EQ(Scene().GetNodeCount(), 2);
    EXPECT_EQ(last->GetSceneHandle(), 0);
    EXPECT_EQ(middle->GetSceneHandle(), 1);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, static_cast<BaseRenderer*>(last));
    Scene().UpdateDirtyBounds();
    ExpectVectorNear(Scene().GetBounds()[0].m_Extent, Vector3f(7, 7, 7), "moved node's bounds");

    // The rewritten handle is the one the renderer removes itself with.
    last->SetEnabled(false);
    EXPECT_EQ(Scene().GetNodeCount(), 1);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, static_cast<BaseRenderer*>(middle));
    // Last left from index 0, so Middle, by then the final node, moved from 1 to 0.
    EXPECT_EQ(middle->GetSceneHandle(), 0);
}

// With one node only handle 0 is valid. The cases are below the range, exactly one past its end,
// and far beyond it.
TEST_F(RendererTest, ARemovalWithABadHandleIsReportedAndChangesNothing)
{
    NewRenderer("Only");
    FlushRendererUpdates();
    for (SceneHandle handle : {-1, 1, 1000})
    {
        SCOPED_TRACE(handle);
        LogCapture capture;
        // A refused removal returns null and logs a single line, and the node array stays as it
        // was.
        EXPECT_EQ(Scene().RemoveNode(handle), nullptr);
        EXPECT_EQ(capture.Lines().size(), 1u);
        EXPECT_EQ(capture.Count("Invalid SceneHandle"), 1);
        EXPECT_EQ(Scene().GetNodeCount(), 1);
    }
}

// While callbacks run, the scene refuses new nodes. The flush still takes the renderer off the
// pending queue, so the refused add is not tried again.
TEST_F(RendererTest, AnAddDuringCallbacksIsRefusedAndTheRendererJoinsOnceQueuedAgain)
{
    RecordingRenderer* renderer = NewRenderer("Late");
    Scene().BeginCallbacks();
    FlushRendererUpdates();
    Scene().EndCallbacks();
    EXPECT_EQ(renderer->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(Scene().GetNodeCount(), 0);
    // Nothing queues it again by itself.
    FlushRendererUpdates();
    EXPECT_EQ(Scene().GetNodeCount(), 0);

    // Switching off and on puts the renderer back in the queue, and with no callbacks running the
    // next flush succeeds.
    renderer->SetEnabled(false);
    renderer->SetEnabled(true);
    FlushRendererUpdates();
    EXPECT_EQ(renderer->GetSceneHandle(), 0);
    EXPECT_EQ(Scene().GetNodeCount(), 1);
}

// Handlers may disable or destroy renderers while the scene is walking its visibility lists. Such
// removals are collected and carried out after the walk, so that no node moves under it.
TEST_F(RendererTest, RenderersDisabledOrDestroyedInsideVisibilityCallbacksLeaveAfterTheWalk)
{
    RecordingRenderer* watcher = NewRenderer("Watcher");
    RecordingRenderer* other = NewRenderer("Other");
    RecordingRenderer* doomed = NewRenderer("Doomed");
    FlushRendererUpdates();
    SeeThisFrame({watcher, doomed});
    // Ends the frame in which both were seen. Neither is seen afterwards, so the next call is the
    // one that sends became-invisible.
    Scene().EndFrameVisibility();
    // In the next frame start both hear they became invisible: one disables another renderer, one destroys
    // its own game object.
    watcher->onMessage = [other](bool) { other->SetEnabled(false); };
    // The action looks the object up by ID when it runs, so it holds no pointer to something it
    // destroys.
    const InstanceID doomedObject = doomed->GetGameObjectPtr()->GetInstanceID();
    doomed->onMessage = [doomedObject](bool) { DestroyObjectWithChecks(FindLoadedObject(doomedObject), false); };
    Scene().EndFrameVisibility();

    EXPECT_EQ(watcher->becameInvisible, 1);
    EXPECT_EQ(FindLoadedObject(doomedObject), nullptr);
    // EndFrameVisibility has to finish the collected removals itself; the test does not call
    // ProcessPendingRemovals.
    EXPECT_TRUE(Scene().GetPendingRemovals().Empty());
    ASSERT_EQ(Scene().GetNodeCount(), 1);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, static_cast<BaseRenderer*>(watcher));
    // Of three nodes two have left, and the one that stays must end up at index 0 with a handle
    // that says so.
    EXPECT_EQ(watcher->GetSceneHandle(), 0);
}

// A waiting removal is stored as a handle, so it must be rewritten when its node moves. Otherwise
// the later pass would remove whichever node had taken the old index.
TEST_F(RendererTest, ARemovalWaitingForCallbacksFollowsItsNodeWhenAnotherRemovalMovesIt)
{
    RecordingRenderer* first = NewRenderer("First");
    RecordingRenderer* middle = NewRenderer("Middle");
    RecordingRenderer* last = NewRenderer("Last");
    FlushRendererUpdates();
    // Leaves the node in the dirty list as well, so the bounds update below meets a node whose
    // renderer has been destroyed.
    last->MarkBoundsDirty();
    // Disabled while callbacks run, then destroyed: its node waits, flagged, with nobody behind it.
    Scene().BeginCallbacks();
    last->SetEnabled(false);
    Scene().EndCallbacks();
    // The removal is only recorded: all three nodes remain after EndCallbacks, until
    // ProcessPendingRemovals runs.
    EXPECT_EQ(Scene().GetNodeCount(), 3);
    DestroyObjectWithChecks(last->GetGameObjectPtr(), false);

    // An immediate removal moves the waiting node into its hole; nothing reads the destroyed renderer.
    first->SetEnabled(false);
    Scene().UpdateDirtyBounds();
    ASSERT_EQ(Scene().GetPendingRemovals().Size(), 1u);
    // Removing First at 0 moved the waiting node from 2 to 0, and its pending entry changed from 2
    // to 0 with it.
    EXPECT_EQ(Scene().GetPendingRemovals()[0], 0);
    Scene().ProcessPendingRemovals();
    ASSERT_EQ(Scene().GetNodeCount(), 1);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, static_cast<BaseRenderer*>(middle));
    // Processing the entry removes index 0 and moves Middle there from index 1.
    EXPECT_EQ(middle->GetSceneHandle(), 0);
}

// Once a renderer has subset indices, their number follows the material count. New slots get their
// own index as value, and a slot outside the material count is ignored.
TEST_F(RendererTest, MaterialCountAndSubsetIndicesStayTheSameLength)
{
    struct SubsetCase
    {
        const char* name;
        int32_t materials;
        std::vector<std::pair<int32_t, int32_t>> sets;   // slot, sub-mesh
        int32_t newCount;                                // -1 keeps the count
        std::vector<uint32_t> expected;
    };
    // In the first row, two materials start as (0, 1) and setting slot 1 to 5 gives (0, 5).
    // Growing to 3 adds slot 2 with value 2. In the fifth row, setting slot 0 to 4 gives (4, 1),
    // and slot 5 changes nothing.
    const SubsetCase cases[] = {
        {"count 3 on (0, 5)", 2, {{1, 5}}, 3, {0, 5, 2}},
        {"count 1 on (0, 5)", 2, {{1, 5}}, 1, {0}},
        {"slot 1 set to 7 on two materials", 2, {{1, 7}}, -1, {0, 7}},
        {"slot 5 with two materials", 2, {{5, 3}}, -1, {}},
        {"slot 5 on existing indices", 2, {{0, 4}, {5, 3}}, -1, {4, 1}},
        {"no subsets grow with the count", 2, {}, 4, {}},
    };
    for (const SubsetCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingRenderer* renderer = NewRenderer(c.name);
        renderer->SetMaterialCount(c.materials);
        for (auto [slot, subMesh] : c.sets)
            renderer->SetSubsetIndex(slot, subMesh);
        if (c.newCount >= 0)
            renderer->SetMaterialCount(c.newCount);
        EXPECT_EQ(Subsets(*renderer), c.expected);
        // Having any subset indices is what makes a renderer count as statically batched.
        EXPECT_EQ(renderer->IsStaticallyBatched(), !c.expected.empty());
        EXPECT_TRUE(renderer->IsBoundsDirty());
        for (size_t slot = 0; slot < c.expected.size(); ++slot)
            EXPECT_EQ(renderer->GetSubsetIndex(static_cast<int32_t>(slot)), static_cast<int32_t>(c.expected[slot]));
    }
}

// Vertices of a batched renderer are not placed by its own transform. Without a batch root it
// falls back to a shared hidden object's transform.
TEST_F(RendererTest, AStaticallyBatchedRendererDrawsWithTheIdentityTransformWhenItsRootIsGone)
{
    RecordingRenderer* renderer = NewRenderer("Batched");
    Transform* own = renderer->GetGameObjectPtr()->FindTransform();
    own->SetLocalPosition(Vector3f(4, 0, 0));
    EXPECT_EQ(renderer->GetRenderTransform(), own);
    renderer->SetMaterialCount(1);
    // Setting one index is enough to switch the renderer to batched. No batch root is set, so the
    // identity transform applies.
    renderer->SetSubsetIndex(0, 0);
    Transform* identity = renderer->GetRenderTransform();
    ASSERT_NE(identity, nullptr);
    EXPECT_NE(identity, own);
    EXPECT_EQ(identity->GetGameObjectPtr()->GetHideFlags(), 13);
    // The same hidden object serves every later call.
    EXPECT_EQ(renderer->GetRenderTransform(), identity);
    // Forces the world bounds to be worked out again. They centre on 0 and not on 4, because the
    // object's own position no longer takes part.
    renderer->MarkTransformDirty();
    ExpectVectorNear(renderer->GetWorldAABB().m_Center, Vector3f(0, 0, 0), "batched bounds");
}

// Asking for a unique material changes the renderer: the copy replaces the shared material in the
// slot. The shared one is not modified.
TEST_F(RendererTest, AUniqueMaterialIsACopyStoredInTheSlot)
{
    RecordingRenderer* renderer = NewRenderer("Unique");
    Material* shared = Material::NewMaterial(0, kMemBaseObject);
    ASSERT_NE(shared, nullptr);
    shared->SetName("Shared");
    renderer->SetMaterialCount(1);
    renderer->StoreMaterialSlot(PPtr<Material>(shared), 0);

    Material* copy = renderer->GetUniqueMaterial(0);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, shared);
    EXPECT_STREQ(copy->GetName(), "Shared (Instance)");
    EXPECT_EQ(renderer->GetMaterial(0).GetInstanceID(), copy->GetInstanceID());
    // Asked again, the renderer's own copy comes back as it is.
    EXPECT_EQ(renderer->GetUniqueMaterial(0), copy);
    EXPECT_EQ(renderer->GetMaterialCount(), 1);
}

// The index is kept in one byte, with 255 for no lightmap, which reads back as -1. Other values
// outside the byte's range are logged and stored as 255 too.
TEST_F(RendererTest, LightmapIndicesStoreNoLightmapForMinusOneAndOutOfRangeValues)
{
    const struct
    {
        int32_t set;
        uint8_t stored;
        int32_t readBack;
        // Differs from hasIndex for 254, which is a stored index but does not make the renderer
        // lightmapped.
        bool lightmapped;
        bool hasIndex;
        const char* error;
    } cases[] = {
        {-1, 255, -1, false, false, nullptr},
        {300, 255, -1, false, false, "Lightmap index must be less than 256"},
        {256, 255, -1, false, false, "Lightmap index must be less than 256"},
        {-2, 255, -1, false, false, "Lightmap index must be less than 256"},
        {254, 254, 254, false, true, nullptr},
        {253, 253, 253, true, true, nullptr},
        {0, 0, 0, true, true, nullptr},
    };
    RecordingRenderer* renderer = NewRenderer("Lightmapped");
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.set);
        // Starts each case from a valid index, so a rejected value is seen to replace it with 255
        // and not merely to leave it alone.
        renderer->SetLightmapIndexInt(7);
        LogCapture capture;
        renderer->SetLightmapIndexInt(c.set);
        EXPECT_EQ(renderer->GetLightmapIndex(), c.stored);
        EXPECT_EQ(renderer->GetLightmapIndexInt(), c.readBack);
        EXPECT_EQ(renderer->IsLightmapped(), c.lightmapped);
        EXPECT_EQ(renderer->HasLightmapIndex(), c.hasIndex);
        // -1 is a normal way to ask for no lightmap and logs nothing, although it stores the same
        // 255 as the rejected values.
        EXPECT_EQ(capture.Lines().size(), c.error != nullptr ? 1u : 0u);
        if (c.error != nullptr)
        {
            EXPECT_EQ(capture.Count(c.error), 1);
        }
    }
}

// Only non-uniform scale leaves the matrix; it goes into the local bounds. Uniform scale stays in
// the matrix and is matched by an inverse scale.
TEST_F(RendererTest, ScaleIsTakenOutOfTheDrawingMatrix)
{
    const struct
    {
        const char* name;
        Vector3f scale;
        // For scale (2, 3, 4) the matrix axes have length 1 and the local extent becomes (2, 3,
        // 4). For uniform 2 the axes have length 2, the inverse scale is 0.5 and the local extent
        // stays 1.
        float axisLength;        // of the drawing matrix
        float inverseScale;
        Vector3f localExtent;
        Vector3f worldExtent;
    } cases[] = {
        {"no scale", {1, 1, 1}, 1, 1, {1, 1, 1}, {1, 1, 1}},
        {"uniform 2", {2, 2, 2}, 2, 0.5f, {1, 1, 1}, {2, 2, 2}},
        {"non-uniform 2 3 4", {2, 3, 4}, 1, 1, {2, 3, 4}, {2, 3, 4}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        RecordingRenderer* renderer = NewRenderer(c.name);
        Transform* transform = renderer->GetGameObjectPtr()->FindTransform();
        transform->SetLocalScale(c.scale);
        transform->SetLocalPosition(Vector3f(10, 0, 0));
        // Asking for the world box brings the transform info up to date, which clears both dirty
        // flags. The matrix and local bounds read below depend on this call having run.
        const AABB world = renderer->GetWorldAABB();
        EXPECT_FALSE(renderer->IsTransformDirty());
        EXPECT_FALSE(renderer->IsBoundsDirty());
        for (int axis = 0; axis < 3; ++axis)
            EXPECT_NEAR(AxisLength(renderer->GetWorldMatrix(), axis), c.axisLength, 1e-5f) << "axis " << axis;
        EXPECT_NEAR(renderer->GetInverseScale(), c.inverseScale, 1e-6f);
        ExpectVectorNear(renderer->GetLocalAABB().m_Extent, c.localExtent, "local extent");
        ExpectVectorNear(world.m_Extent, c.worldExtent, "world extent");
        ExpectVectorNear(world.m_Center, Vector3f(10, 0, 0), "world centre");
        // The drawing matrix and the baked local bounds still give the same world box.
        ExpectVectorNear(TransformAABB(renderer->GetLocalAABB(), renderer->GetWorldMatrix()).m_Extent,
                         c.worldExtent, "drawn box");
    }
}

// The hash is not kept up to date by the setters. After changing a block,
// UpdateCustomPropertiesHash must run before the hash can be compared.
TEST_F(RendererTest, ThePropertyBlockHashIsZeroWithoutABlockAndFollowsItsValues)
{
    RecordingRenderer* first = NewRenderer("First");
    RecordingRenderer* second = NewRenderer("Second");
    first->UpdateCustomPropertiesHash();
    EXPECT_EQ(first->GetCustomPropertiesHash(), 0u);

    const FastPropertyName gloss("_Gloss");
    first->GetOrCreatePropertyBlock().SetFloat(gloss, 0.25f);
    first->UpdateCustomPropertiesHash();
    const float values[] = {0.25f};
    // The block's single float gives 4 bytes of values, and these alone are hashed. The seed has
    // to be the one the renderer uses.
    EXPECT_EQ(first->GetCustomPropertiesHash(), MurmurHash2A(values, 4, 0x9747b28c));
    EXPECT_NE(first->GetCustomPropertiesHash(), 0u);

    second->GetOrCreatePropertyBlock().SetFloat(gloss, 0.25f);
    second->UpdateCustomPropertiesHash();
    EXPECT_EQ(second->GetCustomPropertiesHash(), first->GetCustomPropertiesHash());
    second->GetOrCreatePropertyBlock().SetFloat(gloss, 0.5f);
    second->UpdateCustomPropertiesHash();
    EXPECT_NE(second->GetCustomPropertiesHash(), first->GetCustomPropertiesHash());

    // Clearing drops the block and sets the hash to 0 together, with no update call in between.
    first->ClearPropertyBlock();
    EXPECT_EQ(first->GetCustomPropertiesHash(), 0u);
    EXPECT_EQ(first->GetCustomProperties(), nullptr);
}

// The signed 16-bit order sits in the upper half of the key: -1 becomes 0xFFFF and 3 becomes
// 0x0003. The lower half is 0 here, as no layer is set.
TEST_F(RendererTest, TheSortKeyHoldsTheOrderAboveTheLayerValue)
{
    RecordingRenderer* renderer = NewRenderer("Sorted");
    renderer->SetSortingOrder(-1);
    EXPECT_EQ(renderer->GetSortKey(), 0xFFFF0000u);
    renderer->SetSortingOrder(3);
    EXPECT_EQ(renderer->GetSortKey(), 0x00030000u);
}

// The concrete class can be created by its ID, while Renderer is registered as abstract and serves
// as a base for others.
TEST_F(RendererTest, ThePipelineClassIsAConcreteComponentAndRendererIsAbstract)
{
    const ClassRegistryEntry* pipeline = ClassRegistry::FindClass(ClassIDs::Pipeline);
    ASSERT_NE(pipeline, nullptr);
    EXPECT_EQ(pipeline->name, "Pipeline");
    EXPECT_FALSE(pipeline->isAbstract);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::Pipeline), ClassIDs::Component);
    const ClassRegistryEntry* renderer = ClassRegistry::FindClass(ClassIDs::Renderer);
    ASSERT_NE(renderer, nullptr);
    EXPECT_TRUE(renderer->isAbstract);
    EXPECT_TRUE(IsDerivedFrom(ClassIDs::MeshRenderer, ClassIDs::Renderer));
    // Not deleted here: TearDown finds and deletes every object that is still alive.
    Object* made = Object::CreateFromClassID(ClassIDs::Pipeline, 0, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassID(), ClassIDs::Pipeline);
}

// The same bytes are read into a renderer and written back, so a change in field order, size or
// padding shows up on one side or the other.
TEST_F(RendererTest, TheStoredFormReadsAndWritesTheFieldsInOrderWithTheirAlignment)
{
    StoredBytes bytes;
    bytes.Int(0).Int(0);                                  // m_GameObject
    bytes.Byte(0).Byte(0).Byte(1).Byte(3);                // enabled, cast, receive, lightmap index
    bytes.Float(2).Float(2).Float(0.5f).Float(0.25f);     // m_LightmapTilingOffset
    bytes.Int(2).Int(0).Int(0).Int(0).Int(0);             // m_Materials: two null references
    // A count of 2 is followed by the values 0 and 5, which come back as the subset indices.
    bytes.Int(2).Int(0).Int(5);                           // m_SubsetIndices
    bytes.Int(0).Int(0);                                  // m_StaticBatchRoot
    bytes.Byte(1).Align();                                // m_UseLightProbes
    bytes.Int(0).Int(0);                                  // m_LightProbeAnchor
    bytes.Int(0);                                         // m_SortingLayerID
    // Two bytes of 0xFF are -1 as a signed 16-bit value, followed by padding.
    bytes.Byte(0xFF).Byte(0xFF).Align();                  // m_SortingOrder -1

    auto* renderer = static_cast<RecordingRenderer*>(
        Object::CreateFromClassID(ClassIDs::MeshRenderer, 0, kMemBaseObject, kCreateObjectDefault));
    // The reader must use up exactly the bytes given; a field too many or too few changes the
    // returned count.
    ASSERT_EQ(ReadStoredForm(*renderer, bytes.bytes), bytes.bytes.size());
    EXPECT_FALSE(renderer->GetEnabled());
    EXPECT_FALSE(renderer->GetCastShadows());
    EXPECT_TRUE(renderer->GetReceiveShadows());
    EXPECT_EQ(renderer->GetLightmapIndexInt(), 3);
    EXPECT_EQ(renderer->GetLightmapTilingOffset(), Vector4f(2, 2, 0.5f, 0.25f));
    EXPECT_EQ(renderer->GetMaterialCount(), 2);
    // The vector is sized to the stored count, with no spare room.
    EXPECT_EQ(renderer->GetMaterials().capacity(), 2u);
    EXPECT_EQ(Subsets(*renderer), (std::vector<uint32_t>{0, 5}));
    EXPECT_TRUE(renderer->GetUseLightProbes());
    EXPECT_EQ(renderer->GetSortingOrder(), -1);
    EXPECT_EQ(WriteStoredForm(*renderer), bytes.bytes);

    const std::string tree = DumpStoredTypeTree(*renderer);
    const char* expectedLines[] = {
        "  m_Enabled bool 1 0x1\n",
        "  m_CastShadows bool 1 0x0\n",
        "  m_LightmapIndex UInt8 1 0x800001\n",
        "  m_LightmapTilingOffset Vector4f 16 0x800001\n",
        "  m_Materials vector -1 0x0\n",
        "      data PPtr<Material> 8 0x0\n",
        "  m_SubsetIndices vector -1 0x1\n",
        "      data unsigned int 4 0x1\n",
        "  m_StaticBatchRoot PPtr<Transform> 8 0x1\n",
        "  m_UseLightProbes bool 1 0x4000\n",
        "  m_LightProbeAnchor PPtr<Transform> 8 0x4000\n",
        "  m_SortingLayerID unsigned int 4 0x1\n",
        "  m_SortingOrder SInt16 2 0x4001\n",
    };
    // Each line is searched for on its own, so this checks a field's name, type, size and flags
    // but not its place in the tree.
    for (const char* line : expectedLines)
        EXPECT_NE(tree.find(line), std::string::npos) << line << "\n" << tree;
}

// World bounds include the object's transform and local bounds do not. With extent 1, scale 2 and
// position 5, the world box is centred on 5 with extent 2, and the local one on 0 with extent 1.
TEST_F(RendererTest, GameObjectBoundsComeFromARendererWithContentOnAnActiveObject)
{
    RecordingRenderer* renderer = NewRenderer("Bounded");
    GameObject& gameObject = *renderer->GetGameObjectPtr();
    Transform* transform = gameObject.FindTransform();
    transform->SetLocalPosition(Vector3f(5, 0, 0));
    transform->SetLocalScale(Vector3f(2, 2, 2));

    AABB world;
    ASSERT_TRUE(CalculateWorldBoundsOfGameObject(gameObject, world));
    ExpectVectorNear(world.m_Center, Vector3f(5, 0, 0), "world centre");
    ExpectVectorNear(world.m_Extent, Vector3f(2, 2, 2), "world extent");
    AABB local;
    ASSERT_TRUE(CalculateLocalBoundsOfGameObject(gameObject, local));
    ExpectVectorNear(local.m_Center, Vector3f(0, 0, 0), "local centre");
    ExpectVectorNear(local.m_Extent, Vector3f(1, 1, 1), "local extent");

    // Without content, or on an inactive object, there are no bounds: false and a zero box.
    renderer->SetContentVisible(false);
    // On failure the output is overwritten, not left alone: world held extent 2 from the call
    // above and now reads 0.
    EXPECT_FALSE(CalculateWorldBoundsOfGameObject(gameObject, world));
    ExpectVectorNear(world.m_Extent, Vector3f(0, 0, 0), "no content");
    // Content is switched back on first, so that the inactive object is the only reason for the
    // next failure.
    renderer->SetContentVisible(true);
    gameObject.SetSelfActive(false);
    EXPECT_FALSE(CalculateLocalBoundsOfGameObject(gameObject, local));
    // This form returns the box directly and has no success flag, so an empty result can be told
    // only by its zero extent.
    ExpectVectorNear(GetWorldBoundsOfGameObject(gameObject).m_Extent, Vector3f(0, 0, 0), "inactive");
}
