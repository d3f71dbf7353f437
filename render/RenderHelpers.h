// RenderHelpers: small operations the render pipeline shares: pixel rectangles, pixel projections, frustum
// planes, and scopes that put the device's matrices back.
#pragma once

#include <cstdint>

#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"

class Material;
struct LightmapTable;
struct Plane;
struct Rectf;
struct Vector4f;

// Rounds corners, not sizes, so that adjacent rectangles stay adjacent in pixels.
GfxRectInt RoundRectToPixelRect(const Rectf& rect);
// A bottom-left-origin rect into the device's orientation, in place. Nothing while a render texture is active, or
// when the device flips render textures itself and the projection is not flipped. screenHeight is the height of
// the screen, used unless the device (the OpenGL ES and Metal kinds) answers its own target height.
void FlipRectToDeviceY(const GfxDevice& device, int32_t screenHeight, GfxRectInt& inOutRect);
void SetViewportFromRect(GfxDevice& device, int32_t screenHeight, const Rectf& rect);

// ortho(x, x + width, y, y + height, -1, 100).
void LoadPixelMatrix(const Rectf& rect, Matrix4x4f& outMatrix);
// Shifts the projection by the device's half-texel offset (none on devices without one).
void ApplyHalfTexelOffset(const GfxDevice& device, bool flipSign, Matrix4x4f& inOutMatrix);
void SetupPixelProjection(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool flipSign);
// A 0..1 orthographic projection over the viewport, half a pixel off where the device needs it; view identity.
void LoadPixelOrtho(bool ignoreHalfTexel, GfxDevice& device, float zNear, float zFar);

// Planes from the rows of a world-to-clip matrix: left, right, bottom, top, near, far; normals point inwards and
// have unit length.
void ExtractFrustumPlanes(const Matrix4x4f& worldToClip, Plane outPlanes[6]);
// The six planes of the device's current projection and view into "tavix_CameraWorldClipPlanes0" to "5".
void UpdateDeviceFrustumPlanes(GfxDevice& device);

// Saves world, view and projection; the destructor sets projection, then view, then world back and rewrites the
// clip-plane built-ins.
class DeviceMatrixScope
{
public:
    explicit DeviceMatrixScope(GfxDevice& scopedDevice);
    ~DeviceMatrixScope();
    DeviceMatrixScope(const DeviceMatrixScope&) = delete;
    DeviceMatrixScope& operator=(const DeviceMatrixScope&) = delete;

private:
    GfxDevice& device;
    Matrix4x4f world;
    Matrix4x4f view;
    Matrix4x4f projection;
};

// As DeviceMatrixScope, for view and projection only.
class DeviceViewProjectionScope
{
public:
    explicit DeviceViewProjectionScope(GfxDevice& scopedDevice);
    ~DeviceViewProjectionScope();
    DeviceViewProjectionScope(const DeviceViewProjectionScope&) = delete;
    DeviceViewProjectionScope& operator=(const DeviceViewProjectionScope&) = delete;

private:
    GfxDevice& device;
    Matrix4x4f view;
    Matrix4x4f projection;
};

void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, int32_t transformType);
// The built-in vector of that name; nothing for a name that is no built-in vector.
void SetBuiltinVectorByName(GfxDevice& device, const char* name, float x, float y, float z, float w);

// Binds the object's lightmap (index into the table) as the built-in lightmap textures with its scale and offset,
// and switches the global lightmap keywords on. A missing indirect or third lightmap binds the black built-in
// texture, which adds no light. An index past the table (254 and 255 mean "not lightmapped") or a lightmap that
// no longer exists switches the keywords off and answers false.
bool SetupObjectLightmap(const LightmapTable& table, int32_t lightmapIndex, const Vector4f& scaleOffset,
                         bool vertexLit);

// Bits of the render options the quality level allows.
enum QualityRenderOption : uint32_t
{
    kQualityRenderOptionSoftVegetation = 1u << 0,
};
// The options of the current quality level; none without quality settings.
uint32_t GetQualityRenderOptions();
// Whether the quality level allows every option the pass of the material's active subshader requires. A material
// without a shader, or a pass index it lacks, requires nothing.
bool IsPassAllowedByQualityOptions(int32_t passIndex, const Material& material);
