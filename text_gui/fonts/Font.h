// Font: the font asset: a static glyph table drawn into a texture, or a dynamic font that carries its font file
// and family names; per-character lookups for text layout, and the faces found for a dynamic font.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/LabelledAllocator.h"
#include "core/Rect.h"
#include "object/NamedObject.h"
#include "object/PPtr.h"
#include "text_gui/fonts/FontEngine.h"

class Material;
class Texture;
struct RichTextTag;

// One glyph. Stored: index, uv, vert, width, flipped (then align); size, style and lastUsedFrame are not.
struct CharacterInfo
{
    uint32_t index = 0xFFFFFFFFu;  // code minus m_AsciiStartOffset; all bits set stands for the array position
    Rectf uv;                      // normalised texture rectangle; height may be negative
    Rectf vert;                    // pixels from the pen on the baseline: left, top, width, height (negative)
    float width = 0.0f;            // advance in pixels
    int32_t size = 0;              // 0: the font's own m_FontSize
    int32_t style = 0;             // style bits
    int32_t lastUsedFrame = 0;     // frame counter when last requested
    bool flipped = false;          // stored rotated by 90 degrees

    static const char* GetTypeString() { return "CharacterInfo"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// A kerning pair: (first code, second code) and its value.
using FontKerningPair = std::pair<std::pair<uint16_t, uint16_t>, float>;
// Stored as a "map", kept in stored order.
struct FontKerningValues
{
    std::vector<FontKerningPair, LabelledAllocator<FontKerningPair, kMemFont>> entries;
};

template <>
struct SerializeTraits<FontKerningValues>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr size_t kMinStoredBytes = 4;
    template <class TransferFunction>
    static void Transfer(FontKerningValues& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data.entries);
    }
};

// One glyph as FreeType rasterised it: coverage rows (null for a blank glyph or a failure), the quad from the pen
// and the advance.
struct RenderedGlyph
{
    const uint8_t* bitmap = nullptr;
    int32_t width = 0;
    int32_t rows = 0;
    int32_t pitch = 0;
    Rectf vert;
    float advance = 0.0f;
};

// What a lookup answers for drawing one glyph.
struct CharacterRenderInfo
{
    Rectf vert;
    Rectf uv;
    bool flipped = false;
};

class Font : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::Font;
    static constexpr int32_t kDynamicFont = -2;
    static constexpr int32_t kUpperCase = 1;
    static constexpr int32_t kLowerCase = 2;
    static constexpr int kCodeTableSize = 256;

    using CharacterInfos = std::vector<CharacterInfo, LabelledAllocator<CharacterInfo, kMemFont>>;
    using FontBytes = std::vector<char, LabelledAllocator<char, kMemFont>>;

    Font(MemoryLabel label, ObjectCreationMode mode);
    // Closes every face the font opened.
    ~Font() override;

    int32_t GetClassID() const override { return ClassIDs::Font; }
    void OnAfterLoad(int32_t mode) override;
    void Reset() override;

    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

    // The code after case conversion and the start offset: the key of the glyph table.
    int32_t ConvertCharacterCode(int32_t code) const;
    // All zero and false when the glyph is absent.
    bool GetCharacterRenderInfo(int32_t code, int32_t size, int32_t style, CharacterRenderInfo& outInfo);
    // Stamps a present entry with the frame counter.
    bool HasCharacterInTexture(int32_t code, int32_t size, int32_t style);
    bool HasCharacter(int32_t code);
    // The lookup entry a glyph request finds and stamps (an empty one for an absent code-table glyph), or null.
    const CharacterInfo* FindCharacterEntry(int32_t code, int32_t size, int32_t style)
    {
        return LookupCharacter(code, size, style);
    }
    float GetCharacterWidth(int32_t code, int32_t size, int32_t style);
    float GetLineSpacing(int32_t size) const;
    float GetSizeForLineSpacing(float value) const;

    // What text layout asks: a glyph's advance in pixels (0 when absent), the line height at a size and the size
    // of a line height.
    float GetCharacterAdvance(int32_t code, int32_t size, int32_t style) { return GetCharacterWidth(code, size, style); }
    float GetLineHeight(int32_t size) const { return GetLineSpacing(size); }
    float GetSizeForLineHeight(float height) const { return GetSizeForLineSpacing(height); }
    bool HasKerningPairs() const { return !sortedKerning.empty(); }
    // The amount of the pair at the font's own size; the first stored entry of a pair counts.
    bool FindKerning(uint16_t first, uint16_t second, float& outAmount) const;
    // Makes the glyphs of a text available at the sizes and styles its tags select. A static font draws from its
    // glyph table and needs nothing; a dynamic font draws from its glyph table too until it renders glyphs into
    // its own texture.
    void CacheFontForText(const uint16_t* text, int32_t length, int32_t size, int32_t style, const RichTextTag* tags,
                          uint64_t tagCount);

    // Dynamic glyph texture. Makes every code of the text present at the size and style its tags select; a full
    // texture is rebuilt with this frame's glyphs, and grows when those alone do not fit. True at once for a
    // static font.
    bool RequestCharactersInTexture(const uint16_t* codes, int32_t count, int32_t size, int32_t style,
                                    const RichTextTag* tags, uint64_t tagCount);
    // Empties the glyph table and clears the texture at the current texture size.
    bool ResetCachedTexture();
    // Rasterises and places one glyph; false when the texture has no room left.
    bool AddCharacterToTexture(int32_t code, int32_t size, int32_t style);
    // False when no face holds the code or FreeType fails; a blank glyph succeeds without a bitmap.
    bool RenderGlyph(int32_t code, int32_t size, int32_t style, RenderedGlyph& out);
    void GrowTexture(int32_t largestSize);
    int32_t GetTextureWidth() const { return textureWidth; }
    int32_t GetTextureHeight() const { return textureHeight; }
    int32_t GetCellSize() const { return cellSize; }
    int32_t GetCellIndex() const { return cellIndex; }

    bool IsDynamic() const { return m_ConvertCase == kDynamicFont; }
    int32_t GetFontSize() const { return m_FontSize; }
    float GetPixelScale() const { return m_PixelScale; }
    float GetAscent() const { return m_Ascent; }
    int32_t GetDefaultStyle() const { return m_DefaultStyle; }
    int32_t GetFontRenderingMode() const { return m_FontRenderingMode; }
    int32_t GetCharacterSpacing() const { return m_CharacterSpacing; }
    int32_t GetCharacterPadding() const { return m_CharacterPadding; }
    PPtr<Material> GetMaterial() const { return m_DefaultMaterial; }
    void SetMaterial(PPtr<Material> material) { m_DefaultMaterial = material; }
    PPtr<Texture> GetTexture() const { return m_Texture; }
    void SetTexture(PPtr<Texture> texture) { m_Texture = texture; }
    const FontNameList& GetFontNames() const { return m_FontNames; }
    const FontFallbackList& GetFallbackFonts() const { return m_FallbackFonts; }
    const FontBytes& GetFontData() const { return m_FontData; }
    const CharacterInfos& GetCharacterRects() const { return m_CharacterRects; }
    const FontKerningValues& GetKerningValues() const { return m_KerningValues; }
    float GetLineSpacingValue() const { return m_LineSpacing; }

    // How the data tool fills a dynamic font from its font file.
    void SetFontData(const void* bytes, size_t sizeBytes);
    void SetConvertCase(int32_t mode) { m_ConvertCase = mode; }
    void SetFontNames(const FontNameList& names) { m_FontNames = names; }
    void SetAscent(float ascent) { m_Ascent = ascent; }
    void SetFontSize(int32_t size) { m_FontSize = size; }
    void SetPixelScale(float scale) { m_PixelScale = scale; }
    void SetFontRenderingMode(int32_t mode) { m_FontRenderingMode = mode; }
    // A static font's glyph table and kerning pairs, as a font made at run time takes them.
    void SetCharacterRects(const CharacterInfos& rects);
    void SetKerningValues(const FontKerningValues& values);
    void SetLineSpacing(float lineSpacing) { m_LineSpacing = lineSpacing; }

    // The faces opened for this font: its own file's, and those found by name.
    FontFaceMap& GetFontFaceMap() { return faces; }
    const FontFaceMap& GetFontFaceMap() const { return faces; }
    // The face holding the code, searched by the font's names and style (m_DefaultStyle added).
    FT_Face FindFace(int32_t style, uint32_t code);

    // Opens the faces of m_FontData (a dynamic font's after-load).
    void LoadFontDataFaces();
    void RebuildCharacterLookup();

    // Every live TextMesh lays its text out anew.
    static void RebuildAllTextMeshes();

private:
    // Size equal to m_FontSize becomes 0; a static font takes 0 for both, with an error for an override.
    void NormalizeSizeAndStyle(int32_t& size, int32_t& style) const;
    // The sorted list's entry for the converted code, or null.
    CharacterInfo* FindCharacter(int32_t convertedCode, int32_t size, int32_t style);
    // After normalisation: the code table's slot (an empty one too) or the sorted list's entry.
    CharacterInfo* LookupCharacter(int32_t code, int32_t size, int32_t style);
    void ApplyLegacyPixelScale();
    void InsertIntoLookup(const CharacterInfo& entry);
    // The script event of a rebuilt glyph texture; nothing when the font has no script object.
    void InvokeFontTextureRebuilt();
    // The request's codes (size and style -1: from the format) and every glyph stamped this frame.
    void CollectUsedCharacters(std::vector<uint16_t>& codes, std::vector<int32_t>& sizes,
                               std::vector<int32_t>& styles) const;
    bool PlaceRectangle(int32_t width, int32_t height, int32_t& outX, int32_t& outY);
    bool RectangleFits(int32_t x, int32_t y, int32_t width, int32_t height) const;
    // From a place where the rectangle fits, as far left as it goes, then as far up.
    void SlideToCorner(int32_t& inOutX, int32_t& inOutY, int32_t width, int32_t height) const;
    void StartEmptyCell();
    // The stored float size as an int; out of range or not a number gives 0 with an error naming the font.
    void SetFontSizeFromStored(float stored);

    int32_t m_AsciiStartOffset = 0;
    float m_Kerning = 1.0f;
    float m_LineSpacing = 0.1f;
    int32_t m_CharacterSpacing = 1;
    int32_t m_CharacterPadding = 0;
    int32_t m_ConvertCase = 0;
    PPtr<Material> m_DefaultMaterial;
    CharacterInfos m_CharacterRects;
    PPtr<Texture> m_Texture;
    FontKerningValues m_KerningValues;
    float m_PixelScale = 0.1f;
    FontBytes m_FontData;
    int32_t m_FontSize = 0;
    float m_Ascent = 0.0f;
    uint32_t m_DefaultStyle = 0;
    FontNameList m_FontNames;
    FontFallbackList m_FallbackFonts;
    int32_t m_FontRenderingMode = 0;

    // The code table (slot = converted code below 256, size 0, style 0) and every other entry sorted by
    // (code as unsigned, size, style).
    CharacterInfo codeTable[kCodeTableSize];
    CharacterInfos sortedCharacters;
    // The kerning pairs sorted by (first, second) for lookups.
    std::vector<FontKerningPair, LabelledAllocator<FontKerningPair, kMemFont>> sortedKerning;
    FontFaceMap faces;

    // The dynamic glyph texture's packing: square cells tiling the texture, filled one at a time.
    struct PackPoint
    {
        int32_t x, y;
    };
    struct PackPointLess
    {
        bool operator()(const PackPoint& a, const PackPoint& b) const
        {
            const int64_t sa = int64_t(a.x) + a.y, sb = int64_t(b.x) + b.y;
            return sa != sb ? sa < sb : a.x < b.x;
        }
    };
    struct PackRect
    {
        int32_t x, y, width, height;
    };
    int32_t textureWidth = 256;
    int32_t textureHeight = 256;
    int32_t cellSize = 1;
    int32_t cellIndex = 0;
    std::set<PackPoint, PackPointLess> candidates{PackPoint{0, 0}};
    std::set<PackPoint, PackPointLess>::iterator searchCursor = candidates.begin();
    std::vector<PackRect> usedRects;
    // The pixels of the glyph being added, kept between glyphs so that adding one does not allocate.
    std::vector<uint8_t> glyphPixels;
};
