// MetalTextures: the Metal device's texture records, uploads, samplers, fixed-function texture units, render
// surfaces, resolve and grab.
//
// [SECTION] RECORDS AND SAMPLERS
// [SECTION] UPLOADS
// [SECTION] BINDING AND TEXTURE UNITS
// [SECTION] RENDER SURFACES
// [SECTION] GRAB
#include "gfx/metal/GfxDeviceMetal.h"

#include <algorithm>
#include <cstring>

#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "kits/metal/BlitCommandEncoder.h"
#include "kits/metal/CommandBuffer.h"
#include "kits/metal/Device.h"
#include "kits/metal/PixelFormat.h"
#include "kits/metal/RenderCommandEncoder.h"
#include "kits/metal/SamplerState.h"
#include "kits/metal/Texture.h"

namespace
{
using mtlkit::NSUInteger;

// A range test, so it holds as long as the values from PVRTC_RGB2 to PVRTC_RGBA4 are all PVRTC
// formats. UploadLevel uses it to choose the strides it passes to Metal.
bool IsPVRTCFormat(int32_t format)
{
    return format >= kTexFormatPVRTC_RGB2 && format <= kTexFormatPVRTC_RGBA4;
}

// The level's bytes in the source format; 0 past the end of the given data.
int32_t LevelBytes(int32_t width, int32_t height, int32_t format)
{
    // The size follows from the dimensions and the format alone, so comparing it with the bytes
    // that are left is up to the caller.
    return CalculateImageSize(width, height, format);
}

// The next mip side, rounded down but not below 1, so non-square chains go on after the short side
// is used up: 8x2, 4x1, 2x1, 1x1.
int32_t Half(int32_t size)
{
    return std::max(size >> 1, 1);
}

// The texture format whose pixels match the pixel format byte for byte, or -1.
int32_t TextureFormatOfPixelFormat(int32_t pixelFormat)
{
    // Linear and sRGB forms share a case because their bytes are laid out the same way. The -1
    // makes GrabIntoRenderSurface log an error and leave the destination's pixels as they are.
    switch (pixelFormat)
    {
    case 1: return kTexFormatAlpha8;
    case 42: return kTexFormatRGBA4444;
    case 70:
    case 71: return kTexFormatRGBA32;
    case 40: return kTexFormatRGB565;
    case 80:
    case 81: return kTexFormatBGRA32;
    case 115: return kTexFormatRGBAHalf;
    default: return -1;
    }
}

// Allocates the record shared by color and depth surfaces, without any texture. The caller owns
// it, and DestroyRenderSurface deletes it.
RenderSurfaceMetal* NewSurfaceRecord(GpuTextureId id, int32_t width, int32_t height, int32_t samples, uint32_t flags,
                                     bool isColor)
{
    auto* surface = new RenderSurfaceMetal();
    surface->textureID = id;
    surface->width = width;
    surface->height = height;
    // A request for 0 samples becomes 1 and 8 becomes 4. The create methods therefore read
    // surface->samples afterwards and not their own argument, so the textures agree with the
    // record.
    surface->samples = std::clamp(samples, 1, 4);
    surface->flags = flags;
    surface->colorSurface = isColor ? 1 : 0;
    return surface;
}

int32_t SurfaceTextureType(int32_t dimension, int32_t samples)
{
    // The cube test comes first, so the sample count only chooses between the two 2D types.
    if (dimension == 4)
        return mtlkit::MTLTextureTypeCube;
    return samples > 1 ? mtlkit::MTLTextureType2DMultisample : mtlkit::MTLTextureType2D;
}

void LogDeviceError(const std::string& message)
{
    // The file and line logged are those of this helper, so the message itself has to name the
    // operation that failed.
    WriteLogEntry(message.c_str(), 0, __FILE__, __LINE__, kLogModeError, 0, 0);
}
} // namespace

// [SECTION] RECORDS AND SAMPLERS

MetalTextureRecord* GfxDeviceMetal::FindRecord(GpuTextureId id)
{
    // The pointer refers to the map's own entry; do not hold on to it across DeleteTexture or
    // RemoveNativeTexture for the same id. An unknown id gives null.
    auto found = textures.find(id.value);
    return found != textures.end() ? &found->second : nullptr;
}

const MetalTextureRecord* GfxDeviceMetal::FindTextureRecord(GpuTextureId id) const
{
    auto found = textures.find(id.value);
    return found != textures.end() ? &found->second : nullptr;
}

// Textures with equal filter, wrap and anisotropy share one sampler object, which is created on
// first use and then kept in the samplers map.
std::shared_ptr<mtlkit::MTLSamplerState> GfxDeviceMetal::GetSampler(const MetalTextureRecord& record)
{
    // Each setting gets its own eight bits, so different combinations cannot collide. Filter 1,
    // wrap 1 and anisotropy 1 give 0x10101. A new setting that affects the sampler must also
    // become part of this key.
    const uint64_t key = uint64_t{record.filter} | (uint64_t{record.wrap} << 8) | (uint64_t{record.anisotropy} << 16);
    auto found = samplers.find(key);
    if (found != samplers.end())
        return found->second;
    mtlkit::MTLSamplerDescriptor descriptor;
    // Filter 0 is nearest throughout, 1 is linear within a level but nearest between levels, and 2
    // is linear in both.
    descriptor.minFilter = descriptor.magFilter =
        record.filter == 0 ? mtlkit::MTLSamplerMinMagFilterNearest : mtlkit::MTLSamplerMinMagFilterLinear;
    descriptor.mipFilter = record.filter == 2 ? mtlkit::MTLSamplerMipFilterLinear : mtlkit::MTLSamplerMipFilterNearest;
    // Metal accepts 1 to 16 here. A stored 0 leaves the descriptor's default in place, and larger
    // values are capped at 16.
    if (record.anisotropy != 0)
        descriptor.maxAnisotropy = std::min<NSUInteger>(record.anisotropy, 16);
    const mtlkit::MTLSamplerAddressMode address =
        record.wrap == 0 ? mtlkit::MTLSamplerAddressModeRepeat : mtlkit::MTLSamplerAddressModeClampToEdge;
    descriptor.rAddressMode = descriptor.tAddressMode = descriptor.sAddressMode = address;
    descriptor.label = FormatString("Sampler_flt%i_wrap%i", int{record.filter}, int{record.wrap});
    std::shared_ptr<mtlkit::MTLSamplerState> sampler = metalDevice->newSamplerStateWithDescriptor(descriptor);
    samplers.emplace(key, sampler);
    return sampler;
}

// Replaces just the texture object, so an existing record keeps its filter, wrap and anisotropy.
// An unknown id gets a new record.
void GfxDeviceMetal::SetNativeTexture(GpuTextureId id, std::shared_ptr<mtlkit::MTLTexture> texture)
{
    if (MetalTextureRecord* record = FindRecord(id))
        record->texture = std::move(texture);
    else
        textures[id.value].texture = std::move(texture);
}

// Drops the whole record, sampler settings included. Unlike DeleteTexture, it leaves the memory
// registration and the bound slots alone.
void GfxDeviceMetal::RemoveNativeTexture(GpuTextureId id)
{
    textures.erase(id.value);
}

void GfxDeviceMetal::DeleteTexture(GpuTextureId id)
{
    if (FindRecord(id) == nullptr)
        return;
    UnregisterGpuMemory(id);
    textures.erase(id.value);
    // SetTexture skips a bind when the slot already holds the same id. Without this reset, a new
    // texture that reuses the deleted id would be taken for one that is already bound.
    for (auto& stage : boundTextures)
        for (int32_t& bound : stage)
            if (bound == static_cast<int32_t>(id.value))
                bound = -1;
}

// A borrowed pointer: the record keeps its reference, and the caller gets none. Null comes back
// both for an unknown id and for a record without a texture.
void* GfxDeviceMetal::GetNativeTexturePointer(GpuTextureId id)
{
    const MetalTextureRecord* record = FindTextureRecord(id);
    return record != nullptr ? record->texture.get() : nullptr;
}

void GfxDeviceMetal::SetTextureName(GpuTextureId id, const char* name)
{
    MetalTextureRecord* record = FindRecord(id);
    if (record != nullptr && record->texture != nullptr && name != nullptr)
        record->texture->setLabel(name);
}

void GfxDeviceMetal::CreatePlaceholderTexture(GpuTextureId id)
{
    // One 4x4 texture is made on first use and then shared by all ids that are given the
    // placeholder.
    if (placeholderTexture == nullptr)
        placeholderTexture = metalDevice->newTextureWithDescriptor(
            mtlkit::MTLTextureDescriptor::texture2DDescriptorWithPixelFormat(mtlkit::MTLPixelFormatBGRA8Unorm, 4, 4, false));
    SetNativeTexture(id, placeholderTexture);
    MetalTextureRecord& record = textures[id.value];
    // For GetSampler these values mean linear filtering, nearest mip level and clamping to the
    // edge.
    record.filter = 1;
    record.wrap = 1;
    record.anisotropy = 1;
    record.flags = 0;
}

// [SECTION] UPLOADS

std::shared_ptr<mtlkit::MTLTexture> GfxDeviceMetal::NewTexture(int32_t type, int32_t width, int32_t height,
                                                               int32_t depth, int32_t pixelFormat, int32_t levels,
                                                               int32_t samples)
{
    mtlkit::MTLTextureDescriptor descriptor;
    descriptor.textureType = static_cast<mtlkit::MTLTextureType>(type);
    descriptor.width = static_cast<NSUInteger>(width);
    descriptor.height = static_cast<NSUInteger>(height);
    descriptor.depth = static_cast<NSUInteger>(depth);
    descriptor.pixelFormat = static_cast<mtlkit::MTLPixelFormat>(pixelFormat);
    // Also 1 for cubes: Metal counts a cube as one array element, and its six faces are addressed
    // as slices 0 to 5.
    descriptor.arrayLength = 1;
    descriptor.mipmapLevelCount = static_cast<NSUInteger>(std::max(levels, 1));
    // Surfaces arrive with their count already clamped, and RecordForUpload passes 1. The returned
    // texture can be null, which callers test before using it.
    descriptor.sampleCount = static_cast<NSUInteger>(std::clamp(samples, 1, 4));
    return metalDevice->newTextureWithDescriptor(descriptor);
}

// Writes one full image: a 2D level, one cube face or one plane of a 3D level. The data must hold
// the whole image in the source format, since no size is passed in for checking; the callers
// compare sizes first.
void GfxDeviceMetal::UploadLevel(mtlkit::MTLTexture& texture, const uint8_t* data, int32_t format,
                                 int32_t uploadFormat, int32_t width, int32_t height, int32_t level, int32_t slice,
                                 int32_t depthIndex)
{
    const uint8_t* bytes = data;
    // Declared outside the if because bytes may point into its pixels, which must stay alive until
    // replaceRegion has read them.
    PixelImage converted;
    if (uploadFormat != format)
    {
        converted.Reformat(width, height, uploadFormat, true);
        converted.View().BlitFrom(
            PixelImageView(width, height, GetRowBytes(width, format), format, const_cast<uint8_t*>(data)), kBlitCopy);
        bytes = converted.View().GetPixels();
    }
    // The strides come from the pixel format of the existing texture, not from the arguments, so
    // the upload format must have the same byte layout as the texture.
    const NSUInteger pixelFormat = texture.pixelFormat();
    const bool tight = IsPVRTCFormat(uploadFormat);
    // Metal expects zero for both strides with PVRTC data, whose blocks are not stored in rows.
    const NSUInteger rowBytes = tight ? 0 : mtlkit::PixelFormatBytesPerRow(pixelFormat, static_cast<NSUInteger>(width));
    const NSUInteger imageBytes =
        tight ? 0 : mtlkit::PixelFormatBytesPerImage(pixelFormat, static_cast<NSUInteger>(width), static_cast<NSUInteger>(height));
    // Planes of a 3D texture are chosen by the region's z origin and cube faces by the slice
    // argument. The region is one plane deep in either case.
    mtlkit::MTLRegion region{{0, 0, static_cast<NSUInteger>(depthIndex)},
                             {static_cast<NSUInteger>(width), static_cast<NSUInteger>(height), 1}};
    texture.replaceRegion(region, static_cast<NSUInteger>(level), static_cast<NSUInteger>(slice), bytes, rowBytes,
                          imageBytes);
}

// Finds or creates the record for an upload and does not return null. The record's texture can be
// null, though, when the format has no pixel format or Metal creates nothing, so each caller
// checks it. The images argument is the number of faces or planes and affects the memory figure
// alone.
MetalTextureRecord* GfxDeviceMetal::RecordForUpload(GpuTextureId id, int32_t type, int32_t width, int32_t height,
                                                    int32_t depth, const MetalTextureFormat& format, int32_t levels,
                                                    int32_t images)
{
    // A texture keeps the object, size and format of its first upload.
    if (MetalTextureRecord* existing = FindRecord(id))
        return existing;
    MetalTextureRecord& record = textures[id.value];
    if (format.pixelFormat != 0)
        record.texture = NewTexture(type, width, height, depth, format.pixelFormat, levels, 1);
    // Bit 0 says that the texture has mip levels; SetTextureParams rewrites the same bit later.
    record.flags = levels > 1 ? 1 : 0;
    // An estimate for the full mip chain, as each 2D level takes about a quarter of the one
    // before. A 256x256 RGBA32 image of 262144 bytes is registered as 348651 bytes with mips.
    const double factor = levels >= 2 ? 1.33 : 1.0;
    RegisterGpuMemory(id, static_cast<int64_t>(static_cast<double>(CalculateImageSize(width, height, format.uploadFormat)) *
                                               images * factor));
    return &record;
}

// Expects the levels packed one after another between data and dataEnd, largest first, in the
// source format. A color space of 1 selects the sRGB pixel format.
void GfxDeviceMetal::CreateTexture2D(GpuTextureId id, const uint8_t* data, const uint8_t* dataEnd, int32_t width,
                                     int32_t height, int32_t format, int32_t levels, int32_t colorSpace)
{
    const MetalTextureFormat metalFormat = GetMetalTextureFormat(format, colorSpace == 1);
    MetalTextureRecord* record =
        RecordForUpload(id, mtlkit::MTLTextureType2D, width, height, 1, metalFormat, levels, 1);
    if (record->texture == nullptr)
        return;
    for (int32_t level = 0; level < levels; ++level)
    {
        const int32_t size = LevelBytes(width, height, format);
        // Null is tested before the pointers are subtracted. The first level that does not fit
        // ends the upload; the texture keeps its full level count, with that level and the smaller
        // ones left unwritten.
        if (data == nullptr || size > dataEnd - data)
            break;
        UploadLevel(*record->texture, data, format, metalFormat.uploadFormat, width, height, level, 0, 0);
        // Advances by the size in the source format, even where UploadLevel converted the pixels
        // into a larger one.
        data += size;
        width = Half(width);
        height = Half(height);
    }
}

// Reduces the image before creating it: first by the levels the caller wants skipped, then by as
// many more as the device's size limit demands. What remains goes to CreateTexture2D as if it were
// the whole image.
void GfxDeviceMetal::UploadTexture2D(GpuTextureId id, int32_t dimension, const GfxTextureUpload& image)
{
    (void)dimension;
    const int64_t dataBytes = image.data != nullptr ? std::max(image.dataSizeBytes, 0) : 0;
    int64_t offset = 0; // of the first level uploaded; may pass the end, which uploads nothing
    int32_t width = std::max(image.width, 1);
    int32_t height = std::max(image.height, 1);
    int32_t levels = std::max(image.mipCount, 1);
    // Skipped levels stop where the level would be smaller than 8 pixels on a side.
    int32_t skip = std::clamp(image.skipMipCount, 0, levels - 1);
    // A 64x32 image with 3 levels to skip would start at 8x4, so the skip drops to 2 and the
    // upload starts at 16x8. An image already below 8 on a side ends with a skip of 0.
    while (skip > 0 && ((width >> skip) < 8 || (height >> skip) < 8))
        --skip;
    // The offset must move before the sides are halved, because it grows by the size of the level
    // being left out.
    auto skipLevel = [&] {
        offset += LevelBytes(width, height, image.format);
        width = Half(width);
        height = Half(height);
        --levels;
    };
    for (int32_t i = 0; i < skip; ++i)
        skipLevel();
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    // An 8192x8192 image with 14 levels loses one level under a limit of 4096 and starts at
    // 4096x4096 with 13. The last level is not skipped, so levels stays at 1 or more.
    while (levels > 1 && (width > maxSize || height > maxSize))
        skipLevel();
    // Reached when even the last level is too large. A single pixel stands in for the image; the
    // ARGB32 bytes ff 80 80 ff are converted to the RGBA32 bytes 80 80 ff ff.
    if (width > maxSize || height > maxSize)
    {
        // An ARGB32 pixel: alpha ff, red 80, green 80, blue ff.
        static const uint8_t kPlaceholderPixel[4] = {0xff, 0x80, 0x80, 0xff};
        CreateTexture2D(id, kPlaceholderPixel, kPlaceholderPixel + 4, 1, 1, kTexFormatARGB32, 1, image.colorSpace);
        return;
    }
    // If the skipped levels reach beyond the data, null is passed on and no pointer past the end
    // is formed. The texture is still created at the reduced size, but without pixels.
    const uint8_t* data = offset <= dataBytes ? image.data + offset : nullptr;
    CreateTexture2D(id, data, data != nullptr ? image.data + dataBytes : nullptr, width, height, image.format, levels,
                    image.colorSpace);
}

// Changes a rectangle of a texture that already exists; it does not create one. Bad rectangles,
// missing data and data shorter than the rectangle needs are ignored silently.
void GfxDeviceMetal::UploadTextureSubData2D(GpuTextureId id, const uint8_t* data, int32_t sizeBytes, int32_t mip,
                                            const GfxRectInt& rect, int32_t format, int32_t colorSpace)
{
    MetalTextureRecord* record = FindRecord(id);
    if (record == nullptr || record->texture == nullptr || data == nullptr || rect.width <= 0 || rect.height <= 0 ||
        rect.x < 0 || rect.y < 0 || sizeBytes < LevelBytes(rect.width, rect.height, format))
        return;
    // The color space does not affect this result: sRGB shifts the pixel format, and here just the
    // upload format is used.
    const int32_t uploadFormat = GetMetalTextureFormat(format, colorSpace == 1).uploadFormat;
    const uint8_t* bytes = data;
    PixelImage converted;
    if (uploadFormat != format)
    {
        converted.Reformat(rect.width, rect.height, uploadFormat, true);
        converted.View().BlitFrom(
            PixelImageView(rect.width, rect.height, GetRowBytes(rect.width, format), format, const_cast<uint8_t*>(data)),
            kBlitCopy);
        bytes = converted.View().GetPixels();
    }
    // The stride covers the rectangle's width and not the level's, as the data holds the
    // rectangle's rows alone.
    const NSUInteger rowBytes = mtlkit::PixelFormatBytesPerRow(record->texture->pixelFormat(), static_cast<NSUInteger>(rect.width));
    record->texture->replaceRegion(mtlkit::MTLRegionMake2D(static_cast<NSUInteger>(rect.x), static_cast<NSUInteger>(rect.y),
                                                           static_cast<NSUInteger>(rect.width),
                                                           static_cast<NSUInteger>(rect.height)),
                                   static_cast<NSUInteger>(std::max(mip, 0)), bytes, rowBytes);
}

// Expects six faces in a row, each with its complete mip chain. Width serves as the side for both
// directions; the image's height is not used.
void GfxDeviceMetal::UploadTextureCube(GpuTextureId id, const GfxTextureUpload& image)
{
    const int32_t size = std::max(image.width, 1);
    const int32_t minSide = image.format == kTexFormatPVRTC_RGB4 || image.format == kTexFormatPVRTC_RGBA4
                                ? 16
                                : std::max(GetTextureFormatMinDimension(image.format), 1);
    // Levels of the smallest usable side; no level may be smaller than it.
    const int32_t minSideLevels = CalculateMipCount(minSide, minSide, 1);
    // For 4-bit PVRTC the smallest side is 16, which has 5 levels of its own. A 256 cube with 9
    // levels thus keeps 9 - 5 + 1 = 5: sides 256, 128, 64, 32 and 16.
    const int32_t levels = image.mipCount < minSideLevels ? 1 : image.mipCount - minSideLevels + 1;
    const MetalTextureFormat metalFormat = GetMetalTextureFormat(image.format, image.colorSpace == 1);
    MetalTextureRecord* record = RecordForUpload(id, mtlkit::MTLTextureTypeCube, size, size, 1, metalFormat, levels, 6);
    if (record->texture == nullptr || image.data == nullptr)
        return;
    // Built from the image's own mip count and not from the reduced levels, since the dropped
    // small levels still take up space between the faces.
    const int32_t faceStride = CalculateMipChainSize(size, size, image.format, std::max(image.mipCount, 1));
    // Either all six faces are present or nothing is uploaded. The product is taken in 64 bits so
    // that large cubes do not overflow it.
    if (static_cast<int64_t>(faceStride) * 6 > image.dataSizeBytes)
        return;
    for (int32_t face = 0; face < 6; ++face)
    {
        const uint8_t* data = image.data + static_cast<ptrdiff_t>(face) * faceStride;
        int32_t side = size;
        for (int32_t level = 0; level < levels; ++level)
        {
            UploadLevel(*record->texture, data, image.format, metalFormat.uploadFormat, side, side, level, face, 0);
            data += LevelBytes(side, side, image.format);
            side = Half(side);
        }
    }
}

void GfxDeviceMetal::UploadTexture3D(GpuTextureId id, const GfxTextureUpload& image)
{
    int32_t width = std::max(image.width, 1);
    int32_t height = std::max(image.height, 1);
    int32_t depth = std::max(image.depth, 1);
    const int32_t levels = std::max(image.mipCount, 1);
    const MetalTextureFormat metalFormat = GetMetalTextureFormat(image.format, image.colorSpace == 1);
    // Depth is passed twice: as the texture's dimension, and as the number of images for the
    // memory figure.
    MetalTextureRecord* record =
        RecordForUpload(id, mtlkit::MTLTextureType3D, width, height, depth, metalFormat, levels, depth);
    if (record->texture == nullptr || image.data == nullptr)
        return;
    const uint8_t* data = image.data;
    const uint8_t* dataEnd = data + std::max(image.dataSizeBytes, 0);
    for (int32_t level = 0; level < levels; ++level)
    {
        const int32_t sliceBytes = LevelBytes(width, height, image.format);
        for (int32_t plane = 0; plane < depth; ++plane)
        {
            // Returns out of both loops, so the planes already uploaded stay and the rest remain
            // unwritten.
            if (sliceBytes > dataEnd - data)
                return;
            UploadLevel(*record->texture, data, image.format, metalFormat.uploadFormat, width, height, level, 0, plane);
            data += sliceBytes;
        }
        width = Half(width);
        height = Half(height);
        // Depth shrinks along with the other sides: a 4x4x4 texture with 3 levels has 4 + 2 + 1 =
        // 7 planes of data.
        depth = Half(depth);
    }
}

// [SECTION] BINDING AND TEXTURE UNITS

void GfxDeviceMetal::SetTexture(int32_t stage, int32_t unit, int32_t sampler, GpuTextureId id, int32_t dimension,
                                float mipBias)
{
    (void)dimension, (void)mipBias;
    if (stage < 0 || stage >= kShaderStageCount || unit < 0 || unit >= 32)
        return;
    // Binding the id that the slot already holds is skipped, which spares the encoder calls and
    // the sampler lookup.
    if (boundTextures[stage][unit] == static_cast<int32_t>(id.value))
        return;
    MetalTextureRecord* record = FindRecord(id);
    // Returns without noting the id, so the same call can still bind once there is a texture and
    // an open encoder.
    if (record == nullptr || record->texture == nullptr || context.encoder == nullptr)
        return;
    std::shared_ptr<mtlkit::MTLSamplerState> samplerState = GetSampler(*record);
    if (stage == kShaderStageFragment)
    {
        context.encoder->setFragmentTexture(record->texture, static_cast<NSUInteger>(unit));
        context.encoder->setFragmentSamplerState(samplerState, static_cast<NSUInteger>(sampler));
    }
    else if (stage == 1)
    {
        context.encoder->setVertexTexture(record->texture, static_cast<NSUInteger>(unit));
        context.encoder->setVertexSamplerState(samplerState, static_cast<NSUInteger>(sampler));
    }
    else
        return;
    // Noted after the encoder calls, and not for stages that have no branch above, so the slot
    // reflects what was really bound.
    boundTextures[stage][unit] = static_cast<int32_t>(id.value);
}

// Stores the settings in the record and touches no Metal object; SetTexture passes them to
// GetSampler when it binds. Out-of-range values are clamped, which also makes them fit the
// byte-sized fields.
void GfxDeviceMetal::SetTextureParams(GpuTextureId id, int32_t dimension, int32_t filter, int32_t wrap,
                                      int32_t anisotropy, bool hasMips)
{
    (void)dimension;
    MetalTextureRecord* record = FindRecord(id);
    if (record == nullptr)
        return;
    record->filter = static_cast<uint8_t>(std::clamp(filter, 0, 2));
    record->wrap = static_cast<uint8_t>(std::clamp(wrap, 0, 1));
    record->anisotropy = static_cast<uint8_t>(std::clamp(anisotropy, 0, 255));
    record->flags = static_cast<uint8_t>((record->flags & ~1u) | (hasMips ? 1u : 0u));
}

void GfxDeviceMetal::SetTextureTransform(int32_t unit, int32_t dimension, int32_t texGen, bool identity,
                                         const float matrix[16])
{
    if (unit < 0 || unit >= 8)
        return;
    MetalTextureUnit& record = textureUnits[unit];
    record.texGen = static_cast<uint8_t>(texGen);
    // texGen decides which vertex input the unit needs. Values outside these two lists need
    // neither, and the results feed the masks rebuilt at the end.
    record.needsPosition = texGen == 2 || texGen == 3;
    record.needsNormal = texGen == 1 || texGen == 4 || texGen == 5;
    if (identity || matrix == nullptr)
        record.matrix.SetIdentity();
    else
        record.matrix.FromFloats(matrix);
    record.identity = identity;
    // The last row of a column-major matrix: elements 3, 7, 11, 15.
    const Matrix4x4f& m = record.matrix;
    // A scale or translation has the last row 0, 0, 0, 1 and needs no projection; a matrix with
    // m[3] at 0.5 does. Dimensions other than 2 are not marked as projected.
    record.projected = dimension == 2 && !identity &&
                       (m[3] != 0.0f || m[7] != 0.0f || m[11] != 0.0f || m[15] != 1.0f);
    UpdateUnitMasks();
}

TextureCombiners* GfxDeviceMetal::CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                                         const ShaderPropertySheet* sheet)
{
    (void)sheet;
    if (count < 0 || (count > 0 && combiners == nullptr))
        return nullptr;
    auto* record = new TextureCombiners;
    record->count = count;
    // Keeps the caller's pointer and copies nothing, so the combiner array must outlive this
    // record. A count of 0 is valid even with a null array.
    record->combiners = combiners;
    return record;
}

void GfxDeviceMetal::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    delete combiners;
    // Clears the caller's pointer, so a second call deletes null, which does nothing.
    combiners = nullptr;
}

void GfxDeviceMetal::SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet)
{
    SetTextureCombinersFromSheet(*this, combiners, sheet);
}

void GfxDeviceMetal::SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                                   const float* unitColors)
{
    if (combiners == nullptr)
        return;
    // Capped at 8, the number of texture units kept here: with 16 combiner units in the caps, a
    // count of 10 becomes 8. Both input arrays must cover the capped count, with four floats per
    // unit in unitColors.
    const int32_t count = std::clamp(combiners->count, 0, std::min(GetGraphicsCaps().maxCombinerUnits, 8));
    for (int32_t unit = 0; unit < count; ++unit)
    {
        // The unit doubles as the sampler index. In this method, textures means the parameter,
        // which hides the device's record map of the same name.
        SetTextureWithParams(unit, unit, textures[unit]);
        MetalTextureUnit& record = textureUnits[unit];
        std::copy(unitColors + unit * 4, unitColors + unit * 4 + 4, record.constantColor);
        record.colorCombiner = combiners->combiners[unit].colorCombiner;
        record.alphaCombiner = combiners->combiners[unit].alphaCombiner;
        record.dimension = static_cast<uint8_t>(textures[unit].flags & 0xf);
    }
    textureUnitCount = count;
    // Units beyond the count must not ask for vertex inputs: a count of 2 clears bits 2 to 7 in
    // both masks.
    for (int32_t unit = count; unit < 8; ++unit)
    {
        unitsNeedingPosition &= ~(1u << unit);
        unitsNeedingNormal &= ~(1u << unit);
    }
}

// Rebuilds both masks from scratch, one bit per unit, so that a unit which no longer needs an
// input loses its bit. Units 0 and 3 needing positions give 0x9.
void GfxDeviceMetal::UpdateUnitMasks()
{
    unitsNeedingPosition = 0;
    unitsNeedingNormal = 0;
    for (int32_t unit = 0; unit < 8; ++unit)
    {
        if (textureUnits[unit].needsPosition)
            unitsNeedingPosition |= 1u << unit;
        if (textureUnits[unit].needsNormal)
            unitsNeedingNormal |= 1u << unit;
    }
}

// [SECTION] RENDER SURFACES

RenderSurfaceBase* GfxDeviceMetal::CreateRenderColorSurface(GpuTextureId id, int32_t width, int32_t height,
                                                            int32_t samples, int32_t dimension, int32_t format,
                                                            uint32_t createFlags)
{
    RenderSurfaceMetal* surface = NewSurfaceRecord(id, width, height, samples, createFlags, true);
    // A placeholder keeps its record but gets no texture, so code using surfaces has to allow for
    // a null texture.
    if (surface->IsPlaceholder())
        return surface;
    const int32_t type = SurfaceTextureType(dimension, surface->samples);
    const int32_t pixelFormat = GetMetalRenderTextureFormat(format, (createFlags & kSurfaceSRGB) != 0);
    const int32_t levels = (createFlags & kSurfaceMipmapped) != 0 ? CalculateMipCount(width, height, 1) : 1;
    surface->texture = NewTexture(type, width, height, 1, pixelFormat, levels, surface->samples);
    // Lets shaders sample the surface through its texture id. A surface with id 0 can be rendered
    // to but has no record to bind by.
    if (id.value != 0 && surface->texture != nullptr)
        SetNativeTexture(id, surface->texture);
    // The single-sample texture that a multisampled pass resolves into. It has the same size and
    // pixel format, and ResolveColorSurface and GrabIntoRenderSurface read the finished pixels
    // from it.
    if (surface->samples > 1)
        surface->secondTexture = NewTexture(mtlkit::MTLTextureType2D, width, height, 1, pixelFormat, levels, 1);
    return surface;
}

RenderSurfaceBase* GfxDeviceMetal::CreateRenderDepthSurface(GpuTextureId id, int32_t width, int32_t height,
                                                            int32_t samples, int32_t dimension, int32_t depthFormat,
                                                            uint32_t createFlags)
{
    RenderSurfaceMetal* surface = NewSurfaceRecord(id, width, height, samples, createFlags, false);
    if (surface->IsPlaceholder() || depthFormat == 0)
        return surface;
    const int32_t type = SurfaceTextureType(dimension, surface->samples);
    // Depth is stored as 32-bit float whatever nonzero depth format is asked for.
    surface->texture = NewTexture(type, width, height, 1, mtlkit::MTLPixelFormatDepth32Float, 1, surface->samples);
    if (id.value != 0 && surface->texture != nullptr)
        SetNativeTexture(id, surface->texture);
    // Format 2 adds stencil as a texture of its own. So secondTexture means stencil on a depth
    // surface and resolve target on a color surface.
    if (depthFormat == 2)
        surface->secondTexture = NewTexture(type, width, height, 1, mtlkit::MTLPixelFormatStencil8, 1, surface->samples);
    return surface;
}

// Clears the active pass's pointers to a surface that is about to be deleted; otherwise they would
// dangle.
void GfxDeviceMetal::ForgetSurface(const RenderSurfaceBase* surface)
{
    for (RenderSurfaceMetal*& color : context.active.colors)
        if (color == surface)
            color = nullptr;
    if (context.active.depth == surface)
        context.active.depth = nullptr;
}

void GfxDeviceMetal::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    // Back buffer surfaces are left alone, and the caller's pointer to them stays set.
    if (surface == nullptr || surface->backBuffer != 0)
        return;
    if (surface->textureID.value != 0)
    {
        DeleteTexture(surface->textureID);
        RemoveNativeTexture(surface->textureID);
    }
    // Has to come before the delete, as it compares the surface with the active attachments.
    ForgetSurface(surface);
    delete static_cast<RenderSurfaceMetal*>(surface);
    surface = nullptr;
}

void GfxDeviceMetal::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (source == nullptr || destination == nullptr)
        return;
    auto& from = *static_cast<RenderSurfaceMetal*>(source);
    auto& into = *static_cast<RenderSurfaceMetal*>(destination);
    // The multisampled pass already resolved into the source's resolve texture.
    if (from.secondTexture == nullptr)
        return;
    // No pixels are copied: both surfaces share one texture afterwards, and the destination's id
    // is pointed at it too, so that binding the id finds the resolved image.
    into.texture = from.secondTexture;
    if (into.textureID.value != 0)
        SetNativeTexture(into.textureID, into.texture);
}

// [SECTION] GRAB

void GfxDeviceMetal::GrabIntoRenderSurface(RenderSurfaceBase* surface, int32_t x, int32_t y, int32_t width,
                                           int32_t height)
{
    // Copies a rectangle of the first active color surface into the top left corner of the given
    // one. Equal pixel formats take a blit on the GPU; different ones go through the CPU. Early
    // returns leave the open pass untouched.
    RenderSurfaceMetal* color0 = context.active.colors[0];
    if (surface == nullptr || context.passState != kMetalPassOpen || color0 == nullptr)
        return;
    auto& destination = *static_cast<RenderSurfaceMetal*>(surface);
    // A multisampled surface is read through its resolve texture, which has the single-sample
    // pixels.
    const std::shared_ptr<mtlkit::MTLTexture>& source = color0->secondTexture != nullptr ? color0->secondTexture : color0->texture;
    if (source == nullptr || destination.texture == nullptr)
        return;
    const int32_t sourceWidth = static_cast<int32_t>(source->width());
    const int32_t sourceHeight = static_cast<int32_t>(source->height());
    // Subtracting the width from the source side avoids the overflow that x + width could cause.
    // In a 100-wide source, a 40-wide rectangle may start at 60 but not at 61.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > sourceWidth - width || y > sourceHeight - height ||
        width > static_cast<int32_t>(destination.texture->width()) ||
        height > static_cast<int32_t>(destination.texture->height()))
    {
        LogDeviceError(FormatString("GrabIntoRenderSurface: the rectangle (%d, %d, %d, %d) is not inside the %dx%d surface",
                                    x, y, width, height, sourceWidth, sourceHeight));
        return;
    }
    // A Metal blit copies raw texels without converting them, so this path requires equal pixel
    // formats.
    if (source->pixelFormat() == destination.texture->pixelFormat())
    {
        for (RenderSurfaceMetal* s : {color0, context.active.depth})
            if (s != nullptr)
                s->loadMode = s->storeDiscard = 0;
        // A command buffer allows one open encoder at a time, so the render encoder must end
        // before the blit encoder is made. The reset leaves no ended encoder behind for SetTexture
        // to use.
        context.encoder->endEncoding();
        context.encoder.reset();
        if (std::shared_ptr<mtlkit::MTLBlitCommandEncoder> blit = context.commandBuffer->blitCommandEncoder())
        {
            blit->copyFromTexture(source, 0, 0, mtlkit::MTLOrigin{static_cast<NSUInteger>(x), static_cast<NSUInteger>(y), 0},
                                  mtlkit::MTLSize{static_cast<NSUInteger>(width), static_cast<NSUInteger>(height), 1},
                                  destination.texture, 0, 0, mtlkit::MTLOrigin{0, 0, 0});
            blit->endEncoding();
        }
    }
    else
    {
        // Looked up first, because a destination without a matching texture format cannot be
        // written from the CPU. For the flip below: with 100 source rows, y 10 and height 30, the
        // read-back rectangle starts at row 60.
        const int32_t destinationFormat = TextureFormatOfPixelFormat(static_cast<int32_t>(destination.texture->pixelFormat()));
        EndEncoderForReadback();
        FinishReadback();
        PixelImage pixels;
        if (destinationFormat < 0)
            LogDeviceError(FormatString("GrabIntoRenderSurface: no conversion into pixel format %d",
                                        static_cast<int>(destination.texture->pixelFormat())));
        // The same texels the blit copies: read-back rectangles count rows from the bottom.
        else if (ReadSurface(*color0, GfxRectInt{x, sourceHeight - y - height, width, height}, pixels,
                             "GrabIntoRenderSurface"))
        {
            // Into the destination's own pixel format, so its bytes mean what its format says.
            PixelImage converted(width, height, destinationFormat);
            converted.View().BlitFrom(pixels.View(), kBlitCopy);
            const NSUInteger rowBytes =
                mtlkit::PixelFormatBytesPerRow(destination.texture->pixelFormat(), static_cast<NSUInteger>(width));
            destination.texture->replaceRegion(mtlkit::MTLRegionMake2D(0, 0, static_cast<NSUInteger>(width),
                                                                       static_cast<NSUInteger>(height)),
                                               0, 0, converted.View().GetPixels(), rowBytes, rowBytes * static_cast<NSUInteger>(height));
        }
    }
    CountRenderTextureGrab();
    // Both paths have ended the render encoder, even when a conversion failed, so the pass has to
    // be opened again. A new Metal encoder inherits no bindings, hence the state is invalidated as
    // well.
    context.passState = kMetalPassPending;
    InvalidateState();
}
