// RichText: the inline markup of drawn text (bold, italic, colour, size, material and image quads): the scanner
// that turns UTF-16 text into tag records, the colour syntax, and the rule that markup which does not nest is
// ignored as a whole.
#pragma once

#include <cstdint>
#include <string>

#include "core/UTF8.h"
#include "text_gui/text/TextFormat.h"

namespace RichText
{
// Tag names in matching order; the same table names a quad's attributes.
enum TagName : int32_t
{
    kNameBold = 0,
    kNameItalic,
    kNameColor,
    kNameSize,
    kNameMaterial,
    kNameQuad,
    kNameX,
    kNameY,
    kNameWidth,
    kNameHeight,
    kNameCount,
    kNoName = -1,
};

// Fills outTags with the text's tags in order; empty when the markup does not nest.
void ParseTags(const UTF16* text, int32_t length, LabeledArray<RichTextTag>& outTags);
// A name of the colour table (any ASCII case) or '#' and 3, 4, 6 or 8 hex digits; white otherwise.
PackedColorRGBA ParseColor(const std::string& value);

// The scanner's steps, each starting at position p of the text.
// A tag at p: its name, with p left on the character after the name ('=', '>' or a quad's space).
TagName MatchTag(const UTF16* text, int32_t length, int32_t& p, bool& outClosing);
// The first name followed directly by '=' at p, with p left on the '='.
TagName MatchAttributeName(const UTF16* text, int32_t length, int32_t& p);
// When p is on '=': the characters after it (narrowed to 8 bits) up to '>', the end or, with stopAtSpace, a
// space, on which p is left; one pair of enclosing quotes is dropped. Empty otherwise.
std::string ReadValue(const UTF16* text, int32_t length, int32_t& p, bool stopAtSpace);
// The attributes of a quad tag up to its '>' (or the end), on which p is left.
void ParseQuadAttributes(const UTF16* text, int32_t length, int32_t& p, RichTextTag& tag);
// Every closing record closes the innermost open one of its kind, and nothing stays open.
bool ValidateNesting(const RichTextTag* tags, uint64_t count);
// The leading decimal digits of a value; 0 without digits, INT32_MAX for a run beyond the int range.
int32_t ParseDecimal(const std::string& value);
} // namespace RichText
