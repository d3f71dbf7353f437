// HTTPHeaderBlock: one HTTP response block's header lines as they arrive: its status and its fields in arrival
// order, a repeated name's value joined to the first one's with ", ".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ioskit
{
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

class HTTPHeaderBlock
{
public:
    enum class Line : uint8_t
    {
        Status,   // "HTTP/..." began a new block
        Field,    // a field or a continuation of the last one
        End,      // the empty line that ends the block
        Ignored,  // a line that is none of these (no colon, an empty name)
    };

    // One line, with or without its line end.
    Line Add(std::string_view line);

    // 0 until a status line with a number came.
    int32_t Status() const { return m_Status; }
    const HeaderFields& Fields() const { return m_Fields; }
    // The value of the field of that name in any letter case; null when absent.
    const std::string* Find(std::string_view name) const;
    // The Content-Length as a number; -1 when absent, not a number, or the body is chunked.
    int64_t ContentLength() const;

private:
    int32_t m_Status = 0;
    HeaderFields m_Fields;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b);
// The text without its leading and trailing blanks and tabs.
std::string_view TrimmedHeaderText(std::string_view text);
}
