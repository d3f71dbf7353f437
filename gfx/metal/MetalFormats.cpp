// MetalFormats: the Metal device's capabilities record and its format tables (texture, render-texture, read-back).
#include "gfx/metal/GfxDeviceMetal.h"

#include "core/Log.h"
#include "core/TextureFormat.h"
#include "gfx/GraphicsCaps.h"

namespace
{
// One row per source texture format. GetMetalTextureFormat searches these rows by textureFormat
// and hands back the pixel format for the Metal texture together with the format the pixels must
// be in before they are uploaded.
struct TextureFormatRow
{
    int32_t textureFormat;
    int32_t pixelFormat;
    // Differs from textureFormat where the bytes have to be converted first; UploadLevel compares
    // the two to decide whether it converts.
    int32_t uploadFormat;
    bool hasSRGB; // the sRGB form is pixelFormat + 1
};

// Several source formats can share one pixel format: RGB24, ARGB32, BGR24 and RGBA32 all land on
// 70 and are uploaded as RGBA32. The compressed formats upload as they are.
const TextureFormatRow kTextureFormats[] = {
    {kTexFormatAlpha8, 1, kTexFormatAlpha8, false},
    {kTexFormatARGB4444, 42, kTexFormatRGBA4444, false},
    {kTexFormatRGBA4444, 42, kTexFormatRGBA4444, false},
    {kTexFormatRGB24, 70, kTexFormatRGBA32, true},
    {kTexFormatARGB32, 70, kTexFormatRGBA32, true},
    {kTexFormatBGR24, 70, kTexFormatRGBA32, true},
    {kTexFormatRGBA32, 70, kTexFormatRGBA32, true},
    {kTexFormatARGBFloat, 125, kTexFormatARGBFloat, false},
    {kTexFormatRGB565, 40, kTexFormatRGB565, false},
    {kTexFormatLuminanceAlpha16, 20, kTexFormatLuminanceAlpha16, false},
    {kTexFormatBGRA32, 80, kTexFormatBGRA32, true},
    {kTexFormatRGBAHalf, 115, kTexFormatRGBAHalf, false},
    {kTexFormatPVRTC_RGB2, 160, kTexFormatPVRTC_RGB2, true},
    {kTexFormatPVRTC_RGBA2, 164, kTexFormatPVRTC_RGBA2, true},
    {kTexFormatPVRTC_RGB4, 162, kTexFormatPVRTC_RGB4, true},
    {kTexFormatPVRTC_RGBA4, 166, kTexFormatPVRTC_RGBA4, true},
    {kTexFormatEAC_R, 170, kTexFormatEAC_R, false},
    {kTexFormatEAC_R_SIGNED, 172, kTexFormatEAC_R_SIGNED, false},
    {kTexFormatEAC_RG, 174, kTexFormatEAC_RG, false},
    {kTexFormatEAC_RG_SIGNED, 176, kTexFormatEAC_RG_SIGNED, false},
    {kTexFormatETC2_RGB4, 180, kTexFormatETC2_RGB4, true},
    {kTexFormatETC2_RGBA1, 182, kTexFormatETC2_RGBA1, true},
    {kTexFormatETC2_RGBA8, 178, kTexFormatETC2_RGBA8, true},
};

// By render-texture format: linear pixel format, and the sRGB one (the same where there is none).
const int32_t kRenderTextureFormats[kRenderTextureFormatCount][2] = {
    {80, 81}, {0, 0},   {115, 115}, {0, 0},   {40, 40},   {42, 42},   {41, 41},   {70, 71},   {90, 90},
    {92, 92}, {0, 0},   {125, 125}, {105, 105}, {65, 65}, {55, 55},   {25, 25},   {10, 11},   {123, 123},
    {103, 103}, {53, 53}, {80, 81},
};
} // namespace

// A linear search in which the first matching row wins. RGB24 with sRGB set gives pixel format 71
// and upload format RGBA32, while RGB565 stays at 40 because its row has no sRGB form.
MetalTextureFormat GetMetalTextureFormat(int32_t textureFormat, bool sRGB)
{
    for (const TextureFormatRow& row : kTextureFormats)
        if (row.textureFormat == textureFormat)
            return MetalTextureFormat{row.pixelFormat + (sRGB && row.hasSRGB ? 1 : 0), row.uploadFormat};
    // Pixel format 0 tells RecordForUpload to create no texture. The source format is returned
    // unchanged, so no conversion is asked for either.
    return MetalTextureFormat{0, textureFormat};
}

int32_t GetMetalRenderTextureFormat(int32_t renderTextureFormat, bool sRGB)
{
    // Keeps the index inside the table. The result 0 is also what the {0, 0} rows hold, so callers
    // cannot tell an out-of-range format from one without a color pixel format.
    if (renderTextureFormat < 0 || renderTextureFormat >= kRenderTextureFormatCount)
        return 0;
    return kRenderTextureFormats[renderTextureFormat][sRGB ? 1 : 0];
}

int32_t GetMetalReadbackFormat(int32_t pixelFormat)
{
    switch (pixelFormat)
    {
    case 115:
        return kTexFormatRGBAHalf;
    case 70:
    case 71:
        return kTexFormatRGBA32;
    // There is no failure result: 80 and 81 end up here, and so does a format such as 40, which is
    // then read back as BGRA32 as well.
    default:
        return kTexFormatBGRA32;
    }
}

// Fills caps with fixed values; the device name is the one thing taken from outside, and fields
// not assigned here keep what they held.
void InitMetalCaps(GraphicsCaps& caps, const char* deviceName)
{
    ConsolePrintf("Initializing Metal device caps\n");
    caps.rendererName = deviceName;
    caps.vendorName = "Apple";
    caps.versionString = caps.reportedVersion = caps.driverVersion = "Metal";
    caps.shaderLevel = 30;
    caps.videoMemoryMB = 128.0f;
    caps.maxLights = 8;
    caps.maxAnisotropy = caps.maxTextureUnits = caps.maxTexCoords = caps.maxCombinerUnits = 16;
    // UploadTexture2D compares against maxTextureSize and drops the top mip levels of larger
    // images.
    caps.maxTextureSize = caps.maxCubeMapSize = caps.maxRenderBufferSize = 4096;
    caps.maxRenderTargets = 4;
    caps.hasAnisotropicFilter = caps.hasMipLevelBias = caps.hasTextureMaxLevel = caps.hasMultisampleBuffers = true;
    caps.hasColorBlendFactors = caps.hasSeparateAlphaBlend = caps.hasBlendSubtract = caps.hasBlendMinMax = true;
    for (int32_t format : {14, 30, 31, 32, 33, 41, 42, 43, 44, 45, 46, 47})
        caps.textureFormatSupported[format] = true;
    // Format 9 is not in the list above; writing false makes the result independent of what caps
    // held before.
    caps.textureFormatSupported[9] = false;
    // Kept separately from kRenderTextureFormats: a row there does not mark a format as supported.
    // Formats 7 and 9 have pixel formats there but are not set here.
    for (int32_t format : {0, 1, 2, 3, 4, 5, 6, 8, 11, 12, 13, 14, 15, 16, 17, 18, 19})
        caps.renderTextureFormatSupported[format] = true;
    caps.has3DTextures = caps.hasSRGBTextures = caps.hasRenderToTexture = caps.hasRenderToCubemap = true;
    caps.hasPackedDepthStencil = caps.hasDepthStencilTexture = caps.hasDepthTexture = caps.hasCameraDepthTexture = true;
    caps.hasShadowSamplers = caps.clearsDiscardedSurfaces = caps.hasTwoSidedStencil = caps.hasHalfFloatVertices = true;
    caps.npotTextureSupport = caps.npotRenderTextureSupport = 2;
    caps.clearsWholeTargetOnly = caps.shadowPathSwitch = caps.lightmapPathSwitch = false;
    caps.vertexFormatSwitch = caps.shadowPrecisionSwitch = false;
    caps.renderTextureMipSwitch = true;
}
