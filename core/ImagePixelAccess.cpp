// ImagePixelAccess: pixel, bilinear and block reads and block writes over tightly packed images.
#include "core/ImagePixelAccess.h"

#include "core/FormatString.h"
#include "core/Log.h"
#include "core/TextureFormat.h"

#include <cmath>
#include <string>

namespace
{
// Converts between packed texture bytes and colours, for one pixel, a bilinear sample or a
// rectangle. The public functions check their arguments first; reads then go through PixelAddress
// and DecodePixel, with ToFloat added for float results, and writes go through PixelAddress and
// EncodePixel. The helpers trust those checks: they test neither bounds nor null pointers. No
// state is kept between calls, and each public function accepts its own set of formats.
const char kUnsupportedReadFormat[] =
    "Unsupported texture format - needs to be ARGB32, RGBA32, BGRA32, RGB24, Alpha8 or DXT";
const char kUnsupportedWriteFormat[] = "Unsupported texture format - needs to be ARGB32, RGBA32, RGB24 or Alpha8";

// Stands in for a colour when the format cannot be read or the image is empty.
constexpr PackedColorRGBA kOpaqueWhite(255, 255, 255, 255);

// Moves a coordinate onto a side of the given length: to the nearest edge with clamp, else wrapped.
int32_t MoveInside(int32_t coordinate, int32_t side, bool clamp)
{
    // An empty side would otherwise divide by zero in the wrap below.
    if (side < 1)
        return 0;
    if (clamp)
        return coordinate < 0 ? 0 : (coordinate >= side ? side - 1 : coordinate);
    // The remainder takes the sign of the coordinate, so negative ones need the side added: with
    // side 4, -1 gives -1 and then 3, while -4 gives 0 and stays.
    int32_t wrapped = coordinate % side;
    return wrapped < 0 ? wrapped + side : wrapped;
}

// 4-bit channels widen to the full byte range (n x 17).
uint8_t Widen4(uint32_t nibble)
{
    // The mask lets callers pass a whole byte and get its low nibble: 0x3A gives 10 x 17 = 170,
    // and 0x0F gives 255.
    return static_cast<uint8_t>((nibble & 0xF) * 17);
}

// Each format listed here needs a case in DecodePixel; without one it would read as white with no
// error logged.
bool IsReadableByPixel32(int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8:
    case kTexFormatRGB24:
    case kTexFormatRGBA32:
    case kTexFormatARGB32:
    case kTexFormatBGRA32:
    case kTexFormatRGB565:
    case kTexFormatARGB4444:
    case kTexFormatRGBA4444: return true;
    default: return false;
    }
}

// format is one IsReadableByPixel32 accepts.
PackedColorRGBA DecodePixel(const uint8_t* p, int32_t format)
{
    switch (format)
    {
    case kTexFormatAlpha8: return {255, 255, 255, p[0]};
    case kTexFormatRGB24: return {p[0], p[1], p[2], 255};
    case kTexFormatRGBA32: return {p[0], p[1], p[2], p[3]};
    case kTexFormatARGB32: return {p[1], p[2], p[3], p[0]};
    case kTexFormatBGRA32: return {p[2], p[1], p[0], p[3]};
    case kTexFormatRGB565:
    {
        // The word is built low byte first from single bytes, so neither the machine's byte order
        // nor the pointer's alignment matters.
        const uint32_t word = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        const uint32_t r = word >> 11, g = (word >> 5) & 0x3F, b = word & 0x1F;
        // Repeating the top bits in the freed low bits makes the full value reach 255: red 31
        // gives 248 | 7 = 255, and red 16 gives 128 | 4 = 132.
        return {static_cast<uint8_t>(r << 3 | r >> 2), static_cast<uint8_t>(g << 2 | g >> 4),
                static_cast<uint8_t>(b << 3 | b >> 2), 255};
    }
    // Bytes 0x34, 0xF2 form the word 0xF234: alpha 15 gives 255, red 2 gives 34, green 3 gives 51
    // and blue 4 gives 68.
    case kTexFormatARGB4444:
        // Word bits: A 12-15, R 8-11, G 4-7, B 0-3.
        return {Widen4(p[1]), Widen4(p[0] >> 4), Widen4(p[0]), Widen4(p[1] >> 4)};
    case kTexFormatRGBA4444:
        // Word bits: R 12-15, G 8-11, B 4-7, A 0-3.
        return {Widen4(p[1] >> 4), Widen4(p[1]), Widen4(p[0] >> 4), Widen4(p[0])};
    default: return kOpaqueWhite;
    }
}

// x and y must already be inside the image. Rows carry no padding: in an RGB24 image 10 wide,
// pixel (2, 3) starts at byte (3 x 10 + 2) x 3 = 96.
const uint8_t* PixelAddress(const uint8_t* pixels, int32_t width, int32_t format, int32_t x, int32_t y)
{
    const size_t bytesPerPixel = static_cast<size_t>(GetBytesPerPixel(format));
    return pixels + (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * bytesPerPixel;
}

ColorRGBAf ToFloat(PackedColorRGBA c)
{
    return {c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f};
}

// A float coordinate to the pixel grid; values no image reaches (and NaN) stay far outside, so the move inside
// handles them like any other outside coordinate.
int32_t FloorToPixel(double value)
{
    // The test is negated so that NaN, which fails every comparison, takes this branch. Converting
    // NaN or a huge double to int32_t would be undefined, and the limit of 1e9 leaves room for the
    // + 1 the bilinear read adds.
    if (!(value > -1.0e9))
        return -1000000000;
    if (value > 1.0e9)
        return 1000000000;
    // Floor rather than a plain cast, which would truncate: -0.25 must land on pixel -1, not 0.
    return static_cast<int32_t>(std::floor(value));
}

// Round to the channel's range; below 0 (and NaN) gives 0, above 1 the maximum.
uint32_t QuantizeChannel(float c, uint32_t maximum)
{
    if (!(c > 0.0f))
        return 0;
    if (c > 1.0f)
        return maximum;
    // Adding one half before the cast rounds to nearest: 0.5 gives 128 for a maximum of 255 and 16
    // for a maximum of 31.
    return static_cast<uint32_t>(c * static_cast<float>(maximum) + 0.5f);
}

// Narrower than the readable set: BGRA32, for one, can be read but not written. It must match the
// cases of EncodePixel, whose default writes nothing.
bool IsWritableByBlock(int32_t format)
{
    return format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
           format == kTexFormatARGB32 || format == kTexFormatRGB565;
}

// Channels the format lacks are dropped: Alpha8 stores just c.a, and the RGB formats ignore it.
void EncodePixel(uint8_t* p, int32_t format, const ColorRGBAf& c)
{
    switch (format)
    {
    case kTexFormatAlpha8: p[0] = static_cast<uint8_t>(QuantizeChannel(c.a, 255)); break;
    case kTexFormatRGB24:
        p[0] = static_cast<uint8_t>(QuantizeChannel(c.r, 255));
        p[1] = static_cast<uint8_t>(QuantizeChannel(c.g, 255));
        p[2] = static_cast<uint8_t>(QuantizeChannel(c.b, 255));
        break;
    case kTexFormatRGBA32:
        p[0] = static_cast<uint8_t>(QuantizeChannel(c.r, 255));
        p[1] = static_cast<uint8_t>(QuantizeChannel(c.g, 255));
        p[2] = static_cast<uint8_t>(QuantizeChannel(c.b, 255));
        p[3] = static_cast<uint8_t>(QuantizeChannel(c.a, 255));
        break;
    case kTexFormatARGB32:
        p[0] = static_cast<uint8_t>(QuantizeChannel(c.a, 255));
        p[1] = static_cast<uint8_t>(QuantizeChannel(c.r, 255));
        p[2] = static_cast<uint8_t>(QuantizeChannel(c.g, 255));
        p[3] = static_cast<uint8_t>(QuantizeChannel(c.b, 255));
        break;
    case kTexFormatRGB565:
    {
        // Each channel is rounded straight to its own width. Pure red gives 31 << 11 = 0xF800,
        // stored as 0x00, 0xF8, the low-first order DecodePixel expects.
        const uint32_t word =
            QuantizeChannel(c.r, 31) << 11 | QuantizeChannel(c.g, 63) << 5 | QuantizeChannel(c.b, 31);
        p[0] = static_cast<uint8_t>(word);
        p[1] = static_cast<uint8_t>(word >> 8);
        break;
    }
    default: break;
    }
}
} // namespace

PackedColorRGBA GetImagePixel32(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp,
                                int32_t x, int32_t y)
{
    // DXT data has no decoder here: it reads as unsupported rather than as bytes nobody decoded.
    if (!IsReadableByPixel32(format))
    {
        ErrorString(kUnsupportedReadFormat);
        return kOpaqueWhite;
    }
    // An image without pixels has nothing to read.
    if (pixels == nullptr || width < 1 || height < 1)
        return kOpaqueWhite;
    // Both coordinates must be moved before the address is formed, since PixelAddress does not
    // check them.
    x = MoveInside(x, width, clamp);
    y = MoveInside(y, height, clamp);
    return DecodePixel(PixelAddress(pixels, width, format, x, y), format);
}

ColorRGBAf GetImagePixelBilinear(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, bool clamp,
                                 float u, float v)
{
    const ColorRGBAf white(1.0f, 1.0f, 1.0f, 1.0f);
    const bool readable = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                          format == kTexFormatARGB32 || format == kTexFormatBGRA32;
    if (!readable)
    {
        ErrorString(kUnsupportedReadFormat);
        return white;
    }
    if (pixels == nullptr || width < 1 || height < 1)
        return white;
    // A sample position is a pixel index plus a fraction: with width 4, u = 0.5 gives x = 2.0,
    // which is pixel 2 with no share of pixel 3.
    const double x = static_cast<double>(u) * width;
    const double y = static_cast<double>(v) * height;
    const int32_t x0 = FloorToPixel(x);
    const int32_t y0 = FloorToPixel(y);
    // For an infinite x the subtraction would give NaN and spoil every channel, so the weight
    // becomes 0.
    const float fx = std::isfinite(x) ? static_cast<float>(x - std::floor(x)) : 0.0f;
    const float fy = std::isfinite(y) ? static_cast<float>(y - std::floor(y)) : 0.0f;
    const int32_t xa = MoveInside(x0, width, clamp);
    // The right neighbour is moved inside on its own, so it may not be xa + 1. With width 4 and u
    // = 1, x0 is 4: clamping gives columns 3 and 3, wrapping gives 0 and 1.
    const int32_t xb = MoveInside(x0 + 1, width, clamp);
    const int32_t ya = MoveInside(y0, height, clamp);
    const int32_t yb = MoveInside(y0 + 1, height, clamp);
    const ColorRGBAf c00 = ToFloat(DecodePixel(PixelAddress(pixels, width, format, xa, ya), format));
    const ColorRGBAf c10 = ToFloat(DecodePixel(PixelAddress(pixels, width, format, xb, ya), format));
    const ColorRGBAf c01 = ToFloat(DecodePixel(PixelAddress(pixels, width, format, xa, yb), format));
    const ColorRGBAf c11 = ToFloat(DecodePixel(PixelAddress(pixels, width, format, xb, yb), format));
    // Blends along x in both rows, then along y between them. The four weights add up to 1, so
    // equal samples keep their colour up to float rounding.
    auto mix = [&](float a00, float a10, float a01, float a11) {
        return (a00 * (1.0f - fx) + a10 * fx) * (1.0f - fy) + (a01 * (1.0f - fx) + a11 * fx) * fy;
    };
    return {mix(c00.r, c10.r, c01.r, c11.r), mix(c00.g, c10.g, c01.g, c11.g), mix(c00.b, c10.b, c01.b, c11.b),
            mix(c00.a, c10.a, c01.a, c11.a)};
}

bool GetImagePixelBlock(const uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, ColorRGBAf* out)
{
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // Every failing test replaces the text: the last one is reported.
    std::string outside;
    if (x < 0)
        outside = FormatString("Texture rectangle is out of bounds (%d < 0)", x);
    if (y < 0)
        outside = FormatString("Texture rectangle is out of bounds (%d < 0)", y);
    // The sum is taken in 64 bits, since x + blockWidth could overflow int32_t and pass as inside.
    if (int64_t(x) + blockWidth > width)
        outside = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", x, blockWidth, width);
    if (int64_t(y) + blockHeight > height)
        outside = FormatString("Texture rectangle is out of bounds (%d + %d > %d)", y, blockHeight, height);
    if (!outside.empty())
    {
        ErrorString(outside.c_str());
        return false;
    }
    const bool readable = format == kTexFormatAlpha8 || format == kTexFormatRGB24 || format == kTexFormatRGBA32 ||
                          format == kTexFormatARGB32 || format == kTexFormatBGRA32 || format == kTexFormatRGB565;
    if (!readable)
    {
        ErrorString(kUnsupportedReadFormat);
        return false;
    }
    // Fails without logging, unlike the checks above.
    if (pixels == nullptr)
        return false;
    // out must have room for blockWidth x blockHeight colours; the bounds check above is what lets
    // each address be formed unmoved.
    for (int32_t row = 0; row < blockHeight; ++row)
        for (int32_t column = 0; column < blockWidth; ++column)
            *out++ = ToFloat(DecodePixel(PixelAddress(pixels, width, format, x + column, y + row), format));
    return true;
}

bool SetImagePixelBlock(uint8_t* pixels, int32_t width, int32_t height, int32_t format, int32_t x, int32_t y,
                        int32_t blockWidth, int32_t blockHeight, int32_t colourCount, const ColorRGBAf* colours)
{
    // Tested first, so a compressed format is reported even when the rectangle or the array is
    // wrong too.
    if (IsCompressedTextureFormat(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (blockWidth < 1 || blockHeight < 1)
    {
        ErrorString("Width and height must be positive");
        return false;
    }
    // The product is formed in 64 bits so a huge block cannot wrap round to a small count. Surplus
    // colours are allowed and ignored.
    if (int64_t(colourCount) < int64_t(blockWidth) * blockHeight)
    {
        ErrorString("Array size must be at least width*height");
        return false;
    }
    if (x < 0 || y < 0 || int64_t(x) + blockWidth > width || int64_t(y) + blockHeight > height)
    {
        ErrorString("Texture rectangle is out of bounds");
        return false;
    }
    if (!IsWritableByBlock(format))
    {
        ErrorString(kUnsupportedWriteFormat);
        return false;
    }
    if (pixels == nullptr)
        return false;
    // PixelAddress returns a const pointer; the cast is valid because the caller passed pixels as
    // writable.
    for (int32_t row = 0; row < blockHeight; ++row)
        for (int32_t column = 0; column < blockWidth; ++column)
            EncodePixel(const_cast<uint8_t*>(PixelAddress(pixels, width, format, x + column, y + row)), format,
                        *colours++);
    return true;
}
