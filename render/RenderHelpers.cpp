// RenderHelpers: pixel rectangles, pixel projections, frustum planes and device matrix scopes.
#include "render/RenderHelpers.h"

#include <algorithm>
#include <cmath>

#include "core/Plane.h"
#include "core/Rect.h"
#include "gfx/BuiltinShaderParams.h"

namespace
{
// One row of a matrix, added and subtracted as planes.
struct Vector4Row
{
    float x, y, z, w;
    Vector4Row operator+(const Vector4Row& o) const { return {x + o.x, y + o.y, z + o.z, w + o.w}; }
    Vector4Row operator-(const Vector4Row& o) const { return {x - o.x, y - o.y, z - o.z, w - o.w}; }
};

// Device kinds that know the height of their own target; the others flip against the screen.
bool RenderHelpersDeviceKnowsTargetHeight(const GfxDevice& device)
{
    const int32_t renderer = device.GetRenderer();
    return renderer == 1 || renderer == 2 || renderer == kGfxRendererMetal;
}

bool RenderHelpersRenderTextureActive(const GfxDevice& device)
{
    return device.GetActiveRenderTextureID(0) != 0;
}

int32_t RenderHelpersClipPlaneParam()
{
    static int32_t index = -1;
    if (index < 0)
        FindBuiltinVectorParam("tavix_CameraWorldClipPlanes0", index);
    return index;
}

// x and y offsets of half a texel, or 0 on devices without the offset.
void RenderHelpersHalfTexel(const GfxDevice& device, bool flipSign, float& outX, float& outY)
{
    outX = 0.0f;
    outY = 0.0f;
    if (!device.HasHalfTexelOffset())
        return;
    outX = 0.5f;
    outY = RenderHelpersRenderTextureActive(device) ? 0.5f : -0.5f;
    if (flipSign)
        outY = -outY;
}
} // namespace

GfxRectInt RoundRectToPixelRect(const Rectf& rect)
{
    GfxRectInt pixels;
    pixels.x = static_cast<int32_t>(std::floor(rect.x + 0.5f));
    pixels.y = static_cast<int32_t>(std::floor(rect.y + 0.5f));
    pixels.width = static_cast<int32_t>(std::floor(rect.x + rect.width + 0.5f)) - pixels.x;
    pixels.height = static_cast<int32_t>(std::floor(rect.y + rect.height + 0.5f)) - pixels.y;
    return pixels;
}

void FlipRectToDeviceY(const GfxDevice& device, int32_t screenHeight, GfxRectInt& inOutRect)
{
    if (RenderHelpersRenderTextureActive(device))
        return;
    if (device.RenderTexturesNeedNoFlip() && !device.IsProjectionFlipped())
        return;
    const int32_t height = RenderHelpersDeviceKnowsTargetHeight(device) ? device.GetCurrentTargetHeight() : screenHeight;
    const int32_t top = height - inOutRect.y - inOutRect.height;
    const int32_t bottom = height - inOutRect.y;
    const int32_t y = std::max(0, std::min(top, bottom));
    inOutRect.height = std::max(top, bottom) - y;
    inOutRect.y = y;
}

void SetViewportFromRect(GfxDevice& device, int32_t screenHeight, const Rectf& rect)
{
    GfxRectInt pixels;
    pixels.x = static_cast<int32_t>(std::floor(rect.x + 0.5f));
    pixels.y = static_cast<int32_t>(std::floor(rect.y + 0.5f));
    pixels.width = static_cast<int32_t>(rect.width + 0.5f);
    pixels.height = static_cast<int32_t>(rect.height + 0.5f);
    FlipRectToDeviceY(device, screenHeight, pixels);
    device.SetViewport(pixels);
}

void LoadPixelMatrix(const Rectf& rect, Matrix4x4f& outMatrix)
{
    outMatrix.SetOrtho(rect.x, rect.x + rect.width, rect.y, rect.y + rect.height, -1.0f, 100.0f);
}

void ApplyHalfTexelOffset(const GfxDevice& device, bool flipSign, Matrix4x4f& inOutMatrix)
{
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    RenderHelpersHalfTexel(device, flipSign, offsetX, offsetY);
    inOutMatrix.Get(0, 3) -= offsetX * inOutMatrix.Get(0, 0);
    inOutMatrix.Get(1, 3) -= offsetY * inOutMatrix.Get(1, 1);
}

void SetupPixelProjection(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool flipSign)
{
    Matrix4x4f projection;
    LoadPixelMatrix(rect, projection);
    ApplyHalfTexelOffset(device, flipSign, projection);
    device.SetProjectionMatrix(projection);
    if (setViewIdentity)
    {
        Matrix4x4f identity;
        device.SetViewMatrix(identity.SetIdentity());
    }
}

void LoadPixelOrtho(bool ignoreHalfTexel, GfxDevice& device, float zNear, float zFar)
{
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    if (!ignoreHalfTexel && device.HasHalfTexelOffset())
    {
        const GfxRectInt viewport = device.GetViewport();
        offsetX = viewport.width != 0 ? 0.5f / static_cast<float>(viewport.width) : 0.0f;
        offsetY = viewport.height != 0 ? 0.5f / static_cast<float>(viewport.height) : 0.0f;
        if (!RenderHelpersRenderTextureActive(device))
            offsetY = -offsetY;
    }
    Matrix4x4f projection;
    projection.SetOrtho(offsetX, offsetX + 1.0f, offsetY, offsetY + 1.0f, zNear, zFar);
    device.SetProjectionMatrix(projection);
    Matrix4x4f identity;
    device.SetViewMatrix(identity.SetIdentity());
}

void ExtractFrustumPlanes(const Matrix4x4f& worldToClip, Plane outPlanes[6])
{
    auto row = [&worldToClip](int index) {
        return Vector4Row{worldToClip.Get(index, 0), worldToClip.Get(index, 1), worldToClip.Get(index, 2),
                          worldToClip.Get(index, 3)};
    };
    const Vector4Row r0 = row(0);
    const Vector4Row r1 = row(1);
    const Vector4Row r2 = row(2);
    const Vector4Row r3 = row(3);
    const Vector4Row planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f normal(planes[i].x, planes[i].y, planes[i].z);
        const float length = Magnitude(normal);
        outPlanes[i] = Plane(normal / length, planes[i].w / length);
    }
}

void UpdateDeviceFrustumPlanes(GfxDevice& device)
{
    Matrix4x4f worldToClip;
    MultiplyMatrix4x4(device.GetDeviceProjectionMatrix(), device.GetViewMatrix(), worldToClip);
    Plane planes[6];
    ExtractFrustumPlanes(worldToClip, planes);
    const int32_t first = RenderHelpersClipPlaneParam();
    if (first < 0)
        return;
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    for (int i = 0; i < 6; ++i)
        params.SetVector(first + i, planes[i].normal.x, planes[i].normal.y, planes[i].normal.z, planes[i].distance);
}

DeviceMatrixScope::DeviceMatrixScope(GfxDevice& scopedDevice)
    : device(scopedDevice), world(scopedDevice.GetWorldMatrix()), view(scopedDevice.GetViewMatrix()),
      projection(scopedDevice.GetProjectionMatrix())
{
}

DeviceMatrixScope::~DeviceMatrixScope()
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    device.SetWorldMatrix(world);
    UpdateDeviceFrustumPlanes(device);
}

DeviceViewProjectionScope::DeviceViewProjectionScope(GfxDevice& scopedDevice)
    : device(scopedDevice), view(scopedDevice.GetViewMatrix()), projection(scopedDevice.GetProjectionMatrix())
{
}

DeviceViewProjectionScope::~DeviceViewProjectionScope()
{
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    UpdateDeviceFrustumPlanes(device);
}

void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, int32_t transformType)
{
    device.SetWorldMatrixAndType(matrix, transformType);
}
