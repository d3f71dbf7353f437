// Tests of a camera's cull of the culling scene: the visible lists of a hand-made scene under planar and spherical
// layer distances, the five lists in order, refreshed transform data, one became-visible per frame across cameras,
// "OnWillRenderObject" and the removals it asks for.
#include <string>
#include <vector>

#include "core/ITerrainManager.h"
#include "core/ModuleInterfaces.h"
#include "object/DestroyObject.h"
#include "render/IntermediateRenderer.h"
#include "render/LODGroup.h"
#include "render/tests/CullingTestSupport.h"

namespace
{
class CullingTest : public CullingTestBase
{
};

// Terrain renderers come from the terrain module through its interface; this one lists boxes of its own.
class FakeTerrain : public ITerrainManager
{
public:
    void CollectRenderersForCamera(int32_t cameraInstanceID, CullResults& results) override
    {
        askedFor = cameraInstanceID;
        for (uint64_t i = 0; i < patches.Size(); ++i)
        {
            results.terrainNodes.PushBack(patches.GetNodes()[i]);
            results.terrainBounds.PushBack(patches.GetBounds()[i]);
        }
    }
    IntermediateRendererList patches;
    int32_t askedFor = 0;
};

MeshIntermediateRenderer* BoxAt(const Vector3f& position, IntermediateRendererList* list)
{
    MeshIntermediateRendererDesc desc;
    desc.matrix.SetTranslate(position);
    desc.useMeshBounds = false;
    desc.localBounds = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    desc.list = list;
    return MeshIntermediateRenderer::Create(desc);
}

struct SceneCase
{
    const char* name;
    Vector3f position;
    uint32_t layer;
    bool planar;      // seen with planar layer distances
    bool spherical;   // seen with spherical ones
};
} // namespace

TEST_F(CullingTest, TheVisibleListsOfAHandMadeSceneFollowMaskDistancesLODAndPendingRemovals)
{
    // Layer 3 is outside the mask; layer 4 is culled at 20 units, layer 5 at 0 (the far clip when planar, never
    // when spherical, though the frustum still ends at the far plane).
    const SceneCase cases[] = {
        {"front", Vector3f(0, 0, 10), 0, true, true},
        {"behind", Vector3f(0, 0, -10), 0, false, false},
        {"outside mask", Vector3f(0, 0, 10), 3, false, false},
        {"near on 4", Vector3f(0, 0, 15), 4, true, true},
        {"far on 4", Vector3f(0, 0, 30), 4, false, false},
        {"aside on 4", Vector3f(10, 0, 18), 4, true, false},
        {"deep on 5", Vector3f(0, 0, 900), 5, true, true},
        {"past far on 5", Vector3f(0, 0, 1100), 5, false, false},
    };
    std::vector<RecordingRenderer*> renderers;
    for (const SceneCase& c : cases)
        renderers.push_back(RendererAt(c.name, c.position, c.layer));
    // Pending removal: culling ignores the node until the removal runs.
    RecordingRenderer* pending = RendererAt("pending", Vector3f(0, 0, 10));
    Scene().BeginCallbacks();
    Scene().RemoveNode(pending->GetSceneHandle());
    Scene().EndCallbacks();
    // LOD: at 10 units a unit object is below half the screen: level 1 (height 0, any distance) is drawn.
    RecordingRenderer* detailed = RendererAt("lod 0", Vector3f(0, 0, 10));
    RecordingRenderer* coarse = RendererAt("lod 1", Vector3f(0, 0, 10));
    GameObject* groupObject = CreateGameObjectWithComponents("Group", {"Transform", "LODGroup"});
    groupObject->FindTransform()->SetLocalPosition(Vector3f(0, 0, 10));
    auto* group = static_cast<LODGroup*>(groupObject->FindComponentOfExactClass(ClassIDs::LODGroup));
    group->GetLODs().resize(2);
    group->GetLODs()[0] = LOD{0.5f, {LODRenderer{PPtr<Renderer>(detailed)}}};
    group->GetLODs()[1] = LOD{0.0f, {LODRenderer{PPtr<Renderer>(coarse)}}};
    group->OnAfterLoad(0);

    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    camera->SetCullingMask(~(1u << 3));
    float distances[kCameraLayerCount] = {};
    distances[4] = 20.0f;
    camera->SetLayerCullDistances(distances);

    for (bool spherical : {false, true})
    {
        SCOPED_TRACE(spherical ? "spherical" : "planar");
        camera->SetLayerCullSpherical(spherical);
        CullResults cull1;
        CullCameraForRender(*camera, cull1);
        const CullResults* results = &cull1;
        ASSERT_NE(results, nullptr);
        EXPECT_TRUE(results->culled);
        EXPECT_EQ(results->parameters.layerCullMode, spherical ? kLayerCullSpherical : kLayerCullPlanar);
        std::vector<std::string> expected;
        for (const SceneCase& c : cases)
            if (spherical ? c.spherical : c.planar)
                expected.push_back(c.name);
        expected.push_back("lod 1");
        EXPECT_EQ(VisibleNames(*camera), expected);
        EXPECT_EQ(Visible(*results, kCullListStatic), std::vector<int32_t>{});
        FinishCameraRender(*camera);
    }
}

TEST_F(CullingTest, AllFiveListsAreCulledInIndexOrderAndVisibleNodesCarryFreshTransforms)
{
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    RecordingRenderer* first = RendererAt("first", Vector3f(0, 0, 10));
    RendererAt("hidden", Vector3f(0, 0, -10));
    RecordingRenderer* third = RendererAt("third", Vector3f(1, 0, 10));
    BoxAt(Vector3f(0, 0, -5), nullptr);
    MeshIntermediateRenderer* sceneWide = BoxAt(Vector3f(0, 0, 5), nullptr);
    MeshIntermediateRenderer* ownBox =
        BoxAt(Vector3f(0, 0, 6), Scene().GetCameraIntermediateRenderers(camera->GetInstanceID()));
    FakeTerrain terrain;
    BoxAt(Vector3f(0, 0, -20), &terrain.patches);
    MeshIntermediateRenderer* patch = BoxAt(Vector3f(0, -1, 20), &terrain.patches);
    SetTerrainManagerInterface(&terrain);

    // Moved after its registration: the scene's box is refreshed before the cull and the record after it.
    first->GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(0, 2, 10));
    CullResults cull2;
    CullCameraForRender(*camera, cull2);
    SetTerrainManagerInterface(nullptr);
    const CullResults* results = &cull2;
    ASSERT_NE(results, nullptr);
    EXPECT_EQ(terrain.askedFor, camera->GetInstanceID());
    EXPECT_EQ(Visible(*results, kCullListDynamic), (std::vector<int32_t>{0, 2}));
    EXPECT_EQ(Visible(*results, kCullListSceneIntermediate), std::vector<int32_t>{1});
    EXPECT_EQ(Visible(*results, kCullListCameraIntermediate), std::vector<int32_t>{0});
    EXPECT_EQ(Visible(*results, kCullListTerrain), std::vector<int32_t>{1});
    const std::vector<BaseRenderer*> expectedOrder = {first, third, sceneWide, ownBox, patch};
    ASSERT_EQ(results->visibleNodes.Size(), expectedOrder.size());
    for (size_t i = 0; i < expectedOrder.size(); ++i)
    {
        EXPECT_EQ(results->visibleNodes[i].renderer, expectedOrder[i]) << i;
        EXPECT_EQ(results->visibleNodes[i].lodFade, 0.0f);
    }
    const VisibleNode& moved = results->visibleNodes[0];
    EXPECT_FLOAT_EQ(moved.worldMatrix.Get(1, 3), 2.0f);
    EXPECT_FLOAT_EQ(moved.worldAABB.m_Center.y, 2.0f);
    EXPECT_FLOAT_EQ(results->visibleNodes[2].worldMatrix.Get(2, 3), 5.0f);
    EXPECT_FALSE(first->IsTransformDirty());

    // The camera's own list goes with its render; the scene-wide one stays until the frame ends.
    FinishCameraRender(*camera);
    EXPECT_EQ(Scene().FindCameraIntermediateRenderers(camera->GetInstanceID()), nullptr);
    EXPECT_EQ(Scene().GetIntermediateRenderers().Size(), 2u);
}

TEST_F(CullingTest, ARendererSeenByTwoCamerasHearsOnceAndOneUnseenHearsAsTheNextFrameStarts)
{
    CameraAt(Vector3f(0, 0, 0), 0.0f);
    CameraAt(Vector3f(0, 0, -5), 1.0f);
    RecordingRenderer* renderer = RendererAt("seen", Vector3f(0, 0, 10));
    CameraRegistry& registry = GetCameraRegistry();

    CullingSceneEndFrameVisibility();
    registry.RenderOnscreenCameras();
    EXPECT_EQ(renderer->becameVisible, 1);

    CullingSceneEndFrameVisibility();
    renderer->GetGameObjectPtr()->FindTransform()->SetLocalPosition(Vector3f(0, 0, -50));
    FlushRendererUpdates();
    registry.RenderOnscreenCameras();
    EXPECT_EQ(renderer->becameInvisible, 0);
    CullingSceneEndFrameVisibility();
    EXPECT_EQ(renderer->becameInvisible, 1);
    EXPECT_EQ(renderer->becameVisible, 1);
}

TEST_F(CullingTest, OnWillRenderObjectReachesTheGameObjectAndRemovalsItAsksForRunAfterTheCamera)
{
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    RecordingRenderer* a = RendererAt("A", Vector3f(0, 0, 10));
    RecordingRenderer* b = RendererAt("B", Vector3f(0, 0, 10));
    RecordingRenderer* c = RendererAt("C", Vector3f(0, 0, 10));
    RecordingRenderer* d = RendererAt("D", Vector3f(0, 0, 10));
    RecordingRenderer* e = RendererAt("E", Vector3f(0, 0, 10));
    for (Renderer* wanting : {b, d, e})
        WantWillRender(*wanting);
    const InstanceID eID = e->GetInstanceID();
    int32_t countInside = -1;
    onWillRender() = [&](RecordingRenderer& renderer) {
        countInside = Scene().GetNodeCount();
        if (&renderer == e)
            DestroyObjectWithChecks(renderer.GetGameObjectPtr(), true);
        else
            renderer.SetEnabled(false);
    };

    CullResults cull3;
    CullCameraForRender(*camera, cull3);
    EXPECT_EQ(willRender(), (std::vector<std::string>{"B", "D", "E"}));
    EXPECT_EQ(countInside, 5);
    EXPECT_EQ(FindLoadedObject(eID), nullptr);
    // Nothing left the scene during the cull; the destroyed renderer's record is emptied.
    EXPECT_EQ(Scene().GetNodeCount(), 5);
    EXPECT_EQ(Scene().GetPendingRemovals().Size(), 3u);
    const CullResults* results = &cull3;
    ASSERT_NE(results, nullptr);
    ASSERT_EQ(results->visibleNodes.Size(), 5u);
    EXPECT_EQ(results->visibleNodes[1].renderer, b);
    EXPECT_EQ(results->visibleNodes[4].renderer, nullptr);

    // After the camera: indices 1, 3 and 4 go, highest first, and the survivors keep consistent handles.
    GetCameraRegistry().GetRenderSteps()->AfterOnscreenCamera();
    FinishCameraRender(*camera);
    EXPECT_EQ(Scene().GetNodeCount(), 2);
    EXPECT_EQ(Scene().GetPendingRemovals().Size(), 0u);
    EXPECT_EQ(a->GetSceneHandle(), 0);
    EXPECT_EQ(c->GetSceneHandle(), 1);
    EXPECT_EQ(Scene().GetNodes()[0].renderer, a);
    EXPECT_EQ(Scene().GetNodes()[1].renderer, c);
    EXPECT_EQ(b->GetSceneHandle(), kInvalidSceneHandle);
    EXPECT_EQ(d->GetSceneHandle(), kInvalidSceneHandle);
}

TEST_F(CullingTest, PlanarLayerDistancesStartAtTheCameraAndAnExplicitViewKeepsItsExtractedPlanes)
{
    Camera* camera = CameraAt(Vector3f(0, 0, 100));
    float distances[kCameraLayerCount] = {};
    distances[2] = 40.0f;
    camera->SetLayerCullDistances(distances);
    CullingParameters parameters;
    CalculateCameraCullingParameters(*camera, parameters);
    EXPECT_EQ(parameters.planeCount, 6);
    EXPECT_EQ(parameters.pixelHeight, 600);
    // Forward is +z: the far plane faces back with distance forward.c + far; base distance forward.c = 100.
    EXPECT_FLOAT_EQ(parameters.planes[5].normal.z, -1.0f);
    EXPECT_FLOAT_EQ(parameters.planes[5].distance, 1100.0f);
    EXPECT_FLOAT_EQ(parameters.planes[4].distance, -100.3f);
    EXPECT_FLOAT_EQ(parameters.layerCullDistances[2], 140.0f);
    EXPECT_FLOAT_EQ(parameters.layerCullDistances[0], 1100.0f);

    Matrix4x4f view;
    view.SetIdentity();
    camera->SetWorldToCameraMatrix(view);
    CalculateCameraCullingParameters(*camera, parameters);
    // The view looks down -z from the origin: the far plane is extracted from the projection.
    EXPECT_NEAR(parameters.planes[5].normal.z, 1.0f, 1e-4f);
    EXPECT_NEAR(parameters.planes[5].distance, 1000.0f, 0.5f);
    EXPECT_NEAR(parameters.layerCullDistances[2], 40.0f, 0.5f);
}

// "OnBecameVisible" runs inside the cull: a renderer it destroys leaves an empty record, the others keep theirs,
// and the calls come in node order.
TEST_F(CullingTest, ARendererDestroyedByItsBecameVisibleLeavesAnEmptyRecord)
{
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    std::vector<std::string> heard;
    std::vector<RecordingRenderer*> renderers;
    for (const char* name : {"A", "B", "C"})
        renderers.push_back(RendererAt(name, Vector3f(0, 0, 10)));
    for (RecordingRenderer* renderer : renderers)
    {
        const std::string name = renderer->GetGameObjectPtr()->GetName();
        renderer->onMessage = [&heard, name, renderer](bool becameVisible) {
            if (!becameVisible)
                return;
            heard.push_back(name);
            if (name == "B")
                DestroyObjectWithChecks(renderer->GetGameObjectPtr(), true);
        };
    }
    const InstanceID destroyedID = renderers[1]->GetInstanceID();

    CullResults first;
    CullCameraForRender(*camera, first);
    EXPECT_EQ(heard, (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(FindLoadedObject(destroyedID), nullptr);
    const CullResults* results = &first;
    ASSERT_EQ(results->visibleNodes.Size(), 3u);
    EXPECT_EQ(results->visibleNodes[0].renderer, renderers[0]);
    EXPECT_EQ(results->visibleNodes[1].renderer, nullptr);
    EXPECT_EQ(results->visibleNodes[2].renderer, renderers[2]);
    FinishCameraRender(*camera);

    // The next cull of the frame tells nobody again and calls out to nothing: every record stays filled.
    heard.clear();
    CullResults second;
    CullCameraForRender(*camera, second);
    EXPECT_TRUE(heard.empty());
    results = &second;
    ASSERT_EQ(results->visibleNodes.Size(), 2u);
    EXPECT_EQ(results->visibleNodes[0].renderer, renderers[0]);
    EXPECT_EQ(results->visibleNodes[1].renderer, renderers[2]);
    EXPECT_EQ(results->visibleNodes[1].worldAABB.m_Center.z, 10.0f);
    FinishCameraRender(*camera);
}

// The check after a callback looks renderers up by instance ID only when some object was unregistered since the
// results were filled or last checked: a record whose ID no longer resolves stays filled while nothing was
// destroyed, and the first destruction after that empties exactly the records whose renderers are gone.
TEST_F(CullingTest, TheDestroyedObjectCheckLooksUpOnlyAfterAnObjectWasUnregistered)
{
    Camera* camera = CameraAt(Vector3f(0, 0, 0));
    std::vector<RecordingRenderer*> renderers;
    for (const char* name : {"A", "B", "C", "D"})
        renderers.push_back(RendererAt(name, Vector3f(0, 0, 10)));

    CullResults results;
    CullCameraForRender(*camera, results);
    ASSERT_EQ(results.visibleNodes.Size(), renderers.size());
    EXPECT_EQ(results.liveAtUnregisterCount, GetObjectUnregisterCount());

    // A record that names an ID nothing holds: looked up, it would be emptied. Nothing was destroyed, so it is not.
    const InstanceID heldID = results.visibleNodes[3].rendererID;
    results.visibleNodes[3].rendererID = heldID + 1000000;
    DropDestroyedCullObjects(results);
    EXPECT_EQ(results.visibleNodes[3].renderer, renderers[3]) << "looked up although nothing was destroyed";

    // C goes: the next check looks every record up, emptying C's and the one whose ID resolves to nothing.
    results.visibleNodes[3].rendererID = heldID;
    results.visibleNodes[0].rendererID = heldID + 1000000;
    const uint64_t before = GetObjectUnregisterCount();
    DestroyObjectWithChecks(renderers[2]->GetGameObjectPtr(), true);
    ASSERT_GT(GetObjectUnregisterCount(), before);
    DropDestroyedCullObjects(results);
    EXPECT_EQ(results.visibleNodes[0].renderer, nullptr);
    EXPECT_EQ(results.visibleNodes[1].renderer, renderers[1]);
    EXPECT_EQ(results.visibleNodes[2].renderer, nullptr);
    EXPECT_EQ(results.visibleNodes[3].renderer, renderers[3]);
    EXPECT_EQ(results.liveAtUnregisterCount, GetObjectUnregisterCount());
    FinishCameraRender(*camera);
}
