// TextLayout: the single pass over a text and the line steps it takes.
#include "text_gui/text/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/FormatString.h"
#include "core/Log.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/text/RichText.h"

namespace
{
// The bottom entry of the format stack, which stays in force wherever no tag applies. The size is
// already in pixels, so glyph lookups use it without further scaling.
TextFormatEntry BaseFormat(int32_t style, PackedColorRGBA color, int32_t size)
{
    TextFormatEntry entry;
    entry.style = style;
    entry.color = color;
    entry.size = size;
    return entry;
}

// A font size of 0 falls back to the font's own size. Adding 0.5 before the floor rounds halves
// up, so size 13 with factor 1.5 gives 19.5 and then 20.
int32_t PixelSize(const Font& font, int32_t fontSize, float sizeFactor)
{
    const int32_t s = fontSize != 0 ? fontSize : font.GetFontSize();
    return TruncateSaturated(std::floor(static_cast<float>(s) * sizeFactor + 0.5f));
}

void SetVertexPosition(UIVertex& vertex, float x, float y, float z)
{
    vertex.position = Vector3f(x, y, z);
}
} // namespace

int32_t TruncateSaturated(float value)
{
    // Casting NaN or an out-of-range float to an int is undefined in C++, so these cases are
    // sorted out before the cast.
    if (std::isnan(value))
        return 0;
    // 2^31 is the first float past INT32_MAX; every float below it truncates into range.
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value <= -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t>(value);
}

// The text is copied, so the caller's buffer may go once this returns, but the font and the vertex
// output are held by reference and must outlive the layout. Null text or a length of 0 or less
// becomes an empty text.
TextLayout::TextLayout(const UTF16* inText, int32_t inLength, Font& inFont, PackedColorRGBA inColor,
                       int32_t fontSize, Vector2f inLimits, bool inRichText, int32_t inFontStyle, float inTagSizeScale,
                       float inLineSpacing, float inSizeFactor, int32_t inAlignment, int32_t inTabSize,
                       bool inPixelCorrect, bool inContinuePastHeight, LabeledArray<UIVertex>& vertexOutput)
    : length(inText != nullptr && inLength > 0 ? inLength : 0), font(inFont), color(inColor), limits(inLimits),
      richText(inRichText), fontStyle(inFontStyle), tagSizeScale(inTagSizeScale), lineSpacing(inLineSpacing),
      sizeFactor(inSizeFactor), alignment(inAlignment), tabSize(inTabSize), pixelCorrect(inPixelCorrect),
      continuePastHeight(inContinuePastHeight), vertices(vertexOutput),
      pixelSize(PixelSize(inFont, fontSize, inSizeFactor)),
      formats(BaseFormat(inFontStyle, inColor, PixelSize(inFont, fontSize, inSizeFactor)))
{
    if (length > 0)
        if (UTF16* copy = text.AppendSlots(static_cast<uint64_t>(length)))
            memcpy(copy, inText, static_cast<size_t>(length) * sizeof(UTF16));
    // A failed allocation leaves the copy short, and treating the text as empty keeps later reads
    // by index within it.
    if (text.Size() != static_cast<uint64_t>(length))
        length = 0;
}

void TextLayout::SetFirstIndexStorage(uint16_t* memory, uint64_t capacity)
{
    indices[0].AssignExternal(memory, capacity);
    // Emptied so that AddTriangles appends from the start of the memory. Call this before
    // Generate, since it drops indices the list already holds.
    indices[0].ResizeDown(0);
}

// Halves go up, not away from zero: 2.5 becomes 3 and -2.5 becomes -2. Without pixelCorrect the
// value passes through unchanged.
float TextLayout::Snap(float v) const
{
    return pixelCorrect ? std::floor(v + 0.5f) : v;
}

// Must run before Generate, because it sizes the per-position arrays and sets the line height and
// tab width used there. It does not rewind tagIndex, lineStart or lines, so one layout object
// serves one Prepare and one Generate. False can mean a failed allocation as well as a first line
// that is too tall.
bool TextLayout::Prepare()
{
    if (richText)
        RichText::ParseTags(text.Data(), length, tags);

    materialCount = 1;
    int32_t smallestTagSize = INT32_MAX;
    for (RichTextTag& tag : tags)
    {
        if ((tag.kind & kTagSize) != 0)
        {
            // An explicit size still needs sizeFactor, while pixelSize already contains it. The
            // result is truncated, not rounded: size 15 with tagSizeScale 1 and sizeFactor 1.5
            // gives 22.5 and then 22.
            tag.format.size = tag.format.size != 0
                                  ? TruncateSaturated(static_cast<float>(tag.format.size) * tagSizeScale * sizeFactor)
                                  : TruncateSaturated(static_cast<float>(pixelSize) * tagSizeScale);
            smallestTagSize = std::min(smallestTagSize, tag.format.size);
        }
        if ((tag.kind & (kTagMaterial | kTagQuad)) != 0)
        {
            // Compared unsigned: a negative index is as far out of range as a large one.
            if (static_cast<uint32_t>(tag.format.material) >= static_cast<uint32_t>(kMaxMaterials))
            {
                WarningString(FormatString("Only %d materials are allowed per TextMesh.", kMaxMaterials).c_str());
                tag.format.material = 0;
            }
            // The count is the highest index plus one, not the number of materials in use: a text
            // whose only material tag names index 3 reports 4.
            materialCount = std::max(materialCount, tag.format.material + 1);
        }
    }
    // The default line height comes from the smallest size in play, so a line of small text can be
    // low. Larger text raises its own line through recordedHeights: with base size 20 and a size
    // tag of 10, the default is that of 10 and a base glyph lifts its line to that of 20.
    const int32_t smallestSize = std::min(pixelSize, smallestTagSize);

    // The space is requested on its own because its advance sets the tab width even when the text
    // contains no space. Both requests come before any advance or glyph rectangle is read.
    const UTF16 space = ' ';
    font.CacheFontForText(&space, 1, pixelSize, fontStyle, nullptr, 0);
    font.CacheFontForText(text.Data(), length, pixelSize, fontStyle, tags.Data(), tags.Size());

    float spaceAdvance = font.GetCharacterAdvance(' ', pixelSize, fontStyle);
    // A font without a usable space advance would otherwise give tabs no width.
    if (spaceAdvance == 0.0f)
        spaceAdvance = 4.0f;
    tabWidth = static_cast<float>(TruncateSaturated(spaceAdvance * static_cast<float>(tabSize)));

    defaultLineHeight = Snap(font.GetLineHeight(smallestSize) * lineSpacing);
    currentLineHeight = defaultLineHeight;
    pen = Vector3f();

    // Four vertices per position plus four for the closing newline must stay below 65536. Length
    // 16382 gives 65532 and is kept; 16383 gives 65536 and is cut to 16382. The product is taken
    // in 64 bits so that a huge length cannot overflow.
    maxCharacters = static_cast<int64_t>(length) * 4 + 4 >= 65536 ? kMaxCharactersForIndices : length;
    const uint64_t positions = static_cast<uint64_t>(maxCharacters) + 1;
    cursors.ResizeDown(0);
    advances.ResizeDown(0);
    recordedHeights.ResizeDown(0);
    Vector2f* cursorSlots = cursors.AppendSlots(positions);
    float* advanceSlots = advances.AppendSlots(positions);
    float* heightSlots = recordedHeights.AppendSlots(positions);
    // The output keeps what it held; slots it gains start zeroed.
    const uint64_t vertexTotal = positions * 4;
    const uint64_t held = vertices.Size();
    if (vertexTotal > held)
    {
        if (UIVertex* added = vertices.AppendSlots(vertexTotal - held))
            memset(static_cast<void*>(added), 0, (vertexTotal - held) * sizeof(UIVertex));
    }
    else
        vertices.ResizeDown(vertexTotal);
    // With maxCharacters at -1 the loop in Generate does not run even once, so the missing arrays
    // are not touched.
    if (cursorSlots == nullptr || advanceSlots == nullptr || heightSlots == nullptr || vertices.Size() != vertexTotal)
    {
        // Out of memory: nothing is laid out.
        maxCharacters = -1;
        return false;
    }
    memset(static_cast<void*>(cursorSlots), 0, positions * sizeof(Vector2f));
    // Tag characters and positions after a stop get no advance of their own and rely on this zero.
    memset(advanceSlots, 0, positions * sizeof(float));
    memset(heightSlots, 0, positions * sizeof(float));
    vertexWrite = 0;

    // Unlike the width limit, a height limit of 0 is a real limit: a line of positive height does
    // not fit it.
    fits = defaultLineHeight <= limits.y;
    return fits;
}

// Gives a position without a glyph four coincident vertices, so that vertexWrite keeps step with
// the position and quad p starts at vertex 4 * p. Only the positions are written; uv0 and color
// keep what the output held, which does not show because no triangles are added.
void TextLayout::EmptyQuad()
{
    UIVertex* quad = &vertices[vertexWrite];
    for (int32_t v = 0; v < 4; ++v)
        SetVertexPosition(quad[v], pen.x, pen.y, pen.z);
    vertexWrite += 4;
}

// Splits a quad into two triangles that share corners 0 and 2: base 8 yields 9, 10, 8 and 10, 11,
// 8. The material must be below kMaxMaterials, which Prepare ensures for material and quad tags.
void TextLayout::AddTriangles(int32_t material, int32_t base)
{
    const uint16_t b = static_cast<uint16_t>(base);
    const uint16_t triangles[6] = {static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2), b,
                                   static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b};
    LabeledArray<uint16_t>& list = indices[material];
    // Doubling, so a long text grows the list a few times rather than once per glyph.
    if (list.Capacity() - list.Size() < 6)
        list.Reserve(std::max<uint64_t>(list.Capacity() * 2, list.Size() + 6));
    if (uint16_t* slots = list.AppendSlots(6))
        memcpy(slots, triangles, sizeof(triangles));
}

// Both ends are included, and a range with last before first gives 0.
float TextLayout::LargestRecordedHeight(int32_t first, int32_t last) const
{
    float largest = 0.0f;
    for (int32_t p = first; p <= last; ++p)
        largest = std::max(largest, recordedHeights[static_cast<uint64_t>(p)]);
    return largest;
}

// Moves quads and cursors together so that carets stay on their glyphs. A count of 0 or less moves
// nothing.
void TextLayout::OffsetRange(int32_t first, int32_t count, float dx, float dy)
{
    for (int32_t p = first; p < first + count; ++p)
    {
        UIVertex* quad = &vertices[static_cast<uint64_t>(p) * 4];
        for (int32_t v = 0; v < 4; ++v)
        {
            quad[v].position.x += dx;
            quad[v].position.y += dy;
        }
        cursors[static_cast<uint64_t>(p)].x += dx;
        cursors[static_cast<uint64_t>(p)].y += dy;
    }
}

// Lines are laid out from x = 0 and then moved so that 0 becomes the alignment point: a width of
// 80 moves by -40 when centred and by -80 when right-aligned. The move adds to the current
// positions, so it must run once per line.
void TextLayout::AlignLine(int32_t first, int32_t count, float width)
{
    if (alignment == 1)
        OffsetRange(first, count, Snap(-width / 2.0f), 0.0f);
    else if (alignment == 2)
        OffsetRange(first, count, -width, 0.0f);
}

// How far a line moves down so that its tallest text has room above the baseline. For a dynamic
// font the height is turned back into a font size, after dividing out the line spacing that
// recorded heights include. With ascent 16 at own size 20, a line height matching size 30 gives 16
// * (1.5 - 1) = 8.
float TextLayout::GetLineBaselineShift(float lineHeight) const
{
    if (!font.IsDynamic())
        return lineHeight - defaultLineHeight;
    const float h = lineSpacing > 0.0f ? lineHeight / lineSpacing : lineHeight;
    const float s = font.GetSizeForLineHeight(h);
    const float ownSize = static_cast<float>(font.GetFontSize());
    if (ownSize == 0.0f)
        return 0.0f;
    return Snap(font.GetAscent() * (s / ownSize - 1.0f));
}

// Consumes the tags that start at or before i and moves the caller's index past their characters,
// which keep their positions as empty quads. Adjacent tags are taken in one call: two
// three-character tags at 0 and 3 move i from 0 to 6. This relies on the tags being ordered by
// start.
void TextLayout::ApplyTagsAt(int32_t& i)
{
    while (tagIndex < tags.Size() && tags[tagIndex].start <= i)
    {
        const RichTextTag& tag = tags[tagIndex];
        const int32_t first = i;
        i += tag.length;
        if (i > maxCharacters)
        {
            // A tag that runs past the last laid-out character is not applied.
            for (int32_t p = first; p < maxCharacters; ++p)
                cursors[static_cast<uint64_t>(p)] = Vector2f(pen.x, pen.y);
            i = maxCharacters;
            recordedHeights[static_cast<uint64_t>(i)] = currentLineHeight;
            // tagIndex stays on this tag, but i is now the last position, so Generate does not
            // come back to it.
            return;
        }
        for (int32_t p = first; p < i; ++p)
        {
            cursors[static_cast<uint64_t>(p)] = Vector2f(pen.x, pen.y);
            EmptyQuad();
            recordedHeights[static_cast<uint64_t>(p)] = currentLineHeight;
        }
        formats.Apply(tag);
        // Only an opening quad tag draws an image, and the vertex check makes sure there is a slot
        // to overwrite.
        if ((tag.kind & (kTagClosing | kTagQuad)) == kTagQuad && vertexWrite >= 4)
        {
            // The image takes the slot of the tag's last character.
            const TextFormatEntry& top = formats.Top();
            const float ascent = font.GetAscent();
            const float ownSize = static_cast<float>(font.GetFontSize());
            const float size = top.size != 0 ? static_cast<float>(top.size) : ownSize;
            // The image is as tall as the ascent at the current size: ascent 16 at own size 20
            // gives 24 for size 30. The width follows from the ratio of the tag's width to its
            // height.
            const float h = ownSize != 0.0f ? ascent * size / ownSize : ascent;
            // A zero height attribute would make the width infinite.
            const float w = tag.format.height != 0.0f ? h * (tag.format.width / tag.format.height) : 0.0f;
            UIVertex* quad = &vertices[vertexWrite - 4];
            const float top_y = pen.y + ascent - h;
            const float bottom_y = pen.y + ascent;
            SetVertexPosition(quad[0], pen.x, top_y, pen.z);
            SetVertexPosition(quad[1], pen.x + w, top_y, pen.z);
            SetVertexPosition(quad[2], pen.x + w, bottom_y, pen.z);
            SetVertexPosition(quad[3], pen.x, bottom_y, pen.z);
            const float u = tag.format.x;
            const float v = tag.format.y;
            quad[0].uv0 = Vector2f(u, v + tag.format.height);
            quad[1].uv0 = Vector2f(u + tag.format.width, v + tag.format.height);
            quad[2].uv0 = Vector2f(u + tag.format.width, v);
            quad[3].uv0 = Vector2f(u, v);
            for (int32_t k = 0; k < 4; ++k)
                quad[k].color = top.color;
            pen.x += Snap(w);
            lineWidth = pen.x;
            currentLineHeight = std::max(currentLineHeight, h);
            // i already points past the tag, so the quad just filled belongs to position i - 1.
            AddTriangles(top.material, 4 * (i - 1));
        }
        ++tagIndex;
    }
    // Recorded after the tags have changed the format. AddGlyph uses it to raise the line, and
    // CloseLine to judge whether another line fits.
    recordedHeights[static_cast<uint64_t>(i)] =
        Snap(font.GetLineHeight(formats.Top().size) * lineSpacing);
}

// Places the glyph at the pen first and tests the width afterwards. On overflow the current word,
// this glyph included, is moved to the next line instead of being laid out again. False means that
// the text stops here for lack of height.
bool TextLayout::AddGlyph(UTF16 c, int32_t i)
{
    const TextFormatEntry& top = formats.Top();
    CharacterRenderInfo info;
    font.GetCharacterRenderInfo(c, top.size, top.style, info);
    const float a = Snap(font.GetCharacterAdvance(c, top.size, top.style));
    const float x = Snap(info.vert.x);
    const float y = Snap(info.vert.y);
    const float w = Snap(info.vert.width);
    const float h = Snap(info.vert.height);
    advances[static_cast<uint64_t>(i)] = a;

    float kerning = 0.0f;
    if (previousGlyph >= 0 && font.HasKerningPairs() &&
        font.FindKerning(static_cast<uint16_t>(previousGlyph), c, kerning))
    {
        const int32_t ownSize = font.GetFontSize();
        // Kerning is given at the font's own size: -1 at size 20 becomes -2 at 40. If either size
        // is 0 it is used unscaled.
        if (pixelSize != 0 && ownSize != 0)
            kerning = Snap(kerning * static_cast<float>(pixelSize) / static_cast<float>(ownSize));
        pen.x += kerning;
    }

    UIVertex* quad = &vertices[vertexWrite];
    SetVertexPosition(quad[0], pen.x + x, pen.y - y, pen.z);
    SetVertexPosition(quad[1], pen.x + x + w, pen.y - y, pen.z);
    SetVertexPosition(quad[2], pen.x + x + w, pen.y - (y + h), pen.z);
    SetVertexPosition(quad[3], pen.x + x, pen.y - (y + h), pen.z);
    const Rectf& uv = info.uv;
    if (!info.flipped)
    {
        quad[0].uv0 = Vector2f(uv.x, uv.y + uv.height);
        quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
        quad[2].uv0 = Vector2f(uv.x + uv.width, uv.y);
        quad[3].uv0 = Vector2f(uv.x, uv.y);
    }
    else
    {
        // Stored turned in the font texture.
        quad[0].uv0 = Vector2f(uv.x + uv.width, uv.y);
        quad[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
        quad[2].uv0 = Vector2f(uv.x, uv.y + uv.height);
        quad[3].uv0 = Vector2f(uv.x, uv.y);
    }
    for (int32_t k = 0; k < 4; ++k)
        quad[k].color = top.color;
    vertexWrite += 4;
    AddTriangles(top.material, 4 * i);

    currentLineHeight = std::max(currentLineHeight, recordedHeights[static_cast<uint64_t>(i)]);

    // The advance decides, not the drawn width. Only glyphs and tabs are tested, so spaces may
    // hang past the limit. The test is made once per glyph, so a glyph wider than the whole limit
    // still gets placed after one break.
    if (limits.x > 0.0f && pen.x + a > limits.x)
    {
        if (wordStart == lineStart)
        {
            // A word longer than the line (or a line's first glyph): break before this glyph.
            wordStart = i;
            wordWidth = 0.0f;
            wordStartX = pen.x;
            spacesRunStartX = pen.x;
        }
        // The carried word leaves this line, so its height must not count here.
        float closedHeight = wordStart > lineStart ? LargestRecordedHeight(lineStart, wordStart - 1)
                                                   : recordedHeights[static_cast<uint64_t>(lineStart)];
        const float nextHeight = std::max(defaultLineHeight, LargestRecordedHeight(wordStart, i));
        currentLineHeight = nextHeight;
        bool stop = false;
        // Both the closing line and the one after it must fit: pen.y 20 with two heights of 20
        // needs 60, so a limit of 50 fails.
        if (closedHeight + pen.y + nextHeight > limits.y)
        {
            fits = false;
            if (!continuePastHeight)
            {
                stop = true;
                // When stopping, the word is not carried over but stays on this line up to the cut
                // glyph, so its height counts after all.
                if (i > wordStart)
                    closedHeight = std::max(closedHeight, LargestRecordedHeight(wordStart, i - 1));
            }
        }
        const float shift = GetLineBaselineShift(closedHeight);
        if (shift != 0.0f)
            OffsetRange(lineStart, (stop ? i : wordStart) - lineStart, 0.0f, shift);
        lines.PushBack(TextLayoutLine{lineStart, closedHeight});
        if (stop)
        {
            vertexWrite -= 4;   // the cut glyph is not drawn
            // Takes back the six indices AddTriangles has just added, which would otherwise point
            // at the dropped quad.
            indices[top.material].ResizeDown(indices[top.material].Size() - 6);
            // Spaces just before the cut glyph are left out of the alignment: pen 95 with a run of
            // 10 aligns as 85.
            AlignLine(lineStart, i - spacesRunCount - lineStart, pen.x - spacesRunWidth);
            widest = std::max(widest, pen.x);
            pen.y += closedHeight;
            return false;
        }
        // Aligned by the width before the trailing spaces, while widest below includes them. This
        // has to happen before lineStart moves on.
        AlignLine(lineStart, wordStart - lineStart, spacesRunStartX);
        widest = std::max(widest, wordStartX);
        pen.y += closedHeight;
        // With a limit of 100, a word start at 80, the pen at 95 and an advance of 10, the glyph
        // would end at 105. The word moves left by 80, the pen drops to 15, and after the advance
        // it stands at 25.
        OffsetRange(wordStart, i - wordStart + 1, -wordStartX, closedHeight);
        pen.x -= wordStartX;
        lineWidth = wordWidth;
        lineStart = wordStart;
        wordStartX = 0.0f;
    }

    wordWidth += a;
    pen.x += a;
    // Spaces enter the line width only once a glyph follows them, so spaces before a newline do
    // not affect alignment.
    lineWidth += a + spacesRunWidth;
    spacesRunWidth = 0.0f;
    spacesRunCount = 0;
    previousGlyph = c;
    return true;
}

// Makes the next position a possible break point. A run width of 0 marks the start of a new run,
// whose first x is kept as the line's width without trailing spaces.
void TextLayout::AddSpace(int32_t i)
{
    EmptyQuad();
    const TextFormatEntry& top = formats.Top();
    const float a = font.GetCharacterAdvance(' ', top.size, top.style);
    advances[static_cast<uint64_t>(i)] = a;
    if (spacesRunWidth == 0.0f)
        spacesRunStartX = pen.x;
    spacesRunWidth += a;
    spacesRunCount += 1;
    wordStart = i + 1;
    wordWidth = 0.0f;
    wordStartX = pen.x + a;
    pen.x += a;
}

// Moves the pen to the next stop strictly beyond it: with tab width 18, both pen 18 and pen 20 go
// to 36. If that stop lies past the limit, the tab acts as a newline and is not repeated on the
// next line.
bool TextLayout::AddTab(int32_t i)
{
    if (spacesRunWidth == 0.0f)
        spacesRunStartX = pen.x;
    spacesRunWidth = 0.0f;
    spacesRunCount = 0;
    // A tab width of 0 (tab size 0) has no stops: the tab stays where it is.
    const float stopX = tabWidth > 0.0f ? tabWidth * (std::floor(pen.x / tabWidth) + 1.0f) : pen.x;
    if (limits.x <= 0.0f || stopX <= limits.x)
    {
        advances[static_cast<uint64_t>(i)] = stopX - pen.x;
        pen.x = stopX;
        lineWidth = stopX;
        EmptyQuad();
        wordStart = i + 1;
        wordWidth = 0.0f;
        wordStartX = pen.x;
        return true;
    }
    // The tab ends the line.
    EmptyQuad();
    advances[static_cast<uint64_t>(i)] = 0.0f;
    if (CloseLine(i))
    {
        ResetLine(i);
        return true;
    }
    fits = false;
    if (!continuePastHeight)
        return false;
    // Returns true although the height was exceeded, because Generate takes false from a tab as a
    // stop. The miss is kept in fits.
    ResetLine(i);
    return true;
}

// Closes the line with position i included. Alignment and shift need the old lineStart, so
// ResetLine may only follow. The height at i stands in for the next line: with a limit of 50 and
// lines of 20, the second close leaves pen.y at 40, and 60 does not fit.
bool TextLayout::CloseLine(int32_t i)
{
    AlignLine(lineStart, i - lineStart + 1, lineWidth);
    const float shift = GetLineBaselineShift(currentLineHeight);
    if (shift != 0.0f)
        OffsetRange(lineStart, i - lineStart + 1, 0.0f, shift);
    lines.PushBack(TextLayoutLine{lineStart, currentLineHeight});
    widest = std::max(widest, lineWidth);
    pen.y += currentLineHeight;
    return pen.y + recordedHeights[static_cast<uint64_t>(i)] <= limits.y;
}

// wordStartX and wordWidth may keep old values, since AddGlyph sets both before breaking a line
// whose wordStart equals lineStart, and spaces and tabs set them anew. pen.y was already advanced
// by CloseLine.
void TextLayout::ResetLine(int32_t i)
{
    currentLineHeight = defaultLineHeight;
    pen.x = 0.0f;
    lineWidth = 0.0f;
    spacesRunWidth = 0.0f;
    spacesRunCount = 0;
    lineStart = i + 1;
    wordStart = i + 1;
}

bool TextLayout::AddNewLine(int32_t i)
{
    EmptyQuad();
    advances[static_cast<uint64_t>(i)] = 0.0f;
    const bool nextFits = CloseLine(i);
    // Leaving before ResetLine keeps pen.x at the end of the line, where FinishAfterStop puts the
    // remaining cursors.
    if (!nextFits && !continuePastHeight)
        return false;
    ResetLine(i);
    return nextFits;
}

void TextLayout::FinishAfterStop(int32_t i)
{
    for (int32_t p = i + 1; p <= maxCharacters; ++p)
        cursors[static_cast<uint64_t>(p)] = Vector2f(pen.x, pen.y);
}

// Runs one position past the text, where a supplied newline closes the last line; even an empty
// text therefore yields one line. Needs Prepare first, and a miss found there stays in fits.
bool TextLayout::Generate()
{
    for (int32_t i = 0; i <= maxCharacters; ++i)
    {
        // May move i past tag characters, so the character and the cursor must be taken after it.
        ApplyTagsAt(i);
        const UTF16 c = i < maxCharacters ? text[static_cast<uint64_t>(i)] : UTF16('\n');
        cursors[static_cast<uint64_t>(i)] = Vector2f(pen.x, pen.y);
        bool goOn = true;
        if (c == '\t')
            goOn = AddTab(i);
        else if (c == ' ')
            AddSpace(i);
        else if (c == '\n')
        {
            if (!AddNewLine(i))
            {
                // The supplied newline has no line after it, so a miss there does not count: one
                // line of 20 under a limit of 30 fits, although a second would not.
                fits = fits && i == maxCharacters;
                goOn = continuePastHeight;
            }
        }
        else
            goOn = AddGlyph(c, i);
        if (!goOn)
        {
            FinishAfterStop(i);
            // A stop before the last position leaves text unplaced, so the result is false
            // whatever fits holds.
            return i == maxCharacters ? fits : false;
        }
    }
    return fits;
}

// Meaningful after Generate, when pen.y is the sum of the closed lines' heights. A centred,
// pixel-correct block rounds half its width before negating: 101 gives x = -51. An alignment
// outside 0 to 2 yields a width of 0.
Rectf TextLayout::GetTextRect() const
{
    Rectf rect(0.0f, 0.0f, Snap(widest), pen.y);
    if (alignment == 1)
        rect.x = pixelCorrect ? -std::floor(widest / 2.0f + 0.5f) : -(widest / 2.0f);
    else if (alignment == 2)
        rect.x = -rect.width;
    else if (alignment != 0)
        rect.width = 0.0f;
    return rect;
}
