// TextGenerator: a script generator's populate over the text layout, with the best-fit search over sizes.
#include "text_gui/text/TextGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "text_gui/text/TextLayout.h"
#include "text_gui/text/UTF16String.h"

namespace
{
// Added to both scaled extents, so a text that measures exactly the extent still fits when
// rounding lifts it slightly. An extent of 0 becomes a small positive limit.
constexpr float kExtentsEpsilon = 0.0001f;

int32_t CappedSize(float value)
{
    const float floored = std::floor(value);
    // Written as a negation so that NaN also takes the cap, as no comparison with NaN is true.
    if (!(floored < static_cast<float>(NativeTextGenerator::kSizeCap)))
        return NativeTextGenerator::kSizeCap;
    // The lower bound keeps the conversion to int defined for huge negative values.
    return static_cast<int32_t>(std::max(floored, static_cast<float>(INT32_MIN)));
}

float Snap(float v)
{
    // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2.
    return std::floor(v + 0.5f);
}

uint8_t ChannelByte(float v)
{
    const float clamped = std::min(std::max(v, 0.0f), 1.0f);
    // Rounds instead of truncating: 0.5 is 127.5 and gives 128.
    return static_cast<uint8_t>(std::lround(clamped * 255.0f));
}

UIVertex DefaultVertex()
{
    UIVertex vertex;
    vertex.position = Vector3f(0.0f, 0.0f, 0.0f);
    vertex.normal = Vector3f(0.0f, 0.0f, -1.0f);
    vertex.color = PackedColorRGBA{255, 255, 255, 255};
    vertex.uv0 = Vector2f(0.0f, 0.0f);
    vertex.uv1 = Vector2f(0.0f, 0.0f);
    vertex.tangent = Vector4f(1.0f, 0.0f, 0.0f, -1.0f);
    return vertex;
}
} // namespace

BestFitSearch::BestFitSearch(int32_t startSize, int32_t minSize, int32_t maxSize)
    : lo(minSize), hi(maxSize), best(startSize), current(startSize), minSize(minSize)
{
}

// Takes the result for current and picks the next size. From 14 in 10 to 20: 14 fits, try 17; it
// fails, try 15; it fits, try 16; it fails, and the range closes on 15.
void BestFitSearch::Next(bool fitted)
{
    if (fitted)
    {
        best = current;
        lo = current;
    }
    else
        hi = current - 1;
    // A failure at the lowest size puts hi below lo; the range is closed so the search ends.
    if (hi < lo)
        hi = lo = minSize;
    if (hi == lo)
    {
        // best began as startSize, so that is the result when no tried size fitted.
        final = true;
        current = best;
        return;
    }
    // Half the gap rounded up (added in double: in float the sum rounds an exact half up by one).
    current = lo + static_cast<int32_t>(static_cast<double>(hi - lo) * 0.5 + 0.99999994);
}

void NativeTextGenerator::ResetVertices(uint64_t count)
{
    // Emptying first makes every slot a new one, so no vertex of an earlier attempt survives.
    vertices.ResizeDown(0);
    if (UIVertex* slots = vertices.AppendSlots(count))
        std::fill_n(slots, count, DefaultVertex());
}

bool NativeTextGenerator::Populate(const std::string& textUTF8, Font* font, const TextGenerationSettings& settings)
{
    // Cleared before the font test, so a failed call does not leave the previous result marked as
    // valid.
    populated = false;
    if (font == nullptr)
        return false;
    // Zero, negative and NaN scales all become 1.
    const float s = settings.scaleFactor > 0.0f ? settings.scaleFactor : 1.0f;
    const float givenWidth = settings.extents.x * s + kExtentsEpsilon;
    const float givenHeight = settings.extents.y * s + kExtentsEpsilon;
    const Vector2f limits(settings.horizontalOverflow == 1 ? FLT_MAX : givenWidth,
                          settings.verticalOverflow == 1 ? FLT_MAX : givenHeight);
    // The second remainder brings a negative anchor into 0 to 2: -1 gives 2.
    const int32_t column = ((settings.anchor % 3) + 3) % 3;
    const int32_t alignment = column;

    int32_t startSize = CappedSize(static_cast<float>(settings.fontSize) * s);
    const int32_t minSize = CappedSize(static_cast<float>(settings.minSize) * s);
    // The upper size is raised to the lower one, so the search never starts with a reversed range.
    const int32_t maxSize = CappedSize(static_cast<float>(std::max(settings.minSize, settings.maxSize)) * s);
    if (settings.bestFit)
        startSize = std::max(std::min(startSize, maxSize), minSize);

    // Counted in UTF-8 bytes, which are never fewer than the UTF-16 units, so four vertices per
    // unit always fit.
    const uint64_t vertexTotal = uint64_t(textUTF8.size()) * 4 + 4;
    ResetVertices(vertexTotal);
    // Declared outside the loop because each layout is given this buffer.
    const UTF16String text(textUTF8.c_str());
    const PackedColorRGBA color{ChannelByte(settings.color.r), ChannelByte(settings.color.g),
                                ChannelByte(settings.color.b), ChannelByte(settings.color.a)};

    BestFitSearch search(startSize, minSize, maxSize);
    float sizeFactor = 1.0f;
    // Without best fit the first pass is final. With it, each pass tries one size, and once the
    // search is final one more pass lays the text out at the chosen size and fills the results.
    for (;;)
    {
        TextLayout layout(text.text, text.length, *font, color, startSize, limits, settings.richText,
                          settings.fontStyle, s, settings.lineSpacing, sizeFactor, alignment, 4, true,
                          settings.continuePastHeight, vertices);
        const bool prepared = layout.Prepare();
        const bool ok = prepared && layout.Generate();
        if (settings.bestFit && !search.final)
        {
            search.Next(ok);
            ResetVertices(vertexTotal);
            // The layout keeps startSize and scales it: size 15 from 14 is a factor of 15 / 14. A
            // start of 0 would divide by zero.
            sizeFactor = startSize != 0 ? static_cast<float>(search.current) / static_cast<float>(startSize) : 1.0f;
            continue;
        }

        fontSizeUsedForBestFit = search.current;
        // Anchor 7 is row 2, column 1.
        int32_t row = settings.anchor / 3;
        // A text taller than a truncating limit starts at the top of its column.
        if (layout.GetCurrentLineHeight() > limits.y && (row == 1 || row == 2))
            row = 0;
        const Rectf rect = layout.GetTextRect();
        const float w = rect.width;
        const float h = rect.height;
        extentsWidth = settings.horizontalOverflow == 1 && settings.extentsFollowText ? w : givenWidth;
        extentsHeight = settings.verticalOverflow == 1 && settings.extentsFollowText ? h : givenHeight;
        const float W = extentsWidth;
        const float H = extentsHeight;
        // Only the alignment part is snapped: centred with W = 101 and pivot 0.5, dx is 51 - 50.5
        // = 0.5.
        const float dx = Snap(column == 0 ? 0.0f : column == 1 ? W / 2.0f : W) - settings.pivot.x * W;
        const float dy = Snap(row == 0 ? 0.0f : row == 1 ? (H - h) / 2.0f : H - h) - (1.0f - settings.pivot.y) * H;

        vertexCount = static_cast<int32_t>(layout.GetVertexCount());
        for (int32_t i = 0; i < vertexCount; ++i)
        {
            Vector3f& position = vertices[uint64_t(i)].position;
            position.x += dx;
            // The offset is added before the sign turns, since dy is measured downwards like the
            // layout's y.
            position.y = -(position.y + dy);
        }
        // Drops the default vertices that the layout did not use.
        vertices.ResizeDown(uint64_t(vertexCount));

        // Without a prepared layout no cursor was set: its entries are zero, not offsets of stale values.
        const int32_t positions =
            std::min(std::max(layout.GetMaxCharacters() + 1, 0), static_cast<int32_t>(kMaxCharacterInfos));
        characters.ResizeDown(0);
        if (UICharInfo* slots = characters.AppendSlots(uint64_t(positions)))
            for (int32_t i = 0; i < positions; ++i)
            {
                UICharInfo& info = slots[i];
                if (!prepared)
                {
                    info = UICharInfo();
                    continue;
                }
                const Vector2f cursor = layout.GetCursorPositions()[i];
                // Uses the same offset and flip as the vertices, so cursors stay aligned with the
                // glyphs.
                info.cursorPos = Vector2f(cursor.x + dx, -(cursor.y + dy));
                info.charWidth = layout.GetAdvances()[i];
            }
        lines.ResizeDown(0);
        for (const TextLayoutLine& line : layout.GetLines())
            lines.PushBack(UILineInfo{line.start, TruncateSaturated(line.height)});
        // Set last, and also when the layout was not prepared or did not fit.
        populated = true;
        return true;
    }
}
