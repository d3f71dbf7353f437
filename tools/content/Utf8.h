// Utf8: strict decoding of the descriptions' and the registry's texts into code points.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace content {

// False for any byte sequence that is not well-formed UTF-8 (overlong forms, surrogates and values past U+10FFFF
// included).
bool DecodeUtf8(std::string_view text, std::vector<char32_t>& outCodePoints);
void AppendUtf8(char32_t codePoint, std::string& out);
// "U+00E9 ('é')", for faults.
std::string CodePointForMessage(char32_t codePoint);

} // namespace content
