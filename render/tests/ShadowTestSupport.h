// ShadowTestSupport: the recording-device render scene with a quality settings manager whose current level the
// shadow tests set, and the shadow keywords read back by name.
#pragma once

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "render/BaseRenderer.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/RenderHelpers.h"
#include "render/ShadowCulling.h"
#include "textures/TextureClasses.h"

#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/ManagerContext.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "render/MeshRenderer.h"
#include "persistence/QualitySettings.h"
#include "render/tests/RenderSceneFixture.h"
#include "shaders/ScriptMapper.h"
#include "shaders/ShaderKeywords.h"

namespace shadow_test
{
// A camera at (0, 0, -10) looking along +z: 90 degree field of view, square, near 1, far 100; shadows reach 50,
// so the far shadow plane is z = 40.
inline ShadowCullData CameraAlongZ()
{
    // The matrices, the planes and the distances below describe one and the same view, so a change
    // to the eye, a clip distance or the range has to be carried through all of them by hand.
    ShadowCullData data;
    data.eyePosition = Vector3f(0, 0, -10);
    data.viewDirection = Vector3f(0, 0, 1);
    data.nearClip = data.cameraNearClip = 1.0f;
    data.farClip = data.cameraFarClip = 100.0f;
    data.shadowRange = 50.0f;
    data.rangeRatio = 0.5f;
    Matrix4x4f projection;
    projection.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    Matrix4x4f flip;
    // The projection expects eye space that looks down -z, so after the eye is moved to the origin
    // z is negated. A point at world z = 40 becomes 50 after the translation and -50 after the
    // flip.
    flip.SetScale(Vector3f(1, 1, -1));
    Matrix4x4f toEye;
    toEye.SetTranslate(Vector3f(0, 0, 10));
    Matrix4x4f worldToCamera;
    MultiplyMatrix4x4(flip, toEye, worldToCamera);
    MultiplyMatrix4x4(projection, worldToCamera, data.cullingMatrix);
    data.cameraWorldToClip = data.cullingMatrix;
    Matrix4x4f::InvertGeneral(data.cullingMatrix, data.inverseCullingMatrix);
    ExtractFrustumPlanes(data.cullingMatrix, data.shadowPlanes);
    // With the far normal (0, 0, -1), this is the plane distance at the eye itself; adding a range
    // gives the plane at that range: -10 + 50 = 40 for shadows, -10 + 100 = 90 for the camera.
    data.baseFarDistance = -10.0f;
    // Near and far are written over the extracted planes as exact numbers: z + 9 >= 0 keeps z from
    // -9 up, one unit in front of the eye. The four side planes stay as extracted.
    data.shadowPlanes[4] = Plane(Vector3f(0, 0, 1), 9.0f);
    data.shadowPlanes[5] = Plane(Vector3f(0, 0, -1), 40.0f);
    for (int i = 0; i < 6; ++i)
        data.cameraPlanes[i] = data.shadowPlanes[i];
    // Set after the copy, since only the far plane differs between the two sets: the camera sees
    // to z = 90 while shadows stop at 40.
    data.cameraPlanes[5].distance = 90.0f;
    return data;
}

inline LightCullSource PointLight(const Vector3f& position, float range)
{
    // The two matrices are opposite translations and so inverses of each other: a light at (1, 2,
    // 3) gets a worldToLight that moves by (-1, -2, -3). Fields not set here keep their defaults.
    LightCullSource light;
    light.type = kLightPoint;
    light.lightToWorld.SetTranslate(position);
    light.worldToLight.SetTranslate(Vector3f(0, 0, 0) - position);
    light.range = range;
    return light;
}

// A renderer with the bounds, world matrix, layer and materials the test gives it.
class PlacedRenderer : public BaseRenderer
{
public:
    explicit PlacedRenderer(RendererKind kind = kRendererMesh) : BaseRenderer(kind)
    {
        // Both flags start clear because nothing here computes the matrix or the bounds:
        // UpdateTransformInfo only counts its calls, and Place supplies the values.
        transformDirty = false;
        boundsDirty = false;
    }
    void Render(int32_t subsetIndex, const VertexChannelBindings&) override
    {
        if (drawLog != nullptr)
            drawLog->push_back(subsetIndex);
    }
    uint32_t GetMeshSortID() const override { return meshSortID; }
    void UpdateTransformInfo() override { ++transformUpdates; }
    int32_t GetLayer() const override { return layer; }
    int32_t GetMaterialCount() const override { return static_cast<int32_t>(materials.size()); }
    // The slot must lie between 0 and GetMaterialCount() - 1; the vector index is not checked.
    PPtr<Material> GetMaterial(int32_t slot) const override { return materials[static_cast<size_t>(slot)]; }
    // The base of 10 keeps subset indices apart from slots: slot 1 gives subset 11, so a draw log
    // shows which of the two was passed on.
    int32_t GetSubsetIndex(int32_t slot) const override { return subsetBase + slot; }

    void Place(const Matrix4x4f& world, const AABB& local)
    {
        // The bounds are relative to the matrix, so both have to be given together for the
        // renderer to sit where the test wants it.
        worldMatrix = world;
        localBounds = local;
    }
    void SetLightmapIndex(uint8_t index) { m_LightmapIndex = index; }

    int32_t layer = 0;
    int32_t transformUpdates = 0;
    uint32_t meshSortID = 0;
    int32_t subsetBase = 10;
    // Borrowed from the test, which must keep the vector alive while draws can happen; null turns
    // logging off.
    std::vector<int32_t>* drawLog = nullptr;   // subsets drawn, in order
    std::vector<PPtr<Material>> materials;
};

// One renderer list of placed renderers, as the camera's culling parameters carry it.
struct PlacedScene
{
    // Held by pointer so that a renderer keeps its address when the vector grows; the nodes and
    // the references returned by Add rely on that.
    std::vector<std::unique_ptr<PlacedRenderer>> renderers;
    // Runs parallel to bounds: entry i of both belongs to the i-th renderer added.
    std::vector<SceneNode> nodes;
    std::vector<AABB> bounds;
    CullingParameters parameters;
    VisibleIndexList lists[kCullListCount];

    PlacedRenderer& Add(const AABB& worldBounds, int32_t layer = 0, RendererKind kind = kRendererMesh)
    {
        renderers.push_back(std::make_unique<PlacedRenderer>(kind));
        PlacedRenderer& renderer = *renderers.back();
        renderer.layer = layer;
        Matrix4x4f world;
        world.SetTranslate(worldBounds.m_Center);
        // The world box is split into a translation to its centre and a local box around the
        // origin. A box centred at (5, 0, 0) with extent 1 gives a matrix moving by 5 in x and a
        // local box of extent 1 at zero.
        renderer.Place(world, AABB(Vector3f(0, 0, 0), worldBounds.m_Extent));
        SceneNode node;
        node.renderer = &renderer;
        node.layer = layer;
        nodes.push_back(node);
        bounds.push_back(worldBounds);
        return renderer;
    }
    // The camera's data pointing at the list; the output lists sized to it.
    void Attach(ShadowCullData& data)
    {
        // These are raw pointers into the vectors, which a later Add may reallocate, so Attach has
        // to run again after adding. Only the dynamic list is filled; the others keep their
        // default entries.
        parameters.lists[kCullListDynamic] = {bounds.data(), nodes.data(), nodes.size()};
        // The culling data refers to this scene from here on, so the scene must outlive its use.
        data.cullingParameters = &parameters;
        for (int32_t i = 0; i < kCullListCount; ++i)
        {
            // Freeing first lets Attach be repeated without losing the earlier allocation.
            lists[i].Free();
            lists[i].Allocate(static_cast<int32_t>(parameters.lists[i].count));
        }
    }
    ~PlacedScene()
    {
        for (VisibleIndexList& list : lists)
            list.Free();
    }
    std::vector<int32_t> Kept() const
    {
        const VisibleIndexList& list = lists[kCullListDynamic];
        // Pointers cannot convert to int32_t, so the braces pick the range constructor and not a
        // two-element list. Kept indices 0 and 2 mean the first and third renderers added.
        return {list.indices, list.indices + list.count};
    }
};
// What a caster's became-visible callback destroys, found by instance ID when it runs.
struct DestroyOnBecameVisible
{
    // An ID rather than a pointer, so an object already gone is simply not found. It must name a
    // component, because Run casts the result to one.
    InstanceID target = 0;
    int32_t calls = 0;

    static void Run(void* userData, Object*, int32_t eventKind)
    {
        auto* self = static_cast<DestroyOnBecameVisible*>(userData);
        if (eventKind != kObjectEventBecameVisible)
            return;
        // Counted before the lookup, so the event is recorded even when there is nothing to
        // destroy.
        ++self->calls;
        if (Object* object = FindLoadedObject(self->target))
            DestroyObjectWithChecks(static_cast<Component*>(object)->GetGameObjectPtr(), true);
        // Cleared after the first became-visible event, so later ones still count but no longer
        // name the object.
        self->target = 0;
    }
};
} // namespace shadow_test

class ShadowSceneTest : public RenderSceneFixture
{
protected:
    void SetUp() override
    {
        // Stored ahead of the base SetUp so that it is in place when that runs; the settings
        // object is created by class ID only afterwards.
        extraClasses = [] {
            HandOverTextureClassCallbacks();
            SetCoreClassCallbacks(ClassIDs::QualitySettings, {&QualitySettings::RegisterClass, nullptr, nullptr, nullptr});
            SetCoreClassCallbacks(ClassIDs::ScriptMapper, {&ScriptMapper::RegisterClass, nullptr, nullptr, nullptr});
        };
        RenderSceneFixture::SetUp();
        quality = static_cast<QualitySettings*>(
            Object::CreateFromClassID(ClassIDs::QualitySettings, 0, kMemBaseObject, kCreateObjectDefault));
        // Filled with its reset values before the manager slot makes it visible to other code.
        quality->Reset();
        GetManagerContext().SetManager(kQualitySettingsSlot, quality);
        SetActiveShaderKeywords(0);
    }
    void TearDown() override
    {
        // Only a registry that AddCamera created is destroyed here; one that already existed is
        // left to its owner.
        if (ownsCameraRegistry)
            DestroyCameraRegistry();
        ownsCameraRegistry = false;
        GetManagerContext().SetManager(kQualitySettingsSlot, nullptr);
        // SetUp does not fill this slot; clearing it covers a test that put a mapper there.
        GetManagerContext().SetManager(kScriptMapperSlot, nullptr);
        SetActiveShaderKeywords(0);
        RenderSceneFixture::TearDown();
        SetCoreClassCallbacks(ClassIDs::QualitySettings, {});
    }

    // Returns the stored entry itself, so a write changes what the manager hands out. The entry
    // follows m_CurrentQuality, which must be a valid index.
    QualitySetting& Level() { return quality->m_QualitySettings[static_cast<size_t>(quality->m_CurrentQuality)]; }

    // What the maps need of the recording device: 512 MB, render textures and cube maps up to 4096, the depth
    // and native formats, no native comparison and no screen-space collection.
    static void UseShadowMapCaps()
    {
        // The shared caps are edited in place, so call this before the code that reads them.
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.videoMemoryMB = 512.0f;
        caps.maxRenderBufferSize = 4096;
        caps.maxCubeMapSize = 4096;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        caps.hasShadowSamplers = false;
        caps.shadowPathSwitch = false;
        caps.shaderLevel = 30;
        caps.npotRenderTextureSupport = 2;
        caps.renderTextureFormatSupported[0] = true;
        caps.renderTextureFormatSupported[1] = true;
        caps.renderTextureFormatSupported[3] = true;
    }
    // An enabled camera at the position looking along +z, in a camera registry with a 200 x 100 window.
    Camera* AddCamera(const Vector3f& position)
    {
        if (GetCameraRegistryPtr() == nullptr)
        {
            CreateCameraRegistry();
            ownsCameraRegistry = true;
        }
        GetCameraRegistry().SetWindowRect(Rectf(0.0f, 0.0f, 200.0f, 100.0f));
        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        eye->FindTransform()->SetLocalPosition(position);
        auto* camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetEnabled(true);
        return camera;
    }
    // A quad renderer of the material, scaled evenly.
    MeshRenderer* Quad(Material* material, const Vector3f& position, float scale)
    {
        // The mesh is made on first use and shared by later quads; each call still makes its own
        // renderer.
        if (quadMesh == nullptr)
            quadMesh = NewQuad();
        MeshRenderer* renderer = NewRenderer(quadMesh, position, Vector3f(scale, scale, scale));
        renderer->StoreMaterialSlot(PPtr<Material>(material->GetInstanceID()), 0);
        return renderer;
    }
    // The camera's own cull and render, as the render sequence runs them.
    static void RenderCamera(Camera& camera)
    {
        // Renderers made since the last flush are still waiting to enter the scene, and culling
        // would miss them.
        Renderer::FlushPendingSceneRegistrations();
        CameraSetupAndClearSteps steps;
        CullResults results;
        steps.Cull(camera, results);
        // A failed assertion returns from this helper only: the render is skipped, but the calling
        // test goes on.
        ASSERT_TRUE(results.culled);
        steps.Render(camera, results, kCameraRenderSetupViewport);
    }


    // The shadow keywords on now, in their registry order.
    static std::vector<std::string> ShadowKeywordsOn()
    {
        // The result follows the order of the names below, not the order in which keywords were
        // switched on, so tests can compare whole vectors.
        std::vector<std::string> on;
        for (const char* name : {"SHADOWS_OFF", "SHADOWS_DEPTH", "SHADOWS_SCREEN", "SHADOWS_CUBE", "SHADOWS_SOFT",
                                 "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"})
            if (HasShaderKeywordIndex(GetActiveShaderKeywords(), GetShaderKeywordIndex(name)))
                on.push_back(name);
        return on;
    }

    QualitySettings* quality = nullptr;
    Mesh* quadMesh = nullptr;
    bool ownsCameraRegistry = false;
};
