// TextGenerator: the native record behind a script TextGenerator: a populate lays text out once, or with best fit
// over a bisecting search of font sizes, and keeps the vertices, character cursors and lines in the script's
// convention (y up, relative to a pivot of the given rectangle).
#pragma once

#include <cstdint>
#include <string>

#include "core/ColorRGBA.h"
#include "core/LabeledArray.h"
#include "core/Vector2.h"
#include "text_gui/text/UIVertex.h"

class Font;

// Cursor position and advance of one character position (12 bytes, as scripts read it).
struct UICharInfo
{
    Vector2f cursorPos;
    float charWidth = 0.0f;
};
static_assert(sizeof(UICharInfo) == 12, "UICharInfo is shared with script code");

// First character and height of one line (8 bytes, as scripts read it).
struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
};
static_assert(sizeof(UILineInfo) == 8, "UILineInfo is shared with script code");

struct TextGenerationSettings
{
    ColorRGBAf color{1.0f, 1.0f, 1.0f, 1.0f};
    int32_t fontSize = 0;
    float scaleFactor = 1.0f;
    float lineSpacing = 1.0f;
    int32_t fontStyle = 0;
    bool richText = false;
    bool bestFit = false;
    int32_t minSize = 0;
    int32_t maxSize = 0;
    int32_t verticalOverflow = 0;   // 1 overflow, else truncate
    int32_t horizontalOverflow = 0; // 1 overflow, else wrap
    bool extentsFollowText = false;
    int32_t anchor = 0;             // 0..8: upper, middle, lower rows of left, centre, right
    Vector2f extents;
    Vector2f pivot;
    bool continuePastHeight = false;
};

// The best-fit search over sizes: start at the start size, raise the lower bound on a fit, lower the upper
// bound on a miss, and finish with the largest size that fitted (the start size when none did).
struct BestFitSearch
{
    int32_t lo = 0;
    int32_t hi = 0;
    int32_t best = 0;
    int32_t current = 0;
    bool final = false;
    int32_t minSize = 0;

    BestFitSearch(int32_t startSize, int32_t minSize, int32_t maxSize);
    // Records the attempt at current and picks the next one.
    void Next(bool fitted);
};

class NativeTextGenerator
{
public:
    static constexpr int32_t kSizeCap = 1000;
    static constexpr int32_t kMaxCharacterInfos = 16383;

    // False for a null font (the arrays keep what they held).
    bool Populate(const std::string& textUTF8, Font* font, const TextGenerationSettings& settings);

    bool IsPopulated() const { return populated; }
    int32_t GetVertexCount() const { return populated ? vertexCount : 0; }
    int32_t GetCharacterCount() const { return populated ? static_cast<int32_t>(characters.Size()) : 0; }
    int32_t GetLineCount() const { return populated ? static_cast<int32_t>(lines.Size()) : 0; }
    float GetExtentsWidth() const { return extentsWidth; }
    float GetExtentsHeight() const { return extentsHeight; }
    int32_t GetFontSizeUsedForBestFit() const { return fontSizeUsedForBestFit; }
    const LabeledArray<UIVertex>& GetVertices() const { return vertices; }
    const LabeledArray<UICharInfo>& GetCharacters() const { return characters; }
    const LabeledArray<UILineInfo>& GetLines() const { return lines; }

private:
    void ResetVertices(uint64_t count);

    LabeledArray<UIVertex> vertices{kMemFont};
    LabeledArray<UICharInfo> characters{kMemFont};
    LabeledArray<UILineInfo> lines{kMemFont};
    bool populated = false;
    float extentsWidth = 0.0f;
    float extentsHeight = 0.0f;
    int32_t vertexCount = 0;
    int32_t fontSizeUsedForBestFit = 0;
};
