// RenderHelpers: pixel rectangles, pixel projections, frustum planes, device matrix scopes, object lightmaps and
// the quality level's render options.
#include "render/RenderHelpers.h"

#include <algorithm>
#include <cmath>

#include "core/Plane.h"
#include "core/Rect.h"
#include "core/Vector4.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "persistence/QualitySettings.h"
#include "render/LightmapTable.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderKeywords.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"

namespace
{
// One row of a matrix, added and subtracted as planes.
struct Vector4Row
{
    // In ExtractFrustumPlanes x, y and z become a plane's normal and w its distance.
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

// Tests target slot 0 only. The answer decides both whether rectangles are flipped and which sign
// the vertical half-texel offset takes.
bool RenderHelpersRenderTextureActive(const GfxDevice& device)
{
    return device.GetActiveRenderTextureID(0) != 0;
}

int32_t RenderHelpersClipPlaneParam()
{
    // The index is kept between calls. While it is still negative the name is looked up again on
    // the next call, so callers must be ready for a negative answer.
    static int32_t index = -1;
    if (index < 0)
        FindBuiltinVectorParam("tavix_CameraWorldClipPlanes0", index);
    return index;
}

// x and y offsets of half a texel, or 0 on devices without the offset.
void RenderHelpersHalfTexel(const GfxDevice& device, bool flipSign, float& outX, float& outY)
{
    // Zeroed before the early return, so a device without the offset yields values that change
    // nothing when applied.
    outX = 0.0f;
    outY = 0.0f;
    if (!device.HasHalfTexelOffset())
        return;
    outX = 0.5f;
    // The vertical sign depends on the target: +0.5 into a render texture, -0.5 on the screen.
    // flipSign then reverses it, so a flipped draw to the screen gets +0.5.
    outY = RenderHelpersRenderTextureActive(device) ? 0.5f : -0.5f;
    if (flipSign)
        outY = -outY;
}
// The lightmap keywords' indices, looked up once.
struct LightmapKeywords
{
    int32_t lightmapOff = GetShaderKeywordIndex("LIGHTMAP_OFF");
    int32_t lightmapOn = GetShaderKeywordIndex("LIGHTMAP_ON");
    int32_t directionalOff = GetShaderKeywordIndex("DIRLIGHTMAP_OFF");
    int32_t directionalOn = GetShaderKeywordIndex("DIRLIGHTMAP_ON");
};

// The indices are fetched on the first call rather than at program load, and every later call
// returns the same object.
const LightmapKeywords& RenderHelpersLightmapKeywords()
{
    static const LightmapKeywords keywords;
    return keywords;
}

ShaderKeywordSet RenderHelpersWithout(ShaderKeywordSet set, int32_t index)
{
    // The range check keeps the shift count valid. An index outside the set, such as a negative
    // one, leaves the set as it was.
    return index >= 0 && index < kMaxShaderKeywords ? set & ~(ShaderKeywordSet{1} << index) : set;
}

// Turns one keyword of an on/off pair on and the other off.
ShaderKeywordSet RenderHelpersSwitch(ShaderKeywordSet set, int32_t on, int32_t off)
{
    // The off keyword is cleared before the on keyword is added, so the pair is not left with both
    // bits set.
    return AddShaderKeywordIndex(RenderHelpersWithout(set, off), on);
}

Texture* RenderHelpersFindTexture(InstanceID instanceID)
{
    if (instanceID == 0)
        return nullptr;
    Object* object = FindLoadedObject(instanceID);
    // The class check must precede the static_cast, because an instance ID can name any kind of
    // object. ID 0, an ID with no object found and an object that is no texture all give null.
    return object != nullptr && IsDerivedFrom(object->GetClassID(), ClassIDs::Texture) ? static_cast<Texture*>(object)
                                                                                        : nullptr;
}

// Built-in texture slots of the lightmap, the indirect and the third lightmap.
constexpr int32_t kLightmapSlots[3] = {9, 10, 11};

void RenderHelpersBindLightmap(int32_t which, Texture* texture)
{
    // which indexes kLightmapSlots unchecked and must be 0, 1 or 2. A slot that does not exist is
    // skipped.
    Shadekiln::TextureSlot* slot = Shadekiln::GetBuiltinTextureSlot(kLightmapSlots[which]);
    if (slot != nullptr)
        slot->BindBuiltinTexture(texture, nullptr, GetBuiltinTextureParamNumber(kLightmapSlots[which]));
}

int32_t RenderHelpersLightmapSTParam()
{
    static int32_t index = -1;
    if (index < 0)
        FindBuiltinVectorParam("tavix_LightmapST", index);
    return index;
}

int32_t RenderHelpersLightmapMatrixParam()
{
    static int32_t index = -1;
    if (index < 0)
        FindBuiltinMatrixParam("tavix_LightmapMatrix", index);
    return index;
}

// Pass requirements sit in the low half of the pass's light-mode word.
constexpr uint32_t kPassRequiredOptionsMask = 0xFFFFu;
} // namespace

GfxRectInt RoundRectToPixelRect(const Rectf& rect)
{
    GfxRectInt pixels;
    // floor, not a plain cast, because a cast rounds towards zero: -0.7 + 0.5 is -0.2, which floor
    // takes to -1 and a cast would take to 0.
    pixels.x = static_cast<int32_t>(std::floor(rect.x + 0.5f));
    pixels.y = static_cast<int32_t>(std::floor(rect.y + 0.5f));
    // The right edge is rounded and the left pixel subtracted. With x = 0.4 and width = 1.2 the
    // edge 1.6 rounds to 2, giving x = 0 and width = 2, and a neighbour starting at 1.6 also
    // begins at pixel 2. Rounding the width alone would give 1 and leave a gap.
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
    // With a target 600 high, y = 10 and height = 100 give top 490 and bottom 590, so the result
    // is y = 490, height 100. With y = 550 the top is -50, and clamping to 0 leaves a height of
    // 50.
    const int32_t top = height - inOutRect.y - inOutRect.height;
    const int32_t bottom = height - inOutRect.y;
    // Taking the smaller and larger of the two edges also turns a rectangle with negative height
    // into one with positive height.
    const int32_t y = std::max(0, std::min(top, bottom));
    inOutRect.height = std::max(top, bottom) - y;
    inOutRect.y = y;
}

void SetViewportFromRect(GfxDevice& device, int32_t screenHeight, const Rectf& rect)
{
    GfxRectInt pixels;
    pixels.x = static_cast<int32_t>(std::floor(rect.x + 0.5f));
    pixels.y = static_cast<int32_t>(std::floor(rect.y + 0.5f));
    // The size is rounded on its own here, unlike in RoundRectToPixelRect, so a viewport's width
    // does not change with the fraction in its position.
    pixels.width = static_cast<int32_t>(rect.width + 0.5f);
    pixels.height = static_cast<int32_t>(rect.height + 0.5f);
    // The flip works on whole pixels, so it has to follow the rounding and come before the
    // viewport is set.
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
    // The diagonal element turns rect units into clip units: for a rect 800 wide it is 2 / 800, so
    // half a unit moves the translation by 0.00125. This fits an orthographic matrix such as
    // LoadPixelMatrix makes, where clip x depends on x alone and w stays 1.
    inOutMatrix.Get(0, 3) -= offsetX * inOutMatrix.Get(0, 0);
    inOutMatrix.Get(1, 3) -= offsetY * inOutMatrix.Get(1, 1);
}

void SetupPixelProjection(const Rectf& rect, GfxDevice& device, bool setViewIdentity, bool flipSign)
{
    Matrix4x4f projection;
    LoadPixelMatrix(rect, projection);
    ApplyHalfTexelOffset(device, flipSign, projection);
    device.SetProjectionMatrix(projection);
    // When this is false the device keeps its current view matrix, which then still applies to
    // whatever is drawn.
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
        // The offset is a fraction of the current viewport, so the viewport must be set before
        // this call. A width of 800 gives 0.5 / 800 = 0.000625; an empty viewport gives 0 instead
        // of a division by zero.
        const GfxRectInt viewport = device.GetViewport();
        offsetX = viewport.width != 0 ? 0.5f / static_cast<float>(viewport.width) : 0.0f;
        offsetY = viewport.height != 0 ? 0.5f / static_cast<float>(viewport.height) : 0.0f;
        if (!RenderHelpersRenderTextureActive(device))
            offsetY = -offsetY;
    }
    Matrix4x4f projection;
    // Moving the 0..1 window by +offset shifts the image by -offset, the same direction as the
    // subtraction in ApplyHalfTexelOffset.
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
    // A point is inside when each clip coordinate lies between -w and w. The left limit, x + w >=
    // 0, is row 3 plus row 0 applied to the point; the right limit, w - x >= 0, is row 3 minus row
    // 0. An identity matrix gives (1, 0, 0, 1) for the left plane, that is x >= -1.
    const Vector4Row planes[6] = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (int i = 0; i < 6; ++i)
    {
        const Vector3f normal(planes[i].x, planes[i].y, planes[i].z);
        const float length = Magnitude(normal);
        // The distance is divided by the same length as the normal; otherwise the plane itself
        // would move.
        outPlanes[i] = Plane(normal / length, planes[i].w / length);
    }
}

void UpdateDeviceFrustumPlanes(GfxDevice& device)
{
    Matrix4x4f worldToClip;
    // The world matrix is left out, so the planes come out in world space and do not depend on the
    // object being drawn.
    MultiplyMatrix4x4(device.GetDeviceProjectionMatrix(), device.GetViewMatrix(), worldToClip);
    Plane planes[6];
    ExtractFrustumPlanes(worldToClip, planes);
    const int32_t first = RenderHelpersClipPlaneParam();
    if (first < 0)
        return;
    BuiltinShaderParamValues& params = device.GetBuiltinParamValues();
    // The six planes are written to consecutive indices counted from the first one's, with the
    // normal in x, y, z and the distance in w.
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
    // Must come last: the planes are computed from the projection and view that the device holds
    // at that moment.
    UpdateDeviceFrustumPlanes(device);
}

DeviceViewProjectionScope::DeviceViewProjectionScope(GfxDevice& scopedDevice)
    : device(scopedDevice), view(scopedDevice.GetViewMatrix()), projection(scopedDevice.GetProjectionMatrix())
{
}

DeviceViewProjectionScope::~DeviceViewProjectionScope()
{
    // A world matrix set during the scope stays in force afterwards, because this class does not
    // save it.
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(view);
    UpdateDeviceFrustumPlanes(device);
}

void SetBuiltinVectorByName(GfxDevice& device, const char* name, float x, float y, float z, float w)
{
    // The name is looked up on every call, with no cached index as in the lightmap and clip-plane
    // helpers.
    int32_t index = -1;
    if (FindBuiltinVectorParam(name, index))
        device.GetBuiltinParamValues().SetVector(index, x, y, z, w);
}

void SetWorldMatrixAndType(GfxDevice& device, const Matrix4x4f& matrix, int32_t transformType)
{
    device.SetWorldMatrixAndType(matrix, transformType);
}

bool SetupObjectLightmap(const LightmapTable& table, int32_t lightmapIndex, const Vector4f& scaleOffset,
                         bool vertexLit)
{
    const LightmapKeywords& keywords = RenderHelpersLightmapKeywords();
    ShaderKeywordSet active = GetActiveShaderKeywords();
    // Both bounds are tested before the table is read, so a negative index is handled like one
    // past the end.
    const bool inTable = lightmapIndex >= 0 && lightmapIndex < static_cast<int32_t>(table.lightmaps.size());
    Texture* lightmap = inTable ? RenderHelpersFindTexture(table.lightmaps[lightmapIndex].lightmap) : nullptr;
    if (lightmap == nullptr)
    {
        active = RenderHelpersSwitch(active, keywords.lightmapOff, keywords.lightmapOn);
        // Both pairs are switched off, since the keywords are global and would otherwise carry
        // over from the object drawn before. The texture bindings are left alone.
        SetActiveShaderKeywords(RenderHelpersSwitch(active, keywords.directionalOff, keywords.directionalOn));
        return false;
    }
    active = RenderHelpersSwitch(active, keywords.lightmapOn, keywords.lightmapOff);
    // The directional pair follows the table's mode, not whether this entry has its further
    // textures; those are covered by the fallback below.
    if (table.mode == kLightmapsModeDirectional)
        active = RenderHelpersSwitch(active, keywords.directionalOn, keywords.directionalOff);
    else
        active = RenderHelpersSwitch(active, keywords.directionalOff, keywords.directionalOn);
    SetActiveShaderKeywords(active);

    // Indexing is valid here because a non-null lightmap implies that the index passed the range
    // test.
    const LightmapTextures& entry = table.lightmaps[lightmapIndex];
    Texture* indirect = RenderHelpersFindTexture(entry.indirectLightmap);
    Texture* third = RenderHelpersFindTexture(entry.thirdLightmap);
    Texture* fallback = GetBuiltinBlackTexture();
    RenderHelpersBindLightmap(0, lightmap);
    RenderHelpersBindLightmap(1, indirect != nullptr ? indirect : fallback);
    RenderHelpersBindLightmap(2, third != nullptr ? third : fallback);

    GfxDevice* device = GetMainGfxDeviceNoCheck();
    // Without a device the keywords and textures have already been set, so the answer is still
    // true; only the scale and offset go unwritten.
    if (device == nullptr)
        return true;
    BuiltinShaderParamValues& params = device->GetBuiltinParamValues();
    if (const int32_t st = RenderHelpersLightmapSTParam(); st >= 0)
        params.SetVector(st, scaleOffset.x, scaleOffset.y, scaleOffset.z, scaleOffset.w);
    if (vertexLit)
        if (const int32_t index = RenderHelpersLightmapMatrixParam(); index >= 0)
        {
            Matrix4x4f matrix;
            matrix.SetIdentity();
            // The same scale and offset in matrix form: scale on the diagonal, offset in the last
            // column. With x = 0.5 and z = 0.25, a coordinate u = 1 becomes 0.5 * 1 + 0.25 = 0.75.
            matrix.Get(0, 0) = scaleOffset.x;
            matrix.Get(1, 1) = scaleOffset.y;
            matrix.Get(0, 3) = scaleOffset.z;
            matrix.Get(1, 3) = scaleOffset.w;
            for (int i = 0; i < 16; ++i)
                params.Matrix(index)[i] = matrix[i];
        }
    return true;
}

uint32_t GetQualityRenderOptions()
{
    const QualitySettings* quality = FindQualitySettings();
    if (quality == nullptr)
        return 0;
    const std::vector<QualitySetting>& levels = quality->GetQualityLevels();
    const int32_t current = quality->GetCurrentIndex();
    // A current index outside the list of levels grants no options, just as missing settings do.
    if (current < 0 || current >= static_cast<int32_t>(levels.size()))
        return 0;
    uint32_t options = 0;
    if (levels[static_cast<size_t>(current)].softVegetation)
        options |= kQualityRenderOptionSoftVegetation;
    return options;
}

bool IsPassAllowedByQualityOptions(int32_t passIndex, const Material& material)
{
    const Shader* shader = material.GetShader();
    const Shadekiln::IntShader* intShader = shader != nullptr ? shader->GetIntShader() : nullptr;
    if (intShader == nullptr)
        return true;
    const int32_t subShaderIndex = shader->GetActiveSubShaderIndex();
    // Passes that cannot be looked up are allowed, so the quality level holds back only passes
    // whose requirements can be read.
    if (subShaderIndex < 0 || subShaderIndex >= intShader->GetSubShaderCount())
        return true;
    const Shadekiln::SubShader& subShader = intShader->GetSubShader(subShaderIndex);
    if (passIndex < 0 || passIndex >= static_cast<int32_t>(subShader.passes.size()))
        return true;
    const uint32_t required =
        static_cast<uint32_t>(subShader.passes[static_cast<size_t>(passIndex)]->GetLightModeWord()) &
        kPassRequiredOptionsMask;
    // Leaves the required bits that are not granted. A requirement of 0 passes at every level; 0x1
    // passes only with soft vegetation on; 0x3 is refused even then, because 0x2 remains and
    // GetQualityRenderOptions sets no bit but the lowest.
    return (required & ~GetQualityRenderOptions()) == 0;
}
