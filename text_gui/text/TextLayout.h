// TextLayout: one string in one font laid out in a single pass: four vertices per character position, triangle
// lists per material, cursor positions and advances, and the lines. Rich-text tags change the format, lines break
// at newlines, tabs and the width limit, align, and stop (or go on) at the height limit.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"
#include "core/Rect.h"
#include "core/UTF8.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "text_gui/text/TextFormat.h"
#include "text_gui/text/UIVertex.h"

class Font;

// Toward zero, held to the int range, NaN as 0: the one conversion of a float the layout's callers read from data
// or scripts (a tab size, a size tag, a line height) to an int.
int32_t TruncateSaturated(float value);

struct TextLayoutLine
{
    int32_t start = 0;
    float height = 0.0f;
};

class TextLayout
{
public:
    static constexpr int32_t kMaxMaterials = 8;
    // Past this many characters a vertex index would not fit 16 bits.
    static constexpr int32_t kMaxCharactersForIndices = 16382;

    // alignment: 0 left, 1 centre, 2 right, else lines stay where they are. A width limit of 0 or less does not
    // wrap. The vertex output stays the caller's.
    TextLayout(const UTF16* text, int32_t length, Font& font, PackedColorRGBA color, int32_t fontSize,
               Vector2f limits, bool richText, int32_t fontStyle, float tagSizeScale, float lineSpacing,
               float sizeFactor, int32_t alignment, int32_t tabSize, bool pixelCorrect, bool continuePastHeight,
               LabeledArray<UIVertex>& vertexOutput);
    TextLayout(const TextLayout&) = delete;
    TextLayout& operator=(const TextLayout&) = delete;

    // Memory the material-0 index list starts in (capacity in indices); it is never freed by the layout.
    void SetFirstIndexStorage(uint16_t* memory, uint64_t capacity);

    // True when one line of the default height fits the height limit.
    bool Prepare();
    // True when every line fitted.
    bool Generate();
    // The laid-out block relative to the alignment point.
    Rectf GetTextRect() const;

    int32_t GetMaxCharacters() const { return maxCharacters; }
    int32_t GetPixelSize() const { return pixelSize; }
    int32_t GetMaterialCount() const { return materialCount; }
    const LabeledArray<uint16_t>& GetIndices(int32_t material) const { return indices[material]; }
    // One per position 0 to max characters.
    const Vector2f* GetCursorPositions() const { return cursors.Data(); }
    const float* GetAdvances() const { return advances.Data(); }
    const LabeledArray<TextLayoutLine>& GetLines() const { return lines; }
    const LabeledArray<RichTextTag>& GetTags() const { return tags; }
    float GetMaxWidth() const { return widest; }
    float GetTotalHeight() const { return pen.y; }
    float GetDefaultLineHeight() const { return defaultLineHeight; }
    float GetCurrentLineHeight() const { return currentLineHeight; }
    bool GetFits() const { return fits; }
    uint32_t GetVertexCount() const { return vertexWrite; }
    const UIVertex& GetVertex(uint32_t index) const { return vertices[index]; }

private:
    float Snap(float v) const;
    void ApplyTagsAt(int32_t& i);
    bool AddGlyph(UTF16 c, int32_t i);
    void AddSpace(int32_t i);
    bool AddTab(int32_t i);
    bool AddNewLine(int32_t i);
    // Steps of a line closed by a newline or a tab that does not fit: false when the next line does not fit.
    bool CloseLine(int32_t i);
    void ResetLine(int32_t i);
    void AlignLine(int32_t first, int32_t count, float width);
    float GetLineBaselineShift(float lineHeight) const;
    void OffsetRange(int32_t first, int32_t count, float dx, float dy);
    void EmptyQuad();
    float LargestRecordedHeight(int32_t first, int32_t last) const;
    void AddTriangles(int32_t material, int32_t base);
    // Positions a stopped layout did not reach keep the pen as their cursor.
    void FinishAfterStop(int32_t i);

    // Settings.
    LabeledArray<UTF16> text{kMemUTF16String};
    int32_t length = 0;
    Font& font;
    PackedColorRGBA color;
    Vector2f limits;
    bool richText = false;
    int32_t fontStyle = 0;
    float tagSizeScale = 1.0f;
    float lineSpacing = 1.0f;
    float sizeFactor = 1.0f;
    int32_t alignment = 0;
    int32_t tabSize = 4;
    bool pixelCorrect = false;
    bool continuePastHeight = false;
    LabeledArray<UIVertex>& vertices;

    int32_t pixelSize = 0;
    TextFormatStack formats;

    // Results.
    LabeledArray<RichTextTag> tags{kMemFont};
    LabeledArray<uint16_t> indices[kMaxMaterials];
    LabeledArray<Vector2f> cursors{kMemFont};
    LabeledArray<float> advances{kMemFont};
    LabeledArray<float> recordedHeights{kMemFont};
    LabeledArray<TextLayoutLine> lines{kMemFont};
    int32_t materialCount = 1;
    int32_t maxCharacters = 0;
    float widest = 0.0f;
    bool fits = true;
    uint32_t vertexWrite = 0;

    // Working state.
    uint64_t tagIndex = 0;
    int32_t previousGlyph = -1;
    int32_t lineStart = 0;
    int32_t wordStart = 0;
    float currentLineHeight = 0.0f;
    float defaultLineHeight = 0.0f;
    float lineWidth = 0.0f;
    float wordWidth = 0.0f;
    float spacesRunStartX = 0.0f;
    float wordStartX = 0.0f;
    float spacesRunWidth = 0.0f;
    int32_t spacesRunCount = 0;
    float tabWidth = 4.0f;
    Vector3f pen;
};
