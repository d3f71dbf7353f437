// Shadow receivers on the recording device: the constants one light's receivers read, and which shadow keywords
// each draw of the forward loop has on.
#include "render/ShadowReceiver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "gfx/BuiltinShaderParams.h"
#include "object/AddComponent.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "render/Camera.h"
#include "render/CameraHooks.h"
#include "render/CameraRegistry.h"
#include "render/LightmapSettings.h"
#include "render/MeshRenderer.h"
#include "render/ShadowFade.h"
#include "render/ShadowKeywords.h"
#include "render/tests/ShadowTestSupport.h"
#include "shaders/PropertySheet.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
using namespace shadow_test;

std::vector<float> BuiltinVector(GfxDevice& device, const char* name)
{
    int32_t index = -1;
    if (!FindBuiltinVectorParam(name, index))
        return {};
    const float* v = device.GetBuiltinParamValues().Vector(index);
    return {v[0], v[1], v[2], v[3]};
}

class ShadowReceiverTest : public ShadowSceneTest
{
protected:
    void SetUp() override
    {
        ShadowSceneTest::SetUp();
        camera = AddCamera(Vector3f(1, 2, -10));
        Level().shadowDistance = 50.0f;
        UseShadowMapCaps();
    }
    void TearDown() override
    {
        DestroyTempRenderTexturePool();
        ShadowSceneTest::TearDown();
    }

    Camera* camera = nullptr;
};
} // namespace

// A 256 x 128 map: the offsets are half a texel each way; the fade follows the shadow distance 50 and the camera's
// far plane 1000, with the stable fit's sphere moved forward by the field of view's share.
TEST_F(ShadowReceiverTest, ConstantsFollowTheMapTheLightAndTheShadowDistance)
{
    NewMaterial(2000);   // starts the shader run-time and its global properties
    ASSERT_NE(Shadekiln::GetGlobalProperties(), nullptr);
    TempRenderTextureDesc desc;
    desc.width = 256;
    desc.height = 128;
    desc.depthFormat = kRTDepth16;
    desc.format = 1;
    RenderTexture* map = GetTempRenderTexturePool().Get(desc);
    ASSERT_NE(map, nullptr);
    if (!map->IsCreated())
        ASSERT_TRUE(map->Create());
    Matrix4x4f worldToShadow;
    for (int i = 0; i < 16; ++i)
        worldToShadow.m_Data[i] = 0.5f + static_cast<float>(i);

    struct ReceiverCase
    {
        const char* name;
        int32_t type;
        int32_t projection;   // 0 close fit, 1 stable fit
        bool noFade;
    };
    const ReceiverCase cases[] = {
        {"directional, close fit", kLightDirectional, 0, false},
        {"directional, stable fit", kLightDirectional, 1, false},
        {"directional, dual lightmaps in forward", kLightDirectional, 0, true},
        {"point", kLightPoint, 0, false},
    };
    for (const ReceiverCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Level().shadowProjection = c.projection;
        VisibleLight light;
        light.type = c.type;
        light.source = PointLight(Vector3f(3, -4, 5), 8.0f);
        light.source.type = c.type;
        light.source.shadowStrength = 0.75f;
        int32_t positionRange = -1;
        ASSERT_TRUE(FindBuiltinVectorParam("_LightPositionRange", positionRange));
        device->GetBuiltinParamValues().SetVector(positionRange, 9, 9, 9, 9);

        SetupShadowReceiver(*camera, light, *map, worldToShadow, c.noFade);

        const float* matrix = device->GetBuiltinParamValues().Matrix(kBuiltinMatrixWorld2Shadow);
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(matrix[i], worldToShadow.m_Data[i]) << i;
        const Shadekiln::TextureSlot* slot =
            Shadekiln::GetGlobalProperties()->FindTextureSlot(FastPropertyName("_ShadowMapTexture"));
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetTextureID().value, map->GetTextureID().value);
        const float h = 0.5f / 256.0f;
        const float v = 0.5f / 128.0f;
        EXPECT_EQ(BuiltinVector(*device, "_ShadowOffsets0"), (std::vector<float>{-h, -v, 0, 0}));
        EXPECT_EQ(BuiltinVector(*device, "_ShadowOffsets1"), (std::vector<float>{h, -v, 0, 0}));
        EXPECT_EQ(BuiltinVector(*device, "_ShadowOffsets2"), (std::vector<float>{-h, v, 0, 0}));
        EXPECT_EQ(BuiltinVector(*device, "_ShadowOffsets3"), (std::vector<float>{h, v, 0, 0}));
        // Only a point light's receivers read its position and range.
        EXPECT_EQ(BuiltinVector(*device, "_LightPositionRange"),
                  c.type == kLightPoint ? (std::vector<float>{3, -4, 5, 1.0f / 8.0f}) : (std::vector<float>{9, 9, 9, 9}));

        // range = min(far 1000, 50); close fit: radius 50, the fade from 40 to 50. Stable fit: f = 0.4 x (1 - 60 /
        // 180), radius 50 x (1 - f), the fade over the last 10 of it, the centre f x 50 ahead of the camera.
        const float f = 0.4f * (1.0f - 60.0f / 180.0f);
        const float radius = c.projection == 1 ? 50.0f * (1.0f - f) : 50.0f;
        const float fadeStart = radius - 10.0f;
        const std::vector<float> data = BuiltinVector(*device, "_LightShadowData");
        const std::vector<float> lightmapFade = BuiltinVector(*device, "tavix_LightmapFade");
        const std::vector<float> fade = BuiltinVector(*device, "tavix_ShadowFadeCenterAndType");
        ASSERT_EQ(data.size(), 4u);
        EXPECT_FLOAT_EQ(data[0], 0.25f);
        EXPECT_FLOAT_EQ(data[1], 1000.0f / 50.0f);
        EXPECT_FLOAT_EQ(lightmapFade[2], 0.1f);
        EXPECT_NEAR(lightmapFade[3], -fadeStart * 0.1f, 1e-4f);
        // Dual lightmaps in forward fade to the baked shadows: the real-time ones do not fade themselves.
        EXPECT_FLOAT_EQ(data[2], c.noFade ? 0.0f : 0.1f);
        EXPECT_NEAR(data[3], c.noFade ? 0.0f : -fadeStart * 0.1f, 1e-4f);
        const Vector3f centre = c.projection == 1 ? Vector3f(1, 2, -10 + f * 50.0f) : Vector3f(1, 2, -10);
        EXPECT_NEAR(fade[0], centre.x, 1e-4f);
        EXPECT_NEAR(fade[1], centre.y, 1e-4f);
        EXPECT_NEAR(fade[2], centre.z, 1e-3f);
        EXPECT_EQ(fade[3], c.projection == 1 ? 1.0f : 0.0f);
    }
    GetTempRenderTexturePool().Release(map);
}

namespace
{
// One program text per variant: the recording device tells draws apart only by the keywords on at each.
std::string Variant(const char* keywords)
{
    return std::string("SubProgram \"gles \" { Keywords { ") + keywords + " } \"!!GLES\nvoid main() {}\n\" } ";
}

// Quads under a sun with hard shadows and a point light drawn per pixel, through the camera's own cull and
// render; every mesh draw onto the screen is recorded with the x of its world position and the shadow keywords
// its shaders were set up with.
class ReceiverDrawsTest : public ShadowReceiverTest
{
protected:
    void SetUp() override
    {
        ShadowReceiverTest::SetUp();
        Level().shadows = 1;
        Level().shadowResolution = 1;
        Level().shadowProjection = 0;
        Level().shadowCascades = 1;
        const std::string base = "Pass { Tags { \"LightMode\" = \"ForwardBase\" } Program \"vp\" { " +
                                 Variant("\"DIRECTIONAL\"") + Variant("\"DIRECTIONAL\" \"SHADOWS_DEPTH\"") +
                                 Variant("\"DIRECTIONAL\" \"SHADOWS_DEPTH\" \"SHADOWS_NATIVE\"") + "} } ";
        const std::string add = "Pass { Tags { \"LightMode\" = \"ForwardAdd\" } Program \"vp\" { " +
                                Variant("\"POINT\"") + Variant("\"POINT\" \"SHADOWS_CUBE\"") +
                                Variant("\"DIRECTIONAL\"") + Variant("\"DIRECTIONAL\" \"SHADOWS_DEPTH\"") +
                                Variant("\"DIRECTIONAL\" \"SHADOWS_SCREEN\"") + "} } ";
        const std::string cast = "Pass { Tags { \"LightMode\" = \"ShadowCaster\" } Program \"vp\" { " +
                                 Variant("\"SHADOWS_DEPTH\"") + Variant("\"SHADOWS_CUBE\"") + "} } ";
        lit = Material::CreateWithShader(NewShader("Shader \"Tests/Receiver\" { SubShader { " + base + add + "} }"), 0);
        litCaster = Material::CreateWithShader(
            NewShader("Shader \"Tests/ReceiverCaster\" { SubShader { " + base + add + cast + "} }"), 0);
        // A draw uses the program variant of the last shader set-up before it, chosen by the keywords on then.
        device->SetCallObserver([this](const std::string& call) {
            if (call.rfind("SetShaders", 0) == 0)
                setUpKeywords = ShadowKeywordsOn();
            // The screen's draws only, not the casters' into the maps.
            if (call.rfind("DrawVBO", 0) == 0 && GetMainGfxDevice().GetActiveRenderTextureID(0) == 0)
                draws.push_back({GetMainGfxDevice().GetWorldMatrix().GetPosition().x, setUpKeywords});
        });
    }
    void TearDown() override
    {
        device->SetCallObserver(nullptr);
        ShadowReceiverTest::TearDown();
    }
    Light* NewLight(int32_t type, int32_t shadowType, const Vector3f& position)
    {
        GameObject* lamp = CreateGameObjectWithComponents("Lamp", {"Transform", "Light"});
        lamp->FindTransform()->SetLocalPosition(position);
        auto* light = static_cast<Light*>(lamp->FindComponentOfExactClass(ClassIDs::Light));
        light->SetType(type);
        light->SetRange(40.0f);
        light->SetRenderMode(kLightRenderAlwaysPerPixel);
        ShadowSettings shadows;
        shadows.m_Type = shadowType;
        light->SetShadows(shadows);
        light->SetEnabled(true);
        return light;
    }
    // The keywords of each draw at the position x, in draw order.
    std::vector<std::vector<std::string>> DrawsAt(float x) const
    {
        std::vector<std::vector<std::string>> found;
        for (const auto& [drawX, keywords] : draws)
            if (std::fabs(drawX - x) < 1e-3f)
                found.push_back(keywords);
        return found;
    }

    Material* lit = nullptr;
    Material* litCaster = nullptr;
    std::vector<std::pair<float, std::vector<std::string>>> draws;
    std::vector<std::string> setUpKeywords;
};
} // namespace

TEST_F(ReceiverDrawsTest, EachDrawHasItsOwnLightsShadowKeywords)
{
    using Keywords = std::vector<std::string>;
    const Keywords off{"SHADOWS_OFF"};
    struct DrawCase
    {
        const char* name;
        bool nativeMaps;
        bool casterCasts;
        bool pointShadows;
        bool secondSun;   // a dimmer sun with hard shadows: an additive directional light
        Keywords receiverBase;
        Keywords receiverAdd;
    };
    const DrawCase cases[] = {
        {"depth maps", false, true, false, false, {"SHADOWS_DEPTH"}, off},
        {"native maps", true, true, false, false, {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}, off},
        // A light whose map was not made, for want of a caster, leaves its receivers unshadowed.
        {"no caster", false, false, false, false, off, off},
        {"shadowed point light", false, true, true, false, {"SHADOWS_DEPTH"}, {"SHADOWS_CUBE"}},
        // A device that collects no shadows on screen: the additive sun's receivers read its map too.
        {"additive sun", false, true, false, true, {"SHADOWS_DEPTH"}, {"SHADOWS_DEPTH"}},
    };
    for (const DrawCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GetGraphicsCaps().hasShadowSamplers = c.nativeMaps;
        Light* sun = NewLight(kLightDirectional, kShadowHard, Vector3f(0, 0, 0));
        Light* lamp = c.secondSun ? NewLight(kLightDirectional, kShadowHard, Vector3f(0, 0, 0))
                                  : NewLight(kLightPoint, c.pointShadows ? kShadowHard : kShadowNone, Vector3f(2, 2, 6));
        if (c.secondSun)
            lamp->SetIntensity(0.25f);
        // Left to right: the receiver, a caster that receives nothing, a receiver with receive-shadows off.
        MeshRenderer* receiver = Quad(lit, Vector3f(-1, -1, 10), 3.0f);
        MeshRenderer* caster = Quad(c.casterCasts ? litCaster : lit, Vector3f(3.0f, 0.25f, 8), 1.0f);
        caster->SetReceiveShadows(false);
        MeshRenderer* refusing = Quad(lit, Vector3f(5.5f, -1, 10), 2.0f);
        refusing->SetReceiveShadows(false);
        DestroyTempRenderTexturePool();
        draws.clear();

        RenderCamera(*camera);

        // The receiver's base pass, then its additive pass; the others never have a shadow variant.
        const std::vector<Keywords> receiverDraws = DrawsAt(-1.0f);
        ASSERT_EQ(receiverDraws.size(), 2u);
        EXPECT_EQ(receiverDraws[0], c.receiverBase);
        EXPECT_EQ(receiverDraws[1], c.receiverAdd);
        for (float x : {3.0f, 5.5f})
        {
            SCOPED_TRACE(x);
            const std::vector<Keywords> others = DrawsAt(x);
            EXPECT_EQ(others.size(), 2u);
            for (const Keywords& keywords : others)
                EXPECT_EQ(keywords, off);
        }
        EXPECT_EQ(ShadowKeywordsOn(), off);
        for (Component* component : std::initializer_list<Component*>{sun, lamp, receiver, caster, refusing})
            DestroyObjectWithChecks(component->GetGameObjectPtr(), false);
    }
}

// While the sun has a map, two casters of one state draw one by one; without shadows they share a batch.
TEST_F(ReceiverDrawsTest, CastersAreNotMergedWhileTheMainLightHasAMap)
{
    std::vector<std::string> calls;
    device->SetCallObserver([&calls](const std::string& call) {
        if (GetMainGfxDevice().GetActiveRenderTextureID(0) == 0 &&
            (call.rfind("DrawVBO", 0) == 0 || call.rfind("DynamicBatch", 0) == 0))
            calls.push_back(call.substr(0, call.find(' ')));
    });
    Light* sun = NewLight(kLightDirectional, kShadowHard, Vector3f(0, 0, 0));
    MeshRenderer* receiver = Quad(lit, Vector3f(-1, -1, 10), 3.0f);
    MeshRenderer* first = Quad(litCaster, Vector3f(3.0f, 0.25f, 8), 1.0f);
    MeshRenderer* second = Quad(litCaster, Vector3f(4.5f, 0.25f, 8), 1.0f);
    for (MeshRenderer* caster : {first, second})
        caster->SetReceiveShadows(false);
    for (int32_t shadows : {1, 0})
    {
        SCOPED_TRACE(shadows);
        Level().shadows = shadows;
        calls.clear();
        RenderCamera(*camera);
        // With the map: the receiver and each caster alone. Without: the receiver alone, the casters merged.
        const auto count = [&calls](const char* kind) { return std::count(calls.begin(), calls.end(), kind); };
        EXPECT_EQ(count("DrawVBO"), shadows == 1 ? 3 : 1);
        EXPECT_EQ(count("DynamicBatchBeginTransformed"), shadows == 1 ? 0 : 1);
        EXPECT_EQ(count("DynamicBatchAddTransformedMesh"), shadows == 1 ? 0 : 2);
    }
    for (Component* component : std::initializer_list<Component*>{sun, receiver, first, second})
        DestroyObjectWithChecks(component->GetGameObjectPtr(), false);
}

// Dual lightmaps in forward fade to the baked shadows: the sun's receivers get its shadow data without the fade,
// while the lightmap fade keeps it. Shadow distance 50: the fade's scale is 1 / (0.2 x 50).
TEST_F(ReceiverDrawsTest, DualLightmapsInForwardTakeTheFadeOffTheRealTimeShadows)
{
    auto* lightmaps = static_cast<LightmapSettings*>(
        Object::CreateFromClassID(ClassIDs::LightmapSettings, 0, kMemBaseObject, kCreateObjectDefault));
    GetManagerContext().SetManager(kLightmapSettingsSlot, lightmaps);
    lightmaps->SetLightmapsMode(kLightmapsModeDual);
    Light* sun = NewLight(kLightDirectional, kShadowHard, Vector3f(0, 0, 0));
    MeshRenderer* receiver = Quad(lit, Vector3f(-1, -1, 10), 3.0f);
    MeshRenderer* caster = Quad(litCaster, Vector3f(3.0f, 0.25f, 8), 1.0f);
    caster->SetReceiveShadows(false);
    for (bool inForward : {false, true})
    {
        SCOPED_TRACE(inForward);
        lightmaps->m_UseDualLightmapsInForward = inForward;
        for (const char* name : {"_LightShadowData", "tavix_LightmapFade"})
        {
            int32_t index = -1;
            ASSERT_TRUE(FindBuiltinVectorParam(name, index));
            device->GetBuiltinParamValues().SetVector(index, 9, 9, 9, 9);
        }
        RenderCamera(*camera);
        const std::vector<float> data = BuiltinVector(*device, "_LightShadowData");
        const std::vector<float> lightmapFade = BuiltinVector(*device, "tavix_LightmapFade");
        EXPECT_FLOAT_EQ(lightmapFade[2], 0.1f);
        EXPECT_FLOAT_EQ(data[2], inForward ? 0.0f : 0.1f);
        EXPECT_FLOAT_EQ(data[3], inForward ? 0.0f : lightmapFade[3]);
        EXPECT_EQ(data[0], lightmapFade[0]);
    }
    GetManagerContext().SetManager(kLightmapSettingsSlot, nullptr);
    for (Component* component : std::initializer_list<Component*>{sun, receiver, caster})
        DestroyObjectWithChecks(component->GetGameObjectPtr(), false);
    DestroyObjectWithChecks(lightmaps, true);
}
