// ImageBlitter: pixel-layout descriptors and the one blitter that copies, converts, scales, clears and flips CPU
// images. Integer layouts convert by aligning the top bits of each channel (no replication, no rounding), so
// every result is bit-exact and the same on every device.
#pragma once

#include <cstdint>

enum PixelFormatFlags : uint32_t
{
    kFormatBitsMask = 0xFFFFu,
    kFormatLuminance = 1u << 27,
    kFormatRGB = 1u << 28,
    kFormatFloat = 1u << 29,
    kFormatHalf = 1u << 30,
    kFormatInteger = 1u << 31,
};

// One pixel layout. Integer layouts: masks select bits of the pixel read as a little-endian integer of 1 to 4
// bytes. Float and half layouts: masks 1, 2, 4, 8 select element 0 to 3, and topBit is the element index.
// Luminance layouts keep the luminance channel in maskB; maskR and maskG are 0.
struct PixelFormatDesc
{
    uint32_t flags = 0;
    uint32_t maskR = 0;
    uint32_t maskG = 0;
    uint32_t maskB = 0;
    uint32_t maskA = 0;
    uint8_t bitCount[4] = {};  // B (luminance), G, R, A
    uint8_t topBit[4] = {};    // same order; 0xFF for an empty mask

    void Init(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t typeFlag);
    // Flags and masks only.
    bool Equals(const PixelFormatDesc& other) const;
    int32_t BytesPerPixel() const { return static_cast<int32_t>((flags >> 3) & 0x1FFF); }
    bool IsInteger() const { return (flags & kFormatInteger) != 0; }
    bool IsLuminance() const { return (flags & kFormatLuminance) != 0; }
};

// Layouts of texture formats with CPU pixels; all fields 0 for any other number.
PixelFormatDesc GetPixelFormatDesc(int32_t textureFormat);
// Layouts that exist only inside the blitter.
PixelFormatDesc GetLuminance8Desc();
PixelFormatDesc GetRGB332Desc();
PixelFormatDesc GetARGB1555Desc();

// An image as the blitter sees it; never owns its pixels. Width 0, height 0 or no pixels takes part in no blit.
struct BlitImage
{
    int32_t width = 0;
    int32_t height = 0;
    int32_t rowBytes = 0;
    PixelFormatDesc desc;
    uint8_t* pixels = nullptr;

    void Init(int32_t w, int32_t h, int32_t rows, const PixelFormatDesc& d, void* data)
    {
        width = w;
        height = h;
        rowBytes = rows;
        desc = d;
        pixels = static_cast<uint8_t*>(data);
    }
};

// A BlitImage with its own tightly packed pixels (and one spare pixel past the last row).
class OwnedBlitImage : public BlitImage
{
public:
    OwnedBlitImage(int32_t w, int32_t h, const PixelFormatDesc& d);
    ~OwnedBlitImage();
    OwnedBlitImage(const OwnedBlitImage&) = delete;
    OwnedBlitImage& operator=(const OwnedBlitImage&) = delete;
};

enum BlitMode : int32_t
{
    kBlitCopy = 0,
    kBlitNearest = 1,
    kBlitBilinear = 2,
};

// Copies source into destination, converting the layout and, by mode, resampling to the destination's size.
// Copy (and any unknown mode) copies the top-left region both images share; the rest stays as it was.
void BlitImages(const BlitImage& destination, const BlitImage& source, int32_t mode);

enum ClearFlags : int32_t
{
    kClearColor = 1,
    kClearAlpha = 2,
};
// colour is one word laid out like BGRA32 (blue in bits 0-7, alpha in 24-31). Only integer images are cleared.
void ClearImage(const BlitImage& image, const uint32_t& colour, int32_t flags);
void FlipImageVertically(const BlitImage& image);

struct PixelRect
{
    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};
// False (and out untouched) when the rectangles do not overlap.
bool IntersectPixelRects(PixelRect& out, const PixelRect& a, const PixelRect& b);
// Copies source with its top-left corner at (x, y) of destination, clipped to the destination.
void BlitImageAt(const BlitImage& destination, int32_t x, int32_t y, const BlitImage& source);
