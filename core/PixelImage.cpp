// PixelImage: views and owned images over the blitter, and the mip-chain and edge-fill helpers.
#include "core/PixelImage.h"

#include "core/ImageBlitter.h"
#include "core/MemoryManager.h"
#include "core/TextureFormat.h"

#include <algorithm>
#include <cstring>

namespace
{
// A view stores a null pointer when this fails, so the HasPixels test in its methods covers bad
// sizes and unsupported formats as well as missing memory.
bool KeepsPixels(int32_t width, int32_t height, int32_t format, const void* pixels)
{
    return pixels != nullptr && width > 0 && height > 0 && HasCPUPixelLayout(format);
}

BlitImage AsBlitImage(const PixelImageView& view)
{
    BlitImage image;
    image.Init(view.GetWidth(), view.GetHeight(), view.GetRowBytes(), GetPixelFormatDesc(view.GetFormat()),
               view.GetPixels());
    return image;
}

// Null when the description keeps no pixels.
uint8_t* AllocateImagePixels(int32_t width, int32_t height, int32_t format)
{
    if (width <= 0 || height <= 0 || !HasCPUPixelLayout(format))
        return nullptr;
    // The product is formed in size_t so that a large image does not overflow 32 bits. The padding
    // is added once, after the last row. The label must match the one in FreeImagePixels.
    const size_t bytes = static_cast<size_t>(GetRowBytes(width, format)) * static_cast<size_t>(height) +
                         static_cast<size_t>(GetImageDataPadding());
    return static_cast<uint8_t*>(AllocWithLabel(bytes, 16, kMemNewDelete, kAllocateOptionNone, __FILE__, __LINE__));
}

void FreeImagePixels(uint8_t* pixels)
{
    if (pixels != nullptr)
        FreeWithLabel(pixels, kMemNewDelete);
}
} // namespace

bool HasCPUPixelLayout(int32_t format)
{
    // The range test depends on the order of the format enumerators: a format inserted between
    // these two would be accepted here, and views and images would then keep pixels for it.
    return (format >= kTexFormatAlpha8 && format <= kTexFormatBGR24) || format == kTexFormatRGBA4444 ||
           format == kTexFormatBGRA32 || format == kTexFormatRGBAHalf;
}

PixelImageView::PixelImageView(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* pixels)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(rowBytes),
      m_Pixels(KeepsPixels(width, height, format, pixels) ? static_cast<uint8_t*>(pixels) : nullptr)
{
}

void PixelImageView::BlitFrom(const PixelImageView& source, int32_t blitMode) const
{
    // Without pixels on either side the call does nothing and reports nothing; ConvertTo and
    // BuildMipChain both go through here.
    if (!HasPixels() || !source.HasPixels())
        return;
    BlitImages(AsBlitImage(*this), AsBlitImage(source), blitMode);
}

void PixelImageView::BlitAt(int32_t x, int32_t y, const PixelImageView& source) const
{
    if (!HasPixels() || !source.HasPixels())
        return;
    BlitImageAt(AsBlitImage(*this), x, y, AsBlitImage(source));
}

void PixelImageView::FlipVertically() const
{
    if (HasPixels())
        FlipImageVertically(AsBlitImage(*this));
}

void PixelImageView::Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t flags) const
{
    if (!HasPixels())
        return;
    // The clear colour is one BGRA32 word.
    const uint32_t colour = uint32_t(b) | (uint32_t(g) << 8) | (uint32_t(r) << 16) | (uint32_t(a) << 24);
    ClearImage(AsBlitImage(*this), colour, flags);
}

PixelImageView PixelImageView::SubView(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (!HasPixels())
        return PixelImageView(0, 0, 0, m_Format, nullptr);
    // The start is clamped before the size is applied, so a negative x does not shorten the width:
    // x -2 with width 4 in an image 8 wide gives columns 0 to 3. With x 6 and width 4, only 2
    // columns remain. The 64-bit sums cannot overflow, and a negative size becomes 0.
    const int64_t x0 = std::clamp<int64_t>(x, 0, m_Width);
    const int64_t y0 = std::clamp<int64_t>(y, 0, m_Height);
    const int64_t w = std::max<int64_t>(std::min<int64_t>(x0 + width, m_Width) - x0, 0);
    const int64_t h = std::max<int64_t>(std::min<int64_t>(y0 + height, m_Height) - y0, 0);
    // The sub-view points into the same pixels and keeps the parent's row stride, so writes
    // through it change the parent. An empty area ends up with a null pointer in the constructor.
    uint8_t* start = m_Pixels + y0 * m_RowBytes + x0 * GetBytesPerPixel(m_Format);
    return PixelImageView(static_cast<int32_t>(w), static_cast<int32_t>(h), m_RowBytes, m_Format, start);
}

PixelImage::PixelImage(int32_t width, int32_t height, int32_t format)
    : m_Format(format), m_Width(width), m_Height(height), m_RowBytes(::GetRowBytes(width, format)),
      m_Pixels(AllocateImagePixels(width, height, format))
{
}

PixelImage::~PixelImage()
{
    FreeImagePixels(m_Pixels);
}

void PixelImage::Reformat(int32_t width, int32_t height, int32_t format, bool exactSize)
{
    // Must be computed before the fields are overwritten. It measures the current description, not
    // the real allocation: after shrinking from 64 x 64 to 16 x 16 in the kept buffer, going back
    // to 64 x 64 allocates again.
    const int64_t oldSize = int64_t(m_Height) * m_RowBytes + GetBytesPerPixel(m_Format);
    m_Width = width;
    m_Height = height;
    m_Format = format;
    m_RowBytes = ::GetRowBytes(width, format);
    const int64_t newSize = int64_t(m_RowBytes) * height + GetBytesPerPixel(format);
    // A missing buffer is never big enough: the new description would otherwise claim pixels it has not got.
    const bool fits = exactSize ? oldSize == newSize : oldSize >= newSize;
    const bool wantsPixels = width > 0 && height > 0 && HasCPUPixelLayout(format);
    // The pixels are not converted. A kept buffer still holds the old bytes, now read under the
    // new size and format; ConvertTo is the method that carries the picture over.
    if (fits && (m_Pixels != nullptr || !wantsPixels))
        return;
    FreeImagePixels(m_Pixels);
    m_Pixels = AllocateImagePixels(width, height, format);
}

void PixelImage::ConvertTo(int32_t width, int32_t height, int32_t format, int32_t blitMode)
{
    const int32_t rowBytes = ::GetRowBytes(width, format);
    uint8_t* pixels = AllocateImagePixels(width, height, format);
    // The members must still describe the old image here, because View() is the source of the
    // blit. The old buffer can be freed only afterwards, so both exist for a while. If the new
    // format has no CPU layout, the blit does nothing and the image ends without pixels.
    PixelImageView(width, height, rowBytes, format, pixels).BlitFrom(View(), blitMode);
    FreeImagePixels(m_Pixels);
    m_Format = format;
    m_Width = width;
    m_Height = height;
    m_RowBytes = rowBytes;
    m_Pixels = pixels;
}

void PixelImage::SetFormatAndSize(int32_t width, int32_t height, int32_t format, int32_t blitMode)
{
    // An unchanged description returns early, so the buffer and pointers into it stay valid;
    // otherwise ConvertTo replaces the buffer.
    if (width == m_Width && height == m_Height && format == m_Format)
        return;
    ConvertTo(width, height, format, blitMode);
}

void BuildMipChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format)
{
    const int32_t bytesPerPixel = GetBytesPerPixel(format);
    const int32_t levels = CalculateMipCount(width, height, depth);
    if (pixels == nullptr || bytesPerPixel == 0 || width <= 0 || height <= 0 || depth <= 0)
        return;
    uint8_t* scratch = nullptr;
    int32_t w = width;
    int32_t h = height;
    int32_t d = depth;
    uint8_t* level = pixels;
    // Each pass reads level k and writes level k + 1, so the last level is only written. Levels
    // lie back to back without row padding, and the caller's buffer must hold them all: for 8 x 4
    // x 1 at 4 bytes a pixel, level 1 starts at byte 128 and level 2 at byte 160.
    for (int32_t k = 0; k + 1 < levels; ++k)
    {
        const size_t sliceBytes = static_cast<size_t>(w) * h * bytesPerPixel;
        uint8_t* next = level + sliceBytes * d;
        // Sides halve rounding down but stop at 1, so 5 x 1 goes to 2 x 1 and then 1 x 1.
        const int32_t nw = std::max(w / 2, 1);
        const int32_t nh = std::max(h / 2, 1);
        const int32_t nd = std::max(d / 2, 1);
        const size_t nextSliceBytes = static_cast<size_t>(nw) * nh * bytesPerPixel;
        if (d < 2)
        {
            PixelImageView(nw, nh, nw * bytesPerPixel, format, next)
                .BlitFrom(PixelImageView(w, h, w * bytesPerPixel, format, level), kBlitBilinear);
        }
        else
        {
            // Each slice of the next level is the average of two reduced source slices; an odd last source
            // slice is left out.
            if (scratch == nullptr)
                scratch = static_cast<uint8_t*>(AllocWithLabel(nextSliceBytes + bytesPerPixel, 16, kMemNewDelete,
                                                               kAllocateOptionNone, __FILE__, __LINE__));
            // The scratch slice is allocated at the first reduction, which is the largest, so the
            // smaller levels that follow can reuse it.
            const PixelImageView scratchView(nw, nh, nw * bytesPerPixel, format, scratch);
            // With d = 5, nd is 2: slices 0 and 1 make the first result, 2 and 3 the second, and
            // slice 4 is unused.
            for (int32_t s = 0; s < nd; ++s)
            {
                uint8_t* destination = next + nextSliceBytes * s;
                const PixelImageView destinationView(nw, nh, nw * bytesPerPixel, format, destination);
                destinationView.BlitFrom(PixelImageView(w, h, w * bytesPerPixel, format, level + sliceBytes * 2 * s),
                                         kBlitBilinear);
                scratchView.BlitFrom(PixelImageView(w, h, w * bytesPerPixel, format, level + sliceBytes * (2 * s + 1)),
                                     kBlitBilinear);
                // The sum is formed as int and cannot wrap; the shift rounds down, so 255 and 254
                // give 254.
                for (size_t i = 0; i < nextSliceBytes; ++i)
                    destination[i] = static_cast<uint8_t>((destination[i] + scratch[i]) >> 1);
            }
        }
        level = next;
        w = nw;
        h = nh;
        d = nd;
    }
    if (scratch != nullptr)
        FreeWithLabel(scratch, kMemNewDelete);
}

void FillImageEdges(const PixelImageView& view, int32_t usedWidth, int32_t usedHeight)
{
    const int32_t width = view.GetWidth();
    const int32_t height = view.GetHeight();
    // The used area needs at least one pixel each way, since its last column and row are the ones
    // copied outwards.
    if (!view.HasPixels() || usedWidth < 1 || usedHeight < 1 || usedWidth > width || usedHeight > height)
        return;
    const int32_t bytesPerPixel = GetBytesPerPixel(view.GetFormat());
    // The columns must be filled before the rows: the rows below copy a whole row, so the bottom
    // right corner gets the last used pixel. In a 4 x 4 view with 3 x 2 used, column 3 of rows 0
    // and 1 copies column 2, then rows 2 and 3 copy row 1.
    for (int32_t y = 0; y < usedHeight; ++y)
    {
        uint8_t* row = view.GetPixels() + static_cast<size_t>(y) * view.GetRowBytes();
        const uint8_t* last = row + static_cast<size_t>(usedWidth - 1) * bytesPerPixel;
        for (int32_t x = usedWidth; x < width; ++x)
            std::memcpy(row + static_cast<size_t>(x) * bytesPerPixel, last, bytesPerPixel);
    }
    const uint8_t* lastRow = view.GetPixels() + static_cast<size_t>(usedHeight - 1) * view.GetRowBytes();
    for (int32_t y = usedHeight; y < height; ++y)
        std::memcpy(view.GetPixels() + static_cast<size_t>(y) * view.GetRowBytes(), lastRow,
                    static_cast<size_t>(width) * bytesPerPixel);
}
