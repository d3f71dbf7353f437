// sp2dTextGeometry: the toolkit text layout.
#include "game/sprites/sp2dTextGeometry.h"

#include "game/sprites/sp2dFontData.h"
#include "game/sprites/sp2dTextSettings.h"

#include "kits/ravlex/CharInfo.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace game {

// Turns a string into mesh quads, with four vertices and six indices for each character that
// settings->maxChars allows. BufferSizes gives the room a text needs, FillGeometry writes
// positions, texture coordinates and colours, and FillIndices writes the triangles over the same
// vertex offset. FillGeometry calls Measure for the text's height, places the first baseline from
// it, then moves each finished line sideways by its own width. Style codes after a caret change
// static colours and a static gradient offset, which later glyphs read until FillGeometry resets
// them. Because that state and the input object are shared, texts must be laid out one at a time.
sp2dTextLayoutInput* sp2dTextGeometry::sharedInput = nullptr;
ravlex::ArrayOf<TavixEngine::Color32>* sp2dTextGeometry::channelColors = nullptr;
TavixEngine::Color32 sp2dTextGeometry::topColor;
TavixEngine::Color32 sp2dTextGeometry::bottomColor;
float sp2dTextGeometry::gradientOffset = 0;
int32_t sp2dTextGeometry::gradientSlots = 1;
TavixEngine::Color32 sp2dTextGeometry::errorColor;

namespace {

constexpr TavixEngine::Color32 kWhite{255, 255, 255, 255};

// The quad's four colours: one for all on a packed font, else the current top pair and bottom pair.
void WriteQuadColors(ravlex::ArrayOf<TavixEngine::Color32>* colors, int32_t v, bool packed,
                     TavixEngine::Color32 packedColor)
{
    // Vertices 0 and 1 share quadCorner0's y and take topColor; 2 and 3 take bottomColor. On a
    // packed font the colour is the channel mask instead, so colour codes are parsed there but
    // don't show.
    for (int32_t k = 0; k < 4; ++k)
        (*colors)[v + k] = packed ? packedColor
                           : k < 2 ? sp2dTextGeometry::topColor
                                   : sp2dTextGeometry::bottomColor;
}

float LineHeight(sp2dTextLayoutInput* input)
{
    // Line spacing is added before scaling: height 10, spacing 2 and scale 0.5 give 6.
    return (input->font->lineHeight + input->settings->lineSpacing) * input->settings->scale.y;
}

float PenAdvance(sp2dGlyph* glyph, sp2dTextSettings* settings)
{
    // Spacing is part of the advance, so a line's width includes the spacing after its last glyph.
    // Advance 8, spacing 1 and scale 2 give 18. A null glyph raises here, which is Measure's check
    // for it.
    return (ravlex::NullCheck(glyph)->advance + settings->spacing) * settings->scale.x;
}

// The first pair in the font's order for the raw characters at i and i + 1; none for the last character.
float Kerning(sp2dTextLayoutInput* input, const char16_t* text, int32_t length, int32_t i)
{
    // The last character is ruled out before the loop reads text[i + 1].
    if (!input->settings->kerning || i >= length - 1 || input->font->kerningPairs == nullptr)
        return 0.0f;
    for (sp2dKerningPair* pair : *input->font->kerningPairs)
    {
        if (pair != nullptr && pair->first == text[i] && pair->second == text[i + 1])
            return pair->amount * input->settings->scale.x;
    }
    return 0.0f;
}

// value rounded down to a multiple of unit; a font without a snap unit is not snapped.
float SnapDown(float value, float unit)
{
    if (unit == 0.0f)
        return value;
    // Floor moves negative values away from zero: -15 with unit 4 is -3.75 units, which becomes -4
    // units, or -16.
    return unit * std::floor(value / unit);
}

// The shared state is made by the class's static constructor, which runs on first use.
void EnsureSharedState()
{
    ravlex::RunClassConstructor(ravlex::ClassOf<sp2dTextGeometry>());
}

// input, its settings and its font, or a null-reference error.
void CheckInput(sp2dTextLayoutInput* input)
{
    ravlex::NullCheck(input);
    ravlex::NullCheck(input->settings);
    ravlex::NullCheck(input->font);
}

} // namespace

// Starts formattedText as a non-null string; settings and font must still be set before the input
// passes CheckInput.
sp2dTextLayoutInput::sp2dTextLayoutInput() : formattedText(ravlex::StringEmpty()) {}

void sp2dTextGeometry::StaticConstructor()
{
    sharedInput = ravlex::New<sp2dTextLayoutInput>();
    // Masks with one full channel each, in the order blue, green, red, alpha. A glyph's channel
    // indexes this array, so it must lie in 0 to 3.
    channelColors = ravlex::NewArray<TavixEngine::Color32>(4);
    (*channelColors)[0] = {0, 0, 255, 0};
    (*channelColors)[1] = {0, 255, 0, 0};
    (*channelColors)[2] = {255, 0, 0, 0};
    (*channelColors)[3] = {0, 0, 0, 255};
    topColor = kWhite;
    bottomColor = kWhite;
    gradientOffset = 0.0f;
    gradientSlots = 1;
    errorColor = {255, 0, 255, 255};
}

// Counts the code letter and its hex digits but not the caret: 1 + 4 for c, 1 + 8 for C and g, 1 +
// 16 for G. These must stay equal to what ApplyStyleCodeAt returns for the same letters, or
// Measure and FillGeometry would skip different amounts of text.
int32_t sp2dTextGeometry::StyleCodeLength(char16_t code)
{
    switch (code)
    {
    case u'c':
        return 5;
    case u'C':
    case u'g':
        return 9;
    case u'G':
        return 17;
    default:
        return 0;
    }
}

// Returns the same object on each call, so a second call changes the input an earlier caller still
// holds. Nothing is checked for null here; the methods that use the input do that.
sp2dTextLayoutInput* sp2dTextGeometry::MakeInput(sp2dTextSettings* settings, sp2dFontData* font, ravlex::String* text)
{
    EnsureSharedState();
    sharedInput->settings = settings;
    sharedInput->font = font;
    sharedInput->formattedText = text;
    return sharedInput;
}

void sp2dTextGeometry::BufferSizes(sp2dTextLayoutInput* input, int32_t& outVertexCount, int32_t& outIndexCount)
{
    CheckInput(input);
    // Widened to 64 bits so that the product below can't wrap before it is tested. The largest
    // count that passes is 357913941, whose six-fold is 2147483646; the vertex count is smaller
    // and needs no test of its own.
    const int64_t quads = input->settings->maxChars;
    // A count past what an array can hold fails as the runtime's checked arithmetic does.
    if (quads * 6 > std::numeric_limits<int32_t>::max() || quads < 0)
        ravlex::Raise<ravlex::OverflowException>("Arithmetic operation resulted in an overflow.");
    outVertexCount = static_cast<int32_t>(quads * 4);
    outIndexCount = static_cast<int32_t>(quads * 6);
}

// Returns the widest line's width and a height that is zero or negative for a positive line
// height, since y runs downwards. Two lines of height 10 leave y at -10 after the line feed and
// return -20. FirstBaselineY relies on that sign.
TavixEngine::Vector2 sp2dTextGeometry::Measure(ravlex::String* text, sp2dTextLayoutInput* input)
{
    CheckInput(input);
    ravlex::NullCheck(text);
    sp2dTextSettings* settings = input->settings;
    const char16_t* units = text->Chars();
    const int32_t length = text->Length();
    const float lineHeight = LineHeight(input);
    float width = 0.0f, lineWidth = 0.0f, y = 0.0f;
    int32_t drawn = 0;
    bool skipNext = false;
    // The limit counts measured glyphs, not characters, so line feeds and skipped style codes use
    // up none of maxChars.
    for (int32_t i = 0; i < length && drawn < settings->maxChars; ++i)
    {
        if (skipNext)
        {
            skipNext = false;
            continue;
        }
        const char16_t c = units[i];
        if (c == sp2dTextGeometry::kLineFeed)
        {
            width = std::max(width, lineWidth);
            y -= lineHeight;
            lineWidth = 0.0f;
            continue;
        }
        if (settings->inlineStyling && c == sp2dTextGeometry::kCaret && i + 1 < length)
        {
            // A doubled caret stands for one visible caret: this one is measured below and the
            // next pass drops its twin.
            if (units[i + 1] == sp2dTextGeometry::kCaret)
                skipNext = true;
            else
            {
                // The caret goes, and the code's characters with it; a character that starts no code is measured.
                i += StyleCodeLength(units[i + 1]);
                continue;
            }
        }
        int32_t code = 0;
        sp2dGlyph* glyph = input->font->LookupGlyph(c, code);
        lineWidth += PenAdvance(glyph, settings) + Kerning(input, units, length, i);
        ++drawn;
    }
    // The last line has no line feed after it, so its width is compared here.
    width = std::max(width, lineWidth);
    return {width, y - lineHeight};
}

// Expects Measure's negative height. With two lines of height 10, measuredHeight is -20: anchors 6
// to 8 give 20 - 10 = 10, so the lines sit at 10 and 0; anchors 3 to 5 give 10 - 10 = 0; the
// others give -10.
float sp2dTextGeometry::FirstBaselineY(sp2dTextLayoutInput* input, float measuredHeight)
{
    CheckInput(input);
    const float lineHeight = LineHeight(input);
    const int32_t anchor = input->settings->anchor;
    if (anchor == 6 || anchor == 7 || anchor == 8)
        return -measuredHeight - lineHeight;
    if (anchor == 3 || anchor == 4 || anchor == 5)
    {
        const float y = -0.5f * measuredHeight - lineHeight;
        // Halving can land between snap steps, so fonts of version 2 or later round the result
        // down to a scaled snap unit. The other rows aren't snapped.
        if (input->font->version >= 2)
            return SnapDown(y, input->settings->scale.y * input->font->snapUnit.y);
        return y;
    }
    return -lineHeight;
}

float sp2dTextGeometry::LineOffsetX(sp2dTextLayoutInput* input, float lineWidth)
{
    CheckInput(input);
    // The remainder is the column: 0 leaves the line starting at x = 0, 1 centres it and 2 ends it
    // there. Anchors 1, 4 and 7 are therefore all centred.
    const int32_t column = input->settings->anchor % 3;
    if (column == 2)
        return -lineWidth;
    if (column == 1)
    {
        const float x = -0.5f * lineWidth;
        if (input->font->version >= 2)
            return SnapDown(x, input->font->snapUnit.x * input->settings->scale.x);
        return x;
    }
    return 0.0f;
}

// Moves the quads from firstQuad up to but not including endQuad. Both count from vertexOffset, so
// other texts in the same arrays stay put.
void sp2dTextGeometry::ShiftLine(ravlex::ArrayOf<TavixEngine::Vector3>* positions, int32_t vertexOffset,
                                 int32_t firstQuad, int32_t endQuad, float dx)
{
    ravlex::NullCheck(positions);
    for (int32_t v = vertexOffset + 4 * firstQuad; v < vertexOffset + 4 * endQuad; ++v)
        (*positions)[v].x += dx;
}

// The arrays must hold 4 * maxChars vertices from vertexOffset on, because unused quads are
// written too. Returns the number of quads that show a glyph.
int32_t sp2dTextGeometry::FillGeometry(ravlex::ArrayOf<TavixEngine::Vector3>* positions,
                                       ravlex::ArrayOf<TavixEngine::Vector2>* uvs,
                                       ravlex::ArrayOf<TavixEngine::Vector2>* uv2s,
                                       ravlex::ArrayOf<TavixEngine::Color32>* colors, int32_t vertexOffset,
                                       sp2dTextLayoutInput* input)
{
    // Needed even when MakeInput was not called, because channelColors and errorColor are set by
    // the static constructor.
    EnsureSharedState();
    CheckInput(input);
    sp2dTextSettings* settings = input->settings;
    sp2dFontData* font = input->font;
    ravlex::String* text = ravlex::NullCheck(input->formattedText);
    ravlex::NullCheck(positions);
    ravlex::NullCheck(uvs);
    ravlex::NullCheck(colors);
    // uv2s may be null for a font without gradient textures, as it is then never touched.
    if (font->gradientTextures)
        ravlex::NullCheck(uv2s);

    // Undoes whatever style codes the previous text left in the static state, so its colours and
    // gradient don't carry over.
    topColor = kWhite;
    bottomColor = kWhite;
    // The divisor is held at 1 or more, so a font with no gradients doesn't divide by zero.
    // Gradient 1 of 4 starts at offset 0.25.
    gradientOffset = static_cast<float>(settings->textureGradient) /
                     static_cast<float>(font->gradientCount < 1 ? 1 : font->gradientCount);
    gradientSlots = font->gradientCount;

    // Only the height is used; FillGeometry gets each line's width from penX as it goes.
    const TavixEngine::Vector2 size = Measure(text, input);
    const float y0 = FirstBaselineY(input, size.y);
    const float lineHeight = LineHeight(input);
    const float sx = settings->scale.x, sy = settings->scale.y;
    const char16_t* units = text->Chars();
    const int32_t length = text->Length();

    int32_t quad = 0, lineStart = 0;
    float penX = 0.0f, lineY = 0.0f;
    // j walks characters and quad walks written glyphs; they drift apart at line feeds and style
    // codes, so vertex positions must come from quad.
    for (int32_t j = 0; j < length && quad < settings->maxChars; ++j)
    {
        const char16_t c = units[j];
        int32_t code = 0;
        sp2dGlyph* glyph = font->LookupGlyph(c, code);
        // A character the font lacks is its entry 0 here, so a line feed breaks only in a font that has one.
        const int32_t t = c == sp2dTextGeometry::kCaret ? sp2dTextGeometry::kCaret : code;
        if (t == sp2dTextGeometry::kLineFeed)
        {
            // A line can be aligned only once its width is known, so its quads are written from x
            // = 0 and moved here. penX is still the full width and must be read before it is
            // reset. An empty line has nothing to move.
            if (lineStart != quad)
                ShiftLine(positions, vertexOffset, lineStart, quad, LineOffsetX(input, penX));
            lineY -= lineHeight;
            lineStart = quad;
            penX = 0.0f;
            continue;
        }
        if (settings->inlineStyling && t == sp2dTextGeometry::kCaret)
        {
            // Steps onto the second caret, so the pair draws one glyph, the one already looked up
            // for the first.
            if (j + 1 < length && units[j + 1] == sp2dTextGeometry::kCaret)
                ++j;
            else
            {
                // The returned count excludes the caret, which the loop's own increment passes.
                // For a code c at j = 0, 5 is added and the next pass starts at 6. A code cut
                // short by the end of the text can push j past length, which simply ends the loop.
                j += ApplyStyleCodeAt(units + j + 1, length - j - 1);
                continue;
            }
        }
        ravlex::NullCheck(glyph);
        const int32_t v = vertexOffset + 4 * quad;
        const float y = y0 + lineY;
        const TavixEngine::Vector3 c0 = glyph->quadCorner0, c1 = glyph->quadCorner1;
        (*positions)[v] = {penX + c0.x * sx, y + c0.y * sy, 0.0f};
        (*positions)[v + 1] = {penX + c1.x * sx, y + c0.y * sy, 0.0f};
        (*positions)[v + 2] = {penX + c0.x * sx, y + c1.y * sy, 0.0f};
        (*positions)[v + 3] = {penX + c1.x * sx, y + c1.y * sy, 0.0f};
        const TavixEngine::Vector3 a = glyph->uvCorner0, b = glyph->uvCorner1;
        // For a rotated glyph, going from vertex 0 to vertex 1 changes the texture's y instead of
        // its x, so the image is turned back upright on the quad.
        if (glyph->uvRotated)
        {
            (*uvs)[v] = {b.x, b.y};
            (*uvs)[v + 1] = {b.x, a.y};
            (*uvs)[v + 2] = {a.x, b.y};
            (*uvs)[v + 3] = {a.x, a.y};
        }
        else
        {
            (*uvs)[v] = {a.x, a.y};
            (*uvs)[v + 1] = {b.x, a.y};
            (*uvs)[v + 2] = {a.x, b.y};
            (*uvs)[v + 3] = {b.x, b.y};
        }
        // The offset slides the glyph's own gradient coordinates along x to the chosen gradient;
        // gradientUvs must hold four entries.
        if (font->gradientTextures)
        {
            ravlex::ArrayOf<TavixEngine::Vector2>* gradient = ravlex::NullCheck(glyph->gradientUvs);
            for (int32_t k = 0; k < 4; ++k)
                (*uv2s)[v + k] = {(*gradient)[k].x + gradientOffset, (*gradient)[k].y};
        }
        WriteQuadColors(colors, v, font->isPacked,
                        font->isPacked ? (*channelColors)[glyph->channel] : TavixEngine::Color32{});
        penX += PenAdvance(glyph, settings) + Kerning(input, units, length, j);
        ++quad;
    }
    // Aligns the last line, which ended with the text or at maxChars and not with a line feed.
    if (lineStart != quad)
        ShiftLine(positions, vertexOffset, lineStart, quad, LineOffsetX(input, penX));

    const TavixEngine::Color32 cleared{0, 0, 0, 0};
    // FillIndices covers all maxChars quads, so the unused ones are collapsed to a point and draw
    // nothing, even where an earlier, longer text had glyphs. With maxChars 10 and 3 glyphs,
    // vertices 12 to 39 are cleared.
    for (int32_t q = quad; q < settings->maxChars; ++q)
    {
        const int32_t v = vertexOffset + 4 * q;
        for (int32_t k = 0; k < 4; ++k)
        {
            (*positions)[v + k] = {0.0f, 0.0f, 0.0f};
            (*uvs)[v + k] = {0.0f, 0.0f};
            if (font->gradientTextures)
                (*uv2s)[v + k] = {0.0f, 0.0f};
        }
        WriteQuadColors(colors, v, font->isPacked, cleared);
    }
    return quad;
}

void sp2dTextGeometry::FillIndices(ravlex::ArrayOf<int32_t>* indices, int32_t indexOffset, int32_t vertexOffset,
                                   sp2dTextLayoutInput* input)
{
    CheckInput(input);
    ravlex::NullCheck(indices);
    int32_t v = vertexOffset;
    for (int32_t q = 0; q < input->settings->maxChars; ++q)
    {
        // Two triangles share the diagonal from vertex 0 to vertex 3 and wind the same way, so
        // both face the same side. This order depends on the corner layout FillGeometry writes.
        const int32_t corners[6] = {v, v + 1, v + 3, v + 2, v, v + 3};
        for (int32_t k = 0; k < 6; ++k)
            (*indices)[indexOffset + k] = corners[k];
        indexOffset += 6;
        v += 4;
    }
}

// rest begins after the caret. FillGeometry calls the pointer form instead, which lets it parse
// from the middle of its text without making a substring.
int32_t sp2dTextGeometry::ApplyStyleCode(ravlex::String* rest)
{
    ravlex::NullCheck(rest);
    return ApplyStyleCodeAt(rest->Chars(), rest->Length());
}

int32_t sp2dTextGeometry::ApplyColorCode(ravlex::String* arguments, bool twoColors, bool eightDigits)
{
    ravlex::NullCheck(arguments);
    return ApplyColorCodeAt(arguments->Chars(), arguments->Length(), twoColors, eightDigits);
}

int32_t sp2dTextGeometry::ParseColor(ravlex::String* text, bool eightDigits, TavixEngine::Color32& color)
{
    ravlex::NullCheck(text);
    return ParseColorAt(text->Chars(), text->Length(), eightDigits, color);
}

// The digit isn't checked here; ApplyStyleCodeAt passes 0 to 9. Digit 2 with 4 slots gives 0.5,
// and digits at or past the slot count give 1 or more.
void sp2dTextGeometry::SelectGradient(char16_t digit)
{
    EnsureSharedState();
    const int32_t slots = gradientSlots > 0 ? gradientSlots : 1;
    gradientOffset = static_cast<float>(digit - u'0') / static_cast<float>(slots);
}

int32_t sp2dTextGeometry::HexPair(char16_t high, char16_t low)
{
    const int32_t h = ravlex::CharHexDigitValue(high), l = ravlex::CharHexDigitValue(low);
    // -1 can't be a real pair, whose range is 0 to 255, so it marks a bad digit. F and 8 give 15 *
    // 16 + 8 = 248.
    if (h < 0 || l < 0)
        return -1;
    return h * 16 + l;
}

int32_t sp2dTextGeometry::HexDigit17(char16_t digit)
{
    const int32_t value = ravlex::CharHexDigitValue(digit);
    // Times 17 equals writing the digit twice, so one digit spans the full range: 0 gives 0, 8
    // gives 136 and F gives 255.
    return value < 0 ? -1 : value * 17;
}

// Returns how many characters after the caret belong to the code, the letter included. 0 means no
// code was recognised, and FillGeometry then drops the caret and draws the character as usual.
int32_t sp2dTextGeometry::ApplyStyleCodeAt(const char16_t* rest, int32_t length)
{
    if (length <= 0)
        return 0;
    const char16_t code = rest[0];
    const char16_t* arguments = rest + 1;
    switch (code)
    {
    case u'c':
        return ApplyColorCodeAt(arguments, length - 1, false, false) + 1;
    case u'C':
        return ApplyColorCodeAt(arguments, length - 1, false, true) + 1;
    case u'g':
        return ApplyColorCodeAt(arguments, length - 1, true, false) + 1;
    case u'G':
        return ApplyColorCodeAt(arguments, length - 1, true, true) + 1;
    default:
        break;
    }
    if (code >= u'0' && code <= u'9')
    {
        SelectGradient(code);
        return 1;
    }
    return 0;
}

// With g, the digits F00F00FF set topColor to 255, 0, 0, 255 and bottomColor to 0, 0, 255, 255. A
// one-colour code copies topColor to bottomColor, which also ends an earlier two-colour fade.
int32_t sp2dTextGeometry::ApplyColorCodeAt(const char16_t* arguments, int32_t length, bool twoColors, bool eightDigits)
{
    EnsureSharedState();
    const int32_t perColor = eightDigits ? 8 : 4;
    const int32_t need = perColor * (twoColors ? 2 : 1);
    if (length >= need)
    {
        const int32_t first = ParseColorAt(arguments, length, eightDigits, topColor);
        bool read = first == 0;
        if (twoColors)
            read = ParseColorAt(arguments + perColor, length - perColor, eightDigits, bottomColor) == 0 && read;
        else
            bottomColor = topColor;
        if (read)
            return need;
    }
    // Too short or not hexadecimal: magenta from here on, and the code's characters are still skipped.
    topColor = errorColor;
    bottomColor = errorColor;
    return need;
}

// Returns 0 on success and 1 on failure. Characters beyond the four or eight it needs are ignored.
int32_t sp2dTextGeometry::ParseColorAt(const char16_t* text, int32_t length, bool eightDigits,
                                       TavixEngine::Color32& color)
{
    int32_t channels[4];
    if (eightDigits)
    {
        if (length < 8)
            return 1;
        for (int32_t k = 0; k < 4; ++k)
            channels[k] = HexPair(text[2 * k], text[2 * k + 1]);
    }
    else
    {
        if (length < 4)
            return 1;
        for (int32_t k = 0; k < 4; ++k)
            channels[k] = HexDigit17(text[k]);
    }
    // All channels are tested before color is written, so a failed parse leaves the caller's
    // colour unchanged.
    for (int32_t value : channels)
        if (value < 0)
            return 1;
    color = {static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]), static_cast<uint8_t>(channels[2]),
             static_cast<uint8_t>(channels[3])};
    return 0;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dTextLayoutInput, "Assembly-CSharp.dll", "Game", "sp2dTextLayoutInput")
{
    RAVLEX_FIELDS(settings, font, formattedText);
}

RAVLEX_DEFINE_CLASS(game::sp2dTextGeometry, "Assembly-CSharp.dll", "Game", "sp2dTextGeometry")
{
    // Abstract and sealed together are the runtime's form of a static class, which can be neither
    // instantiated nor derived from.
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Abstract | ravlex::TypeAttributes::Sealed);
    b.StaticConstructor(&game::sp2dTextGeometry::StaticConstructor);
    b.StaticField("sharedInput", &game::sp2dTextGeometry::sharedInput);
    b.StaticField("channelColors", &game::sp2dTextGeometry::channelColors);
    b.StaticField("topColor", &game::sp2dTextGeometry::topColor);
    b.StaticField("bottomColor", &game::sp2dTextGeometry::bottomColor);
    b.StaticField("gradientOffset", &game::sp2dTextGeometry::gradientOffset);
    b.StaticField("gradientSlots", &game::sp2dTextGeometry::gradientSlots);
    b.StaticField("errorColor", &game::sp2dTextGeometry::errorColor);
    // The forms taking a character pointer are not listed; their String counterparts are the ones
    // registered.
    RAVLEX_METHODS(MakeInput, BufferSizes, Measure, FirstBaselineY, LineOffsetX, ShiftLine, FillGeometry, FillIndices,
                   ApplyStyleCode, ApplyColorCode, ParseColor, SelectGradient, HexPair, HexDigit17);
}
