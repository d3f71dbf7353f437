// HTTPHeaderBlock: one HTTP response block's header lines as they arrive.
#include "kits/ios/HTTPHeaderBlock.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace ioskit
{
std::string_view TrimmedHeaderText(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

HTTPHeaderBlock::Line HTTPHeaderBlock::Add(std::string_view line)
{
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.remove_suffix(1);
    if (line.substr(0, 5) == "HTTP/")
    {
        m_Fields.clear();
        m_Status = 0;
        const size_t blank = line.find(' ');
        if (blank != std::string_view::npos)
        {
            // Three digits make a status; anything else reads as 0.
            const std::string_view code = line.substr(blank + 1, 3);
            if (code.size() == 3 && std::isdigit(static_cast<unsigned char>(code[0])) &&
                std::isdigit(static_cast<unsigned char>(code[1])) && std::isdigit(static_cast<unsigned char>(code[2])))
                m_Status = (code[0] - '0') * 100 + (code[1] - '0') * 10 + (code[2] - '0');
        }
        return Line::Status;
    }
    if (line.empty())
        return Line::End;
    if (line.front() == ' ' || line.front() == '\t')
    {
        if (m_Fields.empty())
            return Line::Ignored;
        m_Fields.back().second += " ";
        m_Fields.back().second += TrimmedHeaderText(line);
        return Line::Field;
    }
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0)
        return Line::Ignored;
    const std::string_view name = line.substr(0, colon);
    // A name is one token: with a blank or control character in it the line is garbage.
    for (unsigned char c : name)
    {
        if (c <= 0x20 || c == 0x7f)
            return Line::Ignored;
    }
    const std::string_view value = TrimmedHeaderText(line.substr(colon + 1));
    for (auto& field : m_Fields)
    {
        if (EqualsIgnoringCase(field.first, name))
        {
            field.second += ", ";
            field.second += value;
            return Line::Field;
        }
    }
    m_Fields.emplace_back(std::string(name), std::string(value));
    return Line::Field;
}

const std::string* HTTPHeaderBlock::Find(std::string_view name) const
{
    for (const auto& [fieldName, value] : m_Fields)
    {
        if (EqualsIgnoringCase(fieldName, name))
            return &value;
    }
    return nullptr;
}

int64_t HTTPHeaderBlock::ContentLength() const
{
    const std::string* encoding = Find("Transfer-Encoding");
    if (encoding != nullptr && encoding->find("chunked") != std::string::npos)
        return -1;
    const std::string* length = Find("Content-Length");
    if (length == nullptr || length->empty() || !std::isdigit(static_cast<unsigned char>((*length)[0])))
        return -1;
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(length->c_str(), &end, 10);
    // Digits only: "12abc" or an overflowing number is no length.
    return errno == 0 && *end == '\0' && value >= 0 ? value : -1;
}
}
