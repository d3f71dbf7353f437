// FontTexture: a dynamic font's glyph texture: FreeType rasterises the glyphs a text needs, they are packed into
// square cells of the font's alpha texture and uploaded one by one; a full texture is rebuilt with the glyphs in
// use this frame and grows one side at a time when those do not fit.
#include "text_gui/fonts/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_BITMAP_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/TextureFormat.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/ClassRegistry.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "text_gui/text/TextFormat.h"
#include "text_gui/text/TextMeshCache.h"
#include "textures/Texture2D.h"

namespace
{
constexpr int32_t kTextureSizeCap = 4096;
constexpr int32_t kFirstPrintableCode = 32;
constexpr size_t kStackClearBytes = 1984;
constexpr const char* kBuiltinFontName = "Arial.ttf";
constexpr const char* kTextureFullMessage =
    "Failed to generate dynamic font texture, because all the needed characters do not fit onto a single texture. "
    "Try using less text or a smaller font size.";

// Rebuilds raised while text meshes are laid out again after another rebuild.
int32_t gRebuildNesting = 0;

int32_t CurrentFrame()
{
    const FontPlatformHooks& hooks = GetFontPlatformHooks();
    return hooks.frameCounter != nullptr ? hooks.frameCounter() : 0;
}

int32_t TextureSizeLimit()
{
    return std::min(GetGraphicsCaps().maxTextureSize, kTextureSizeCap);
}

int32_t NextPowerOfTwoAtLeast(int64_t value)
{
    int64_t p = 1;
    while (p < value && p < (int64_t(1) << 30))
        p <<= 1;
    return static_cast<int32_t>(p);
}

Texture2D* ResolveTexture2D(PPtr<Texture> reference)
{
    Texture* texture = reference.Resolve();
    if (texture == nullptr || !IsDerivedFrom(texture->GetClassID(), ClassIDs::Texture2D))
        return nullptr;
    return static_cast<Texture2D*>(texture);
}

// The sub-image goes straight to the device; the texture's image keeps the same bytes for a context loss.
void UploadGlyphPixels(Texture2D& texture, const uint8_t* pixels, int32_t x, int32_t y, int32_t width, int32_t height)
{
    texture.StoreDirectDeviceUpdate(pixels, x, y, width, height);
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (device == nullptr)
        return;
    device->UploadTextureSubData2D(texture.GetTextureID(), pixels, width * height, 0, GfxRectInt{x, y, width, height},
                                   kTexFormatAlpha8, texture.ColorSpaceForDevice());
}

struct LoadMode
{
    FT_Int32 loadFlags;
    FT_Render_Mode renderMode;
};

LoadMode LoadModeFor(int32_t renderingMode)
{
    switch (renderingMode)
    {
    case 0:
    case 3:
        return {FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL};
    case 1:
        return {FT_LOAD_DEFAULT, FT_RENDER_MODE_NORMAL};
    case 2:
        return {FT_LOAD_TARGET_MONO, FT_RENDER_MODE_MONO};
    default:
        ErrorString("Unknown font rendering mode.");
        return {FT_LOAD_NO_HINTING, FT_RENDER_MODE_NORMAL};
    }
}
} // namespace

bool Font::RenderGlyph(int32_t code, int32_t size, int32_t style, RenderedGlyph& out)
{
    out = RenderedGlyph();
    if (size == 0)
        size = m_FontSize;
    // A size below one pixel has no glyphs; FreeType is not asked.
    if (size <= 0)
        return false;
    FT_Face face = FindFontFace(faces, m_FontNames, m_FallbackFonts, style, static_cast<uint32_t>(code));
    if (face == nullptr)
    {
        BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
        Object* found = registry != nullptr ? registry->Find(ClassIDs::Font, kBuiltinFontName) : nullptr;
        Font* builtin = found != nullptr && found->GetClassID() == ClassIDs::Font ? static_cast<Font*>(found) : nullptr;
        if (builtin == nullptr || builtin == this)
            return false;
        face = FindFontFace(builtin->faces, m_FontNames, builtin->m_FallbackFonts, style, static_cast<uint32_t>(code));
        if (face == nullptr)
            return false;
    }

    // Styles the face lacks are synthesised: bold widens by a quarter, italic shears by a quarter.
    const int32_t faceStyle = GetFontFaceStyleBits(face);
    FT_Matrix transform;
    transform.xx = (style & kFontStyleBold) != 0 && (faceStyle & kFontStyleBold) == 0 ? 0x14000 : 0x10000;
    transform.xy = (style & kFontStyleItalic) != 0 && (faceStyle & kFontStyleItalic) == 0 ? 0x4000 : 0;
    transform.yx = 0;
    transform.yy = 0x10000;
    FT_Set_Transform(face, &transform, nullptr);

    bool rendered = false;
    const LoadMode mode = LoadModeFor(m_FontRenderingMode);
    const FT_UInt glyphIndex = FT_Get_Char_Index(face, static_cast<FT_ULong>(code));
    // Only here are faces sized, always by this one request, and a scalable face's ppem is then the size: a face
    // showing that ppem already has that size, and setting it again would redo the size's metrics for each glyph.
    // Hinted glyphs still get it set anew, as that also restarts the hinting program's state for each glyph.
    const bool alreadySized = (mode.loadFlags & FT_LOAD_NO_HINTING) != 0 && FT_IS_SCALABLE(face) &&
                              face->size != nullptr && face->size->metrics.x_ppem == size &&
                              face->size->metrics.y_ppem == size;
    if ((alreadySized || FT_Set_Char_Size(face, 0, static_cast<FT_F26Dot6>(size) * 64, 72, 72) == 0) &&
        glyphIndex != 0 &&
        FT_Load_Glyph(face, glyphIndex, mode.loadFlags) == 0 &&
        (face->glyph->format == FT_GLYPH_FORMAT_BITMAP || FT_Render_Glyph(face->glyph, mode.renderMode) == 0))
        rendered = true;
    FT_Set_Transform(face, nullptr, nullptr);
    if (!rendered)
        return false;

    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap* bitmap = &slot->bitmap;
    if (bitmap->pixel_mode != FT_PIXEL_MODE_GRAY && bitmap->width * bitmap->rows != 0)
    {
        FT_Bitmap* converted = GetFontConversionBitmap();
        if (FT_Bitmap_Convert(GetFontEngineLibrary(), bitmap, converted, 4) != 0)
            return false;
        if (converted->num_grays != 256 && converted->num_grays > 1)
        {
            const int32_t top = converted->num_grays - 1;
            const size_t bytes = size_t(converted->rows) * size_t(std::abs(converted->pitch));
            for (size_t i = 0; i < bytes; ++i)
                converted->buffer[i] = static_cast<uint8_t>(converted->buffer[i] * 255 / top);
        }
        bitmap = converted;
    }
    out.width = static_cast<int32_t>(bitmap->width);
    out.rows = static_cast<int32_t>(bitmap->rows);
    out.pitch = bitmap->pitch;
    out.vert = Rectf(static_cast<float>(slot->bitmap_left), static_cast<float>(slot->bitmap_top) - m_Ascent,
                     static_cast<float>(out.width), -static_cast<float>(out.rows));
    out.advance = std::floor(static_cast<float>(slot->advance.x) / 64.0f + 0.5f);
    if (out.width * out.rows != 0)
        out.bitmap = bitmap->buffer;
    return true;
}

bool Font::RectangleFits(int32_t x, int32_t y, int32_t width, int32_t height) const
{
    if (x < 0 || y < 0 || int64_t(x) + width > cellSize || int64_t(y) + height > cellSize)
        return false;
    for (const PackRect& used : usedRects)
        if (x < used.x + used.width && y < used.y + used.height && used.x < x + width && used.y < y + height)
            return false;
    return true;
}

void Font::StartEmptyCell()
{
    usedRects.clear();
    candidates.clear();
    candidates.insert(PackPoint{0, 0});
    searchCursor = candidates.begin();
}

void Font::SlideToCorner(int32_t& inOutX, int32_t& inOutY, int32_t width, int32_t height) const
{
    // The rectangle slides left one pixel at a time while it fits and stays right of x = 1, then up likewise. It
    // fits where it starts, so with positive sizes every used rectangle beside it lies wholly to one side: the
    // slide ends at the right edge of the nearest one on the left (or at 1), found in one pass instead of one per
    // pixel. Empty or negative sizes (a spacing read from a file) take the pixel steps.
    bool positive = width > 0 && height > 0;
    for (const PackRect& used : usedRects)
        positive = positive && used.width > 0 && used.height > 0;
    int32_t& x = inOutX;
    int32_t& y = inOutY;
    if (!positive)
    {
        while (x - 1 >= 1 && RectangleFits(x - 1, y, width, height))
            --x;
        while (y - 1 >= 1 && RectangleFits(x, y - 1, width, height))
            --y;
        return;
    }
    // Where a slide along one axis ends: the far edge of the nearest used rectangle before `position` among those
    // overlapping [across, across + acrossSize) on the other axis, or 1.
    const auto slideEnd = [this](int32_t position, int32_t across, int32_t acrossSize, bool horizontal) {
        int32_t end = 1;
        for (const PackRect& used : usedRects)
        {
            const int32_t usedFarEdge = horizontal ? used.x + used.width : used.y + used.height;
            const int32_t usedAcross = horizontal ? used.y : used.x;
            const int32_t usedAcrossSize = horizontal ? used.height : used.width;
            if (usedAcross < across + acrossSize && across < usedAcross + usedAcrossSize && usedFarEdge <= position)
                end = std::max(end, usedFarEdge);
        }
        return end;
    };
    if (x > 1)
        x = slideEnd(x, y, height, true);
    if (y > 1)
        y = slideEnd(y, x, width, false);
}

bool Font::PlaceRectangle(int32_t width, int32_t height, int32_t& outX, int32_t& outY)
{
    for (;;)
    {
        auto found = candidates.end();
        for (auto it = searchCursor; it != candidates.end(); ++it)
            if (RectangleFits(it->x, it->y, width, height))
            {
                found = it;
                break;
            }
        if (found == candidates.end() && searchCursor != candidates.begin())
            for (auto it = candidates.begin(); it != candidates.end(); ++it)
                if (RectangleFits(it->x, it->y, width, height))
                {
                    found = it;
                    break;
                }
        if (found == candidates.end())
        {
            const int64_t cells = int64_t(textureWidth / cellSize) * int64_t(textureHeight / cellSize);
            if (cellIndex + 1 >= cells)
                return false;
            ++cellIndex;
            StartEmptyCell();
            continue;
        }
        int32_t x = found->x;
        int32_t y = found->y;
        SlideToCorner(x, y, width, height);
        usedRects.push_back(PackRect{x, y, width, height});
        searchCursor = candidates.erase(found);
        candidates.insert(PackPoint{x + width, y});
        candidates.insert(PackPoint{x, y + height});
        outX = x;
        outY = y;
        return true;
    }
}

bool Font::AddCharacterToTexture(int32_t code, int32_t size, int32_t style)
{
    RenderedGlyph glyph;
    if (!RenderGlyph(code, size, style | static_cast<int32_t>(m_DefaultStyle), glyph))
        glyph = RenderedGlyph();

    // Stored tight, and turned when wider than tall so that cells fill by height.
    int32_t width = glyph.width;
    int32_t rows = glyph.rows;
    bool flipped = false;
    std::vector<uint8_t>& pixels = glyphPixels;
    pixels.clear();
    if (glyph.bitmap != nullptr)
    {
        const int32_t pitch = std::abs(glyph.pitch);
        pixels.resize(size_t(width) * size_t(rows));
        if (width > rows)
        {
            flipped = true;
            std::swap(width, rows);
            for (int32_t r = 0; r < rows; ++r)
                for (int32_t c = 0; c < width; ++c)
                    pixels[size_t(r) * width + c] =
                        glyph.bitmap[size_t(glyph.rows - 1 - c) * pitch + size_t(glyph.width - 1 - r)];
        }
        else
            for (int32_t r = 0; r < rows; ++r)
                std::copy_n(glyph.bitmap + size_t(r) * pitch, width, pixels.data() + size_t(r) * width);
    }

    const int32_t p = m_CharacterPadding;
    Rectf vert = glyph.vert;
    vert.x -= static_cast<float>(p);
    vert.y += static_cast<float>(p);
    vert.width += static_cast<float>(2 * p);
    vert.height -= static_cast<float>(2 * p);

    int32_t x = 0;
    int32_t y = 0;
    if (!PlaceRectangle(width + m_CharacterSpacing + 2 * p, rows + m_CharacterSpacing + 2 * p, x, y))
        return false;
    const int64_t cellOrigin = int64_t(cellIndex) * cellSize;
    const int32_t tx = x + static_cast<int32_t>(cellOrigin % textureWidth);
    const int32_t ty = y + cellSize * static_cast<int32_t>(cellOrigin / textureWidth);

    if (!pixels.empty())
        if (Texture2D* texture = ResolveTexture2D(m_Texture))
            UploadGlyphPixels(*texture, pixels.data(), tx + p, ty + p, width, rows);

    const float tw = static_cast<float>(textureWidth);
    const float th = static_cast<float>(textureHeight);
    CharacterInfo entry;
    entry.index = static_cast<uint32_t>(code - m_AsciiStartOffset);
    entry.uv = Rectf(static_cast<float>(tx) / tw, static_cast<float>(ty + rows + 2 * p) / th,
                     static_cast<float>(width + 2 * p) / tw, -static_cast<float>(rows + 2 * p) / th);
    entry.vert = vert;
    entry.width = glyph.advance;
    entry.size = size == m_FontSize ? 0 : size;
    entry.style = style;
    entry.lastUsedFrame = CurrentFrame();
    entry.flipped = flipped;
    m_CharacterRects.push_back(entry);
    InsertIntoLookup(entry);
    return true;
}

bool Font::ResetCachedTexture()
{
    if (!IsDynamic())
        return true;
    m_CharacterRects.clear();
    RebuildCharacterLookup();
    const int32_t limit = TextureSizeLimit();
    if (textureWidth > limit || textureHeight > limit)
    {
        ErrorString(kTextureFullMessage);
        textureWidth = limit;
        textureHeight = limit;
        return false;
    }
    Texture2D* texture = ResolveTexture2D(m_Texture);
    if (texture == nullptr)
        return false;
    texture->MarkForDirectDeviceUpdates();
    // A texture of another format would take the alpha-8 sub-images as garbage, and one without its image could
    // not give the glyphs back after a context loss: either is made anew.
    if (texture->GetDataWidth() != textureWidth || texture->GetDataHeight() != textureHeight ||
        !texture->IsUploaded() || texture->GetTextureFormat() != kTexFormatAlpha8 ||
        texture->GetRawImageData() == nullptr)
    {
        if (!texture->Reinitialize(textureWidth, textureHeight, kTexFormatAlpha8, kTextureDeviceUploadFlag, 1, 0))
            return false;
        texture->UploadWithoutMipRegeneration();
    }

    const size_t bytes = size_t(textureWidth) * size_t(textureHeight);
    uint8_t onStack[kStackClearBytes];
    uint8_t* zeros = onStack;
    if (bytes > sizeof(onStack))
        zeros = static_cast<uint8_t*>(AllocWithLabel(bytes, 16, kMemTempAlloc, 0, __FILE__, __LINE__));
    std::fill_n(zeros, bytes, uint8_t(0));
    UploadGlyphPixels(*texture, zeros, 0, 0, textureWidth, textureHeight);
    if (zeros != onStack)
        FreeWithLabel(zeros, kMemTempAlloc);

    cellIndex = 0;
    StartEmptyCell();
    cellSize = std::min(textureWidth, std::max(cellSize, NextPowerOfTwoAtLeast(int64_t(m_FontSize) * 8)));
    return true;
}

void Font::GrowTexture(int32_t largestSize)
{
    if (textureWidth < textureHeight)
        textureWidth *= 2;
    else
        textureHeight *= 2;
    cellSize = std::min(textureWidth, std::max(cellSize, NextPowerOfTwoAtLeast(int64_t(largestSize) * 4)));
}

void Font::CollectUsedCharacters(std::vector<uint16_t>& codes, std::vector<int32_t>& sizes,
                                 std::vector<int32_t>& styles) const
{
    sizes.assign(codes.size(), -1);
    styles.assign(codes.size(), -1);
    // The lookups carry the frame stamps of present glyphs.
    const int32_t frame = CurrentFrame();
    const auto collect = [&](const CharacterInfo& entry) {
        if (entry.lastUsedFrame != frame)
            return;
        codes.push_back(static_cast<uint16_t>(entry.index + static_cast<uint32_t>(m_AsciiStartOffset)));
        sizes.push_back(entry.size);
        styles.push_back(entry.style);
    };
    for (uint32_t slot = 0; slot < kCodeTableSize; ++slot)
        if (codeTable[slot].index == slot)
            collect(codeTable[slot]);
    for (const CharacterInfo& entry : sortedCharacters)
        collect(entry);
}

bool Font::RequestCharactersInTexture(const uint16_t* request, int32_t count, int32_t size, int32_t style,
                                      const RichTextTag* tags, uint64_t tagCount)
{
    if (!IsDynamic())
        return true;
    if (ResolveTexture2D(m_Texture) == nullptr && !ResetCachedTexture())
        return false;

    std::vector<uint16_t> codes(request, request + std::max(count, 0));
    std::vector<int32_t> sizes;
    std::vector<int32_t> styles;
    bool collected = false;
    int32_t largest = 0;
    TextFormatEntry base;
    base.style = style;
    base.size = size;
    for (bool passDone = false; !passDone;)
    {
        passDone = true;
        TextFormatStack formats(base);
        uint64_t tagIndex = 0;
        const int32_t total = static_cast<int32_t>(codes.size());
        for (int32_t e = 0; e < total; ++e)
        {
            while (tagIndex < tagCount && tags[tagIndex].start <= e)
            {
                formats.Apply(tags[tagIndex]);
                e += std::max(tags[tagIndex].length, 0);
                ++tagIndex;
            }
            if (e >= total)
                break;
            int32_t characterSize = formats.Top().size;
            int32_t characterStyle = formats.Top().style;
            if (collected && sizes[size_t(e)] != -1)
            {
                characterSize = sizes[size_t(e)];
                characterStyle = styles[size_t(e)];
            }
            if (characterSize == 0)
                characterSize = m_FontSize;
            largest = std::max(largest, characterSize);
            const int32_t code = codes[size_t(e)];
            if (code < kFirstPrintableCode || HasCharacterInTexture(code, characterSize, characterStyle))
                continue;
            // A glyph that cannot fit the largest texture is not rasterised at all.
            if (characterSize > TextureSizeLimit())
            {
                ErrorString(kTextureFullMessage);
                return false;
            }
            if (AddCharacterToTexture(code, characterSize, characterStyle))
                continue;
            if (!collected)
            {
                CollectUsedCharacters(codes, sizes, styles);
                collected = true;
            }
            else
                GrowTexture(largest);
            if (!ResetCachedTexture())
                return false;
            passDone = false;
            break;
        }
    }

    if (collected)
    {
        ++gRebuildNesting;
        TextMeshCache::Clear();
        RebuildAllTextMeshes();
        --gRebuildNesting;
        if (gRebuildNesting == 0)
            InvokeFontTextureRebuilt();
    }
    return true;
}
