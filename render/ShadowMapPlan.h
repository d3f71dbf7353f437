// ShadowMapPlan: what one light's shadow map will be before anything is drawn: its size (from the viewport, the
// light's screen size, the shadow resolution and the video memory left), its format, the directional splits
// with their distances and atlas cells, and the projections of the point and spot views.
#pragma once

#include <cstdint>

#include "core/Rect.h"
#include "core/Vector3.h"

struct GraphicsCaps;
struct Matrix4x4f;

struct ShadowMapRequest
{
    int32_t lightType = 1;              // 0 spot, 1 directional, 2 point
    int32_t resolution = 0;             // 0 low to 3 very high: the light's, or the quality level's for -1
    int32_t qualityCascades = 1;        // the quality level's shadowCascades
    bool orthographicCamera = false;
    float viewportWidth = 0.0f;         // the camera's pixel size
    float viewportHeight = 0.0f;
    Rectf lightRect;                    // the light on screen, in viewport units
    int64_t usedTextureBytes = 0;       // textures and render textures the device holds now
};

struct ShadowMapPlan
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t format = 0;                 // RenderTextureFormat: 0 packed colour (cube maps), 1 depth, 3 native
    bool cube = false;
    int32_t resolutionShift = 0;        // 3 minus the resolution
    int32_t splitCount = 1;
    int32_t columns = 1;                // atlas cells of a directional map
    int32_t rows = 1;
    int32_t cellWidth = 0;
    int32_t cellHeight = 0;
};

// nextPow2: the smallest power of two not below the value (0 for 0).
int32_t NextPowerOfTwo(int32_t value);
// The split count of the light: directional splits need a perspective camera and a device that collects
// directional shadows on screen. Counts without split fractions (3, or any but 1, 2 and 4) are 1.
int32_t ShadowSplitCount(const ShadowMapRequest& request, const GraphicsCaps& caps);
// The side before the memory budget: the light type's base size between its minimum and maximum.
int32_t ShadowMapBaseSize(const ShadowMapRequest& request, const GraphicsCaps& caps);
// Size, format and atlas; false (nothing to take from the pool) for a point light without render-to-cube, or
// when the memory budget leaves fewer than 5 texels on a side.
bool PlanShadowMap(const ShadowMapRequest& request, const GraphicsCaps& caps, ShadowMapPlan& out);

// Distances from start to start + range and their fractions; entries after the last split, up to index 4, are
// the one before times 1.1.
void CalculateShadowSplitDistances(int32_t splitCount, float outDistances[5], float outFractions[5], float start,
                                   float range);

// The atlas cell of split k: x scaled by 1 / columns and y by 1 / rows, then moved to the cell.
void ShadowAtlasCellMatrix(int32_t split, int32_t columns, int32_t rows, Matrix4x4f& out);

// The point light's cube faces: near min(0.01 x range, 0.01), far 1.01 x range.
void PointShadowNearFar(float range, float& outNear, float& outFar);
// The spot light's view: near 0.04 x range, far range.
void SpotShadowNearFar(float range, float& outNear, float& outFar);
// The world-to-view rotation rows of cube face 0-5 (+X, -X, +Y, -Y, +Z, -Z) at the light's position.
void PointShadowFaceView(int32_t face, const Vector3f& lightPosition, Matrix4x4f& out);
