// TexturesGLES30: texture uploads of the OpenGL ES 3.0 device: sized internal formats, compressed data the driver
// lacks decoded on the CPU, two layouts converted, and 3D textures.
#include "gfx/gles/GfxDeviceGLES30.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/gles/TexturesGLES.h"
#include "kits/eagl/GLES2Functions.h"
#include "kits/eagl/GLES3Functions.h"

#include <GLES3/gl3.h>
#include <GLES2/gl2ext.h>

#include <algorithm>
#include <vector>

namespace
{
// The ASTC block sizes 4x4, 5x5, 6x6, 8x8, 10x10 and 12x12 among the KHR format numbers from 0x93B0.
constexpr int32_t kASTCOrder[6] = {0, 2, 4, 7, 11, 13};

// The kind describes a row of the table. The code tests it only against kKindNone, in
// CanUploadFormatES3; how a level is sent is decided by UploadMode.
enum UploadKind : int32_t
{
    kKindNone = 0,
    kKindUncompressed = 1,
    kKindConverted = 2,
    kKindCompressed = 3,
};

// One format as ES 3.0 takes it: the sized internal format says how GL stores the texture, while
// format and type describe the bytes handed over. Unlike in ES 2.0, sRGB changes only the internal
// format.
struct FormatRowES3
{
    int32_t kind = kKindNone;
    GLenum internal = 0;
    GLenum srgbInternal = 0;   // 0: the plain internal format serves every colour space
    GLenum format = 0;
    GLenum type = 0;
    // The format to convert to. It is filled in only for the kKindConverted rows and read only on
    // the conversion paths.
    int32_t fallback = 0;
};

FormatRowES3 GetFormatRowES3(int32_t format)
{
    switch (format)
    {
    // GL_ALPHA has no sized form in ES 3.0, so this row uses the unsized enumerant for both, which
    // ES 3.0 still accepts.
    case 1: return {kKindUncompressed, GL_ALPHA, 0, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 2: return {kKindUncompressed, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 3: return {kKindUncompressed, GL_RGB8, GL_SRGB8, GL_RGB, GL_UNSIGNED_BYTE, 0};
    case 4: return {kKindUncompressed, GL_RGBA8, GL_SRGB8_ALPHA8, GL_RGBA, GL_UNSIGNED_BYTE, 0};
    // The GL fields are zero because this format is never sent itself: the conversion paths look
    // up the row of format 4 and use its enumerants.
    case 5: return {kKindConverted, 0, 0, 0, 0, 4};
    case 6: return {kKindUncompressed, GL_RGBA16F, 0, GL_RGBA, GL_HALF_FLOAT, 0};
    case 7: return {kKindUncompressed, GL_RGB565, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case 8: return {kKindConverted, 0, 0, 0, 0, 3};
    case 9: return {kKindUncompressed, GL_LUMINANCE_ALPHA, 0, GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 10: return {kKindCompressed, GL_COMPRESSED_RGB_S3TC_DXT1_EXT, 0x8C4C, 0, 0, 0};
    case 11: return {kKindCompressed, 0x83F2, 0x8C4E, 0, 0, 0};
    case 12: return {kKindCompressed, 0x83F3, 0x8C4F, 0, 0, 0};
    case 13: return {kKindUncompressed, GL_RGBA4, 0, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    // 32-bit BGRA as the BGRA extension takes it (unsized, as its only internal format); without this row the
    // upload would hand GL zero formats and leave the texture empty without a word.
    case 14: return {kKindUncompressed, GL_BGRA_EXT, 0, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    case 30: return {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
    case 31: return {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0, 0};
    case 32: return {kKindCompressed, GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
    case 33: return {kKindCompressed, GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0, 0};
    // ETC1 data is valid ETC2 RGB data and ES 3.0 drivers have to support ETC2, so format 34
    // shares its enumerant with format 45.
    case 34: return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case 35: return {kKindCompressed, GL_ATC_RGB_AMD, 0, 0, 0, 0};
    case 36: return {kKindCompressed, GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0, 0};
    case 41: return {kKindCompressed, GL_COMPRESSED_R11_EAC, 0, 0, 0, 0};
    case 42: return {kKindCompressed, GL_COMPRESSED_SIGNED_R11_EAC, 0, 0, 0, 0};
    case 43: return {kKindCompressed, GL_COMPRESSED_RG11_EAC, 0, 0, 0, 0};
    case 44: return {kKindCompressed, GL_COMPRESSED_SIGNED_RG11_EAC, 0, 0, 0, 0};
    case 45: return {kKindCompressed, GL_COMPRESSED_RGB8_ETC2, 0, 0, 0, 0};
    case 46: return {kKindCompressed, GL_COMPRESSED_RGB8_PUNCHTHROUGH_ALPHA1_ETC2, 0, 0, 0, 0};
    case 47: return {kKindCompressed, GL_COMPRESSED_RGBA8_ETC2_EAC, 0, 0, 0, 0};
    default: break;
    }
    // Two runs of six formats map to the same six block sizes. Format 50 gives index 2, so 0x93B0
    // + 4 = 0x93B4, the 6x6 block; format 56 gives (56 - 48) % 6 = 2 and the same value.
    if (format >= 48 && format <= 59)
        return {kKindCompressed, static_cast<GLenum>(0x93B0 + kASTCOrder[(format - 48) % 6]), 0, 0, 0, 0};
    // A default row has kind kKindNone, which is what CanUploadFormatES3 looks for.
    return {};
}

// A format without a row would reach GL as zero formats and leave the texture empty without a word: it is
// reported and not uploaded.
bool CanUploadFormatES3(int32_t format)
{
    if (GetFormatRowES3(format).kind != kKindNone)
        return true;
    ErrorString(FormatString("Format not supported: %u!", static_cast<unsigned>(format)).c_str());
    return false;
}

// How the pixels reach GL. It is chosen once per upload, and LevelSenderES3 then treats every
// level the same way.
enum UploadMode : int32_t
{
    kModeDirect = 0,
    kModeCompressed = 1,
    kModeDecompress = 2,
    kModeConvert = 3,
};

UploadMode ChooseUploadModeES3(int32_t format, const GraphicsCaps& caps)
{
    // The range is tested before format is used as an index. The result matters only for
    // compressed formats; uncompressed ones are sent directly or converted without asking the
    // caps.
    const bool supported = format >= 0 && format < kTextureFormatCount && caps.textureFormatSupported[format];
    if (IsCompressedTextureFormat(format))
    {
        if (supported)
            return kModeCompressed;
        ConsolePrintf("WARNING: %s compressed texture format not supported, decompressing!\n",
                      GetCompressionFamilyName(format));
        return kModeDecompress;
    }
    // These two layouts have no matching ES 3.0 pixel format, so their bytes are reordered on the
    // CPU first.
    if (format == kTexFormatARGB32 || format == kTexFormatBGR24)
    {
        ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", format,
                      GetFormatRowES3(format).fallback);
        return kModeConvert;
    }
    return kModeDirect;
}

int32_t PadTo4(int32_t side)
{
    // Rounds up to a multiple of 4, the block side: 1 becomes 4, 5 becomes 8, and 8 stays 8.
    return (side + 3) & ~3;
}

// Sends the levels of one 2D image (or cube face) to the bound target; answers the bytes the GPU holds.
struct LevelSenderES3
{
    // Format, mode and srgb have to be set before the first Send and stay the same for the whole
    // upload. One sender serves all levels and faces, so scratch grows to the largest level and is
    // then reused.
    int32_t format = 0;
    UploadMode mode = kModeDirect;
    bool srgb = false;
    std::vector<uint8_t> scratch;

    // The target's texture has to be bound already, with the unpack alignment at 1 as
    // BindForUpload leaves it. The bytes returned are added up by the caller and passed to
    // RegisterGpuMemory.
    int64_t Send(GLenum target, int32_t level, int32_t width, int32_t height, const uint8_t* data, size_t bytesLeft)
    {
        const FormatRowES3 row = GetFormatRowES3(format);
        switch (mode)
        {
        case kModeDecompress:
        {
            // The decoder gets room for whole blocks: a 5x3 level takes 8 * 4 * 4 = 128 bytes,
            // although only 5x3 pixels are uploaded.
            const size_t padded = static_cast<size_t>(PadTo4(width)) * PadTo4(height) * 4;
            if (scratch.size() < padded)
                scratch.assign(padded, 0);
            // A failed decode is reported, but the level is still defined, so the mip chain keeps
            // all its levels.
            if (!DecompressTextureLevel(format, width, height, data, bytesLeft, scratch.data()))
                ErrorString(FormatString("Decompressing level %d failed!", level).c_str());
            eagl::gl2.TexImage2D(target, level, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, width, height, 0, GL_RGBA,
                                 GL_UNSIGNED_BYTE, scratch.data());
            return static_cast<int64_t>(padded);
        }
        case kModeCompressed:
        {
            // Formats without an sRGB variant are stored under their plain internal format even
            // when sRGB is asked for.
            const GLenum internal = srgb && row.srgbInternal != 0 ? row.srgbInternal : row.internal;
            const int32_t size = CalculateImageSize(width, height, format);
            eagl::gl2.CompressedTexImage2D(target, level, internal, width, height, 0, size, data);
            return size;
        }
        case kModeConvert:
        {
            // The fallback's row supplies the GL enumerants, since the source format's own row
            // holds zeros there.
            const FormatRowES3 to = GetFormatRowES3(row.fallback);
            const size_t needed = static_cast<size_t>(CalculateImageSize(width, height, row.fallback));
            if (scratch.size() < needed)
                scratch.resize(needed);
            ConvertTextureLevel(format, row.fallback, width, height, data, scratch.data());
            eagl::gl2.TexImage2D(target, level, static_cast<GLint>(to.internal), width, height, 0, to.format, to.type,
                                 scratch.data());
            return static_cast<int64_t>(needed);
        }
        case kModeDirect:
        default:
        {
            const GLenum internal = srgb && row.srgbInternal != 0 ? row.srgbInternal : row.internal;
            eagl::gl2.TexImage2D(target, level, static_cast<GLint>(internal), width, height, 0, row.format, row.type,
                                 data);
            return CalculateImageSize(width, height, format);
        }
        }
    }
};
} // namespace

void GfxDeviceGLES30::UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image)
{
    // Tested before any name is created, so a format without a row leaves the texture as it was.
    if (!CanUploadFormatES3(image.format))
        return;
    LevelSenderES3 sender;
    sender.format = image.format;
    sender.mode = ChooseUploadModeES3(image.format, caps);
    sender.srgb = image.colorSpace == 1 || image.colorSpace == 2;
    bool existed = false;
    FindOrCreateTextureName(texture, existed);
    BindForUpload(texture, dimension);
    const int32_t mipCount = std::max(image.mipCount, 1);
    // The clamp leaves at least one level to upload, even when the skip count exceeds the mip
    // count.
    const int32_t skip = std::clamp(image.skipMipCount, 0, mipCount - 1);
    size_t offset = 0;
    // Skipped levels are still in the data, so their sizes are added up to find the first one
    // wanted. For a 256x256 image and a skip of 2, the 256 and 128 levels are stepped over and the
    // upload starts at 64x64.
    for (int32_t level = 0; level < skip; ++level)
        offset += static_cast<size_t>(
            CalculateImageSize(std::max(image.width >> level, 1), std::max(image.height >> level, 1), image.format));
    int32_t width = std::max(image.width >> skip, 1);
    int32_t height = std::max(image.height >> skip, 1);
    const int32_t levels = mipCount - skip;
    int64_t bytes = 0;
    // GL levels are numbered from 0 whatever was skipped. Without data no level is sent and 0
    // bytes are registered.
    for (int32_t level = 0; level < levels && image.data != nullptr; ++level)
    {
        const size_t levelBytes = static_cast<size_t>(CalculateImageSize(width, height, image.format));
        bytes += sender.Send(GL_TEXTURE_2D, level, width, height, image.data + offset,
                             TextureBytesLeft(image.dataSizeBytes, offset, levelBytes));
        offset += levelBytes;
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    // Nine levels with a skip of 2 leave seven, so the maximum level is 6. GL's default of 1000
    // would make a chain that stops before 1x1 incomplete for mipmapped filters. This has to run
    // while the texture is still bound.
    eagl::gl2.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, levels - 1);
    RegisterGpuMemory(texture, bytes);
}

void GfxDeviceGLES30::UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes,
                                             int32_t mip, const GfxRectInt& rect, int32_t format, int32_t colorSpace)
{
    // Without a GL name the bind below changes nothing, and the rectangle would land in whatever texture unit 0
    // holds.
    if (data == nullptr || GetNativeTextureID(texture) == 0 || !CanUploadFormatES3(format))
        return;
    // The choice depends only on the format and the caps, so it agrees with the one made for the
    // full upload and the rectangle fits the storage.
    const UploadMode mode = ChooseUploadModeES3(format, caps);
    BindForUpload(texture, 2);
    const FormatRowES3 row = GetFormatRowES3(format);
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    std::vector<uint8_t> scratch;
    switch (mode)
    {
    case kModeCompressed:
        // GL wants the very internal format the level was created with, so colorSpace has to be
        // the one used in the full upload. The rectangle also has to follow the format's block
        // grid.
        eagl::gl2.CompressedTexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height,
                                          srgb && row.srgbInternal != 0 ? row.srgbInternal : row.internal,
                                          CalculateImageSize(rect.width, rect.height, format), data);
        break;
    case kModeDecompress:
        // Sized in whole blocks, as in LevelSenderES3::Send, and cleared to zero so that anything
        // the decoder doesn't write is uploaded as zeros.
        scratch.assign(static_cast<size_t>(PadTo4(rect.width)) * PadTo4(rect.height) * 4, 0);
        if (!DecompressTextureLevel(format, rect.width, rect.height, data,
                                    TextureBytesLeft(sizeBytes, 0,
                                                     static_cast<size_t>(
                                                         CalculateImageSize(rect.width, rect.height, format))),
                                    scratch.data()))
            ErrorString("Decompressing texture data failed!");
        // GL_RGBA with unsigned bytes is right for both GL_RGBA8 and GL_SRGB8_ALPHA8 storage, so
        // colorSpace plays no part here.
        eagl::gl2.TexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height, GL_RGBA,
                                GL_UNSIGNED_BYTE, scratch.data());
        break;
    case kModeConvert:
    {
        // The texture was created with the fallback's formats, so the rectangle has to be
        // converted the same way before it is sent.
        const FormatRowES3 to = GetFormatRowES3(row.fallback);
        scratch.resize(static_cast<size_t>(CalculateImageSize(rect.width, rect.height, row.fallback)));
        ConvertTextureLevel(format, row.fallback, rect.width, rect.height, data, scratch.data());
        eagl::gl2.TexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height, to.format, to.type,
                                scratch.data());
        break;
    }
    case kModeDirect:
    default:
        eagl::gl2.TexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height, row.format, row.type,
                                data);
        break;
    }
}

void GfxDeviceGLES30::UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image)
{
    if (!CanUploadFormatES3(image.format))
        return;
    LevelSenderES3 sender;
    sender.format = image.format;
    sender.mode = ChooseUploadModeES3(image.format, caps);
    sender.srgb = image.colorSpace == 1 || image.colorSpace == 2;
    bool existed = false;
    FindOrCreateTextureName(texture, existed);
    BindForUpload(texture, 4);
    const int32_t mipCount = std::max(image.mipCount, 1);
    size_t offset = 0;
    int64_t bytes = 0;
    // Faces follow one another in the data, each with its full mip chain, so offset is never reset
    // between them. The face index is added to POSITIVE_X because the six targets are consecutive.
    for (int32_t face = 0; face < 6 && image.data != nullptr; ++face)
    {
        int32_t size = image.width;
        for (int32_t level = 0; level < mipCount; ++level)
        {
            const size_t levelBytes = static_cast<size_t>(CalculateImageSize(size, size, image.format));
            bytes += sender.Send(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level, size, size,
                                 image.data + offset, TextureBytesLeft(image.dataSizeBytes, offset, levelBytes));
            offset += levelBytes;
            size = std::max(size / 2, 1);
        }
    }
    // The limit is set once on the cube map as a whole, since the maximum level is a property of
    // the texture and not of a face.
    eagl::gl2.TexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    RegisterGpuMemory(texture, bytes);
}

void GfxDeviceGLES30::UploadTexture3D(GpuTextureId texture, const GfxTextureUpload& image)
{
    if (!CanUploadFormatES3(image.format))
        return;
    const FormatRowES3 row = GetFormatRowES3(image.format);
    // The same two layouts that ChooseUploadModeES3 converts. The test is repeated here because
    // volumes don't go through LevelSenderES3.
    const bool convert = image.format == kTexFormatARGB32 || image.format == kTexFormatBGR24;
    if (convert)
        ConsolePrintf("WARNING: no native support for texture format %d, converting to %d!\n", image.format,
                      row.fallback);
    bool existed = false;
    FindOrCreateTextureName(texture, existed);
    BindForUpload(texture, 3);
    if (IsCompressedTextureFormat(image.format))
    {
        ErrorString("Compressed 3D textures are not supported!");
        return;
    }
    const int32_t mipCount = std::max(image.mipCount, 1);
    const int32_t sendFormat = convert ? row.fallback : image.format;
    // From here on the enumerants come from the format actually sent, which is the fallback when
    // converting and the image's own format otherwise.
    const FormatRowES3 send = GetFormatRowES3(sendFormat);
    std::vector<uint8_t> scratch;
    // Room for all converted slices of level 0. Later levels are never larger, so the buffer
    // needn't grow in the loop.
    if (convert)
        scratch.resize(static_cast<size_t>(CalculateImageSize(image.width, image.height, sendFormat)) *
                       std::max(image.depth, 1));
    int32_t width = image.width;
    int32_t height = image.height;
    int32_t depth = std::max(image.depth, 1);
    size_t offset = 0;
    int64_t bytes = 0;
    for (int32_t level = 0; level < mipCount && image.data != nullptr; ++level)
    {
        const size_t sliceBytes = static_cast<size_t>(CalculateImageSize(width, height, image.format));
        const uint8_t* pixels = image.data + offset;
        if (convert)
        {
            const size_t outSlice = static_cast<size_t>(CalculateImageSize(width, height, sendFormat));
            // ConvertTextureLevel handles one 2D image, so a volume is converted slice by slice.
            // The source and destination steps differ because the formats may have different pixel
            // sizes.
            for (int32_t slice = 0; slice < depth; ++slice)
                ConvertTextureLevel(image.format, sendFormat, width, height, pixels + slice * sliceBytes,
                                    scratch.data() + slice * outSlice);
            pixels = scratch.data();
        }
        eagl::gl3.TexImage3D(GL_TEXTURE_3D, level, static_cast<GLint>(send.internal), width, height, depth, 0,
                             send.format, send.type, pixels);
        bytes += static_cast<int64_t>(CalculateImageSize(width, height, sendFormat)) * depth;
        // A level is depth slices long: with 64-byte slices and a depth of 4, the next level
        // starts 256 bytes further on.
        offset += sliceBytes * static_cast<size_t>(depth);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
        // Depth halves along with the other sides, unlike in an array texture: 64x64x16 is
        // followed by 32x32x8, and no side goes below 1.
        depth = std::max(depth / 2, 1);
    }
    eagl::gl2.TexParameteri(GL_TEXTURE_3D, GL_TEXTURE_MAX_LEVEL, mipCount - 1);
    RegisterGpuMemory(texture, bytes);
}

bool GfxDeviceGLES30::ReadbackIntoImage(const PixelImageView& image, int32_t x, int32_t y, int32_t width,
                                        int32_t height, int32_t destX, int32_t destY)
{
    if (width <= 0 || height <= 0 || image.GetPixels() == nullptr)
        return false;
    const GfxRectInt rect{x, y, width, height};
    // Pixels can be read straight into the image only if its rows are exactly as long as the ones
    // read, with no padding. Then destY alone fixes the start: row 10 of a 64-pixel-wide image
    // begins at byte 2560.
    if (image.GetFormat() == kTexFormatRGBA32 && destX == 0 && image.GetRowBytes() == 4 * width && destY >= 0 &&
        destY + height <= image.GetHeight())
        return ReadbackPixels(rect, image.GetPixels() + static_cast<size_t>(destY) * image.GetRowBytes());
    // Everything else is read as RGBA into a zeroed buffer first, and BlitAt then places it and
    // converts it to the image's format.
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4, 0);
    const bool read = ReadbackPixels(rect, rgba.data());
    const PixelImageView source(width, height, width * 4, kTexFormatRGBA32, rgba.data());
    image.BlitAt(destX, destY, source);
    // The blit is done whatever the read answered, so a false result doesn't mean the image was
    // left untouched.
    return read;
}
