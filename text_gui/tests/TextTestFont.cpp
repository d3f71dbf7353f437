// TextTestFont: the glyph table of the fixed-metric font.
#include "text_gui/tests/TextTestFont.h"

#include "text_gui/fonts/Font.h"

namespace TextTestFont
{
// Builds the complete glyph list first and hands it over in one SetCharacterRects call, after the
// size, metrics and kerning are set.
void Fill(Font& font)
{
    Font::CharacterInfos glyphs;
    // The code also picks the uv cell: 'A' is 65, so its column is 65 % 16 = 1, its row 65 / 16 =
    // 4, and the uv origin (0.0625, 0.25).
    const auto add = [&glyphs](int code, float left, float width, float advance) {
        CharacterInfo glyph;
        glyph.index = static_cast<uint32_t>(code);
        glyph.uv = Rectf(static_cast<float>(code % 16) / 16.0f, static_cast<float>(code / 16) / 16.0f, 1.0f / 16.0f,
                         1.0f / 16.0f);
        // The negative height makes the rectangle run from y 0 down to -10.
        glyph.vert = Rectf(left, 0.0f, width, -kGlyphHeight);
        glyph.width = advance;
        glyph.flipped = code == 'B';
        glyphs.push_back(glyph);
    };
    for (int code = '0'; code <= '9'; ++code)
        add(code, kGlyphLeft, kGlyphWidth, kLetterAdvance);
    // 'W' is left out here because it is added below with its own metrics; otherwise its index
    // would be in the list twice.
    for (int code = 'A'; code <= 'Z'; ++code)
        if (code != 'W')
            add(code, kGlyphLeft, kGlyphWidth, kLetterAdvance);
    for (int code = 'a'; code <= 'z'; ++code)
        add(code, kGlyphLeft, kGlyphWidth, kLetterAdvance);
    add('W', 0.0f, kWideAdvance, kWideAdvance);
    // The space bypasses add, so its uv and vert keep the CharacterInfo defaults.
    CharacterInfo space;
    space.index = ' ';
    space.width = kSpaceAdvance;
    glyphs.push_back(space);
    font.SetFontSize(kFontSize);
    font.SetLineSpacing(kLineSpacing);
    font.SetAscent(kAscent);
    FontKerningValues kerning;
    kerning.entries.push_back({{static_cast<uint16_t>('A'), static_cast<uint16_t>('V')}, kKerningAV});
    font.SetKerningValues(kerning);
    font.SetCharacterRects(glyphs);
}
} // namespace TextTestFont
