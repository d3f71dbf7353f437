// The vertex-lit loop on the recording device: its pass filter, when draws share state, which passes a record
// draws, batching, custom renderers and the fixed-function lights; and the camera's choice of rendering path.
#include "render/RenderLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gfx/GraphicsCaps.h"
#include "object/ManagerContext.h"
#include "persistence/PlayerSettings.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightCulling.h"
#include "render/LightmapSettings.h"
#include "render/MeshRenderer.h"
#include "render/PerObjectLights.h"
#include "render/tests/RenderSceneFixture.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
const char* const kProgram = "Program \"vp\" { SubProgram \"gles \" { \"!!GLES\nvoid main() {}\n\" } }";

std::string PassText(const char* lightMode)
{
    return std::string("Pass { Tags { \"LightMode\" = \"") + lightMode + "\" } " + kProgram + " }";
}

class VertexLitLoopTest : public RenderSceneFixture
{
protected:
    void SetUp() override
    {
        extraClasses = &HandOverTextureClassCallbacks;
        RenderSceneFixture::SetUp();
        if (GetCameraRegistryPtr() == nullptr)
        {
            CreateCameraRegistry();
            ownsRegistry = true;
        }
        GameObject* eye = CreateGameObjectWithComponents("Eye", {"Transform", "Camera"});
        eye->FindTransform()->SetLocalPosition(Vector3f(0, 0, -10));
        camera = static_cast<Camera*>(eye->FindComponentOfExactClass(ClassIDs::Camera));
        camera->SetEnabled(true);
        quad = NewQuad();
    }
    void TearDown() override
    {
        GetManagerContext().SetManager(kLightmapSettingsSlot, nullptr);
        if (ownsRegistry)
            DestroyCameraRegistry();
        RenderSceneFixture::TearDown();
    }
    Material* MaterialOf(const std::string& passes)
    {
        return Material::CreateWithShader(
            NewShader("Shader \"Tests/Passes\" { SubShader { " + passes + " } }"), 0);
    }
    VisibleNode& AddNode(MeshRenderer* renderer, Material* material, const Vector3f& position)
    {
        renderer->SetMaterialCount(1);
        renderer->StoreMaterialSlot(PPtr<Material>(material->GetInstanceID()), 0);
        renderer->GetWorldAABB();
        VisibleNode node;
        node.worldMatrix = renderer->GetWorldMatrix();
        node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0));
        node.localAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0));
        node.inverseScale = 1.0f;
        node.renderer = renderer;
        node.lodFade = 0.0f;
        node.transformType = renderer->GetTransformKind();
        cull.visibleNodes.PushBack(node);
        return cull.visibleNodes[cull.visibleNodes.Size() - 1];
    }
    VisibleNode& AddNode(Material* material, const Vector3f& position)
    {
        return AddNode(NewRenderer(quad, position), material, position);
    }
    size_t DrawsRun(int32_t path)
    {
        device->ClearCalls();
        camera->GetRenderLoop().Run(path, cull);
        return CountCalls("DrawVBO") + CountCalls("DynamicBatchEnd");
    }
    LightmapSettings* LightmapsWith(const std::vector<const Texture2D*>& lightmaps)
    {
        auto* settings = static_cast<LightmapSettings*>(
            Object::CreateFromClassID(ClassIDs::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
        std::vector<LightmapData> data;
        for (const Texture2D* texture : lightmaps)
        {
            LightmapData entry;
            entry.m_Lightmap = PPtr<Texture2D>(texture);
            data.push_back(entry);
        }
        settings->SetLightmaps(data);
        GetManagerContext().SetManager(kLightmapSettingsSlot, settings);
        return settings;
    }

    Camera* camera = nullptr;
    Mesh* quad = nullptr;
    CullResults cull;
    bool ownsRegistry = false;
};

TEST(VertexLitPassFilter, LightModesByLightmapStateAndOptions)
{
    using namespace Shadekiln;
    struct Case
    {
        uint32_t mask;
        uint32_t required;
        int32_t lightMode;
        bool lightmapped;
        bool rgbm;
        bool allowed;
    };
    const Case cases[] = {
        {0, 0, kLightModeAlways, false, false, true},
        {0, 0, kLightModeAlways, true, true, true},
        {0, 0, kLightModeVertex, false, false, true},
        {0, 0, kLightModeVertex, true, false, false},
        {0, 0, kLightModeVertexLM, true, false, true},
        {0, 0, kLightModeVertexLM, true, true, false},
        {0, 0, kLightModeVertexLM, false, false, false},
        {0, 0, kLightModeVertexLMRGBM, true, true, true},
        {0, 0, kLightModeVertexLMRGBM, true, false, false},
        {0, 0, kLightModeVertexLMRGBM, false, true, false},
        // Nothing past the vertex-lit modes.
        {0, 0, kLightModeForwardBase, false, false, false},
        {0, 0, kLightModeForwardAdd, false, false, false},
        {0, 0, kLightModePrepassBase, false, false, false},
        // A required option must be in the quality level's mask.
        {0, 1, kLightModeVertex, false, false, false},
        {1, 1, kLightModeVertex, false, false, true},
        {1, 3, kLightModeAlways, false, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VertexLitPassAllowed(c.mask, c.required, c.lightMode, c.lightmapped, c.rgbm), c.allowed)
            << "mode " << c.lightMode << " lightmapped " << c.lightmapped << " rgbm " << c.rgbm << " required "
            << c.required << " mask " << c.mask;
}

TEST(VertexLitDrawStates, EqualityOverEveryField)
{
    // Two light lists in separate buffers with the same lights, one with another light.
    const VisibleLight* lightA = reinterpret_cast<const VisibleLight*>(uintptr_t{0x1000});
    const VisibleLight* lightB = reinterpret_cast<const VisibleLight*>(uintptr_t{0x2000});
    auto list = [](std::vector<const VisibleLight*> lights) {
        std::vector<uint8_t> bytes(alignof(const VisibleLight*) + lights.size() * sizeof(const VisibleLight*));
        const int32_t count = static_cast<int32_t>(lights.size());
        std::memcpy(bytes.data(), &count, sizeof(count));
        std::memcpy(bytes.data() + alignof(const VisibleLight*), lights.data(), lights.size() * sizeof(lights[0]));
        return bytes;
    };
    const std::vector<uint8_t> ab = list({lightA, lightB});
    const std::vector<uint8_t> abCopy = list({lightA, lightB});
    const std::vector<uint8_t> ba = list({lightB, lightA});
    const std::vector<uint8_t> a = list({lightA});

    VertexLitDrawState base;
    base.rendererKind = 1;
    base.transformType = 2;
    base.inverseScale = 0.5f;
    base.lodFade = 0.25f;
    base.material = reinterpret_cast<const Material*>(uintptr_t{0x10});
    base.shader = reinterpret_cast<const Shader*>(uintptr_t{0x20});
    base.subShader = 1;
    base.passIndex = 0;
    base.vertexLights = ab.data();
    base.lightmapIndex = 3;
    base.lightmapST[0] = 0.5f;
    base.lightmapST[1] = 0.25f;
    base.lightmapST[2] = 0.125f;
    base.lightmapST[3] = 0.75f;
    base.customPropertiesHash = 77;

    struct Case
    {
        const char* name;
        void (*change)(VertexLitDrawState&, const std::vector<uint8_t>* lists);
        bool equal;
    };
    const std::vector<uint8_t>* lists[] = {&abCopy, &ba, &a};
    const Case cases[] = {
        {"unchanged", [](VertexLitDrawState&, const std::vector<uint8_t>*) {}, true},
        {"same lights in another buffer", [](VertexLitDrawState& s, const std::vector<uint8_t>* l) { s.vertexLights = l[0].data(); }, true},
        {"lights reordered", [](VertexLitDrawState& s, const std::vector<uint8_t>* l) { s.vertexLights = l[1].data(); }, false},
        {"fewer lights", [](VertexLitDrawState& s, const std::vector<uint8_t>* l) { s.vertexLights = l[2].data(); }, false},
        {"no light list", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.vertexLights = nullptr; }, false},
        {"renderer kind", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.rendererKind = 2; }, false},
        {"transform type", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.transformType = 0; }, false},
        {"material", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.material = nullptr; }, false},
        {"shader", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.shader = nullptr; }, false},
        {"subshader", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.subShader = 0; }, false},
        {"pass", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.passIndex = 1; }, false},
        {"inverse scale within 1e-6", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.inverseScale += 5e-7f; }, true},
        {"inverse scale beyond 1e-6", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.inverseScale += 1e-5f; }, false},
        {"LOD fade within 0.0625", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.lodFade += 0.06f; }, true},
        {"LOD fade beyond 0.0625", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.lodFade -= 0.07f; }, false},
        {"lightmap index", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.lightmapIndex = 4; }, false},
        {"lightmap offset y", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.lightmapST[3] = 0.7500001f; }, false},
        {"lightmap scale x", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.lightmapST[0] = 0.25f; }, false},
        {"property hash", [](VertexLitDrawState& s, const std::vector<uint8_t>*) { s.customPropertiesHash = 78; }, false},
    };
    for (const Case& c : cases)
    {
        VertexLitDrawState other = base;
        c.change(other, *lists);
        EXPECT_EQ(VertexLitDrawStateEqual(base, other), c.equal) << c.name;
        EXPECT_EQ(VertexLitDrawStateEqual(other, base), c.equal) << c.name << " (swapped)";
    }
}

TEST(VertexLitDrawOrder, FirstPassMarkerAndAscendingBatchKey)
{
    auto record = [](int32_t staticKey, float distance) {
        RenderObjectData r{};
        r.queue = 2000;
        r.staticBatchKey = staticKey;
        r.sortDistance = distance;
        return r;
    };
    RenderObjectList list;
    list.PushBack(record(9, -1.0f));   // 0
    list.PushBack(record(5, -3.0f));   // 1
    list.PushBack(record(7, -2.0f));   // 2
    auto order = [&](std::vector<PassEntry> entries, PassEntryOrder::Kind kind) {
        SortPassEntries(entries.data(), entries.size(), list, kind);
        std::vector<uint32_t> records;
        for (PassEntry e : entries)
            records.push_back(PassEntryRecord(e) * 10 + static_cast<uint32_t>(PassEntryPassIndex(e)));
        return records;
    };
    // Every record's first pass (marked with the loop's own bit) before any second pass; keys ascending.
    const std::vector<PassEntry> entries{
        MakePassEntry(0, 1 | kVertexLitPassEntryMultiPass), MakePassEntry(0, 0 | kVertexLitPassEntryFirstPass),
        MakePassEntry(1, 0 | kVertexLitPassEntryFirstPass), MakePassEntry(2, 1 | kVertexLitPassEntryMultiPass),
        MakePassEntry(2, 0 | kVertexLitPassEntryFirstPass)};
    EXPECT_EQ(order(entries, PassEntryOrder::kVertexLitOpaque), (std::vector<uint32_t>{10, 20, 0, 21, 1}));
    // Transparent: far first before anything else.
    EXPECT_EQ(order(entries, PassEntryOrder::kVertexLitTransparent), (std::vector<uint32_t>{10, 20, 21, 0, 1}));
}

// Index 0 of a table whose entry has no texture counts as unlightmapped here: the "Vertex" pass draws. With a
// lightmap texture the "VertexLM" pass is wanted, and the forward loop counts the index as lightmapped either way.
TEST_F(VertexLitLoopTest, LightmapIndexWithoutTextureDrawsTheVertexPass)
{
    Material* vertexOnly = MaterialOf(PassText("Vertex"));
    Material* both = MaterialOf(PassText("Vertex") + " " + PassText("VertexLM"));
    Texture2D* texture =
        static_cast<Texture2D*>(Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    struct Case
    {
        const char* name;
        bool textureInTable;
        int32_t path;
        bool rgbm;
        size_t vertexOnlyDraws;
        size_t bothDraws;
    };
    const Case cases[] = {
        {"vertex-lit, entry without texture", false, kRenderPathVertexLit, false, 1, 1},
        {"vertex-lit, entry with texture", true, kRenderPathVertexLit, false, 0, 1},
        // An RGBM device wants the "VertexLMRGBM" pass, which neither shader has.
        {"vertex-lit, entry with texture, RGBM", true, kRenderPathVertexLit, true, 0, 0},
        {"forward, entry without texture", false, kRenderPathForward, false, 0, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().lightmapPathSwitch = c.rgbm;
        LightmapsWith({c.textureInTable ? texture : nullptr});
        cull.visibleNodes.ResizeDown(0);
        MeshRenderer* renderer = NewRenderer(quad);
        renderer->SetLightmapIndexInt(0);
        AddNode(renderer, vertexOnly, Vector3f(0, 0, 0));
        EXPECT_EQ(DrawsRun(c.path), c.vertexOnlyDraws);
        // A shader with both passes draws exactly one of them where one is allowed.
        cull.visibleNodes.ResizeDown(0);
        AddNode(renderer, both, Vector3f(0, 0, 0));
        EXPECT_EQ(DrawsRun(c.path), c.bothDraws);
    }
}

TEST_F(VertexLitLoopTest, ShaderWithoutVertexLitSubShaderDrawsNothing)
{
    Material* forwardOnly = MaterialOf(PassText("ForwardBase"));
    AddNode(forwardOnly, Vector3f(0, 0, 0));
    AddNode(forwardOnly, Vector3f(2, 0, 0));
    EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 0u);
    EXPECT_GT(DrawsRun(kRenderPathForward), 0u);
}

// Two passes per object: statically batched objects merge each pass into one batch, dynamic ones draw alone.
TEST_F(VertexLitLoopTest, StaticObjectsOfTwoPassesShareBatchesDynamicOnesNever)
{
    Material* twoPass = MaterialOf(PassText("Vertex") + " " + PassText("Always"));
    Mesh* combined = NewGrid(8);
    combined->SetSubMeshCount(2, false);
    const int32_t first[] = {0, 1, 2};
    const int32_t second[] = {4, 5, 6, 5, 6, 7};
    ASSERT_TRUE(combined->SetTriangles(first, 3, 0));
    ASSERT_TRUE(combined->SetTriangles(second, 6, 1));
    MeshRenderer* a = NewRenderer(combined);
    MeshRenderer* b = NewRenderer(combined);
    a->SetSubsetIndex(0, 0);
    b->SetSubsetIndex(0, 1);
    ASSERT_NE(a->GetStaticBatchMeshID(), 0);
    AddNode(a, twoPass, Vector3f(0, 0, 0));
    AddNode(b, twoPass, Vector3f(0, 0, 0));
    DrawsRun(kRenderPathVertexLit);
    EXPECT_EQ(CountCalls("DynamicBatchBegin "), 2u);
    EXPECT_EQ(CountCalls("DynamicBatchAddMesh"), 4u);

    cull.visibleNodes.ResizeDown(0);
    for (int i = 0; i < 3; ++i)
        AddNode(twoPass, Vector3f(static_cast<float>(i) * 2, 0, 0));
    DrawsRun(kRenderPathVertexLit);
    EXPECT_EQ(CountCalls("DynamicBatch"), 0u);
    EXPECT_EQ(CountCalls("DrawVBO"), 6u);

    // One pass each: equal dynamic states merge into one batch.
    Material* onePass = MaterialOf(PassText("Vertex"));
    cull.visibleNodes.ResizeDown(0);
    for (int i = 0; i < 3; ++i)
        AddNode(onePass, Vector3f(static_cast<float>(i) * 2, 0, 0));
    DrawsRun(kRenderPathVertexLit);
    EXPECT_EQ(CountCalls("DynamicBatchEndTransformed"), 1u);
    EXPECT_EQ(CountCalls("DrawVBO"), 0u);
}

class QueueLog : public CameraCustomRenderer
{
public:
    explicit QueueLog(std::vector<int32_t>& log) : log(log) {}
    void RenderCustom(int32_t renderQueue) override { log.push_back(renderQueue); }
    std::vector<int32_t>& log;
};

TEST_F(VertexLitLoopTest, CustomRenderersRunOnceAtTheirQueue)
{
    std::vector<int32_t> log;
    QueueLog early(log);
    QueueLog late(log);
    QueueLog beyond(log);
    CameraRegistry& registry = GetCameraRegistry();
    registry.AddCustomRenderer(&early, 2450);
    registry.AddCustomRenderer(&late, 3000);
    registry.AddCustomRenderer(&beyond, 5000);
    Material* opaque = MaterialOf(PassText("Vertex"));
    opaque->SetCustomRenderQueue(2000);
    Material* transparent = MaterialOf(PassText("Vertex"));
    transparent->SetCustomRenderQueue(3100);
    AddNode(opaque, Vector3f(0, 0, 0));
    AddNode(transparent, Vector3f(1, 0, 0));
    EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 2u);
    EXPECT_EQ(log, (std::vector<int32_t>{2450, 3000}));
    // Without the transparent object both still run once, the later one after the (empty) transparent list.
    log.clear();
    cull.visibleNodes.ResizeDown(1);
    EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 1u);
    EXPECT_EQ(log, (std::vector<int32_t>{2450, 3000}));
    registry.RemoveCustomRenderer(&early);
    registry.RemoveCustomRenderer(&late);
    registry.RemoveCustomRenderer(&beyond);
}

// Ten point lights on one object: the loop selects at most eight, and the device takes as many as its limit.
TEST_F(VertexLitLoopTest, SelectedVertexLightsReachTheDeviceUpToItsLimit)
{
    Material* vertexLit = MaterialOf(PassText("Vertex"));
    AddNode(vertexLit, Vector3f(0, 0, 0));
    for (int32_t i = 0; i < 10; ++i)
    {
        GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
        VisibleLight light;
        light.source.instanceID = lamp->FindComponentOfExactClass(ClassIDs::Light)->GetInstanceID();
        light.type = kLightPoint;
        light.source.type = kLightPoint;
        light.source.intensity = 1.0f + static_cast<float>(i);
        light.source.range = 10.0f;
        light.source.lightToWorld.SetIdentity();
        light.onScreen = true;
        cull.lights.lights.PushBack(light);
        cull.perObjectLightIndices.PushBack(i);
    }
    cull.perObjectLightOffsets.PushBack(0);
    cull.perObjectLightOffsets.PushBack(10);
    for (int32_t limit : {3, 8, 12})
    {
        SCOPED_TRACE(limit);
        GetGraphicsCaps().maxLights = limit;
        EXPECT_EQ(DrawsRun(kRenderPathVertexLit), 1u);
        const size_t expected = static_cast<size_t>(std::min({10, 8, limit}));
        EXPECT_EQ(CountCalls("SetLight "), expected);
        const std::vector<std::string> disabled = CallsStarting("DisableLights");
        ASSERT_FALSE(disabled.empty());
        EXPECT_EQ(disabled.back(), "DisableLights " + std::to_string(expected));
    }
}

// The path a camera renders with, from its stored setting, the player settings and what the device can do.
TEST_F(VertexLitLoopTest, RenderingPathChoice)
{
    PlayerSettings player(kMemBaseObject, kCreateObjectDefault);
    struct Case
    {
        const char* name;
        int32_t stored;
        int32_t playerPath;   // -1: no player settings
        bool deferredSupport;
        bool orthographic;
        bool renderTextures;
        int32_t shaderLevel;
        int32_t expected;
    };
    const Case cases[] = {
        {"deferred kept", 2, -1, true, false, true, 30, 2},
        {"deferred without device support", 2, -1, false, false, true, 30, 1},
        {"deferred on an orthographic camera", 2, -1, true, true, true, 30, 1},
        {"deferred without render textures", 2, -1, true, false, false, 30, 1},
        {"deferred falls to forward, then to vertex-lit", 2, -1, false, false, true, 10, 0},
        {"forward at level 20", 1, -1, true, false, true, 20, 1},
        {"forward below level 20", 1, -1, true, false, true, 10, 0},
        {"vertex-lit stays", 0, -1, true, false, true, 30, 0},
        {"player settings' path", -1, 2, true, false, true, 30, 2},
        {"player settings' path falls back", -1, 2, true, true, true, 30, 1},
        {"player settings' vertex-lit", -1, 0, true, false, true, 30, 0},
        {"no player settings: forward", -1, -1, true, false, true, 30, 1},
        {"no player settings, low level", -1, -1, true, false, true, 10, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        player.m_MobileRenderingPath = c.playerPath;
        GetManagerContext().SetManager(kPlayerSettingsSlot, c.playerPath >= 0 ? &player : nullptr);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.fullFeatureSet = c.deferredSupport;
        caps.hasRenderToTexture = c.renderTextures;
        caps.shaderLevel = c.shaderLevel;
        camera->SetOrthographic(c.orthographic);
        camera->SetStoredRenderingPath(c.stored);
        EXPECT_EQ(camera->GetRenderingPath(), c.expected);
    }
    GetManagerContext().SetManager(kPlayerSettingsSlot, nullptr);
}
} // namespace
