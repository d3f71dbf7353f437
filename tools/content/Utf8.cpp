// Utf8: a table-free decoder that refuses every malformed form.
#include "tools/content/Utf8.h"

#include <cstdint>
#include <cstdio>

namespace content {

// Turns UTF-8 bytes into code points and code points back into bytes; the message helper uses the
// encoder to show the character after its number. Decoding checks the length, the continuation
// bytes and the finished value before it appends. At a malformed sequence it returns false at
// once, and the code points before it stay in the output, which is not emptied first.
bool DecodeUtf8(std::string_view text, std::vector<char32_t>& outCodePoints)
{
    for (size_t i = 0; i < text.size();)
    {
        const uint8_t lead = uint8_t(text[i]);
        int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + size_t(length) > text.size())
            return false;
        // The mask strips the length bits from the lead byte: length 3 gives 0x7F >> 3 = 0x0F.
        char32_t value = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k)
        {
            const uint8_t next = uint8_t(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            value = (value << 6) | (next & 0x3F);
        }
        static constexpr char32_t kSmallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 has length 2 but decodes to 0, below 0x80, so it is refused as overlong.
        if (value < kSmallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
            return false;
        outCodePoints.push_back(value);
        i += size_t(length);
    }
    return true;
}

void AppendUtf8(char32_t codePoint, std::string& out)
{
    if (codePoint < 0x80)
    {
        out += char(codePoint);
    }
    else if (codePoint < 0x800)
    {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

std::string CodePointForMessage(char32_t codePoint)
{
    char number[16];
    std::snprintf(number, sizeof(number), "U+%04X", unsigned(codePoint));
    std::string text = number;
    // Control characters below 0x20 and DEL get the number alone.
    if (codePoint >= 0x20 && codePoint != 0x7F)
    {
        text += " ('";
        AppendUtf8(codePoint, text);
        text += "')";
    }
    return text;
}

} // namespace content
