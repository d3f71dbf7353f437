// PixelImage: CPU images described by a texture format: the non-owning view, the owning image, and the operations
// on whole images (blit with conversion, sub-views, clear, flip, reformat, mip chains, edge fill).
#pragma once

#include <cstdint>

// Pixels are kept only for a format with a CPU layout, positive sides and a non-null pointer; otherwise the
// pointer is null and every operation on the view does nothing. The other fields are stored either way.
class PixelImageView
{
public:
    PixelImageView() = default;
    PixelImageView(int32_t width, int32_t height, int32_t rowBytes, int32_t format, void* pixels);

    // Converts (and, by mode, rescales) source into this view; nothing when either has no pixels.
    void BlitFrom(const PixelImageView& source, int32_t blitMode) const;
    // Copies source with its top-left corner at (x, y), clipped to this view.
    void BlitAt(int32_t x, int32_t y, const PixelImageView& source) const;
    void FlipVertically() const;
    // flags: kClearColor, kClearAlpha (ImageBlitter.h).
    void Clear(uint8_t r, uint8_t g, uint8_t b, uint8_t a, int32_t flags) const;
    // The part of (x, y, width, height) inside this view, sharing its pixels.
    PixelImageView SubView(int32_t x, int32_t y, int32_t width, int32_t height) const;

    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetPixels() const { return m_Pixels; }
    bool HasPixels() const { return m_Pixels != nullptr; }

private:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr;
};

// True for the formats whose pixels the CPU reads and writes (1-8, 13, 14, 17).
bool HasCPUPixelLayout(int32_t format);

// Owns row bytes x height + GetImageDataPadding() bytes, 16-byte aligned, memory label NewDelete; rows are tightly
// packed. Allocated only when a view of the same description would keep its pixels.
class PixelImage
{
public:
    PixelImage() = default;
    PixelImage(int32_t width, int32_t height, int32_t format);
    ~PixelImage();
    PixelImage(const PixelImage&) = delete;
    PixelImage& operator=(const PixelImage&) = delete;

    // Takes the new description; the pixels are kept (not converted) when the buffer is big enough (exactly big
    // enough with exactSize), else a new uninitialised buffer replaces them.
    void Reformat(int32_t width, int32_t height, int32_t format, bool exactSize);
    // The pixels converted (and, by mode, rescaled) into a new buffer of the new description.
    void ConvertTo(int32_t width, int32_t height, int32_t format, int32_t blitMode);
    // ConvertTo, unless nothing changes.
    void SetFormatAndSize(int32_t width, int32_t height, int32_t format, int32_t blitMode);

    PixelImageView View() const { return PixelImageView(m_Width, m_Height, m_RowBytes, m_Format, m_Pixels); }
    int32_t GetFormat() const { return m_Format; }
    int32_t GetWidth() const { return m_Width; }
    int32_t GetHeight() const { return m_Height; }
    int32_t GetRowBytes() const { return m_RowBytes; }
    uint8_t* GetPixels() const { return m_Pixels; }

private:
    int32_t m_Format = 0;
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_RowBytes = 0;
    uint8_t* m_Pixels = nullptr;
};

// Fills the levels after level 0 of a tightly packed chain (CalculateMipCount levels, each right after the
// previous), each a bilinear reduction of the one before; volumes average pairs of reduced slices.
void BuildMipChain(uint8_t* pixels, int32_t width, int32_t height, int32_t depth, int32_t format);

// Pads an image whose first usedWidth x usedHeight pixels are filled: each row repeats its last used pixel, and
// the rows above the used ones repeat the last used row.
void FillImageEdges(const PixelImageView& view, int32_t usedWidth, int32_t usedHeight);
