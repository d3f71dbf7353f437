// PerObjectLights: selection of main, pixel, vertex and SH lights over hand-made visible lights, and the SH
// constants on a recording device.
#include "render/PerObjectLights.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "gfx/BuiltinShaderParams.h"
#include "gfx/RecordingGfxDevice.h"
#include "render/BaseRenderer.h"
#include "render/Culling.h"
#include "render/Light.h"
#include "render/LightCulling.h"

namespace
{
// The selection reads only the renderer's layer.
class LayerRenderer : public BaseRenderer
{
public:
    // The selection is called directly and nothing is drawn, so the overrides are stubs that
    // return zero or nothing.
    LayerRenderer() : BaseRenderer(kRendererMesh) {}
    void Render(int32_t, const VertexChannelBindings&) override {}
    void UpdateTransformInfo() override {}
    int32_t GetLayer() const override { return 0; }
    int32_t GetMaterialCount() const override { return 0; }
    PPtr<Material> GetMaterial(int32_t) const override { return PPtr<Material>(); }
};

// Writes type, intensity and render mode to the light's source as well as, for type and mode, to
// the visible light itself, so the two copies agree whichever one is read.
VisibleLight MakeVisible(int32_t type, float intensity, int32_t renderMode = kLightRenderAutomatic)
{
    VisibleLight light;
    light.type = type;
    light.renderMode = renderMode;
    light.source.type = type;
    light.source.intensity = intensity;
    light.source.renderMode = renderMode;
    // The range enters the distance falloff: the SH test below relies on 10, which gives its
    // factor 25 / 100.
    light.source.range = 10.0f;
    // Point lights sit at the object's centre, so their importance is their intensity.
    light.source.lightToWorld.SetIdentity();
    light.onScreen = true;
    return light;
}

// One row of the table. The rows are brace-initialised by position, so a field added or moved here
// has to be added or moved in every row too.
struct SelectCase
{
    const char* name;
    std::vector<VisibleLight> lights;
    bool hasMainLight;
    int32_t budget;
    bool lightmapped;
    bool noAdditivePass;
    // Expectations: indices into lights (-1 none) for the main light, the pixel and the vertex lights.
    int32_t mainLight;
    std::vector<int32_t> pixel;
    std::vector<int32_t> vertex;
    // 1 means no fading. Only the first row expects less, 0.1 / 0.501 or about 0.2, and there
    // light 1 is listed both as the last pixel light and as the first vertex light.
    float lastPixelFade;
    float lastVertexFade;
    // Set where no light may reach the SH. The coefficients are left unchecked in the other rows.
    bool shOnlyAmbient;
};
} // namespace

TEST(PerObjectLights, SelectionTable)
{
    const VisibleLight p10 = MakeVisible(kLightPoint, 1.0f);
    const VisibleLight p06 = MakeVisible(kLightPoint, 0.6f);
    const VisibleLight p05 = MakeVisible(kLightPoint, 0.5f);
    const VisibleLight p01 = MakeVisible(kLightPoint, 0.1f);
    const VisibleLight p09 = MakeVisible(kLightPoint, 0.9f);
    const VisibleLight p03 = MakeVisible(kLightPoint, 0.3f);
    VisibleLight cookie = MakeVisible(kLightDirectional, 1.0f);
    cookie.hasCookie = true;
    const VisibleLight sun = MakeVisible(kLightDirectional, 1.0f);
    // Each row isolates one rule. Render mode 1 makes the 0.5 light a pixel light at a budget of 0
    // while the brighter 1.0 light goes to the vertices, yet without an additive pass the same
    // mode ends as a vertex light even with a budget of 4. The main light does not use up the
    // budget: with a budget of 1 the sun is main and the point light is still a pixel light. With
    // a cookie, hasMainLight is true but the light is expected in the pixel list.
    const std::vector<SelectCase> cases = {
        {"1.0, 0.6, 0.5, 0.1 with a budget of 2", {p10, p06, p05, p01}, false, 2, false, false, -1, {0, 1},
         {1, 2, 3}, 0.1f / 0.501f, 1.0f, false},
        {"0.9, 0.5, 0.3 with a budget of 1", {p09, p05, p03}, false, 1, false, false, -1, {0}, {1, 2}, 1.0f, 1.0f,
         false},
        {"render mode 1 beyond the budget", {p10, MakeVisible(kLightPoint, 0.5f, kLightRenderAlwaysPerPixel)}, false, 0,
         false, false, -1, {1}, {0}, 1.0f, 1.0f, false},
        {"render mode 1 without an additive pass", {MakeVisible(kLightPoint, 0.5f, kLightRenderAlwaysPerPixel)}, false,
         4, false, true, -1, {}, {0}, 1.0f, 1.0f, false},
        {"render mode 2 within the budget", {MakeVisible(kLightPoint, 0.5f, kLightRenderNeverPerPixel)}, false, 4,
         false, false, -1, {}, {0}, 1.0f, 1.0f, false},
        {"a directional light with a cookie is never main", {cookie}, true, 1, false, false, -1, {0}, {}, 1.0f, 1.0f,
         true},
        {"the culled main light", {sun, p10}, true, 1, false, false, 0, {1}, {}, 1.0f, 1.0f, true},
        {"a lightmapped object gets no vertex or SH lights", {p10, p06, p05, p01, p09}, false, 1, true, false, -1,
         {0}, {}, 1.0f, 1.0f, true},
    };
    const LayerRenderer renderer;
    VisibleNode node;
    node.renderer = const_cast<LayerRenderer*>(&renderer);
    // Centred on the origin, where MakeVisible puts the lights, so distance does not change their
    // ranking.
    node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.localAABB = node.worldAABB;
    for (const SelectCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        VisibleLightSet set;
        for (const VisibleLight& light : c.lights)
            set.lights.PushBack(light);
        set.hasMainLight = c.hasMainLight;
        // Offers every light of the row as a candidate, in the row's order.
        std::vector<int32_t> indices;
        for (size_t i = 0; i < c.lights.size(); ++i)
            indices.push_back(static_cast<int32_t>(i));
        ForwardLightRequest request;
        request.lightIndices = indices;
        request.lights = &set;
        request.node = &node;
        request.lightmapped = c.lightmapped;
        request.maxPixelLights = c.budget;
        request.noAdditivePass = c.noAdditivePass;
        request.ambient = ColorRGBAf(0.2f, 0.2f, 0.2f, 1.0f);
        LightSelectionBuffer buffer;
        SelectForwardLights(buffer, request);
        const ObjectLightSelection& s = SelectionAt(buffer, 0);
        // The selection points into set.lights, so subtracting the address of the first element
        // gives back the row's index. This needs the set to stay unchanged after
        // SelectForwardLights.
        auto indexOf = [&](const VisibleLight* light) {
            return light == nullptr ? -1 : static_cast<int32_t>(light - &set.lights[0]);
        };
        EXPECT_EQ(indexOf(s.mainLight), c.mainLight);
        std::vector<int32_t> pixel, vertex;
        for (int32_t i = 0; i < s.pixelLightCount; ++i)
            pixel.push_back(indexOf(s.PixelLights()[i]));
        for (int32_t i = 0; i < s.vertexLightCount; ++i)
            vertex.push_back(indexOf(s.VertexLights()[i]));
        EXPECT_EQ(pixel, c.pixel);
        EXPECT_EQ(vertex, c.vertex);
        EXPECT_NEAR(s.lastPixelLightFade, c.lastPixelFade, 1e-6f);
        EXPECT_NEAR(s.lastVertexLightFade, c.lastVertexFade, 1e-6f);
        // Ambient 0.2 in each channel is stored as 0.2 x 2 x sqrt(pi) = 0.70898 in the first three
        // coefficients, one per colour channel. The rest must be 0, which shows that no light was
        // added.
        if (c.shOnlyAmbient)
        {
            for (int32_t k = 0; k < kSHCoefficientCount; ++k)
                EXPECT_FLOAT_EQ(s.sh[k], k < 3 ? 0.2f * 2.0f * 1.7724539f : 0.0f) << "coefficient " << k;
        }
    }
}

TEST(PerObjectLights, FifthVertexCandidateGoesToTheSH)
{
    const LayerRenderer renderer;
    VisibleNode node;
    node.renderer = const_cast<LayerRenderer*>(&renderer);
    node.worldAABB = AABB(Vector3f(0, 0, 0), Vector3f(0.5f, 0.5f, 0.5f));
    node.localAABB = node.worldAABB;
    VisibleLightSet set;
    // All five lights share one position and range, so intensity alone orders them: lights 0 to 3
    // fill the four vertex places and light 4, at 0.6, is left over.
    const float intensities[] = {1.0f, 0.9f, 0.8f, 0.7f, 0.6f};
    for (float intensity : intensities)
    {
        VisibleLight light = MakeVisible(kLightPoint, intensity);
        // Above the object, so the SH gets a direction.
        light.source.lightToWorld.SetTranslate(Vector3f(0, 2, 0));
        set.lights.PushBack(light);
    }
    const std::vector<int32_t> indices = {0, 1, 2, 3, 4};
    // The pixel budget, the ambient colour and the lightmapped flag keep their defaults here. The
    // expected SH therefore holds the fifth light's share and nothing else.
    ForwardLightRequest request;
    request.lightIndices = indices;
    request.lights = &set;
    request.node = &node;
    LightSelectionBuffer buffer;
    SelectForwardLights(buffer, request);
    const ObjectLightSelection& s = SelectionAt(buffer, 0);
    EXPECT_EQ(s.vertexLightCount, 4);
    EXPECT_EQ(s.VertexLights()[3], &set.lights[3]);
    // The fifth light: direction (0, 1, 0); size m = 0.75 / 1, d^2 = 4; I = 0.6 / (1 + 25 / 100 x 4) = 0.3.
    const float s0 = 2.0f * 0.3f * 1.0f * 2.956793f;
    // Coefficients are stored three to a basis function, one per channel, so 0, 3 and 6 are the
    // red values of the constant, y and z terms. With s0 = 1.77408 they come to 0.50046, -0.86682
    // and 0, since the direction has no z part.
    EXPECT_NEAR(s.sh[0], 0.2820948f * s0, 1e-5f);
    EXPECT_NEAR(s.sh[3], -0.48860252f * s0, 1e-5f);
    EXPECT_NEAR(s.sh[6], 0.0f, 1e-6f);
}

TEST(PerObjectLights, AmbientOnlySHConstants)
{
    // Built by hand in the layout the selection produces, so this test covers the conversion to
    // shader constants alone.
    float sh[kSHCoefficientCount] = {};
    for (int32_t c = 0; c < 3; ++c)
        sh[c] = 0.2f * 2.0f * 1.7724539f;
    EXPECT_NEAR(sh[0], 0.70898f, 1e-5f);
    RecordingGfxDevice device;
    SetSHShaderConstants(sh, device);
    int32_t index = -1;
    // An assertion that stops the test, because the index is used to read the parameter values
    // right after it.
    ASSERT_TRUE(FindBuiltinVectorParam("tavix_SHAr", index));
    const float* shAr = device.GetBuiltinParamValues().Vector(index);
    // The fourth component carries the constant term. Multiplying 0.70898 by the basis value
    // 0.2820948 gives back the ambient 0.2, and the direction-dependent first component stays 0.
    EXPECT_NEAR(shAr[3], 0.2f, 1e-6f);
    EXPECT_FLOAT_EQ(shAr[0], 0.0f);
    ASSERT_TRUE(FindBuiltinVectorParam("tavix_SHC", index));
    EXPECT_FLOAT_EQ(device.GetBuiltinParamValues().Vector(index)[3], 1.0f);
}
