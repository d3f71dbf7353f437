// CameraFacingStrip: the flat band through a list of points that always faces the camera, as the line and trail
// renderers draw it, the five-key colour gradient of trails, and the current camera the bands are built for.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Vector3.h"

class CustomPropertyBlock;
class VertexChannelBindings;
struct MinMaxAABB;

// One band vertex as the builder writes it: position, colour, uv (channel mask 13, 24 bytes).
struct StripVertex
{
    Vector3f position;
    PackedColorRGBA color;
    float u;
    float v;
};
static_assert(sizeof(StripVertex) == 24);

// Channels of a band vertex: position, colour and the first uv set.
constexpr uint32_t kStripChannelMask = 13;

// The record handed to BuildCameraFacingStrip; a line fills its widths and colours from its stored parameters.
struct CameraFacingStrip
{
    StripVertex* vertices = nullptr;          // two per point
    MinMaxAABB* bounds = nullptr;             // grown by every world point
    const PackedColorRGBA* gradient = nullptr; // five keys, or null for the start and end colours
    PackedColorRGBA m_StartColor;
    PackedColorRGBA m_EndColor;
    Matrix4x4f worldToCamera;
    float startWidth = 1.0f;
    float endWidth = 1.0f;
};

// Point i of n gets t = i / (n - 1): half its width, its colour and u follow t; its two vertices lie in camera
// space on either side of the point, across the band's direction as the camera sees it. n must be at least 2.
void BuildCameraFacingStrip(CameraFacingStrip& strip, const Vector3f* points, size_t n);

// The five colours at 0, 1/4, 1/2, 3/4 and 1 of 0x3FFFF, linearly between them in 1/256 steps.
PackedColorRGBA SampleGradient5(const PackedColorRGBA gradient[5], uint32_t position);

// The current camera's matrices; false when no camera is being rendered. The camera registry fills it while it
// lives; tests set their own camera.
using StripCameraQuery = bool (*)(Matrix4x4f& outWorldToCamera, Matrix4x4f& outCameraToWorld);
void SetStripCameraQuery(StripCameraQuery query);
StripCameraQuery GetStripCameraQuery();
bool GetStripCamera(Matrix4x4f& outWorldToCamera, Matrix4x4f& outCameraToWorld);

// The copy of a band's points: on the stack for up to 165 points, else a temporary allocation.
class StripPointScratch
{
public:
    static constexpr size_t kStackBytes = 1999;
    explicit StripPointScratch(size_t count);
    ~StripPointScratch();
    StripPointScratch(const StripPointScratch&) = delete;
    StripPointScratch& operator=(const StripPointScratch&) = delete;

    Vector3f* Get() { return points; }
    bool IsOnStack() const { return heap == nullptr; }

private:
    alignas(16) unsigned char stack[kStackBytes];
    void* heap = nullptr;
    Vector3f* points = nullptr;
};

// Takes a chunk of 2n band vertices in the device's per-frame buffer, builds the band for the current camera and
// draws it with the pass already set; nothing without a camera, a device buffer or 2 points. Shared by the line and
// trail renderers; the caller fills the strip's colours, widths, gradient and bounds.
bool DrawCameraFacingStrip(CameraFacingStrip& strip, const Vector3f* points, size_t n,
                           const CustomPropertyBlock* properties, const VertexChannelBindings& channels);
