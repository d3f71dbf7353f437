// TextTestFont: a static font of fixed metrics for layout tests and the layout fuzz target. Size 10, line spacing
// 12, ascent 8. Letters and digits advance 7 and draw a 5 x 10 glyph one pixel right of the pen, from the pen's y
// down; 'W' advances 12 with a 12-wide glyph; ' ' advances 3.5 and draws nothing. 'B' is stored turned. The pair
// ('A', 'V') kerns by -2. Glyph c samples the cell (c % 16, c / 16) of a 16 x 16 grid.
#pragma once

class Font;

namespace TextTestFont
{
constexpr int kFontSize = 10;
constexpr float kLineSpacing = 12.0f;
constexpr float kAscent = 8.0f;
constexpr float kLetterAdvance = 7.0f;
constexpr float kGlyphLeft = 1.0f;
constexpr float kGlyphWidth = 5.0f;
constexpr float kGlyphHeight = 10.0f;
constexpr float kWideAdvance = 12.0f;
constexpr float kSpaceAdvance = 3.5f;
constexpr float kKerningAV = -2.0f;

void Fill(Font& font);
} // namespace TextTestFont
