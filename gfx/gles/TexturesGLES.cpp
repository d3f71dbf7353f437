// TexturesGLES: texture uploads, sampling parameters, deletion and combiners of the OpenGL ES 2.0 device; the 3.0
// device shares the binding, parameter, deletion and combiner paths and has its own uploads (TexturesGLES30.cpp).
#include "gfx/gles/TexturesGLES.h"

#include "core/ImageBlitter.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/FormatString.h"
#include "core/TextureDecompression.h"
#include "core/TextureFormat.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/ShaderCombinerDesc.h"
#include "gfx/gles/FixedFunctionGLES.h"
#include "gfx/gles/GfxDeviceGLES.h"
#include "kits/eagl/GLES2Functions.h"

#include <GLES2/gl2ext.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr GLenum kMaxLevelApple = 0x813D;       // GL_TEXTURE_MAX_LEVEL_APPLE
constexpr GLenum kMaxAnisotropy = 0x84FE;       // GL_TEXTURE_MAX_ANISOTROPY_EXT
// GetFormatRowES3 writes these three sRGB S3TC values as literals, so a change here has to be made
// there as well.
constexpr GLenum kSRGBDXT1 = 0x8C4C;
constexpr GLenum kSRGBDXT3 = 0x8C4E;
constexpr GLenum kSRGBDXT5 = 0x8C4F;
// The OES extension's half-float type has a different value from the core GL_HALF_FLOAT that the
// ES 3.0 table uses. The two can't be swapped between the tables.
constexpr GLenum kHalfFloatOES = 0x8D61;
// With the ES 2.0 sRGB extension the sRGB enumerant is both the internal format and the pixel
// format. That is why one srgbFormat per row is enough here, while the ES 3.0 table keeps the two
// apart.
constexpr GLenum kSRGB = 0x8C40;                // GL_SRGB_EXT
constexpr GLenum kSRGBAlpha = 0x8C42;           // GL_SRGB_ALPHA_EXT
// Infinity can't be mistaken for a finite bias. Binds made for uploads and parameters pass it,
// while SetTextureCombinersThreadable passes the bias of its TextureBinding.
constexpr float kKeepMipBias = std::numeric_limits<float>::infinity();

// GL format, sRGB GL format, GL type and the format used instead when the driver lacks this one (0: format 4).
struct FormatRowES2
{
    // Zero means the format has no GL form on this device. ChooseUploadFormatES2 then moves on to
    // the fallback, and SendLevelES2 refuses to send.
    GLenum format = 0;
    GLenum srgbFormat = 0;
    // Stays 0 in the compressed rows, because glCompressedTexImage2D takes a byte count and no
    // pixel type.
    GLenum type = 0;
    int32_t fallback = 0;
};

// The single source of GL enumerants for the ES 2.0 uploads and for the direct path of
// ReadbackIntoImage. A row added here takes effect only if caps.textureFormatSupported is also set
// for that format, since ChooseUploadFormatES2 asks for both.
FormatRowES2 GetFormatRowES2(int32_t format)
{
    switch (format)
    {
    case 1: return {GL_ALPHA, GL_ALPHA, GL_UNSIGNED_BYTE, 0};
    case 2: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 3: return {GL_RGB, kSRGB, GL_UNSIGNED_BYTE, 0};
    case 4: return {GL_RGBA, kSRGBAlpha, GL_UNSIGNED_BYTE, 0};
    case 5: return {0, 0, 0, 4};
    // Rows with zero GL fields exist only for their last number: data in format 5 is converted to
    // 4, format 8 to 3 and format 9 to 1.
    case 6: return {GL_RGBA, kSRGBAlpha, kHalfFloatOES, 4};
    case 7: return {GL_RGB, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 0};
    case 8: return {0, 0, 0, 3};
    case 9: return {0, 0, 0, 1};
    case 10: return {GL_COMPRESSED_RGB_S3TC_DXT1_EXT, kSRGBDXT1, 0, 0};
    case 11: return {0x83F2, kSRGBDXT3, 0, 0};   // GL_COMPRESSED_RGBA_S3TC_DXT3_EXT
    case 12: return {0x83F3, kSRGBDXT5, 0, 0};   // GL_COMPRESSED_RGBA_S3TC_DXT5_EXT
    case 13: return {GL_RGBA, GL_RGBA, GL_UNSIGNED_SHORT_4_4_4_4, 0};
    case 14: return {GL_BGRA_EXT, GL_BGRA_EXT, GL_UNSIGNED_BYTE, 0};
    case 30: return {GL_COMPRESSED_RGB_PVRTC_2BPPV1_IMG, 0, 0, 0};
    case 31: return {GL_COMPRESSED_RGBA_PVRTC_2BPPV1_IMG, 0, 0, 0};
    case 32: return {GL_COMPRESSED_RGB_PVRTC_4BPPV1_IMG, 0, 0, 0};
    case 33: return {GL_COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 0, 0, 0};
    case 34: return {GL_ETC1_RGB8_OES, 0, 0, 0};
    case 35: return {GL_ATC_RGB_AMD, 0, 0, 0};
    case 36: return {GL_ATC_RGBA_INTERPOLATED_ALPHA_AMD, 0, 0, 0};
    // Unknown numbers get no GL format and fall back to 4, so ChooseUploadFormatES2 has a target
    // for them too.
    default: return {0, 0, 0, 4};
    }
}

bool IsCompressedES2(int32_t format)
{
    // Formats 38 to 40 count as compressed here on top of the shared test. They have no row in
    // GetFormatRowES2, so they end up decoded to format 4.
    return IsCompressedTextureFormat(format) || (format >= 38 && format <= 40);
}

// Bytes of one compressed level as the driver counts them.
int32_t CompressedImageSizeES2(int32_t format, int32_t width, int32_t height)
{
    // Partial blocks count as whole ones: a 10x6 level has 3 * 2 = 6 blocks, which makes 48 bytes
    // at 8 bytes a block and 96 at 16.
    const int32_t blocks = ((width + 3) / 4) * ((height + 3) / 4);
    switch (format)
    {
    case 10: case 34: case 35: return blocks * 8;
    case 11: case 12: case 36: return blocks * 16;
    // PVRTC has a minimum data size, so small levels are rounded up. An 8x4 level at 2 bits per
    // pixel gives (8 * 32 + 7) / 8 = 32 bytes, and a 64x64 level gives 64 * 128 / 8 = 1024. The
    // driver rejects a compressed upload whose byte count differs from its own.
    case 30: case 31: return (std::max(height, 8) * (width < 16 ? 32 : 2 * width) + 7) / 8;
    case 32: case 33: return (std::max(height, 8) * (width < 8 ? 32 : 4 * width) + 7) / 8;
    default: return CalculateImageSize(width, height, format);
    }
}

// What a source format becomes on its way to GL. LevelPreparer uses it to make the pixels and
// SendLevelES2 to pick the enumerants, so both have to be given the same choice.
struct UploadChoice
{
    int32_t format = 0;
    // True when the source is compressed and has to be decoded on the CPU. A format that differs
    // from the source while this is false means a plain pixel conversion.
    bool decompress = false;
};

UploadChoice ChooseUploadFormatES2(int32_t source, const GraphicsCaps& caps)
{
    const FormatRowES2 row = GetFormatRowES2(source);
    // The range test has to come first, because source indexes the support table directly.
    const bool supported = source >= 0 && source < kTextureFormatCount && caps.textureFormatSupported[source];
    if (row.format != 0 && supported)
        return {source, false};
    UploadChoice choice;
    // Only reached when the source can't be sent as it is. Compressed sources are decoded, the
    // rest are converted to the fallback.
    choice.decompress = IsCompressedES2(source);
    if (choice.decompress)
    {
        if (source >= 30 && source <= 33)
            ConsolePrintf("WARNING: PVRTC texture format is not supported, decompressing texture\n");
        else if (source >= 10 && source <= 12)
            ConsolePrintf("WARNING: DXT texture format is not supported, decompressing texture\n");
        else if (source == 34)
            ConsolePrintf("WARNING: ETC texture format is not supported, decompressing texture\n");
        else if (source == 35 || source == 36)
            ConsolePrintf("WARNING: ATC texture format is not supported, decompressing texture\n");
    }
    // A fallback of 0 means format 4, the RGBA layout DecompressTextureLevel writes, so decoded
    // S3TC, PVRTC, ETC1 and ATC data needs no second conversion. For example, an unsupported
    // format 1 has fallback 0 and is converted to 4, while format 8 goes to 3.
    choice.format = row.fallback == 0 ? 4 : row.fallback;
    return choice;
}

// One level sent to the bound texture target; false when the format has no GL form (reported).
bool SendLevelES2(GLenum target, int32_t level, int32_t uploadFormat, bool compressedNative, bool srgb, int32_t width,
                  int32_t height, const uint8_t* pixels)
{
    const FormatRowES2 row = GetFormatRowES2(uploadFormat);
    const GLenum glFormat = srgb ? row.srgbFormat : row.format;
    if (glFormat == 0)
    {
        ErrorString(FormatString("Format not supported: %u!", static_cast<unsigned>(uploadFormat)).c_str());
        return false;
    }
    if (compressedNative)
    {
        // The size is worked out from the format and dimensions and not from the bytes the caller
        // has, because GL demands the exact size of the level.
        eagl::gl2.CompressedTexImage2D(target, level, glFormat, width, height, 0,
                                       CompressedImageSizeES2(uploadFormat, width, height), pixels);
        return true;
    }
    // The BGRA extension samples 32-bit BGRA data stored under the plain RGBA internal format.
    const GLint internal = uploadFormat == kTexFormatBGRA32 ? GL_RGBA : static_cast<GLint>(glFormat);
    // In ES 2.0 the internal format is unsized and has to match the pixel format, so glFormat
    // serves as both except in the BGRA case above.
    eagl::gl2.TexImage2D(target, level, internal, width, height, 0, glFormat, row.type, pixels);
    return true;
}

// Prepares the pixels of one level for sending: decoded, converted, or the source itself.
class LevelPreparer
{
public:
    LevelPreparer(int32_t sourceFormat, const UploadChoice& choice) : source(sourceFormat), upload(choice) {}

    // The result points either into scratch or at data itself. Scratch is overwritten by the next
    // call and freed with the preparer, so each level has to be sent before the next one is
    // prepared. The caller's data is never written to.
    const uint8_t* Prepare(const uint8_t* data, size_t bytesLeft, int32_t width, int32_t height)
    {
        if (upload.decompress)
        {
            // One block, sized at the first (largest) level, serves every level.
            const size_t needed = static_cast<size_t>(std::max(4, width)) * std::max(4, height) * 4;
            // A 256x256 first level allocates 262144 bytes. The 2x1 level further down needs 4 * 4
            // * 4 = 64, because sides are counted as at least 4 to leave room for a whole decoded
            // block, and it reuses the same memory.
            if (scratch.size() < needed)
                scratch.assign(needed, 0);
            DecompressTextureLevel(source, width, height, data, bytesLeft, scratch.data());
            if (source == kTexFormatDXT3 || source == kTexFormatDXT5)
            {
                ConsolePrintf("swapping DXT channels\n");
                for (size_t pixel = 0; pixel < static_cast<size_t>(width) * height; ++pixel)
                    std::reverse(scratch.data() + pixel * 4, scratch.data() + pixel * 4 + 4);
            }
            return scratch.data();
        }
        if (upload.format != source)
        {
            // The buffer is sized for the destination format, which may need more bytes per pixel
            // than the source.
            const size_t needed = static_cast<size_t>(CalculateImageSize(width, height, upload.format));
            if (scratch.size() < needed)
                scratch.resize(needed);
            ConvertTextureLevel(source, upload.format, width, height, data, scratch.data());
            return scratch.data();
        }
        // Nothing to change: GL reads straight from the caller's memory, with no copy made here.
        return data;
    }

private:
    int32_t source;
    UploadChoice upload;
    // Kept between calls so that a mip chain allocates once, at its largest level, and not once
    // per level.
    std::vector<uint8_t> scratch;
};
} // namespace

bool DecompressTextureLevel(int32_t format, int32_t width, int32_t height, const uint8_t* source, size_t sourceBytes,
                            uint8_t* destination)
{
    const int32_t decoded = format == kTexFormatETC1_RGB4 ? kTexFormatETC2_RGB4 : format;
    return DecompressNativeTextureFormat(decoded, width, height, source, sourceBytes, width, height, destination);
}

void ConvertTextureLevel(int32_t sourceFormat, int32_t destinationFormat, int32_t width, int32_t height,
                         const uint8_t* source, uint8_t* destination)
{
    BlitImage from;
    // Init takes a writable pointer, hence the const_cast. This view is only handed to BlitImages
    // as the image to read from.
    from.Init(width, height, GetRowBytes(width, sourceFormat), GetPixelFormatDesc(sourceFormat),
              const_cast<uint8_t*>(source));
    BlitImage to;
    // The destination rows have no padding, so the caller's buffer needs CalculateImageSize(width,
    // height, destinationFormat) bytes.
    to.Init(width, height, GetRowBytes(width, destinationFormat), GetPixelFormatDesc(destinationFormat), destination);
    BlitImages(to, from, kBlitCopy);
}

size_t TextureBytesLeft(int32_t dataSizeBytes, size_t offset, size_t levelBytes)
{
    // With a stated size of 100, offset 80 leaves 20 bytes and offset 120 leaves 0, so the
    // subtraction never wraps around. With a size of 0 the answer is simply levelBytes.
    if (dataSizeBytes <= 0)
        return levelBytes;
    return offset < static_cast<size_t>(dataSizeBytes) ? static_cast<size_t>(dataSizeBytes) - offset : 0;
}

// [SECTION] NAMES AND BINDING

uint32_t GfxDeviceGLES::FindOrCreateTextureName(GpuTextureId texture, bool& outExisted)
{
    uint32_t name = GetNativeTextureID(texture);
    // GL never hands out 0 as a texture name, so 0 can stand for a texture that has no name yet.
    outExisted = name != 0;
    if (name == 0)
    {
        eagl::gl2.GenTextures(1, &name);
        // Registered at once, so that the next lookup of this id finds the same name and doesn't
        // generate a second one.
        RegisterNativeTexture(texture, name);
    }
    return name;
}

void GfxDeviceGLES::FindOrCreateNameForUpload(GpuTextureId texture)
{
    bool existed = false;
    FindOrCreateTextureName(texture, existed);
    // A name created just now can't be read by any queued draw, so only reused ones need the wait.
    // The flag limits the costly glFinish to the first reuse after it was last cleared.
    if (existed && !isES3 && caps.finishOnTextureReuse && !finishedForTextureReuse)
    {
        // Drivers with this flag corrupt a texture that queued draws still read when it is replaced: once a frame
        // the queue is drained first.
        eagl::gl2.Finish();
        finishedForTextureReuse = true;
    }
}

void GfxDeviceGLES::BindForUpload(GpuTextureId texture, int32_t dimension)
{
    // Uploads go through fragment unit 0. The texture needs its GL name before this call, which is
    // why the upload methods call FindOrCreateNameForUpload or FindOrCreateTextureName first.
    SetTexture(kShaderStageFragment, 0, 0, texture, dimension, kKeepMipBias);
    // Source rows are tightly packed, while GL's default alignment is 4. A row of three RGB24
    // pixels is 9 bytes; with the default, GL would step 12 bytes per row and skew the image.
    eagl::gl2.PixelStorei(GL_UNPACK_ALIGNMENT, 1);
}

// [SECTION] UPLOADS (ES 2.0)

void GfxDeviceGLES::UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image)
{
    if (dimension != 2)
    {
        ErrorString(FormatString("Incorrect texture dimension! (dimension = %d)", dimension).c_str());
        return;
    }
    const UploadChoice choice = ChooseUploadFormatES2(image.format, caps);
    // The old size is taken off the memory books before the replacement is registered at the end,
    // so a texture uploaded twice isn't counted twice.
    UnregisterGpuMemory(texture);
    FindOrCreateNameForUpload(texture);
    BindForUpload(texture, 2);
    const int32_t mipCount = std::max(image.mipCount, 1);
    // Mipmapped sampling needs a complete chain down to 1x1 unless the maximum level says where it
    // ends.
    if (caps.hasTextureMaxLevel)
        eagl::gl2.TexParameteri(GL_TEXTURE_2D, kMaxLevelApple, mipCount - 1);

    const bool srgb = image.colorSpace == 1 || image.colorSpace == 2;
    const bool compressedNative = !choice.decompress && IsCompressedES2(choice.format);
    // At least one level survives: with 5 levels and a skip of 7, the skip becomes 4 and the last
    // level is still sent.
    const int32_t skip = std::clamp(image.skipMipCount, 0, mipCount - 1);
    LevelPreparer preparer(image.format, choice);
    int32_t width = image.width;
    int32_t height = image.height;
    size_t offset = 0;
    int64_t sourceBytes = 0;
    int32_t glLevel = 0;
    bool failed = false;
    for (int32_t level = 0; level < mipCount; ++level)
    {
        const size_t levelBytes = static_cast<size_t>(CalculateImageSize(width, height, image.format));
        // Levels too large for the driver are passed over like skipped ones. With a limit of 2048,
        // a 4096x4096 image starts at its 2048x2048 level, which becomes GL level 0 because
        // glLevel counts only the levels handed to SendLevelES2.
        const bool passOver = level < skip || width > caps.maxTextureSize || height > caps.maxTextureSize;
        if (!passOver && !failed && image.data != nullptr)
        {
            const uint8_t* pixels = preparer.Prepare(image.data + offset,
                                                     TextureBytesLeft(image.dataSizeBytes, offset, levelBytes),
                                                     width, height);
            // After one refusal the remaining levels are not tried, so the error is reported once
            // and not per level.
            failed = !SendLevelES2(GL_TEXTURE_2D, glLevel, choice.format, compressedNative, srgb, width, height,
                                   pixels);
            ++glLevel;
        }
        // The offset moves on for passed-over levels too, since their bytes are still in the
        // source data and later levels lie behind them.
        offset += levelBytes;
        sourceBytes += static_cast<int64_t>(levelBytes);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    // The registered figure is the size of the source data over all levels, in the source format.
    // It is not the size of what was sent to GL.
    RegisterGpuMemory(texture, sourceBytes);
}

void GfxDeviceGLES::UploadTextureSubData2D(GpuTextureId texture, const uint8_t* data, int32_t sizeBytes,
                                             int32_t mip, const GfxRectInt& rect, int32_t format, int32_t colorSpace)
{
    // A rectangle can only go into a texture that already has storage, so no name is created here,
    // unlike in the full uploads.
    if (GetNativeTextureID(texture) == 0 || data == nullptr)
        return;
    BindForUpload(texture, 2);
    // The same choice as in the full upload, so the rectangle arrives in the format the texture
    // was stored in.
    const UploadChoice choice = ChooseUploadFormatES2(format, caps);
    const FormatRowES2 row = GetFormatRowES2(choice.format);
    const bool srgb = colorSpace == 1 || colorSpace == 2;
    if (!choice.decompress && IsCompressedES2(choice.format))
    {
        eagl::gl2.CompressedTexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height, row.format,
                                          CompressedImageSizeES2(format, rect.width, rect.height), data);
        return;
    }
    std::vector<uint8_t> converted;
    const uint8_t* pixels = data;
    if (choice.decompress)
    {
        // Compressed bytes must never be read as the much larger RGBA rectangle.
        LevelPreparer preparer(format, choice);
        const size_t levelBytes = static_cast<size_t>(CalculateImageSize(rect.width, rect.height, format));
        pixels = preparer.Prepare(data, TextureBytesLeft(sizeBytes, 0, levelBytes), rect.width, rect.height);
        eagl::gl2.TexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height, GL_RGBA,
                                GL_UNSIGNED_BYTE, pixels);
        return;
    }
    if (choice.format != format)
    {
        converted.resize(static_cast<size_t>(CalculateImageSize(rect.width, rect.height, choice.format)));
        ConvertTextureLevel(format, choice.format, rect.width, rect.height, data, converted.data());
        pixels = converted.data();
    }
    // GL requires the pixel format to agree with the one the level was created with, so colorSpace
    // has to match that of the full upload.
    eagl::gl2.TexSubImage2D(GL_TEXTURE_2D, mip, rect.x, rect.y, rect.width, rect.height,
                            srgb ? row.srgbFormat : row.format, row.type, pixels);
}

void GfxDeviceGLES::UploadTextureCube(GpuTextureId texture, const GfxTextureUpload& image)
{
    const UploadChoice choice = ChooseUploadFormatES2(image.format, caps);
    UnregisterGpuMemory(texture);
    FindOrCreateNameForUpload(texture);
    BindForUpload(texture, 4);
    const bool srgb = image.colorSpace == 1 || image.colorSpace == 2;
    const bool compressedNative = !choice.decompress && IsCompressedES2(choice.format);
    const int32_t mipCount = std::max(image.mipCount, 1);
    LevelPreparer preparer(image.format, choice);
    size_t offset = 0;
    bool failed = false;
    // The data holds face after face, each with its whole mip chain. The size starts again for
    // each face, but the offset runs on through all six and ends as the total that gets
    // registered.
    for (int32_t face = 0; face < 6; ++face)
    {
        int32_t size = image.width;
        for (int32_t level = 0; level < mipCount; ++level)
        {
            const size_t levelBytes = static_cast<size_t>(CalculateImageSize(size, size, image.format));
            if (!failed && image.data != nullptr)
            {
                const uint8_t* pixels = preparer.Prepare(
                    image.data + offset, TextureBytesLeft(image.dataSizeBytes, offset, levelBytes), size, size);
                // The six face targets are consecutive enumerants from POSITIVE_X, so the face
                // index can be added. Faces are square and only image.width is used.
                failed = !SendLevelES2(GL_TEXTURE_CUBE_MAP_POSITIVE_X + static_cast<GLenum>(face), level,
                                       choice.format, compressedNative, srgb, size, size, pixels);
            }
            offset += levelBytes;
            size = std::max(size / 2, 1);
        }
    }
    RegisterGpuMemory(texture, static_cast<int64_t>(offset));
}

// [SECTION] SAMPLING PARAMETERS AND DELETION

void GfxDeviceGLES::SetTextureParams(GpuTextureId texture, int32_t dimension, int32_t filter, int32_t wrap,
                                       int32_t anisotropy, bool hasMips)
{
    bool existed = false;
    // The name is created if needed, so parameters can be set before the first upload; they belong
    // to the texture object and survive the upload.
    FindOrCreateTextureName(texture, existed);
    SetTexture(kShaderStageFragment, 0, 0, texture, dimension, kKeepMipBias);
    const GLenum target = dimension == 4 ? GL_TEXTURE_CUBE_MAP : dimension == 3 ? GLenum(GL_TEXTURE_3D_OES)
                                                                                : GLenum(GL_TEXTURE_2D);
    if (caps.hasAnisotropicFilter)
        eagl::gl2.TexParameterf(target, kMaxAnisotropy,
                                static_cast<float>(std::min(anisotropy, caps.maxAnisotropy)));
    const GLint glWrap = wrap == 1 ? GL_CLAMP_TO_EDGE : GL_REPEAT;
    eagl::gl2.TexParameteri(target, GL_TEXTURE_WRAP_S, glWrap);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_WRAP_T, glWrap);
    if (filter == 2 && !hasMips)
        filter = 1;
    const GLint magnify = filter != 0 ? GL_LINEAR : GL_NEAREST;
    static const GLint kMipMinify[] = {GL_NEAREST_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_NEAREST, GL_LINEAR_MIPMAP_LINEAR};
    // A mipmap filter on a texture without mips would make it incomplete, and it would sample as
    // black. So filter 2 without mips gives GL_LINEAR both ways, while filter 1 with mips gives
    // GL_LINEAR_MIPMAP_NEAREST for minifying.
    const GLint minify = hasMips ? kMipMinify[std::clamp(filter, 0, 2)] : magnify;
    eagl::gl2.TexParameteri(target, GL_TEXTURE_MAG_FILTER, magnify);
    eagl::gl2.TexParameteri(target, GL_TEXTURE_MIN_FILTER, minify);
    if (!isES3)
        SetTexture(kShaderStageFragment, 0, 0, GpuTextureId{0}, 2, kKeepMipBias);
}

void GfxDeviceGLES::DeleteTexture(GpuTextureId texture)
{
    const uint32_t name = GetNativeTextureID(texture);
    if (name == 0)
        return;
    // The lookup above has to come before ForgetNativeTexture, since the name is needed both for
    // the GL call and for the search through the units.
    UnregisterGpuMemory(texture);
    eagl::gl2.DeleteTextures(1, &name);
    // GL may hand the name out again at once: no unit may believe it still holds it.
    const int32_t units = std::min(caps.maxCombinerUnits, 8);
    for (int32_t unit = 0; unit < units; ++unit)
    {
        if (ffState.units[unit].glName != name)
            continue;
        InitTextureUnitRecord(ffState.units[unit]);
        // The texgen masks keep one bit per unit outside the unit record, so resetting the record
        // alone would leave them set. For unit 2 this clears bit 4.
        ffState.texGenPositionMask &= ~(1u << unit);
        ffState.texGenNormalMask &= ~(1u << unit);
    }
    ForgetNativeTexture(texture);
    if (isES3 && caps.isEmulator)
    {
        // The emulator reuses a deleted name too eagerly; holding one back keeps the next texture off it.
        uint32_t spare = 0;
        eagl::gl2.GenTextures(1, &spare);
    }
}

// [SECTION] COMBINERS

TextureCombiners* GfxDeviceGLES::CreateTextureCombiners(int32_t count, const ShaderCombinerDesc* combiners,
                                                          const ShaderPropertySheet*)
{
    return MakeTextureCombinersWithinAttributes(count, combiners, caps.maxVertexAttribs);
}

void GfxDeviceGLES::DeleteTextureCombiners(TextureCombiners*& combiners)
{
    delete combiners;
    // The pointer comes in by reference, so the caller's copy is cleared too and a second call
    // deletes null, which does nothing.
    combiners = nullptr;
}

void GfxDeviceGLES::SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                                    const float* unitColors)
{
    if (combiners == nullptr)
        return;
    const int32_t maxUnits = std::min(caps.maxCombinerUnits, 8);
    // The count is held between 0 and the usable units: 10 stages on a device with 4 units set up
    // only the first 4. The textures array needs that many entries, and unitColors four floats for
    // each.
    const int32_t count = std::clamp(combiners->count, 0, maxUnits);
    ffState.unitsInUse = count;
    for (int32_t unit = 0; unit < count; ++unit)
    {
        const TextureBinding& binding = textures[unit];
        // The flags pack several values. 0x142 gives dimension 2 from the low four bits, 4 from
        // the next four, and a set 0x100 bit.
        const int32_t dimension = static_cast<int32_t>(binding.flags & 0xF);
        SetTexture(kShaderStageFragment, unit, 0, binding.texture, dimension, binding.mipBias);
        SetTextureTransform(unit, dimension, static_cast<int32_t>((binding.flags >> 4) & 0xF),
                            (binding.flags & 0x100) != 0, binding.matrix);
        const ShaderCombinerDesc& stage = combiners->combiners[unit];
        SetUnitCombiner(unit, stage.colorCombiner, stage.alphaCombiner, unitColors + unit * 4);
    }
    // Units past the count may still carry texgen bits from an earlier, longer set of combiners,
    // so these are cleared.
    for (int32_t unit = count; unit < maxUnits; ++unit)
    {
        ffState.texGenPositionMask &= ~(1u << unit);
        ffState.texGenNormalMask &= ~(1u << unit);
    }
    // No GPU program: the next draw generates (or finds) the fixed-function program of these units.
    currentProgram = nullptr;
    currentParams = nullptr;
    // The loop may leave another unit active. GL and the cached activeUnit are put back to 0
    // together; if only one changed, later binds could go to the wrong unit.
    if (ffState.activeUnit != 0)
    {
        eagl::gl2.ActiveTexture(GL_TEXTURE0);
        ffState.activeUnit = 0;
    }
}

void GfxDeviceGLES::SetTextureCombiners(TextureCombiners* combiners, const CombinerSheetView* sheet)
{
    SetTextureCombinersFromSheet(*this, combiners, sheet);
}

// [SECTION] READ-BACK INTO IMAGES

bool GfxDeviceGLES::ReadbackIntoImage(const PixelImageView& image, int32_t x, int32_t y, int32_t width,
                                        int32_t height, int32_t destX, int32_t destY)
{
    const int32_t format = image.GetFormat();
    // Other formats are turned down before any GL state is touched.
    if (format != kTexFormatAlpha8 && format != kTexFormatRGB24 && format != kTexFormatRGBA32 &&
        format != kTexFormatARGB32 && format != kTexFormatRGB565)
        return false;
    if (width <= 0 || height <= 0 || image.GetPixels() == nullptr)
        return false;
    // The device's framebuffer cache stays true: the pending target is what gets bound and stays bound.
    targets.BindPending();
    // Rows are read without padding. Three RGB565 pixels take 6 bytes, but GL's default pack
    // alignment would write 8 per row and overrun a tight buffer.
    eagl::gl2.PixelStorei(GL_PACK_ALIGNMENT, 1);
    GLint preferredFormat = 0;
    GLint preferredType = 0;
    // ES 2.0 guarantees RGBA with unsigned bytes plus one pair the driver picks. That pair depends
    // on the bound framebuffer, so it is asked for only after BindPending.
    eagl::gl2.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &preferredFormat);
    eagl::gl2.GetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &preferredType);
    const FormatRowES2 row = GetFormatRowES2(format);
    const bool inside = destX >= 0 && destY >= 0 && destX + width <= image.GetWidth() &&
                        destY + height <= image.GetHeight();
    // ES 2.0 can't read into part of a wider row, so reading straight into the image needs
    // full-width, unpadded rows. Together with the inside test this means destX is 0 here. A
    // format without a GL row, or one the driver doesn't prefer, takes the route through RGBA
    // below.
    if (inside && row.format != 0 && static_cast<GLenum>(preferredFormat) == row.format &&
        static_cast<GLenum>(preferredType) == row.type && image.GetWidth() == width &&
        image.GetRowBytes() == GetRowBytes(width, format))
    {
        uint8_t* destination = image.GetPixels() + static_cast<size_t>(destY) * image.GetRowBytes() +
                               static_cast<size_t>(destX) * GetBytesPerPixel(format);
        eagl::gl2.ReadPixels(x, y, width, height, row.format, row.type, destination);
        return true;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    eagl::gl2.ReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const PixelImageView read(width, height, width * 4, kTexFormatRGBA32, rgba.data());
    // BlitAt does the conversion to the image's format. Rectangles that don't lie wholly inside
    // the image also come this way.
    image.BlitAt(destX, destY, read);
    return true;
}
