// WebDocumentFuzz: the first input line is a Content-Type, the rest a page; whatever the bytes, the document keeps
// them all, its charset is a plain name, and its title is valid UTF-8 within the limit without blank runs at the
// ends. Escaped text holds no markup character.
#include "kits/ios/WebDocument.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
bool IsValidUTF8(const std::string& text)
{
    for (size_t i = 0; i < text.size();)
    {
        const uint8_t lead = static_cast<uint8_t>(text[i]);
        const size_t length = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (length == 0 || i + length > text.size())
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<uint8_t>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    size_t split = 0;
    while (split < size && data[split] != '\n')
        ++split;
    const std::string contentType(reinterpret_cast<const char*>(data), split);
    const size_t bodyStart = split < size ? split + 1 : size;
    std::vector<uint8_t> body(data + bodyStart, data + size);
    const ioskit::WebDocument document = ioskit::ReadWebDocument(body, contentType, "http://fuzz/");
    if (document.bytes != body)
        std::abort();
    if (document.textEncodingName.size() > 40 || document.mimeType.empty())
        std::abort();
    const std::string& title = document.title;
    if (title.size() > ioskit::kMaxWebDocumentTitleBytes || !IsValidUTF8(title))
        std::abort();
    if (!title.empty() && (title.front() == ' ' || title.back() == ' '))
        std::abort();
    const std::string escaped = ioskit::EscapeHTML(title);
    if (escaped.find_first_of("<>\"'") != std::string::npos)
        std::abort();
    return 0;
}
