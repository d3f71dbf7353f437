// WebDocument: what a web view keeps of a loaded page (bytes, type, text encoding, final URL, title) and the reading
// of those from a response's bytes and its Content-Type. The bytes come from outside: every read is bounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ioskit
{
struct WebDocument
{
    std::vector<uint8_t> bytes;
    std::string mimeType;          // lower case, without parameters ("text/html")
    std::string textEncodingName;  // lower case charset ("utf-8"); empty when none is named
    std::string url;               // the URL the document came from, after redirects; the base URL of a string
    std::string title;             // UTF-8, white space collapsed; empty when the page has none
};

// Longest title kept, in bytes of UTF-8 (cut at a character boundary).
constexpr size_t kMaxWebDocumentTitleBytes = 1024;

// The type and charset of a Content-Type value ("Text/HTML; charset=\"UTF-8\"" gives "text/html" and "utf-8").
// A charset is kept only when it is a plain name (letters, digits, '-', '_', '.', ':', at most 40 characters).
void ReadContentType(const std::string& contentType, std::string& outMimeType, std::string& outCharset);

// The text of the first <title> element, decoded from the charset (UTF-8 unless a single-byte Latin charset is
// named; bytes that are no valid UTF-8 become U+FFFD), the five basic entities replaced, white space collapsed and
// trimmed. Empty when there is no title or it is not closed.
std::string ReadDocumentTitle(const uint8_t* bytes, size_t size, const std::string& charset);

// The whole document: the Content-Type's type and charset, or when none is given, "text/html" for bytes whose first
// non-blank byte is '<' (with the charset of a <meta charset> in the first 1024 bytes) and
// "application/octet-stream" otherwise; the title for HTML types.
WebDocument ReadWebDocument(std::vector<uint8_t> bytes, const std::string& contentType, const std::string& url);

// Text made safe to place in HTML: '&', '<', '>', '"' and '\'' as entities.
std::string EscapeHTML(const std::string& text);
}
