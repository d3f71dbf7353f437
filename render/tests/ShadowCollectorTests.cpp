// The forward path's screen-space shadow collection on the recording device with the collection capability set:
// the receivers' order, the target and clears of each camera target, and the map given back.
#include "render/ShadowCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "render/RenderLoop.h"
#include "render/tests/ShadowTestSupport.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
using namespace shadow_test;

std::string CollectorShader(const char* name, const char* state)
{
    return std::string("Shader \"") + name + "\" { SubShader { Pass { Tags { \"LightMode\" = \"ShadowCollector\" } " +
           state + " Program \"vp\" { SubProgram \"gles \" { Keywords { \"SHADOWS_DEPTH\" } "
           "\"!!GLES\nvoid main() {}\n\" } } } } }";
}

class ShadowCollectorTest : public ShadowSceneTest
{
protected:
    void SetUp() override
    {
        ShadowSceneTest::SetUp();
        UseShadowMapCaps();
        GetGraphicsCaps().shadowPathSwitch = true;
        for (bool& supported : GetGraphicsCaps().renderTextureFormatSupported)
            supported = true;
        camera = AddCamera(Vector3f(0, 0, -10));
        GetCameraRegistry().SetCurrentCameraID(camera->GetInstanceID());
        front = Material::CreateWithShader(NewShader(CollectorShader("Tests/CollectFront", "Cull Front")), 0);
        off = Material::CreateWithShader(NewShader(CollectorShader("Tests/CollectOff", "Cull Off")), 0);
        plain = NewMaterial(2000);
        for (Material* material : {front, off, plain})
            material->BuildProperties();
    }
    void TearDown() override
    {
        camera->GetRenderLoop().ReleaseTempTextures();
        DestroyTempRenderTexturePool();
        ShadowSceneTest::TearDown();
    }
    // A record of a quad renderer at the position; otherMesh: a quad mesh of its own, another batching key.
    void Add(Material* material, const Vector3f& position, int32_t transformType = 0, bool otherMesh = false)
    {
        MeshRenderer* renderer = Quad(material, position, 1.0f);
        if (otherMesh)
        {
            if (secondMesh == nullptr)
                secondMesh = NewQuad();
            renderer->SetSharedMesh(PPtr<Mesh>(secondMesh->GetInstanceID()));
        }
        renderer->UpdateTransformInfo();
        VisibleNode node;
        node.worldMatrix = renderer->GetWorldMatrix();
        node.worldAABB = AABB(position, Vector3f(0.5f, 0.5f, 0.1f));
        node.renderer = renderer;
        node.transformType = transformType;
        nodes.push_back(node);
        RenderObjectData record{};
        record.material = material;
        record.shader = material->GetShader();
        record.subsetIndex = 0;
        record.subShaderIndex = -1;
        records.push_back(record);
    }
    // The list over the nodes, now that no more are added.
    RenderObjectList& List()
    {
        list.ResizeDown(0);
        for (size_t i = 0; i < records.size(); ++i)
        {
            records[i].node = &nodes[i];
            list.PushBack(records[i]);
        }
        subShaders.assign(records.size(), 0);
        return list;
    }
    RenderTexture* NewMap()
    {
        TempRenderTextureDesc desc;
        desc.width = 256;
        desc.height = 128;
        desc.depthFormat = kRTDepth16;
        desc.format = kRTFormatDepth;
        RenderTexture* map = GetTempRenderTexturePool().Get(desc);
        map->Create();
        return map;
    }

    Camera* camera = nullptr;
    Material* front = nullptr;
    Material* off = nullptr;
    Material* plain = nullptr;
    std::vector<VisibleNode> nodes;
    std::vector<RenderObjectData> records;
    Mesh* secondMesh = nullptr;
    std::vector<int32_t> subShaders;
    RenderObjectList list;
};
} // namespace

// Material hash first, then batching key, transform type and depth through the camera; receivers without a
// collector pass, and records that are no receivers, are left out.
TEST_F(ShadowCollectorTest, KeysOrderByMaterialBatchingTransformAndDepth)
{
    const uint32_t hashFront = static_cast<uint32_t>(front->GetShadowCollectorHash());
    const uint32_t hashOff = static_cast<uint32_t>(off->GetShadowCollectorHash());
    ASSERT_NE(hashFront, hashOff);
    Add(off, Vector3f(0, 0, 10));            // 0
    Add(front, Vector3f(0, 0, 30));          // 1
    Add(front, Vector3f(1, 0, 5));           // 2: nearest of its key
    Add(front, Vector3f(2, 0, 5), 0, true);  // 3: another batching key
    Add(front, Vector3f(3, 0, 5), 1);        // 4: another transform type
    Add(plain, Vector3f(4, 0, 5));           // 5: no collector pass
    Add(front, Vector3f(5, 0, 5));           // 6: not a receiver
    const uint32_t batchQuad = nodes[2].renderer->GetMeshSortID() & 0xFFFF;
    const uint32_t batchOther = nodes[3].renderer->GetMeshSortID() & 0xFFFF;
    ASSERT_NE(batchQuad, batchOther);
    const ShadowCullData view = CameraAlongZ();
    const std::vector<int32_t> receivers = {0, 1, 2, 3, 4, 5};
    RenderObjectList& objects = List();
    std::vector<ShadowCollectorItem> items;
    BuildCollectorKeys(objects, receivers, subShaders, view.cullingMatrix, items);

    std::vector<int32_t> order;
    for (const ShadowCollectorItem& item : items)
        order.push_back(item.record);
    // Within the front material: the shared quad's batching key (transform type 0 near to far, then type 1),
    // the other mesh's; the two keys in the order of their values.
    const std::vector<int32_t> fronts =
        batchQuad < batchOther ? std::vector<int32_t>{2, 1, 4, 3} : std::vector<int32_t>{3, 2, 1, 4};
    std::vector<int32_t> expected;
    if (hashOff < hashFront)
        expected.push_back(0);
    expected.insert(expected.end(), fronts.begin(), fronts.end());
    if (hashFront < hashOff)
        expected.push_back(0);
    EXPECT_EQ(order, expected);

    // The fields of the key of record 3: depth at view distance 15 through near 1, far 100.
    const auto byRecord = [&items](int32_t record) {
        return std::find_if(items.begin(), items.end(), [record](const ShadowCollectorItem& i) { return i.record == record; });
    };
    const auto found = byRecord(3);
    ASSERT_NE(found, items.end());
    EXPECT_EQ(found->key >> 32, hashFront);
    EXPECT_EQ((found->key >> 16) & 0xFFFF, batchOther);
    EXPECT_EQ((found->key >> 14) & 3, 0u);
    const float z = 101.0f / 99.0f - 200.0f / (99.0f * 15.0f);
    EXPECT_NEAR(static_cast<double>(found->key & 0x3FFF), static_cast<double>(static_cast<int>(z * 16383.0f)),
                1.0);
    const auto moved = byRecord(4);
    ASSERT_NE(moved, items.end());
    EXPECT_EQ((moved->key >> 14) & 3, 1u);
}

// A camera target with depth and no multisampling lends its depth: the collector texture has none and only its
// colour is cleared (unless the loop clears first), and each receiver is drawn on its own. Otherwise the
// collector has a depth buffer of its own, cleared with the colour. The map goes back to the pool every time.
TEST_F(ShadowCollectorTest, TargetAndClearsByCameraTarget)
{
    Add(front, Vector3f(0, 0, 5));
    Add(front, Vector3f(1, 0, 5));
    RenderObjectList& objects = List();
    const std::vector<int32_t> receivers = {0, 1};
    ShadowCullData data = CameraAlongZ();
    VisibleLight light;
    light.type = kLightDirectional;
    light.source.type = kLightDirectional;
    light.source.shadowType = kShadowHard;
    Matrix4x4f worldToShadow[4];
    for (Matrix4x4f& m : worldToShadow)
        m.SetIdentity();
    struct Case
    {
        const char* name;
        int32_t targetDepth;   // -1: no camera target
        int32_t antiAliasing;
        bool clearFirst;
        bool lendsDepth;
        const char* clear;
    };
    const Case cases[] = {
        {"no target", -1, 1, false, false, "Clear 7 (1 1 1 0)"},
        {"target with depth", kRTDepth24, 1, false, true, "Clear 1 (1 1 1 0)"},
        {"target with depth, loop clears first", kRTDepth24, 1, true, true, "Clear 7 (1 1 1 0)"},
        {"multisampled target", kRTDepth24, 2, false, false, "Clear 7 (1 1 1 0)"},
        {"target without depth", kRTDepthNone, 1, false, false, "Clear 7 (1 1 1 0)"},
    };
    TempRenderTexturePool& pool = GetTempRenderTexturePool();
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        RenderTexture* target = nullptr;
        if (c.targetDepth >= 0)
        {
            TempRenderTextureDesc desc;
            desc.width = 200;
            desc.height = 100;
            desc.depthFormat = c.targetDepth;
            desc.antiAliasing = c.antiAliasing;
            target = pool.Get(desc);
        }
        camera->SetCurrentTargetTexture(target != nullptr ? target->GetInstanceID() : 0);
        RenderTexture* map = NewMap();
        const InstanceID mapID = map->GetInstanceID();
        const int32_t takenBefore = pool.GetTakenCount();
        ShadowCollectRequest request;
        request.list = &objects;
        request.receivers = receivers;
        request.subShaders = subShaders;
        request.light = &light;
        request.worldToShadow = worldToShadow;
        request.dataCopy = &data;
        request.clearFirst = c.clearFirst;
        device->ClearCalls();
        RenderTexture* collected = CollectScreenSpaceShadows(camera->GetRenderLoop(), map, request);
        ASSERT_NE(collected, nullptr);
        EXPECT_NE(collected->GetInstanceID(), mapID);
        EXPECT_EQ(collected->GetDepthFormat(), c.lendsDepth ? kRTDepthNone : kRTDepth24);
        EXPECT_EQ(CountCalls("Clear "), 1u);
        EXPECT_EQ(CountCalls(c.clear), 1u);
        // The map is back; the collected texture is taken instead.
        EXPECT_EQ(pool.GetTakenCount(), takenBefore);
        // Lending the camera's depth, every receiver is drawn on its own.
        if (c.lendsDepth)
        {
            EXPECT_EQ(CountCalls("DrawVBO"), 2u);
        }
        pool.Release(collected);
        pool.Release(target);
    }
}
