// ShadowMapPlan: shadow map sizes, formats, memory budget, splits, atlas cells and the point and spot views.
#include "render/ShadowMapPlan.h"

#include <algorithm>

#include "core/Matrix4x4.h"
#include "gfx/GraphicsCaps.h"
#include "render/Light.h"
#include "textures/RenderTexture.h"

namespace
{
// A device with at least this much video memory gets the larger maps.
constexpr float kBigVideoMemoryMB = 480.0f;
// Share of the video memory left that one shadow map may take.
constexpr float kShadowMapMemoryShare = 0.3f;
} // namespace

int32_t NextPowerOfTwo(int32_t value)
{
    // Subtracting one first keeps an exact power as it is: 256 becomes 255, fills to 255 and
    // returns 256, while 300 becomes 299, fills to 511 and returns 512. For 0 the unsigned
    // subtraction wraps to all ones, and adding one wraps back to 0.
    uint32_t x = static_cast<uint32_t>(value) - 1u;
    x |= x >> 1;
    x |= x >> 2;
    x |= x >> 4;
    x |= x >> 8;
    x |= x >> 16;
    return static_cast<int32_t>(x + 1u);
}

int32_t ShadowSplitCount(const ShadowMapRequest& request, const GraphicsCaps& caps)
{
    if (request.lightType != kLightDirectional || request.orthographicCamera || !UsesScreenSpaceShadows(caps))
        return 1;
    const int32_t count = request.qualityCascades;
    return count == 2 || count == 4 ? count : 1;
}

int32_t ShadowMapBaseSize(const ShadowMapRequest& request, const GraphicsCaps& caps)
{
    const bool bigMemory = caps.videoMemoryMB >= kBigVideoMemoryMB;
    // Each resolution step below very high halves the side: 3 gives shift 0, 0 gives shift 3, an
    // eighth of the full size.
    const int32_t shift = 3 - std::clamp(request.resolution, 0, 3);
    const float lightWidth = request.lightRect.width * request.viewportWidth;
    const float lightHeight = request.lightRect.height * request.viewportHeight;
    int32_t base = 0;
    int32_t minimum = 0;
    int32_t maximum = 0;
    switch (request.lightType)
    {
    case kLightDirectional:
    {
        const int32_t side = static_cast<int32_t>(std::max(request.viewportWidth, request.viewportHeight));
        // A 1920 x 1080 view gives about 7296, rounded up to 8192. At resolution 2 that is shifted
        // to 4096, which a device below the memory threshold still caps at 2048.
        base = NextPowerOfTwo(static_cast<int32_t>(static_cast<float>(side) * 3.8f)) >> shift;
        minimum = 32;
        maximum = std::min(bigMemory ? 4096 : 2048, caps.maxRenderBufferSize);
        break;
    }
    case kLightSpot:
        base = NextPowerOfTwo(static_cast<int32_t>(2.0f * std::max(lightWidth, lightHeight))) >> shift;
        minimum = 16;
        maximum = std::min(bigMemory ? 2048 : 1024, caps.maxRenderBufferSize);
        break;
    case kLightPoint:
        base = NextPowerOfTwo(static_cast<int32_t>(std::max(lightWidth, lightHeight))) >> shift;
        minimum = 16;
        maximum = std::min(bigMemory ? 1024 : 512, caps.maxCubeMapSize);
        break;
    default:
        return 128;
    }
    // A light with no area on screen has base 0 and is raised to the minimum here.
    return base < minimum ? minimum : std::min(base, maximum);
}

bool PlanShadowMap(const ShadowMapRequest& request, const GraphicsCaps& caps, ShadowMapPlan& out)
{
    out = ShadowMapPlan{};
    out.resolutionShift = 3 - std::clamp(request.resolution, 0, 3);
    out.splitCount = ShadowSplitCount(request, caps);
    const int32_t size = ShadowMapBaseSize(request, caps);
    if (request.lightType == kLightPoint)
    {
        if (!caps.hasRenderToCubemap)
            return false;
        out.format = kRTFormatARGB32;
        out.cube = true;
        out.width = out.height = size;
    }
    else
    {
        const bool native = HasNativeShadowMaps(caps) && !(request.lightType == kLightSpot && caps.noNativeSpotShadowMaps);
        out.format = native ? kRTFormatShadowMap : kRTFormatDepth;
        out.width = size;
        // Two splits lie side by side, so half the height keeps their cells square: a 2048 x 1024
        // map has two cells of 1024 x 1024.
        out.height = out.splitCount == 2 ? size / 2 : size;
    }

    const int64_t usedKB = request.usedTextureBytes / 1024;
    // With 512 MB of video memory and 112 MB in use, 409600 KB are left and the budget is 122880
    // KB. When more is in use than the device reports, the budget is negative and no size fits.
    const int32_t budgetKB = static_cast<int32_t>(
        kShadowMapMemoryShare * static_cast<float>(static_cast<int64_t>(caps.videoMemoryMB * 1024.0f) - usedKB));
    const int32_t dimension = out.cube ? 4 : 2;
    while (ComputeRenderTextureMemorySize(out.width, out.height, 1, out.format, kRTDepth16, dimension, false) / 1024 >=
           budgetKB)
    {
        // The flag is taken before halving. A side of 9 or less drops to 4 or less, so the size
        // test after the loop rejects the map and the loop cannot run on towards zero.
        const bool last = out.width < 10 || out.height <= 9;
        out.width /= 2;
        out.height /= 2;
        if (last)
            break;
    }
    if (out.width < 5 || out.height < 5)
        return false;

    if (request.lightType == kLightDirectional)
    {
        out.columns = out.splitCount == 2 || out.splitCount == 4 ? 2 : 1;
        out.rows = out.splitCount == 4 ? 2 : 1;
    }
    out.cellWidth = out.width / out.columns;
    out.cellHeight = out.height / out.rows;
    return true;
}

void CalculateShadowSplitDistances(int32_t splitCount, float outDistances[5], float outFractions[5], float start,
                                   float range)
{
    // This has to come before splitCount is used as an index, since the output arrays have five
    // entries.
    if (splitCount != 2 && splitCount != 4)
        splitCount = 1;
    outFractions[0] = 0.0f;
    outFractions[splitCount] = 1.0f;
    if (splitCount == 4)
    {
        // The four splits are 1, 2, 4 and 8 fifteenths long. With start 1 and range 46 the
        // distances are 1, 4, 10, 22 and 46, so range is the end distance and not a length added
        // to start.
        outFractions[1] = 1.0f / 15.0f;
        outFractions[2] = 3.0f / 15.0f;
        outFractions[3] = 7.0f / 15.0f;
    }
    else if (splitCount == 2)
        outFractions[1] = 1.0f / 3.0f;
    for (int32_t k = 0; k <= splitCount; ++k)
        outDistances[k] = start + (range - start) * outFractions[k];
    // Both ends are written again exactly, so rounding in the interpolation cannot shift them.
    outDistances[0] = start;
    outDistances[splitCount] = range;
    for (int32_t k = splitCount + 1; k <= 4; ++k)
    {
        outDistances[k] = outDistances[k - 1] * 1.1f;
        outFractions[k] = outFractions[k - 1] * 1.1f;
    }
}

void ShadowAtlasCellMatrix(int32_t split, int32_t columns, int32_t rows, Matrix4x4f& out)
{
    // Cells run along a row first: split 3 of a 2 x 2 atlas is column 1, row 1, and maps 0..1 to
    // 0.5..1 on both axes. RenderShadowMap places its viewports by the same rule, and the two must
    // agree.
    const int32_t column = split % columns;
    const int32_t row = split / columns;
    out.SetIdentity();
    out.Get(0, 0) = 1.0f / static_cast<float>(columns);
    out.Get(1, 1) = 1.0f / static_cast<float>(rows);
    out.Get(0, 3) = static_cast<float>(column) / static_cast<float>(columns);
    out.Get(1, 3) = static_cast<float>(row) / static_cast<float>(rows);
}

void PointShadowNearFar(float range, float& outNear, float& outFar)
{
    // The near plane stops growing at range 1: range 0.5 gives 0.005, range 10 gives 0.01.
    outNear = std::min(0.01f * range, 0.01f);
    outFar = 1.01f * range;
}

void SpotShadowNearFar(float range, float& outNear, float& outFar)
{
    outNear = 0.04f * range;
    outFar = range;
}

void PointShadowFaceView(int32_t face, const Vector3f& lightPosition, Matrix4x4f& out)
{
    // The third row of each face is the reverse of its viewing direction, because view space looks
    // down negative z. For face 0 a point on the +X side gets a negative z and so lies in front.
    static const float kRows[6][3][3] = {
        {{0, 0, -1}, {0, -1, 0}, {-1, 0, 0}}, {{0, 0, 1}, {0, -1, 0}, {1, 0, 0}},
        {{1, 0, 0}, {0, 0, 1}, {0, -1, 0}},   {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},
        {{1, 0, 0}, {0, -1, 0}, {0, 0, -1}},  {{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}},
    };
    const float (*rows)[3] = kRows[std::clamp(face, 0, 5)];
    out.SetIdentity();
    for (int32_t r = 0; r < 3; ++r)
    {
        for (int32_t c = 0; c < 3; ++c)
            out.Get(r, c) = rows[r][c];
        // The translation is the negated light position in the rotated axes, so the light itself
        // lands on the view's origin.
        out.Get(r, 3) = -(rows[r][0] * lightPosition.x + rows[r][1] * lightPosition.y + rows[r][2] * lightPosition.z);
    }
}
