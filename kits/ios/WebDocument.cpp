// WebDocument: Content-Type, charset and title reading over untrusted bytes.
#include "kits/ios/WebDocument.h"

#include <algorithm>
#include <cstring>

namespace ioskit
{
namespace
{
// Turns a response's bytes and Content-Type into a WebDocument with a MIME type, charset name and
// title. ReadWebDocument leads: it reads the header, guesses the type from the first visible byte
// if the header names none, and for HTML looks for a charset in the document before decoding the
// title with it. The searches run over raw bytes with explicit sizes, so the input needs no
// terminating zero. EscapeHTML works apart from this path and writes the same five entities that
// the title reader turns back.
char Lower(char c)
{
    // Only ASCII letters change, whatever the locale; bytes from 0x80 up pass through, so UTF-8
    // text stays intact.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string LowerText(std::string text)
{
    for (char& c : text)
        c = Lower(c);
    return text;
}

bool IsBlank(uint8_t c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f';
}

std::string Trim(const std::string& text)
{
    size_t begin = 0, end = text.size();
    while (begin < end && IsBlank(static_cast<uint8_t>(text[begin])))
        ++begin;
    while (end > begin && IsBlank(static_cast<uint8_t>(text[end - 1])))
        --end;
    return text.substr(begin, end - begin);
}

// Expects text already in lower case: "utf-8" passes, "UTF-8" does not. Empty names and names over
// 40 characters are refused.
bool IsPlainCharsetName(const std::string& name)
{
    if (name.empty() || name.size() > 40)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.' || c == ':';
    });
}

// The first place at or after `from` where the lower-case needle starts, compared without letter case.
size_t FindNoCase(const uint8_t* bytes, size_t size, size_t from, const char* needle)
{
    const size_t length = std::strlen(needle);
    if (length == 0 || size < length)
        return std::string::npos;
    // A start past the last possible match skips the loop and gives npos, so callers need not
    // check it first.
    for (size_t i = from; i + length <= size; ++i)
    {
        size_t k = 0;
        // Only the searched bytes are folded; a needle with a capital letter would never match.
        while (k < length && Lower(static_cast<char>(bytes[i + k])) == needle[k])
            ++k;
        if (k == length)
            return i;
    }
    return std::string::npos;
}

// The branches choose the shortest form. U+00E9 takes two bytes: 0xE9 >> 6 is 3, giving 0xC3, and
// the low six bits 0x29 give 0xA9.
void AppendUTF8(std::string& out, uint32_t codePoint)
{
    if (codePoint < 0x80)
        out += static_cast<char>(codePoint);
    else if (codePoint < 0x800)
    {
        out += static_cast<char>(0xC0 | (codePoint >> 6));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else if (codePoint < 0x10000)
    {
        out += static_cast<char>(0xE0 | (codePoint >> 12));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
    else
    {
        out += static_cast<char>(0xF0 | (codePoint >> 18));
        out += static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (codePoint & 0x3F));
    }
}

constexpr uint32_t kReplacement = 0xFFFD;

// One code point from UTF-8 at bytes[i]; advances i. Overlong forms, surrogates, values past U+10FFFF and cut
// sequences give U+FFFD and advance one byte.
uint32_t NextUTF8(const uint8_t* bytes, size_t size, size_t& i)
{
    const uint8_t lead = bytes[i];
    if (lead < 0x80)
    {
        ++i;
        return lead;
    }
    size_t length = 0;
    // The minimum is the smallest value that needs this length, which exposes overlong forms: C0
    // 80 decodes to 0, below 0x80, and is replaced. A stray continuation byte matches no pattern
    // and leaves length at 0.
    uint32_t value = 0, minimum = 0;
    if ((lead & 0xE0) == 0xC0)
        length = 2, value = lead & 0x1F, minimum = 0x80;
    else if ((lead & 0xF0) == 0xE0)
        length = 3, value = lead & 0x0F, minimum = 0x800;
    else if ((lead & 0xF8) == 0xF0)
        length = 4, value = lead & 0x07, minimum = 0x10000;
    if (length == 0 || i + length > size)
    {
        ++i;
        return kReplacement;
    }
    for (size_t k = 1; k < length; ++k)
    {
        if ((bytes[i + k] & 0xC0) != 0x80)
        {
            // Advancing by one byte lets the byte that broke the sequence be read afresh: C3 41
            // gives U+FFFD and then 'A', not one lost letter.
            ++i;
            return kReplacement;
        }
        value = (value << 6) | (bytes[i + k] & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
    {
        ++i;
        return kReplacement;
    }
    i += length;
    return value;
}

bool IsLatinCharset(const std::string& charset)
{
    return charset == "iso-8859-1" || charset == "latin1" || charset == "windows-1252" || charset == "us-ascii" ||
           charset == "ascii";
}

// The charset of a <meta charset=...> near the start of an HTML document.
std::string MetaCharset(const uint8_t* bytes, size_t size)
{
    const size_t window = std::min<size_t>(size, 1024);
    // The bare text is searched for, so both a charset attribute and a charset inside a content
    // attribute are found, provided they lie in the first 1024 bytes.
    const size_t at = FindNoCase(bytes, window, 0, "charset=");
    if (at == std::string::npos)
        return std::string();
    size_t i = at + std::strlen("charset=");
    if (i < window && (bytes[i] == '"' || bytes[i] == '\''))
        ++i;
    std::string name;
    // Collecting can reach 41 characters, one more than IsPlainCharsetName accepts, so an overlong
    // name is refused instead of being cut to a wrong one.
    while (i < window && name.size() <= 40 && !IsBlank(bytes[i]) && bytes[i] != '"' && bytes[i] != '\'' && bytes[i] != '>' &&
           bytes[i] != '/' && bytes[i] != ';')
        name += Lower(static_cast<char>(bytes[i++]));
    return IsPlainCharsetName(name) ? name : std::string();
}

bool IsHTMLType(const std::string& mimeType)
{
    return mimeType == "text/html" || mimeType == "application/xhtml+xml";
}
}

// Both outputs are cleared before the header is read, so neither may be the same string as
// contentType. For example, Text/HTML; Charset="UTF-8" gives text/html and utf-8.
void ReadContentType(const std::string& contentType, std::string& outMimeType, std::string& outCharset)
{
    outMimeType.clear();
    outCharset.clear();
    const size_t semicolon = contentType.find(';');
    // Without a semicolon the position is npos: substr then takes the whole header, and the
    // parameter loop does not run.
    outMimeType = LowerText(Trim(contentType.substr(0, semicolon)));
    size_t at = semicolon;
    while (at != std::string::npos)
    {
        const size_t next = contentType.find(';', at + 1);
        const std::string parameter = Trim(contentType.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
        const size_t equals = parameter.find('=');
        if (equals != std::string::npos && LowerText(Trim(parameter.substr(0, equals))) == "charset")
        {
            std::string value = Trim(parameter.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            value = LowerText(value);
            if (IsPlainCharsetName(value))
                outCharset = value;
            // The first charset parameter decides, even when its name was refused; later ones are
            // not consulted.
            return;
        }
        at = next;
    }
}

std::string ReadDocumentTitle(const uint8_t* bytes, size_t size, const std::string& charset)
{
    if (bytes == nullptr || size == 0)
        return std::string();
    // "<title" followed by '>' or white space (not "<titles").
    size_t open = 0;
    for (;;)
    {
        open = FindNoCase(bytes, size, open, "<title");
        if (open == std::string::npos)
            return std::string();
        // A match at the very end of the data has no following byte, so it does not count as a
        // title tag.
        const size_t after = open + std::strlen("<title");
        if (after < size && (bytes[after] == '>' || IsBlank(bytes[after]) || bytes[after] == '/'))
            break;
        open = after;
    }
    const uint8_t* close = static_cast<const uint8_t*>(std::memchr(bytes + open, '>', size - open));
    if (close == nullptr)
        return std::string();
    const size_t begin = static_cast<size_t>(close - bytes) + 1;
    // The search starts after the opening tag's '>', so end is never before begin; an empty title
    // gives an empty string.
    const size_t end = FindNoCase(bytes, size, begin, "</title");
    if (end == std::string::npos)
        return std::string();

    std::string decoded;
    // Any name outside the Latin list, an empty one included, is decoded as UTF-8.
    const bool latin = IsLatinCharset(charset);
    // Decoding stops early on huge titles but allows twice the final limit, since collapsed blanks
    // and entities shrink the text. The size is tested before appending, so the last character may
    // pass the bound by up to three bytes.
    for (size_t i = begin; i < end && decoded.size() < kMaxWebDocumentTitleBytes * 2;)
    {
        // NextUTF8 gets end, not size, so a sequence cut short by the closing tag cannot take
        // bytes from it.
        const uint32_t codePoint = latin ? bytes[i++] : NextUTF8(bytes, end, i);
        AppendUTF8(decoded, codePoint);
    }
    static const struct
    {
        const char* entity;
        char replacement;
    } kEntities[] = {{"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&#39;", '\''}};
    std::string title;
    // A blank run is only noted here and written as one space before the next character, which
    // trims both ends: "  A \n B " becomes "A B".
    bool pendingSpace = false;
    for (size_t i = 0; i < decoded.size();)
    {
        const uint8_t c = static_cast<uint8_t>(decoded[i]);
        if (IsBlank(c))
        {
            pendingSpace = !title.empty();
            ++i;
            continue;
        }
        std::string glyph(1, static_cast<char>(c));
        size_t step = 1;
        if (c == '&')
            for (const auto& entity : kEntities)
                if (decoded.compare(i, std::strlen(entity.entity), entity.entity) == 0)
                {
                    glyph.assign(1, entity.replacement);
                    // Stepping over the whole entity means its result is not decoded again:
                    // &amp;lt; becomes the text &lt;, not a bare '<'.
                    step = std::strlen(entity.entity);
                    break;
                }
        // Whole characters only: a lead byte brings its continuation bytes along.
        if (c >= 0xC0)
            while (i + step < decoded.size() && (static_cast<uint8_t>(decoded[i + step]) & 0xC0) == 0x80)
                glyph += decoded[i + step++];
        // The pending space counts too, so the title stays within the limit and ends on a whole
        // character.
        if (title.size() + (pendingSpace ? 1 : 0) + glyph.size() > kMaxWebDocumentTitleBytes)
            break;
        if (pendingSpace)
            title += ' ';
        pendingSpace = false;
        title += glyph;
        i += step;
    }
    return title;
}

WebDocument ReadWebDocument(std::vector<uint8_t> bytes, const std::string& contentType, const std::string& url)
{
    WebDocument document;
    document.url = url;
    ReadContentType(contentType, document.mimeType, document.textEncodingName);
    // The type can be missing while a charset is present, as in "; charset=utf-8"; that charset is
    // kept and only the type is guessed.
    if (document.mimeType.empty())
    {
        size_t first = 0;
        while (first < bytes.size() && IsBlank(bytes[first]))
            ++first;
        const bool markup = first < bytes.size() && bytes[first] == '<';
        document.mimeType = markup ? "text/html" : "application/octet-stream";
    }
    if (IsHTMLType(document.mimeType))
    {
        // A charset from the header takes precedence over one written in the document.
        if (document.textEncodingName.empty())
            document.textEncodingName = MetaCharset(bytes.data(), bytes.size());
        document.title = ReadDocumentTitle(bytes.data(), bytes.size(), document.textEncodingName);
    }
    // Moved only now, because the steps above still read from bytes.
    document.bytes = std::move(bytes);
    return document;
}

// A single pass over the input never revisits its own output, so added ampersands are not escaped
// again: a<b&c becomes a&lt;b&amp;c. Both quote characters are replaced as well, so the result
// also fits inside a quoted attribute value.
std::string EscapeHTML(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text)
        switch (c)
        {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default: out += c; break;
        }
    return out;
}
}
