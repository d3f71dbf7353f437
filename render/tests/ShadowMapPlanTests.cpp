// ShadowMapPlan: sizes by light type, resolution and memory, formats, split counts and distances, atlas cells
// and the point and spot views, on capability records set by hand.
#include "render/ShadowMapPlan.h"

#include <gtest/gtest.h>

#include "core/Matrix4x4.h"
#include "gfx/GraphicsCaps.h"
#include "render/Light.h"
#include "textures/RenderTexture.h"

namespace
{
// A device with 512 MB and large render buffers; native maps, no on-screen collection unless a case says so.
GraphicsCaps BigDevice()
{
    GraphicsCaps caps;
    caps.videoMemoryMB = 512.0f;
    caps.maxRenderBufferSize = 8192;
    caps.maxCubeMapSize = 8192;
    caps.hasRenderToCubemap = true;
    caps.hasShadowSamplers = true;
    caps.shadowPathSwitch = false;
    return caps;
}

ShadowMapRequest Directional800x600(int32_t resolution)
{
    ShadowMapRequest request;
    request.lightType = kLightDirectional;
    request.resolution = resolution;
    request.viewportWidth = 800.0f;
    request.viewportHeight = 600.0f;
    request.lightRect = Rectf(0, 0, 1, 1);
    return request;
}
} // namespace

TEST(ShadowMapPlan, SizesFormatsAndSplits)
{
    struct PlanCase
    {
        const char* name;
        ShadowMapRequest request;
        void (*device)(GraphicsCaps&);
        bool planned;
        int32_t width, height, format, splits, columns, rows;
    };
    const auto none = [](GraphicsCaps&) {};
    const auto onScreen = [](GraphicsCaps& caps) { caps.shadowPathSwitch = true; };
    const auto cascades = [](ShadowMapRequest request, int32_t count, bool orthographic) {
        request.qualityCascades = count;
        request.orthographicCamera = orthographic;
        return request;
    };
    ShadowMapRequest spot = Directional800x600(3);
    spot.lightType = kLightSpot;
    spot.lightRect = Rectf(0.1f, 0.2f, 0.25f, 0.5f);   // 200 x 300 pixels
    ShadowMapRequest point = spot;
    point.lightType = kLightPoint;
    ShadowMapRequest exhausted = Directional800x600(2);
    exhausted.usedTextureBytes = int64_t{512} * 1024 * 1024;
    const PlanCase cases[] = {
        // int(800 x 3.8) = 3040, next power of two 4096, shifted by 3 minus the resolution.
        {"very high", Directional800x600(3), none, true, 4096, 4096, kRTFormatShadowMap, 1, 1, 1},
        {"high", Directional800x600(2), none, true, 2048, 2048, kRTFormatShadowMap, 1, 1, 1},
        {"medium", Directional800x600(1), none, true, 1024, 1024, kRTFormatShadowMap, 1, 1, 1},
        {"low", Directional800x600(0), none, true, 512, 512, kRTFormatShadowMap, 1, 1, 1},
        {"render buffers of 1024", Directional800x600(3), [](GraphicsCaps& c) { c.maxRenderBufferSize = 1024; }, true,
         1024, 1024, kRTFormatShadowMap, 1, 1, 1},
        {"less than 480 MB", Directional800x600(3), [](GraphicsCaps& c) { c.videoMemoryMB = 256.0f; }, true, 2048,
         2048, kRTFormatShadowMap, 1, 1, 1},
        {"without native maps", Directional800x600(1), [](GraphicsCaps& c) { c.hasShadowSamplers = false; }, true,
         1024, 1024, kRTFormatDepth, 1, 1, 1},
        {"two cascades collected on screen", cascades(Directional800x600(1), 2, false), onScreen, true, 1024, 512,
         kRTFormatShadowMap, 2, 2, 1},
        {"four cascades collected on screen", cascades(Directional800x600(1), 4, false), onScreen, true, 1024, 1024,
         kRTFormatShadowMap, 4, 2, 2},
        {"three cascades have no fractions", cascades(Directional800x600(1), 3, false), onScreen, true, 1024, 1024,
         kRTFormatShadowMap, 1, 1, 1},
        {"cascades without on-screen collection", cascades(Directional800x600(1), 4, false), none, true, 1024, 1024,
         kRTFormatShadowMap, 1, 1, 1},
        {"cascades under an orthographic camera", cascades(Directional800x600(1), 4, true), onScreen, true, 1024,
         1024, kRTFormatShadowMap, 1, 1, 1},
        // 2 x 300 = 600, next power of two 1024; at most 2048 with big memory.
        {"spot", spot, none, true, 1024, 1024, kRTFormatShadowMap, 1, 1, 1},
        {"spot without native spot maps", spot, [](GraphicsCaps& c) { c.noNativeSpotShadowMaps = true; }, true, 1024,
         1024, kRTFormatDepth, 1, 1, 1},
        // 300, next power of two 512: a cube of packed colour.
        {"point", point, none, true, 512, 512, kRTFormatARGB32, 1, 1, 1},
        {"point on a device without render-to-cube", point, [](GraphicsCaps& c) { c.hasRenderToCubemap = false; },
         false, 0, 0, 0, 1, 1, 1},
        // No memory left: halving stops once a side is below 10 (or the height not above 9), after that halving.
        {"no memory left", exhausted, none, false, 4, 4, kRTFormatShadowMap, 1, 1, 1},
        {"no memory left, two cascades", cascades(exhausted, 2, false), onScreen, false, 8, 4, kRTFormatShadowMap, 2,
         1, 1},
    };
    for (const PlanCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        GraphicsCaps caps = BigDevice();
        c.device(caps);
        ShadowMapPlan plan;
        EXPECT_EQ(PlanShadowMap(c.request, caps, plan), c.planned);
        EXPECT_EQ(plan.width, c.width);
        EXPECT_EQ(plan.height, c.height);
        if (!c.planned)
            continue;
        EXPECT_EQ(plan.format, c.format);
        EXPECT_EQ(plan.cube, c.request.lightType == kLightPoint);
        EXPECT_EQ(plan.splitCount, c.splits);
        EXPECT_EQ(plan.columns, c.columns);
        EXPECT_EQ(plan.rows, c.rows);
        EXPECT_EQ(plan.cellWidth, c.width / c.columns);
        EXPECT_EQ(plan.cellHeight, c.height / c.rows);
        EXPECT_EQ(plan.resolutionShift, 3 - c.request.resolution);
    }
}

TEST(ShadowMapPlan, BaseSizesStayBetweenTheirLimits)
{
    GraphicsCaps caps = BigDevice();
    ShadowMapRequest tiny = Directional800x600(0);
    tiny.viewportWidth = tiny.viewportHeight = 10.0f;   // 38 -> 64 >> 3 = 8, raised to 32
    EXPECT_EQ(ShadowMapBaseSize(tiny, caps), 32);
    tiny.lightType = kLightSpot;
    tiny.lightRect = Rectf(0, 0, 0.1f, 0.1f);           // 2 x 1 -> 2 >> 3 = 0, raised to 16
    EXPECT_EQ(ShadowMapBaseSize(tiny, caps), 16);
    ShadowMapRequest huge = Directional800x600(3);
    huge.lightType = kLightPoint;
    huge.lightRect = Rectf(0, 0, 4, 4);                  // 3200 -> 4096, at most 1024 with big memory
    EXPECT_EQ(ShadowMapBaseSize(huge, caps), 1024);
    caps.maxCubeMapSize = 256;
    EXPECT_EQ(ShadowMapBaseSize(huge, caps), 256);
    huge.lightType = 3;                                  // an area light
    EXPECT_EQ(ShadowMapBaseSize(huge, caps), 128);
    EXPECT_EQ(NextPowerOfTwo(3040), 4096);
    EXPECT_EQ(NextPowerOfTwo(4096), 4096);
    EXPECT_EQ(NextPowerOfTwo(1), 1);
}

TEST(ShadowMapPlan, SplitDistancesAndAtlasCells)
{
    struct SplitCase
    {
        int32_t count;
        float fractions[5];
    };
    const SplitCase cases[] = {
        {1, {0.0f, 1.0f, 1.1f, 1.21f, 1.331f}},
        {2, {0.0f, 1.0f / 3.0f, 1.0f, 1.1f, 1.21f}},
        {4, {0.0f, 1.0f / 15.0f, 3.0f / 15.0f, 7.0f / 15.0f, 1.0f}},
    };
    const float start = 0.3f;
    const float range = 50.0f;
    for (const SplitCase& c : cases)
    {
        SCOPED_TRACE(c.count);
        float distances[5];
        float fractions[5];
        CalculateShadowSplitDistances(c.count, distances, fractions, start, range);
        for (int32_t k = 0; k < 5; ++k)
        {
            EXPECT_NEAR(fractions[k], c.fractions[k], 1e-5f) << k;
            // Inside the range the distance follows the fraction; past the last split each is 1.1 times the one
            // before.
            const float expected =
                k <= c.count ? start + (range - start) * c.fractions[k] : distances[k - 1] * 1.1f;
            EXPECT_NEAR(distances[k], expected, 1e-4f) << k;
        }
        EXPECT_EQ(distances[c.count], range);
    }

    // Two cells side by side: split 1 is the right half.
    Matrix4x4f cell;
    ShadowAtlasCellMatrix(1, 2, 1, cell);
    EXPECT_EQ(cell.MultiplyPoint3(Vector3f(0, 0, 0.5f)), Vector3f(0.5f, 0, 0.5f));
    EXPECT_EQ(cell.MultiplyPoint3(Vector3f(1, 1, 0.5f)), Vector3f(1.0f, 1.0f, 0.5f));
    // Four cells, rows outer: split 2 is the second row's first cell.
    ShadowAtlasCellMatrix(2, 2, 2, cell);
    EXPECT_EQ(cell.MultiplyPoint3(Vector3f(0.5f, 0.5f, 0)), Vector3f(0.25f, 0.75f, 0));
}

TEST(ShadowMapPlan, PointAndSpotViews)
{
    struct NearFarCase
    {
        bool point;
        float range;
        float nearClip;
        float farClip;
    };
    const NearFarCase cases[] = {
        {true, 0.5f, 0.005f, 0.505f},
        {true, 10.0f, 0.01f, 10.1f},
        {false, 20.0f, 0.8f, 20.0f},
    };
    for (const NearFarCase& c : cases)
    {
        float nearClip = 0.0f;
        float farClip = 0.0f;
        (c.point ? PointShadowNearFar : SpotShadowNearFar)(c.range, nearClip, farClip);
        EXPECT_FLOAT_EQ(nearClip, c.nearClip) << c.range;
        EXPECT_FLOAT_EQ(farClip, c.farClip) << c.range;
    }

    // Each face looks down its axis from the light (view space looks along -z), with the faces' up vectors.
    const Vector3f light(2, -3, 5);
    const Vector3f axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const Vector3f viewUp[6] = {{0, -1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}, {0, -1, 0}, {0, -1, 0}};
    for (int32_t face = 0; face < 6; ++face)
    {
        Matrix4x4f view;
        PointShadowFaceView(face, light, view);
        EXPECT_EQ(view.MultiplyPoint3(light + axes[face] * 3.0f), Vector3f(0, 0, -3)) << face;
        EXPECT_EQ(view.MultiplyPoint3(light + viewUp[face]), Vector3f(0, 1, 0)) << face;
    }
}
