// ShadowKeywords: the keyword rule over light types, shadow types, passes and devices; the device and quality
// tests; the cascade parameters on the device's built-ins.
#include "render/ShadowKeywords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/Matrix4x4.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GraphicsCaps.h"
#include "render/Light.h"
#include "render/tests/ShadowTestSupport.h"

namespace
{
using ShadowKeywordTest = ShadowSceneTest;
using Names = std::vector<std::string>;
} // namespace

// Each case writes the device flags and the quality level's projection, sets the keywords, then
// switches them off again. Every field a case depends on is rewritten per turn, so the cases can
// be reordered or extended freely.
TEST_F(ShadowKeywordTest, KeywordsForLightShadowPassAndDevice)
{
    struct KeywordCase
    {
        const char* name;
        int32_t lightType;
        int32_t shadowType;
        bool screenPass;
        bool softAllowed;
        int32_t projection;      // 0 close fit, 1 stable fit
        bool nativeMaps;
        bool screenSpaceShadows;
        bool noNativeSpot;
        // Compared as a whole vector, so the names must stand in the order ShadowKeywordsOn gives
        // them, and an extra keyword fails as surely as a missing one.
        Names on;
    };
    // Several rows hold a flag that must have no effect. Both point rows have native maps and
    // stable fit, yet expect neither SHADOWS_NATIVE nor SHADOWS_SPLIT_SPHERES. The directional row
    // with shadow type 0 also has stable fit but expects no split spheres, and collecting on
    // screen drops SHADOWS_NATIVE although native maps are there.
    const KeywordCase cases[] = {
        {"point, hard", kLightPoint, kShadowHard, false, true, 1, true, false, false, {"SHADOWS_CUBE"}},
        {"point, soft", kLightPoint, kShadowSoft, false, true, 1, true, false,
         false, {"SHADOWS_CUBE", "SHADOWS_SOFT"}},
        {"directional soft, screen pass, native, stable", kLightDirectional, kShadowSoft, true, true, 1, true, false,
         false, {"SHADOWS_SCREEN", "SHADOWS_SOFT", "SHADOWS_SPLIT_SPHERES", "SHADOWS_NATIVE"}},
        {"screen pass on a device collecting on screen", kLightDirectional, kShadowHard, true, true, 1, true, true,
         false, {"SHADOWS_SCREEN", "SHADOWS_SPLIT_SPHERES"}},
        {"directional, shadow type 0", kLightDirectional, kShadowNone, false, true, 1, true, false, false,
         {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}},
        {"directional hard, close fit, no native maps", kLightDirectional, kShadowHard, false, true, 0, false, false,
         false, {"SHADOWS_DEPTH"}},
        {"directional soft, soft not allowed", kLightDirectional, kShadowSoft, false, false, 1, false, false, false,
         {"SHADOWS_DEPTH", "SHADOWS_SPLIT_SPHERES"}},
        {"spot hard, native", kLightSpot, kShadowHard, false, true, 1, true, false, false,
         {"SHADOWS_DEPTH", "SHADOWS_NATIVE"}},
        {"spot hard, no native spot maps", kLightSpot, kShadowHard, false, true, 1, true, false, true,
         {"SHADOWS_DEPTH"}},
    };
    for (const KeywordCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.hasShadowSamplers = c.nativeMaps;
        caps.shadowPathSwitch = c.screenSpaceShadows;
        caps.noNativeSpotShadowMaps = c.noNativeSpot;
        Level().shadowProjection = c.projection;
        // Every shadow keyword on before, and one keyword that is no shadow keyword.
        const int32_t lightmap = GetShaderKeywordIndex("LIGHTMAP_ON");
        // Starting from all bits set makes the call prove that it clears as well as sets: a shadow
        // keyword it forgot to switch off would show up in the list. The lightmap bit must survive
        // both calls.
        SetActiveShaderKeywords(~ShaderKeywordSet{0});
        SetShadowKeywords(c.lightType, c.shadowType, c.screenPass, c.softAllowed);
        EXPECT_EQ(ShadowKeywordsOn(), c.on);
        EXPECT_TRUE(HasShaderKeywordIndex(GetActiveShaderKeywords(), lightmap));
        SetNoShadowKeywords();
        EXPECT_EQ(ShadowKeywordsOn(), Names{"SHADOWS_OFF"});
        EXPECT_TRUE(HasShaderKeywordIndex(GetActiveShaderKeywords(), lightmap));
    }
}

TEST_F(ShadowKeywordTest, DeviceAndQualityDecideShadowsAndSoftShadows)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    // Run before each case, so that the capability one case takes away is back for the next.
    const auto shadowCapable = [&caps] {
        caps.shaderLevel = 20;
        caps.hasRenderToTexture = true;
        caps.hasRenderToCubemap = true;
        caps.renderTextureFormatSupported[1] = true;
        caps.npotRenderTextureSupport = 1;
    };
    struct DeviceCase
    {
        const char* name;
        // A plain function pointer, so the lambdas in the table capture nothing and work only
        // through the caps passed in.
        void (*change)(GraphicsCaps&);
        bool supported;
    };
    // Each row after the first removes a single capability, which shows that each one is required
    // by itself.
    const DeviceCase devices[] = {
        {"capable", [](GraphicsCaps&) {}, true},
        {"shader level 10", [](GraphicsCaps& c) { c.shaderLevel = 10; }, false},
        {"no render textures", [](GraphicsCaps& c) { c.hasRenderToTexture = false; }, false},
        {"no render to cube maps", [](GraphicsCaps& c) { c.hasRenderToCubemap = false; }, false},
        {"no depth render textures", [](GraphicsCaps& c) { c.renderTextureFormatSupported[1] = false; }, false},
        {"power-of-two render textures only", [](GraphicsCaps& c) { c.npotRenderTextureSupport = 0; }, false},
    };
    for (const DeviceCase& c : devices)
    {
        SCOPED_TRACE(c.name);
        shadowCapable();
        c.change(caps);
        EXPECT_EQ(DeviceSupportsShadows(), c.supported);
    }

    struct SoftCase
    {
        const char* name;
        bool noSoftShadows;
        int32_t shadows;
        float distance;
        bool enabled;
    };
    // The first row is the only one enabled; each other row differs from it in one field. The caps
    // still hold what the last device case left, npotRenderTextureSupport 0, and the first row
    // expects true regardless.
    const SoftCase softCases[] = {
        {"hard and soft", false, 2, 15.0f, true},
        {"hard only", false, 1, 15.0f, false},
        {"no shadow distance", false, 2, 0.0f, false},
        {"device without soft shadows", true, 2, 15.0f, false},
    };
    for (const SoftCase& c : softCases)
    {
        SCOPED_TRACE(c.name);
        caps.shadowPrecisionSwitch = c.noSoftShadows;
        Level().shadows = c.shadows;
        Level().shadowDistance = c.distance;
        EXPECT_EQ(SoftShadowsEnabled(), c.enabled);
    }
}

TEST_F(ShadowKeywordTest, CascadeParametersReachTheBuiltins)
{
    Matrix4x4f worldToShadow[4];
    // Distinct translations, such as (2, 20, 200) for k = 2, make swapped cascades or axes
    // visible.
    for (int32_t k = 0; k < 4; ++k)
        worldToShadow[k].SetTranslate(Vector3f(static_cast<float>(k), 10.0f * k, 100.0f * k));
    // Five bounds make four cascades: near takes entries 0 to 3 and far entries 1 to 4, so cascade
    // 1 runs from 5 to 15.
    const float distances[5] = {0.3f, 5.0f, 15.0f, 35.0f, 80.0f};
    // The fourth components are gathered into one vector as they are, without squaring: 4, 8, 12,
    // 16.
    const float spheres[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}};
    SetCascadedShadowParameters(worldToShadow, distances, spheres);
    const BuiltinShaderParamValues& values = GetMainGfxDevice().GetBuiltinParamValues();
    // EXPECT_TRUE because a fatal assertion needs a function returning void, and this lambda
    // returns the vector.
    const auto vector = [&values](const char* name) {
        int32_t index = -1;
        EXPECT_TRUE(FindBuiltinVectorParam(name, index)) << name;
        const float* v = values.Vector(index);
        return std::vector<float>(v, v + 4);
    };
    EXPECT_EQ(vector("_LightSplitsNear"), (std::vector<float>{0.3f, 5.0f, 15.0f, 35.0f}));
    EXPECT_EQ(vector("_LightSplitsFar"), (std::vector<float>{5.0f, 15.0f, 35.0f, 80.0f}));
    EXPECT_EQ(vector("tavix_ShadowSplitSpheres2"), (std::vector<float>{9, 10, 11, 12}));
    EXPECT_EQ(vector("tavix_ShadowSplitSqRadii"), (std::vector<float>{4, 8, 12, 16}));
    for (int32_t k = 1; k < 4; ++k)
    {
        int32_t index = -1;
        const std::string name = "_World2Shadow" + std::to_string(k);
        ASSERT_TRUE(FindBuiltinMatrixParam(name.c_str(), index));
        // A bytewise comparison: the matrix must arrive unchanged, neither transposed nor
        // rescaled.
        EXPECT_EQ(std::memcmp(values.Matrix(index), worldToShadow[k].m_Data, sizeof(float) * 16), 0) << name;
    }
}
