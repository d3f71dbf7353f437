// DataImage: "tavix-data image [--mip LEVEL] FORMAT WIDTH HEIGHT IN OUT.png": one image as the engine stores it (raw
// pixels or compressed blocks, row 0 at the bottom of the picture) written as a PNG through the engine's decoders;
// with --mip, the level of the mip chain the engine builds from it.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/ImageBlitter.h"
#include "core/ImagePNG.h"
#include "core/PixelImage.h"
#include "core/TextureDecompression.h"
#include "core/TextureFormat.h"
#include "tools/DataTool.h"

namespace
{
// Turns one stored image into a PNG in a single pass: parse the arguments, check the sizes, read
// the bytes, decode them if compressed, pick a mip level if asked, write. The arguments and the
// file length are checked before any pixels are read, so a wrong call ends with a specific
// message. From reading on, one image view is passed along and re-pointed at the newest pixels,
// first the file's bytes, then the decoded picture, then the mip level; the buffers behind it live
// until the command returns.
struct NamedFormat
{
    const char* name;
    int32_t format;
};

// FindImageFormat accepts only what is listed here, by name or by decimal number. Its result 0
// means "not found", so an entry whose format is 0 would be refused by RunImageCommand.
const NamedFormat kImageFormats[] = {
    {"Alpha8", kTexFormatAlpha8},           {"ARGB4444", kTexFormatARGB4444},       {"RGB24", kTexFormatRGB24},
    {"RGBA32", kTexFormatRGBA32},           {"ARGB32", kTexFormatARGB32},           {"RGB565", kTexFormatRGB565},
    {"BGR24", kTexFormatBGR24},             {"RGBA4444", kTexFormatRGBA4444},       {"BGRA32", kTexFormatBGRA32},
    {"PVRTC_RGB2", kTexFormatPVRTC_RGB2},   {"PVRTC_RGBA2", kTexFormatPVRTC_RGBA2}, {"PVRTC_RGB4", kTexFormatPVRTC_RGB4},
    {"PVRTC_RGBA4", kTexFormatPVRTC_RGBA4}, {"ETC2_RGB4", kTexFormatETC2_RGB4},     {"ETC2_RGBA1", kTexFormatETC2_RGBA1},
    {"ETC2_RGBA8", kTexFormatETC2_RGBA8},
};

// A format by name or number; 0 when the tool cannot turn it into pixels.
int32_t FindImageFormat(const std::string& text)
{
    for (const NamedFormat& named : kImageFormats)
        if (text == named.name || text == std::to_string(named.format))
            return named.format;
    return 0;
}

// A side of 1 to 16384 pixels; 0 otherwise.
int32_t ParseSide(const std::string& text)
{
    // The digit and length tests come before atoi, which has no way to report overflow. Five
    // characters are enough for 16384; "99999" passes here and is refused by the range test below,
    // and "00016" gives 16.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return 0;
    const int32_t side = std::atoi(text.c_str());
    return side >= 1 && side <= 16384 ? side : 0;
}

// Level `level` of the chain the engine builds from the image (level 0 is the image itself): the chain is built in
// tightly packed rows, and the level's pixels are copied out.
bool ExtractMipLevel(const PixelImageView& image, int32_t level, PixelImage& out)
{
    const int32_t format = image.GetFormat();
    const int32_t width = image.GetWidth();
    const int32_t height = image.GetHeight();
    // Holds the levels of the full chain one after another, plus the padding the image code asks
    // for behind the pixels.
    std::vector<uint8_t> chain(static_cast<size_t>(CalculateFullMipChainSize(width, height, format)) +
                               GetImageDataPadding());
    // Level 0 has to be in place at the start of the buffer before BuildMipChain, which derives
    // the smaller levels from it.
    PixelImageView(width, height, GetRowBytes(width, format), format, chain.data()).BlitFrom(image, kBlitCopy);
    BuildMipChain(chain.data(), width, height, 1, format);
    // Sides halve per level but stop at 1: level 5 of a 64 x 16 image has 64 >> 5 = 2 columns, and
    // 16 >> 5 = 0 is raised to 1 row.
    const int32_t levelWidth = std::max(width >> level, 1);
    const int32_t levelHeight = std::max(height >> level, 1);
    out.Reformat(levelWidth, levelHeight, format, true);
    // The size of a chain of `level` levels is also the offset at which that level starts. For a
    // 64 x 16 RGBA32 image, level 1 starts after 64 * 16 * 4 = 4096 bytes. The copy gives out its
    // own pixels, as chain is freed on return.
    out.View().BlitFrom(PixelImageView(levelWidth, levelHeight, GetRowBytes(levelWidth, format), format,
                                       chain.data() + CalculateMipChainSize(width, height, format, level)),
                        kBlitCopy);
    return out.GetPixels() != nullptr;
}
} // namespace

int RunImageCommand(std::vector<std::string> arguments)
{
    int32_t mipLevel = 0;
    // Two arguments for the option and five for the image. With any other count --mip is not taken
    // as an option, and the usage message below answers.
    if (arguments.size() == 7 && arguments[0] == "--mip")
    {
        const std::string& level = arguments[1];
        // At most two digits are read, so atoi cannot overflow; anything else becomes -1 and is
        // refused. Whether the image has that level is decided later, once its size is known.
        mipLevel = level.size() <= 2 && level.find_first_not_of("0123456789") == std::string::npos && !level.empty()
                       ? std::atoi(level.c_str())
                       : -1;
        if (mipLevel < 0)
            return ReportDataToolError(FormatString("'%s' is not a mip level", level.c_str()));
        // Moves the remaining five to positions 0 to 4, where the code below expects them with or
        // without --mip. The level reference points into this vector and must not be used after
        // this.
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    if (arguments.size() != 5)
    {
        ReportDataToolError("usage: tavix-data image [--mip LEVEL] FORMAT WIDTH HEIGHT IN OUT.png");
        // A wrong call ends with 2, whatever ReportDataToolError returns; the other failures pass
        // its result on.
        return 2;
    }
    const int32_t format = FindImageFormat(arguments[0]);
    if (format == 0)
        return ReportDataToolError(FormatString("'%s' is not a format this tool reads", arguments[0].c_str()));
    const int32_t width = ParseSide(arguments[1]);
    const int32_t height = ParseSide(arguments[2]);
    if (width == 0 || height == 0)
        return ReportDataToolError(
            FormatString("'%s x %s' is not an image size", arguments[1].c_str(), arguments[2].c_str()));
    const bool compressed = IsCompressedTextureFormat(format);
    // Compressed formats are measured in blocks by the decoder's own rule, the others by plain
    // image size.
    const size_t needed = compressed ? GetDecompressionSourceBytes(format, width, height)
                                     : static_cast<size_t>(CalculateImageSize(width, height, format));
    // Has to be caught before the length test, which a need of 0 bytes would pass.
    if (needed == 0)
        return ReportDataToolError(FormatString("%s images need sides that are powers of two", arguments[0].c_str()));
    // A 64 x 16 image has 7 levels, from 64 x 16 down to 1 x 1, so 0 to 6 are accepted.
    const int32_t levels = CalculateMipCount(width, height, 1);
    if (mipLevel >= levels)
        return ReportDataToolError(
            FormatString("a %d x %d image has mip levels 0 to %d, not %d", width, height, levels - 1, mipLevel));

    const std::string& inputPath = arguments[3];
    const int64_t length = GetFileLength(inputPath);
    // A longer file is accepted and only its first `needed` bytes are used, so a file that holds a
    // whole mip chain works by its first level.
    if (length < static_cast<int64_t>(needed))
        return ReportDataToolError(FormatString("'%s' holds %lld bytes; a %d x %d %s image needs %zu",
                                                inputPath.c_str(), static_cast<long long>(length), width, height,
                                                arguments[0].c_str(), needed));
    std::vector<uint8_t> bytes(needed);
    // The cast cannot overflow: the largest accepted image, 16384 x 16384 at 4 bytes per pixel,
    // needs 1073741824 bytes.
    if (!ReadFileIntoBuffer(inputPath, bytes.data(), static_cast<int32_t>(needed)))
        return ReportDataToolError(FormatString("cannot read '%s'", inputPath.c_str()));

    PixelImage decoded(width, height, kTexFormatRGBA32);
    // The view borrows the bytes and does not own them. For raw formats it is already the picture
    // to write.
    PixelImageView image(width, height, GetRowBytes(width, format), format, bytes.data());
    if (compressed)
    {
        if (!DecompressNativeTextureFormat(format, width, height, bytes.data(), bytes.size(), width, height,
                                           decoded.GetPixels()))
            return ReportDataToolError(FormatString("'%s' could not be decoded", inputPath.c_str()));
        // From here on the picture is RGBA32, whatever the compressed format was, so a mip level
        // is built from decoded pixels and not from blocks.
        image = decoded.View();
    }
    PixelImage level;
    // Level 0 is the image itself and skips the chain.
    if (mipLevel > 0)
    {
        if (!ExtractMipLevel(image, mipLevel, level))
            return ReportDataToolError(FormatString("no mip level %d of '%s'", mipLevel, inputPath.c_str()));
        image = level.View();
    }
    // Writes whichever picture the view points at by now: the raw bytes, the decoded image or the
    // extracted level.
    if (!WriteImageAsPNGFile(image, arguments[4]))
        return ReportDataToolError(FormatString("cannot write '%s'", arguments[4].c_str()));
    return 0;
}
