// ShadowMapRender on the recording device: the casters' sort key and draw order, batch set-ups, the caster
// statistic, and the map's paths: no receivers, no cube maps, no memory, a directional map with its border, two
// cascades side by side, the spot and point views; every exit puts the wireframe flag and the pool back.
#include "render/ShadowMapRender.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "render/Camera.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "render/MeshRenderer.h"
#include "render/Light.h"
#include "render/ShadowKeywords.h"
#include "render/tests/ShadowTestSupport.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
using namespace shadow_test;

// The placed renderers draw as intermediate renderers: one by one, never merged into a mesh batch.
class ShadowMapRenderTest : public ShadowSceneTest
{
protected:
    void SetUp() override
    {
        ShadowSceneTest::SetUp();
        UseShadowMapCaps();
        Level().shadowResolution = 1;
        Level().shadowProjection = 0;
        Level().shadowCascades = 1;
        data = CameraAlongZ();
        data.viewportWidth = 800.0f;
        data.viewportHeight = 600.0f;
        GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
        lightObject = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
    }
    void TearDown() override
    {
        DestroyTempRenderTexturePool();
        ShadowSceneTest::TearDown();
    }

    // A material whose shader has a shadow-caster pass with the given state line.
    Material* CasterMaterial(const std::string& name, const std::string& state)
    {
        const std::string program = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } }";
        return Material::CreateWithShader(
            NewShader("Shader \"Tests/" + name + "\" { SubShader { Pass { " + program + " } Pass { Tags { " +
                      "\"LightMode\" = \"ShadowCaster\" } " + state + " " + program + " } } }"),
            0);
    }

    VisibleLight Visible(int32_t type, const Vector3f& position, float range)
    {
        VisibleLight visible;
        visible.light = lightObject;
        visible.source = PointLight(position, range);
        visible.source.type = type;
        visible.source.spotCotangent = 1.0f;
        visible.type = type;
        visible.screenRect = Rectf(0.25f, 0.25f, 0.5f, 0.5f);
        return visible;
    }

    static std::vector<float> ProjectionParams()
    {
        const Vector4f* value = Shadekiln::GetGlobalProperties()->FindVector(GetShadowProjectionParamsName());
        return value != nullptr ? std::vector<float>{value->x, value->y, value->z, value->w} : std::vector<float>{};
    }

    // A unit-extent caster at (0, 0, 20) in the fixture's scene, with the material it returns.
    Material* AddCaster()
    {
        Material* caster = CasterMaterial("Caster", "Cull Back");
        scene.Add(AABB(Vector3f(0, 0, 20), Vector3f(1, 1, 1)), 0, kRendererIntermediate).materials = {caster};
        return caster;
    }

    ShadowCullData data;
    Light* lightObject = nullptr;
    PlacedScene scene;
};

} // namespace

TEST_F(ShadowMapRenderTest, NoMapWithoutReceiversCubeMapsOrMemory)
{
    AddCaster();
    scene.Attach(data);
    const MinMaxAABB receivers(Vector3f(-10, -1, 10), Vector3f(10, -0.5f, 30));
    struct NoMapCase
    {
        const char* name;
        int32_t type;
        MinMaxAABB receivers;
        void (*device)(GraphicsCaps&);
    };
    const NoMapCase cases[] = {
        {"no receiver", kLightDirectional, MinMaxAABB(), [](GraphicsCaps&) {}},
        {"point light without render-to-cube", kLightPoint, receivers,
         [](GraphicsCaps& caps) { caps.hasRenderToCubemap = false; }},
        {"no video memory left", kLightDirectional, receivers, [](GraphicsCaps& caps) { caps.videoMemoryMB = 0.0f; }},
    };
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    for (const NoMapCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps saved = GetGraphicsCaps();
        c.device(GetGraphicsCaps());
        device->SetWireframe(true);
        Matrix4x4f worldToShadow[4];
        EXPECT_EQ(RenderShadowMap(data, Visible(c.type, Vector3f(0, 0, 19), 5.0f), c.receivers, false, worldToShadow),
                  nullptr);
        EXPECT_EQ(pool.GetTakenCount(), 0);
        EXPECT_EQ(pool.GetFreeCount(), 0);
        EXPECT_TRUE(device->GetWireframe());
        GetGraphicsCaps() = saved;
    }
    // A map was taken but no caster has a caster pass: it goes back to the pool.
    Material* plain = NewMaterial(2000);
    scene.renderers[0]->materials = {plain};
    Matrix4x4f worldToShadow[4];
    EXPECT_EQ(RenderShadowMap(data, Visible(kLightDirectional, Vector3f(0, 0, 0), 5.0f), receivers, false,
                              worldToShadow),
              nullptr);
    EXPECT_EQ(pool.GetTakenCount(), 0);
    EXPECT_EQ(pool.GetFreeCount(), 1);
    EXPECT_TRUE(device->GetWireframe());
}

TEST_F(ShadowMapRenderTest, DirectionalMapsOneSplitWithABorderTwoCascadesSideBySide)
{
    Material* caster = AddCaster();
    // Behind the camera, between it and a light shining along +z: outside the camera planes, still a caster.
    scene.Add(AABB(Vector3f(0, 0, -30), Vector3f(1, 1, 1)), 0, kRendererIntermediate).materials = {caster};
    scene.Attach(data);
    const MinMaxAABB receivers(Vector3f(-10, -2, 0), Vector3f(10, -1, 35));
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    struct CascadeCase
    {
        const char* name;
        int32_t cascades;
        bool onScreen;
        int32_t width, height;
        std::vector<std::string> viewports;   // binding the map sets the whole of it first
    };
    // Resolution 1: int(800 x 3.8) = 3040 -> 4096 >> 2 = 1024.
    const CascadeCase cases[] = {
        {"one split", 2, false, 1024, 1024, {"SetViewport 0 0 1024 1024", "SetViewport 1 1 1022 1022"}},
        {"two cascades", 2, true, 1024, 512,
         {"SetViewport 0 0 1024 512", "SetViewport 0 0 512 512", "SetViewport 512 0 512 512"}},
    };
    for (const CascadeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().shadowPathSwitch = c.onScreen;
        Level().shadowCascades = c.cascades;
        device->SetWireframe(true);
        device->ClearCalls();
        device->GetFrameStats().shadowCasters = 0;
        ShadowCullData copy = data;
        Matrix4x4f worldToShadow[4];
        RenderTexture* map =
            RenderShadowMap(copy, Visible(kLightDirectional, Vector3f(0, 0, 0), 5.0f), receivers, false, worldToShadow);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(map->GetPixelWidth(), c.width);
        EXPECT_EQ(map->GetPixelHeight(), c.height);
        EXPECT_EQ(copy.splitCount, c.onScreen ? 2 : 1);
        EXPECT_EQ(CallsStarting("SetViewport"), c.viewports);
        // Both casters in every split they reach; the one behind the camera too.
        EXPECT_GE(device->GetFrameStats().shadowCasters, 2);
        EXPECT_TRUE(device->GetWireframe());
        // Splits past the count have zero matrices; a drawn split maps into its own cell of the atlas.
        for (int32_t k = copy.splitCount; k < 4; ++k)
            for (float value : worldToShadow[k].m_Data)
                EXPECT_EQ(value, 0.0f);
        const Vector3f inCell = worldToShadow[copy.splitCount - 1].MultiplyPoint3(Vector3f(0, -1, 20));
        if (copy.splitCount == 2)
        {
            // The atlas cell of split 1 scales x by 0.5 and moves it by 0.5.
            const Vector3f inSplit = worldToShadow[1].MultiplyPoint3(Vector3f(0, -1.5f, 25));
            EXPECT_GE(inSplit.x, 0.5f);
            EXPECT_LE(inSplit.x, 1.0f);
        }
        EXPECT_GE(inCell.x, 0.0f);
        EXPECT_LE(inCell.x, 1.0f);
        pool.Release(map);
        EXPECT_EQ(pool.GetTakenCount(), 0);
    }
}

TEST_F(ShadowMapRenderTest, SpotAndPointViews)
{
    AddCaster();
    scene.Attach(data);
    const MinMaxAABB receivers(Vector3f(-10, -2, 0), Vector3f(10, -1, 35));
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    struct ViewCase
    {
        const char* name;
        int32_t type;
        Vector3f position;
        float range;
        std::vector<float> projectionParams;
        int32_t targets;   // render targets set: one, or one per cube face
    };
    const ViewCase cases[] = {
        {"spot of range 20", kLightSpot, Vector3f(0, 0, 5), 20.0f, {0, 0.8f, 20.0f, 0}, 1},
        {"point of range 0.5", kLightPoint, Vector3f(0, 0, 20.8f), 0.5f, {0, 0.005f, 0.505f, 0}, 6},
    };
    for (const ViewCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        device->ClearCalls();
        device->GetFrameStats().shadowCasters = 0;
        Matrix4x4f worldToShadow[4];
        RenderTexture* map = RenderShadowMap(data, Visible(c.type, c.position, c.range), receivers, false, worldToShadow);
        ASSERT_NE(map, nullptr);
        const std::vector<float> params = ProjectionParams();
        ASSERT_EQ(params.size(), 4u);
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(params[i], c.projectionParams[i], 1e-6f) << i;
        EXPECT_EQ(CountCalls("Clear"), static_cast<size_t>(c.targets));
        EXPECT_GE(device->GetFrameStats().shadowCasters, 1);
        // Only the spot light publishes a world-to-shadow matrix.
        EXPECT_EQ(worldToShadow[0].m_Data[15] != 0.0f, c.type == kLightSpot);
        pool.Release(map);
    }
}

TEST(ShadowCasterKey, BitsFromStateBatchingTransformAndDepth)
{
    const ShadowCullData camera = CameraAlongZ();
    // Depth through the camera's projection (near 1, far 100) at view distance d: 101/99 - 200 / (99 d).
    const auto depthKey = [](float distance) {
        const float z = 101.0f / 99.0f - 200.0f / (99.0f * distance);
        return static_cast<uint64_t>(std::max(z, 0.0f) * 16383.0f);
    };
    struct KeyCase
    {
        const char* name;
        Vector3f center;
        uint64_t depth;
    };
    const KeyCase cases[] = {
        {"at 10", Vector3f(0, 0, 0), depthKey(10.0f)},
        {"at 50", Vector3f(3, -2, 40), depthKey(50.0f)},
        {"on the near plane", Vector3f(0, 0, -9), 0},
        {"beyond the far plane", Vector3f(0, 0, 200), 16383},
    };
    for (const KeyCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const uint64_t key = ShadowCasterSortKey(0x12345678u, 0xABCD1234u, 6, c.center, camera.cullingMatrix);
        EXPECT_EQ(key >> 32, 0x12345678u);
        EXPECT_EQ((key >> 16) & 0xFFFF, 0x1234u);
        EXPECT_EQ((key >> 14) & 3, 2u);
        EXPECT_NEAR(static_cast<double>(key & 0x3FFF), static_cast<double>(c.depth), 1.0);
    }
}

TEST_F(ShadowMapRenderTest, CastersDrawInKeyOrderWithOneSetUpPerMaterialKey)
{
    Material* cullFront = CasterMaterial("CullFront", "Cull Front");
    Material* cullOff = CasterMaterial("CullOff", "Cull Off");
    cullFront->BuildProperties();
    cullOff->BuildProperties();
    const uint32_t hashFront = static_cast<uint32_t>(cullFront->GetShadowCasterHash());
    const uint32_t hashOff = static_cast<uint32_t>(cullOff->GetShadowCasterHash());
    ASSERT_NE(hashFront, hashOff);

    std::vector<int32_t> drawn;
    struct Placed
    {
        float z;
        Material* material;
        uint32_t meshSortID;
        int32_t splitMask;
    };
    const Placed placed[] = {
        {30, cullFront, 0, 1}, // subset 100
        {5, cullOff, 0, 1},    // 200
        {5, cullFront, 0, 1},  // 300
        {20, cullFront, 0, 2}, // 400: drawn into split 1 only
        {10, cullFront, 7, 1}, // 500: another batching key
    };
    for (size_t i = 0; i < std::size(placed); ++i)
    {
        PlacedRenderer& renderer =
            scene.Add(AABB(Vector3f(0, 0, placed[i].z), Vector3f(1, 1, 1)), 0, kRendererIntermediate);
        renderer.materials = {placed[i].material};
        renderer.meshSortID = placed[i].meshSortID;
        renderer.subsetBase = 100 * static_cast<int32_t>(i + 1);
        renderer.drawLog = &drawn;
    }
    scene.Attach(data);
    ShadowCasterList casters(kMemTempAlloc);
    ShadowCasterPartList parts(kMemTempAlloc);
    for (size_t i = 0; i < std::size(placed); ++i)
    {
        parts.PushBack({scene.renderers[i]->subsetBase, 0, placed[i].material->GetShader(), placed[i].material});
        casters.PushBack({&scene.nodes[i], &scene.bounds[i], i, i + 1, placed[i].splitMask});
    }

    device->ClearCalls();
    device->GetFrameStats().shadowCasters = 0;
    EXPECT_EQ(RenderShadowCasters(0, casters, parts, data), 4);
    // Cull Front: batching key 0 near to far, then batching key 7; Cull Off on its own.
    const std::vector<int32_t> expected =
        hashFront < hashOff ? std::vector<int32_t>{300, 100, 500, 200} : std::vector<int32_t>{200, 300, 100, 500};
    EXPECT_EQ(drawn, expected);
    EXPECT_EQ(device->GetFrameStats().shadowCasters, 4);
    // One pass set-up for each key without its depth: (front, 0), (front, 7), (off, 0).
    EXPECT_EQ(CountCalls("SetShaders"), 3u);

    drawn.clear();
    EXPECT_EQ(RenderShadowCasters(1, casters, parts, data), 1);
    EXPECT_EQ(drawn, (std::vector<int32_t>{400}));
    EXPECT_EQ(RenderShadowCasters(2, casters, parts, data), 0);
    EXPECT_EQ(device->GetFrameStats().shadowCasters, 5);
}

namespace
{
// A camera at (0, 0, -10) looking along +z, a sun shining the same way with hard shadows, and quads: the camera's
// own cull and render through the forward loop.
class ForwardShadowsTest : public ShadowMapRenderTest
{
protected:
    void SetUp() override
    {
        ShadowMapRenderTest::SetUp();
        camera = AddCamera(Vector3f(0, 0, -10));
        lightObject->SetType(kLightDirectional);
        ShadowSettings hard;
        hard.m_Type = kShadowHard;
        lightObject->SetShadows(hard);
        Level().shadows = 1;
        Level().shadowDistance = 50.0f;
    }
    void RenderCamera() { ShadowSceneTest::RenderCamera(*camera); }

    Camera* camera = nullptr;
};
} // namespace

TEST_F(ForwardShadowsTest, TheOpaqueListRendersAMapForReceiversInRangeAndReturnsIt)
{
    struct LoopCase
    {
        const char* name;
        int32_t queue;          // of both quads
        float receiverZ;
        bool mapDrawn;
    };
    const LoopCase cases[] = {
        {"receiver in range", 2000, 10.0f, true},
        {"receiver beyond the shadow distance", 2000, 200.0f, false},
        {"transparent list", 3000, 10.0f, false},
    };
    for (const LoopCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The receiver's material has no caster pass; the caster's casts, and receives nothing itself.
        Material* receiverMaterial = NewMaterial(c.queue);
        Material* casterMaterial = CasterMaterial("Caster" + std::to_string(c.queue), "Cull Back");
        casterMaterial->SetCustomRenderQueue(c.queue);
        MeshRenderer* receiver = Quad(receiverMaterial, Vector3f(0, 0, c.receiverZ), 8.0f);
        MeshRenderer* caster = Quad(casterMaterial, Vector3f(0.5f, 0.25f, 5), 1.0f);
        caster->SetReceiveShadows(false);
        DestroyTempRenderTexturePool();
        device->GetFrameStats().shadowCasters = 0;
        device->SetWireframe(false);
        RenderCamera();
        TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists();
        EXPECT_EQ(pool != nullptr ? pool->GetFreeCount() : 0, c.mapDrawn ? 1 : 0);
        EXPECT_EQ(pool != nullptr ? pool->GetTakenCount() : 0, 0);
        EXPECT_EQ(device->GetFrameStats().shadowCasters, c.mapDrawn ? 1 : 0);
        DestroyObjectWithChecks(receiver->GetGameObjectPtr(), false);
        DestroyObjectWithChecks(caster->GetGameObjectPtr(), false);
    }
}


// Two casters behind the camera are first seen by the sun's shadow cull, so their became-visible callbacks run in
// the middle of the camera's render; the first one to run destroys another object. What it destroyed is never
// drawn or read, and the map goes back to the pool.
TEST_F(ForwardShadowsTest, ACasterSeenFirstByTheShadowCullMayDestroyAnythingInItsBecameVisible)
{
    enum Victim
    {
        kOtherCaster,
        kReceiver,
        kLight,
        kCamera,
    };
    struct VictimCase
    {
        const char* name;
        Victim victim;
        int32_t castersDrawn;
        int32_t freeMaps;   // in the pool after the camera
    };
    // The camera's case comes last: the fixture's camera goes with it.
    const VictimCase cases[] = {
        {"another caster", kOtherCaster, 1, 1},
        {"a receiver the camera sees", kReceiver, 2, 1},
        {"the light", kLight, 0, 1},
        {"the camera", kCamera, 0, 1},
    };
    for (const VictimCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ASSERT_NE(camera, nullptr);
        GameObject* sunObject = CreateGameObjectWithComponents("Sun", {"Transform", "Light"});
        auto* sun = static_cast<Light*>(sunObject->FindComponentOfExactClass(ClassIDs::Light));
        sun->SetType(kLightDirectional);
        ShadowSettings hard;
        hard.m_Type = kShadowHard;
        sun->SetShadows(hard);
        sun->SetEnabled(true);
        if (lightObject != nullptr)
        {
            DestroyObjectWithChecks(lightObject->GetGameObjectPtr(), true);
            lightObject = nullptr;
        }
        const InstanceID sunID = sun->GetInstanceID();

        Material* receiverMaterial = NewMaterial(2000);
        Material* casterMaterial = CasterMaterial("Behind" + std::to_string(static_cast<int>(c.victim)), "Cull Back");
        MeshRenderer* receiver = Quad(receiverMaterial, Vector3f(0, 0, 10), 8.0f);
        // Behind the camera at z = -10, between the sun and the receiver.
        MeshRenderer* first = Quad(casterMaterial, Vector3f(0.5f, 0.25f, -15), 1.0f);
        MeshRenderer* second = Quad(casterMaterial, Vector3f(2.0f, 1.0f, -14), 1.0f);
        first->SetReceiveShadows(false);
        second->SetReceiveShadows(false);
        const InstanceID receiverID = receiver->GetInstanceID();
        const InstanceID firstID = first->GetInstanceID();
        const InstanceID secondID = second->GetInstanceID();
        const InstanceID cameraID = camera->GetInstanceID();

        // Whichever caster is told first destroys the victim; the other caster is the victim of kOtherCaster.
        DestroyOnBecameVisible onFirst;
        DestroyOnBecameVisible onSecond;
        const InstanceID victims[] = {secondID, receiverID, sunID, cameraID};
        onFirst.target = victims[c.victim];
        onSecond.target = c.victim == kOtherCaster ? firstID : victims[c.victim];
        first->AddEventCallback(&DestroyOnBecameVisible::Run, &onFirst);
        second->AddEventCallback(&DestroyOnBecameVisible::Run, &onSecond);

        DestroyTempRenderTexturePool();
        device->GetFrameStats().shadowCasters = 0;
        device->SetWireframe(true);
        RenderCamera();

        EXPECT_GE(onFirst.calls + onSecond.calls, 1);
        EXPECT_EQ(device->GetWireframe(), true);
        TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists();
        EXPECT_EQ(pool != nullptr ? pool->GetFreeCount() : 0, c.freeMaps);
        EXPECT_EQ(pool != nullptr ? pool->GetTakenCount() : 0, 0);
        EXPECT_EQ(device->GetFrameStats().shadowCasters, c.castersDrawn);
        if (c.victim == kOtherCaster)
            // Exactly one of the two casters is left.
            EXPECT_EQ((FindLoadedObject(firstID) != nullptr) + (FindLoadedObject(secondID) != nullptr), 1);
        else
            EXPECT_EQ(FindLoadedObject(victims[c.victim]), nullptr);

        for (InstanceID id : {receiverID, firstID, secondID})
            if (Object* left = FindLoadedObject(id))
                DestroyObjectWithChecks(static_cast<Component*>(left)->GetGameObjectPtr(), false);
        if (FindLoadedObject(sunID) != nullptr)
            DestroyObjectWithChecks(sun->GetGameObjectPtr(), false);
        if (FindLoadedObject(cameraID) == nullptr)
            camera = nullptr;
    }
}
