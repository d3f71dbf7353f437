// BackendForm: URL-encoded forms, query strings and cookie names.
#include "tools/backend/BackendForm.h"

#include <algorithm>

namespace tavix::backend {
namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes one name or value; false at a '%' not followed by two hexadecimal digits.
bool DecodeComponent(std::string_view text, std::string& out)
{
    out.clear();
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (c == '+')
            out.push_back(' ');
        else if (c != '%')
            out.push_back(c);
        else
        {
            const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
            const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
            if (high < 0 || low < 0)
                return false;
            out.push_back(static_cast<char>(high * 16 + low));
            i += 2;
        }
    }
    return true;
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

} // namespace

bool ParseForm(std::string_view text, std::vector<FormField>& outFields, std::string& outError)
{
    size_t start = 0;
    while (start <= text.size() && !text.empty())
    {
        const size_t end = std::min(text.find('&', start), text.size());
        const std::string_view pair = text.substr(start, end - start);
        start = end + 1;
        if (pair.empty())
        {
            if (end == text.size())
                break;
            continue;
        }
        if (outFields.size() >= kMaxFormFields)
        {
            outError = "more than " + std::to_string(kMaxFormFields) + " fields";
            return false;
        }
        const size_t equals = pair.find('=');
        const std::string_view rawName = pair.substr(0, equals);
        const std::string_view rawValue =
            equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        if (rawName.size() > kMaxFieldBytes || rawValue.size() > kMaxFieldBytes)
        {
            outError = "a field longer than " + std::to_string(kMaxFieldBytes) + " bytes";
            return false;
        }
        FormField field;
        if (!DecodeComponent(rawName, field.name) || !DecodeComponent(rawValue, field.value))
        {
            outError = "a bad percent escape in field " + std::to_string(outFields.size() + 1);
            return false;
        }
        if (field.name.empty())
        {
            outError = "field " + std::to_string(outFields.size() + 1) + " has no name";
            return false;
        }
        const bool twice = std::any_of(outFields.begin(), outFields.end(),
                                       [&field](const FormField& other) { return other.name == field.name; });
        if (twice)
        {
            outError = "a field name sent twice";
            return false;
        }
        outFields.push_back(std::move(field));
        if (end == text.size())
            break;
    }
    return true;
}

std::vector<CookiePair> ParseCookies(std::string_view header)
{
    std::vector<CookiePair> pairs;
    size_t start = 0;
    while (start < header.size())
    {
        const size_t end = std::min(header.find(';', start), header.size());
        const std::string_view pair = header.substr(start, end - start);
        start = end + 1;
        const size_t equals = pair.find('=');
        if (equals == std::string_view::npos)
            continue;
        const std::string_view name = Trim(pair.substr(0, equals));
        if (!name.empty())
            pairs.push_back({std::string(name), std::string(Trim(pair.substr(equals + 1)))});
    }
    return pairs;
}

std::vector<std::string> ParseCookieNames(std::string_view header)
{
    std::vector<std::string> names;
    for (CookiePair& pair : ParseCookies(header))
        names.push_back(std::move(pair.name));
    return names;
}

} // namespace tavix::backend
