// CameraFacingStrip: the flat band through a list of points that always faces the camera, as the line and trail
// renderers draw it, the five-key colour gradient of trails, and the current camera the bands are built for.
#include "render/CameraFacingStrip.h"

#include <cmath>

#include "core/AABB.h"
#include "core/DynamicVBO.h"
#include "core/MemoryManager.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "shaders/CustomPropertyBlock.h"

namespace
{
StripCameraQuery gStripCameraQuery = nullptr;

// The negated comparison also catches NaN, which would otherwise reach the cast to a byte. Adding
// 0.5 rounds to nearest: 0.5 gives 127.5 + 0.5 = 128.
uint8_t StripQuantize(float c)
{
    if (!(c > 0.0f))
        return 0;
    if (c >= 1.0f)
        return 255;
    return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

// Blends each channel by itself in the 0 to 1 range. From 0 to 255 at t = 0.25 the result is
// 63.75, rounded to 64.
PackedColorRGBA StripLerpColor(PackedColorRGBA a, PackedColorRGBA b, float t)
{
    const float s = 1.0f - t;
    return {StripQuantize(a.r / 255.0f * s + b.r / 255.0f * t), StripQuantize(a.g / 255.0f * s + b.g / 255.0f * t),
            StripQuantize(a.b / 255.0f * s + b.b / 255.0f * t), StripQuantize(a.a / 255.0f * s + b.a / 255.0f * t)};
}
} // namespace

PackedColorRGBA SampleGradient5(const PackedColorRGBA gradient[5], uint32_t position)
{
    // Bits 16 and 17 pick the segment, bits 8 to 15 the place within it, and the low byte is
    // ignored. 0x18000 gives segment 1 and 128, halfway between keys 1 and 2. The mask keeps the
    // index at 3 or below, so the key after it is at most the fifth.
    const uint32_t index = (position >> 16) & 3;
    const uint32_t f = (position >> 8) & 0xFF;
    const uint32_t a = gradient[index].GetWord();
    const uint32_t b = gradient[index + 1].GetWord();
    // Two channels per 16-bit lane: 255 x 256 still fits the lane, so the lanes never carry into each other.
    const uint32_t evenLanes = (((a & 0x00FF00FFu) * (256 - f) + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    // These channels are shifted down before multiplying, so the product already has its result in
    // the high byte of each lane; masking it there puts the channel back in place without another
    // shift.
    const uint32_t oddLanes = (((a >> 8) & 0x00FF00FFu) * (256 - f) + ((b >> 8) & 0x00FF00FFu) * f) & 0xFF00FF00u;
    return PackedColorRGBA::FromWord(evenLanes | oddLanes);
}

void BuildCameraFacingStrip(CameraFacingStrip& strip, const Vector3f* points, size_t n)
{
    if (n < 2)
        return;
    const float last = static_cast<float>(n - 1);
    // Each point is transformed once: it is computed as the next point and then carried over as
    // the current one.
    Vector3f current = strip.worldToCamera.MultiplyPoint3(points[0]);
    // Kept outside the loop because the last point has no successor and reuses the direction of
    // the segment before it.
    Vector3f direction;
    StripVertex* out = strip.vertices;
    for (size_t i = 0; i < n; ++i)
    {
        Vector3f next;
        if (i + 1 < n)
        {
            next = strip.worldToCamera.MultiplyPoint3(points[i + 1]);
            direction = current - next;
        }
        // The x and y of the cross product of the view-space point and the band's direction, hence
        // perpendicular to the band as seen from the camera. For a point (0, 0, -5) followed by
        // (1, 0, -5) the direction is (-1, 0, 0) and the side (0, 5), which normalises to (0, 1).
        float sideX = current.y * direction.z - current.z * direction.y;
        float sideY = current.z * direction.x - current.x * direction.z;
        const float length = std::sqrt(sideX * sideX + sideY * sideY);
        // Two equal points, or a segment running straight through the eye, give a zero side. It
        // stays zero instead of being divided, and both vertices fall on the point itself.
        if (length > 0.0f)
        {
            sideX /= length;
            sideY /= length;
        }
        const float t = static_cast<float>(i) / last;
        const float half = ((1.0f - t) * strip.startWidth + t * strip.endWidth) * 0.5f;
        // 262143 is 0x3FFFF, the top of the gradient's range, so t = 1 lands in the last segment
        // at 255/256 of the way to the fifth key.
        const PackedColorRGBA color =
            strip.gradient != nullptr
                ? SampleGradient5(strip.gradient, static_cast<uint32_t>(t * 262143.0f))
                : StripLerpColor(strip.m_StartColor, strip.m_EndColor, t);
        // The side with v = 1 comes first for each point. The strip's triangles rely on this
        // alternation, so the two must keep their order along the whole band.
        out[0] = StripVertex{Vector3f(current.x - half * sideX, current.y - half * sideY, current.z), color, t, 1.0f};
        out[1] = StripVertex{Vector3f(current.x + half * sideX, current.y + half * sideY, current.z), color, t, 0.0f};
        out += 2;
        // Grows by the untransformed point and leaves the band's width out, so a caller that needs
        // the full extent has to add the half width.
        if (strip.bounds != nullptr)
            strip.bounds->Encapsulate(points[i]);
        current = next;
    }
}

void SetStripCameraQuery(StripCameraQuery query)
{
    gStripCameraQuery = query;
}

StripCameraQuery GetStripCameraQuery()
{
    return gStripCameraQuery;
}

bool GetStripCamera(Matrix4x4f& outWorldToCamera, Matrix4x4f& outCameraToWorld)
{
    // With no query installed the answer is false and both matrices keep what the caller had in
    // them.
    return gStripCameraQuery != nullptr && gStripCameraQuery(outWorldToCamera, outCameraToWorld);
}

// 165 points take 1980 bytes, 1995 with the slack, and fit in 1999; 166 need 2007 and go to the
// heap. The heap pointer stays null for the stack case, which is how the destructor and IsOnStack
// tell them apart.
StripPointScratch::StripPointScratch(size_t count)
{
    // The stack block holds 16 bytes of alignment slack besides the points.
    if (count * sizeof(Vector3f) + 15 <= kStackBytes)
        points = reinterpret_cast<Vector3f*>(stack);
    else
    {
        heap = TAVIX_MALLOC_ALIGNED(kMemTempAlloc, count * sizeof(Vector3f), 16);
        points = static_cast<Vector3f*>(heap);
    }
}

StripPointScratch::~StripPointScratch()
{
    // Must be freed under the label it was allocated with.
    if (heap != nullptr)
        FreeWithLabel(heap, kMemTempAlloc);
}

bool DrawCameraFacingStrip(CameraFacingStrip& strip, const Vector3f* points, size_t n,
                           const CustomPropertyBlock* properties, const VertexChannelBindings& channels)
{
    // The upper bound keeps 2n within 0x7FFFFFFF, so the vertex count below cannot wrap when it is
    // narrowed to 32 bits.
    if (n < 2 || n > 0x7FFFFFFFu / 2)
        return false;
    Matrix4x4f worldToCamera;
    Matrix4x4f cameraToWorld;
    // Camera and device are checked before a chunk is requested, so these refusals leave no chunk
    // open.
    if (!GetStripCamera(worldToCamera, cameraToWorld) || !IsGfxDevicePresent())
        return false;
    GfxDevice& device = GetMainGfxDevice();
    DynamicVBO* dynamic = device.GetDynamicVBO();
    if (dynamic == nullptr)
        return false;
    const uint32_t vertexCount = static_cast<uint32_t>(2 * n);
    void* vertices = nullptr;
    if (!dynamic->GetChunk(kStripChannelMask, vertexCount, 0, kDynamicTriangleStrip, &vertices, nullptr) ||
        vertices == nullptr)
        return false;
    // The vertex memory is on loan from GetChunk until ReleaseChunk. The band has to be built in
    // between, and the pointer is cleared afterwards so that the caller's strip does not keep it.
    strip.vertices = static_cast<StripVertex*>(vertices);
    strip.worldToCamera = worldToCamera;
    BuildCameraFacingStrip(strip, points, n);
    dynamic->ReleaseChunk(vertexCount, 0);
    strip.vertices = nullptr;
    // The vertices are in camera space.
    device.SetWorldMatrix(cameraToWorld);
    if (properties != nullptr)
        device.SetMaterialProperties(properties->GetView());
    // Comes last, because the draw uses the world matrix and the properties set just before it.
    dynamic->DrawChunk(channels);
    return true;
}
