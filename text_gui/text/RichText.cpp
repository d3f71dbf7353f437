// RichText: the tag scanner, values and colours.
#include "text_gui/text/RichText.h"

#include <cstdio>
#include <vector>

namespace RichText
{
namespace
{
// The order must follow TagName, since the matchers cast the index to it. A short name such as "b"
// does not hide a longer one, because a match also depends on the character after the name.
constexpr const char* kTagNames[kNameCount] = {"b", "i", "color", "size", "material", "quad",
                                               "x", "y", "width", "height"};
// Indexed by TagName up to kNameQuad; the attribute names after it have no kind bit.
constexpr int32_t kTagKindBits[kNameQuad + 1] = {kTagBold, kTagItalic, kTagColor, kTagSize, kTagMaterial, kTagQuad};

struct NamedColor
{
    const char* name;
    uint8_t r, g, b;
};
// Alpha is not stored: ParseColor gives every named colour 255.
constexpr NamedColor kColorNames[] = {
    {"red", 0xff, 0x00, 0x00},      {"cyan", 0x00, 0xff, 0xff},      {"blue", 0x00, 0x00, 0xff},
    {"darkblue", 0x00, 0x00, 0xa0}, {"lightblue", 0xad, 0xd8, 0xe6}, {"purple", 0x80, 0x00, 0x80},
    {"yellow", 0xff, 0xff, 0x00},   {"lime", 0x00, 0xff, 0x00},      {"fuchsia", 0xff, 0x00, 0xff},
    {"white", 0xff, 0xff, 0xff},    {"silver", 0xc0, 0xc0, 0xc0},    {"grey", 0x80, 0x80, 0x80},
    {"black", 0x00, 0x00, 0x00},    {"orange", 0xff, 0xa5, 0x00},    {"brown", 0xa5, 0x2a, 0x2a},
    {"maroon", 0x80, 0x00, 0x00},   {"green", 0x00, 0x80, 0x00},     {"olive", 0x80, 0x80, 0x00},
    {"navy", 0x00, 0x00, 0x80},     {"teal", 0x00, 0x80, 0x80},      {"aqua", 0x00, 0xff, 0xff},
    {"magenta", 0xff, 0x00, 0xff},
};

constexpr PackedColorRGBA kWhite{255, 255, 255, 255};

// Folds only A to Z; other codes, including those above 8 bits, pass unchanged.
unsigned LowerASCII(unsigned c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

// The name of the table at p, folded and compared on the low 8 bits; the position after it, or -1.
int32_t MatchNameAt(const UTF16* text, int32_t length, int32_t p, const char* name)
{
    for (int32_t j = 0; name[j] != 0; ++j, ++p)
    {
        // The bound is tested before the read. Folding comes before the mask, so unit 0x0162
        // matches 'b' by its low byte 0x62, but 0x0142 does not: its low byte 0x42 is never
        // folded.
        if (p >= length || (LowerASCII(text[p]) & 0xFFu) != static_cast<unsigned char>(name[j]))
            return -1;
    }
    // This can equal length when the name ends the text, so callers check it before reading the
    // next character.
    return p;
}

bool EqualIgnoringASCIICase(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i] != 0; ++i)
        if (LowerASCII(static_cast<unsigned char>(a[i])) != LowerASCII(static_cast<unsigned char>(b[i])))
            return false;
    // Both strings must end together; without this "re" would equal "red".
    return i == a.size() && b[i] == 0;
}

// Digits are not checked: whatever code stands there counts by its range.
int32_t HexDigitValue(unsigned char c)
{
    // The three ranges put '0' at 0 and both 'A' and 'a' at 10. Other characters can fall outside
    // 0 to 15: 'G' gives 16 and a space gives -16.
    if (c <= '9')
        return static_cast<int32_t>(c) - 48;
    if (c <= 'Z')
        return static_cast<int32_t>(c) - 55;
    return static_cast<int32_t>(c) - 87;
}

// Pairs of hex digits into bytes; bytes not given keep their value.
void HexStringToBytes(const char* hex, size_t byteCount, uint8_t* outBytes)
{
    for (size_t i = 0; i < byteCount; ++i)
    {
        const int32_t value = HexDigitValue(static_cast<unsigned char>(hex[2 * i])) * 16 +
                              HexDigitValue(static_cast<unsigned char>(hex[2 * i + 1]));
        // The mask keeps the low byte of out-of-range sums: "GG" is 16 * 16 + 16 = 272 and is
        // stored as 16.
        outBytes[i] = static_cast<uint8_t>(value & 0xFF);
    }
}
} // namespace

TagName MatchTag(const UTF16* text, int32_t length, int32_t& p, bool& outClosing)
{
    if (p < 0 || p >= length || text[p] != '<' || p + 1 >= length)
        return kNoName;
    const bool closing = text[p + 1] == '/';
    // The name begins after "<" or "</".
    const int32_t nameStart = p + (closing ? 2 : 1);
    for (int32_t k = 0; k < kNameCount; ++k)
    {
        const int32_t j = MatchNameAt(text, length, nameStart, kTagNames[k]);
        // A name that runs to the end of the text has no character after it, so it is not a tag.
        if (j < 0 || j >= length)
            continue;
        const UTF16 next = text[j];
        // A closing tag cannot carry '=', and only a quad may be followed by a space. In "<blue>"
        // the name "b" matches, but the 'l' after it rejects it.
        if ((!closing && next == '=') || (k == kNameQuad && next == ' ') || next == '>')
        {
            // p moves only on a match, so after kNoName the caller still stands where it began.
            p = j;
            outClosing = closing;
            return static_cast<TagName>(k);
        }
    }
    return kNoName;
}

TagName MatchAttributeName(const UTF16* text, int32_t length, int32_t& p)
{
    for (int32_t k = 0; k < kNameCount; ++k)
    {
        const int32_t j = MatchNameAt(text, length, p, kTagNames[k]);
        // The '=' must follow at once: "x =1" names no attribute.
        if (j >= 0 && j < length && text[j] == '=')
        {
            p = j;
            return static_cast<TagName>(k);
        }
    }
    return kNoName;
}

std::string ReadValue(const UTF16* text, int32_t length, int32_t& p, bool stopAtSpace)
{
    std::string value;
    // p stays put here, so "<color>" yields an empty value and is still on its '>'.
    if (p >= length || text[p] != '=')
        return value;
    ++p;
    int32_t end = p;
    // Quotes do not protect a space: with stopAtSpace, "a b" in quotes ends after the a.
    while (end < length && text[end] != '>' && !(stopAtSpace && text[end] == ' '))
        ++end;
    value.reserve(static_cast<size_t>(end - p));
    for (; p < end; ++p)
        value.push_back(static_cast<char>(text[p] & 0xFF));
    // The size test leaves a bare pair of quotes as it is, since there is nothing between them.
    if (value.size() > 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

int32_t ParseDecimal(const std::string& value)
{
    // A long run of digits saturates instead of wrapping, so no value can come out negative.
    int64_t result = 0;
    for (char c : value)
    {
        // Stops at the first non-digit: "12px" gives 12, and "-5" gives 0.
        if (c < '0' || c > '9')
            break;
        result = result * 10 + (c - '0');
        // Testing after each digit also keeps the 64-bit sum from overflowing, as it never passes
        // ten times INT32_MAX plus 9.
        if (result > INT32_MAX)
            return INT32_MAX;
    }
    return static_cast<int32_t>(result);
}

void ParseQuadAttributes(const UTF16* text, int32_t length, int32_t& p, RichTextTag& tag)
{
    // Each pass moves p forward: ReadValue steps over the '=' at least, and the default case adds
    // one.
    while (p < length && text[p] != '>')
    {
        const TagName name = MatchAttributeName(text, length, p);
        switch (name)
        {
        case kNameColor:
            // The bit makes TextFormatStack::Apply take this field for the quad; without it the
            // format keeps the value below.
            tag.kind |= kTagColor;
            tag.format.color = ParseColor(ReadValue(text, length, p, true));
            break;
        case kNameSize:
            tag.kind |= kTagSize;
            tag.format.size = ParseDecimal(ReadValue(text, length, p, true));
            break;
        case kNameMaterial:
            tag.kind |= kTagMaterial;
            tag.format.material = ParseDecimal(ReadValue(text, length, p, true));
            break;
        case kNameX:
        case kNameY:
        case kNameWidth:
        case kNameHeight:
        {
            const std::string value = ReadValue(text, length, p, true);
            float read = 0.0f;
            // A value that is no number leaves the field at its default.
            if (sscanf(value.c_str(), "%f", &read) == 1)
            {
                // The array must keep the order of kNameX to kNameHeight: kNameWidth - kNameX is
                // 2, the width.
                float* fields[] = {&tag.format.x, &tag.format.y, &tag.format.width, &tag.format.height};
                *fields[name - kNameX] = read;
            }
            break;
        }
        default:
            // No attribute here, or one whose value a quad does not take ("b", "i", "quad").
            ++p;
            break;
        }
    }
}

bool ValidateNesting(const RichTextTag* tags, uint64_t count)
{
    std::vector<int32_t> open;
    // Nesting can be no deeper than the number of records, so the stack never reallocates.
    open.reserve(count);
    for (uint64_t i = 0; i < count; ++i)
    {
        const int32_t kind = tags[i].kind;
        if ((kind & kTagClosing) == 0)
        {
            open.push_back(kind);
            continue;
        }
        // In "<b><i></b></i>" the closing bold meets an open italic, so the whole markup fails.
        // The empty test must come first, as back() needs an element.
        if (open.empty() || open.back() != (kind & ~kTagClosing))
            return false;
        open.pop_back();
    }
    return open.empty();
}

void ParseTags(const UTF16* text, int32_t length, LabeledArray<RichTextTag>& outTags)
{
    outTags.ResizeDown(0);
    int32_t p = 0;
    while (p < length)
    {
        // Kept because MatchTag and the value readers move p.
        const int32_t start = p;
        bool closing = false;
        const TagName name = MatchTag(text, length, p, closing);
        if (name == kNoName)
        {
            ++p;
            continue;
        }
        RichTextTag tag;
        tag.start = start;
        // An attribute name used as a tag, as in "<x=1>", keeps the default kTagClosing. That
        // matches no open kind, so the nesting check then drops all tags.
        if (name <= kNameQuad)
            tag.kind = kTagKindBits[name] | (closing ? kTagClosing : 0);
        if (!closing)
        {
            // Values are read with stopAtSpace false, so a colour or size runs to the '>' with any
            // spaces in it.
            if (name == kNameColor)
                tag.format.color = ParseColor(ReadValue(text, length, p, false));
            else if (name == kNameSize)
                tag.format.size = ParseDecimal(ReadValue(text, length, p, false));
            else if (name == kNameMaterial)
                tag.format.material = ParseDecimal(ReadValue(text, length, p, false));
            else if (name == kNameQuad)
                ParseQuadAttributes(text, length, p, tag);
        }
        // p is on the last character, hence the 1: "<b>" at 0 ends with p = 2 and has length 3.
        tag.length = p - start + 1;
        outTags.PushBack(tag);
        if (name == kNameQuad && !closing)
        {
            // A quad closes itself.
            RichTextTag close = tag;
            // The opening record already covers the characters, so the close takes none.
            close.length = 0;
            // Copied after the attributes were parsed, so it carries the same bits;
            // ValidateNesting compares them all.
            close.kind = tag.kind | kTagClosing;
            outTags.PushBack(close);
        }
        ++p;
    }
    if (!ValidateNesting(outTags.Data(), outTags.Size()))
        outTags.ResizeDown(0);
}

PackedColorRGBA ParseColor(const std::string& value)
{
    // An empty value ends here too, matches no name and gives white.
    if (value.empty() || value[0] != '#')
    {
        for (const NamedColor& named : kColorNames)
            if (EqualIgnoringASCIICase(value, named.name))
                return PackedColorRGBA(named.r, named.g, named.b, 255);
        return kWhite;
    }
    std::string hex = value;
    // Short forms double each digit: "#f80" becomes "#ff8800".
    if (hex.size() == 4 || hex.size() == 5)
    {
        std::string doubled = "#";
        for (size_t i = 1; i < hex.size(); ++i)
            doubled.append(2, hex[i]);
        hex = doubled;
    }
    if (hex.size() != 7 && hex.size() != 9)
        return kWhite;
    // Six digits fill only three bytes, so alpha stays 255.
    uint8_t bytes[4] = {255, 255, 255, 255};
    HexStringToBytes(hex.c_str() + 1, (hex.size() - 1) / 2, bytes);
    return PackedColorRGBA(bytes[0], bytes[1], bytes[2], bytes[3]);
}
} // namespace RichText
