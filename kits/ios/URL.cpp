// URL: a URL text taken apart only as far as loading needs: its scheme, its user information and the rest.
#include "kits/ios/URL.h"

#include <cctype>

namespace ioskit
{
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace
{

// A "%" not followed by two hex digits stays as written.
std::string PercentDecode(const std::string& text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i)
    {
        // The bound keeps both digits inside the text. "%41" gives 4 * 16 + 1 = 65, an "A", while
        // a trailing "%4" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size() && HexDigit(text[i + 1]) >= 0 && HexDigit(text[i + 2]) >= 0)
        {
            decoded.push_back(static_cast<char>(HexDigit(text[i + 1]) * 16 + HexDigit(text[i + 2])));
            i += 2;
            continue;
        }
        decoded.push_back(text[i]);
    }
    return decoded;
}
}

std::optional<URL> URL::WithString(const std::string& text)
{
    for (unsigned char c : text)
    {
        // The loop variable is unsigned so that UTF-8 bytes from 0x80 up pass; as a signed char
        // they would be negative and count as control characters.
        if (c <= 0x20 || c == 0x7f)
            return std::nullopt;
    }
    const size_t colon = text.find(':');
    if (colon == std::string::npos || colon == 0 || !std::isalpha(static_cast<unsigned char>(text[0])))
        return std::nullopt;
    URL url;
    url.m_Text = text;
    for (size_t i = 0; i < colon; ++i)
    {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Everything before the first colon has to be a scheme character, so "a/b:c" is refused at
        // its slash.
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
        url.m_Scheme.push_back(static_cast<char>(std::tolower(c)));
    }
    url.m_UserInfoBegin = url.m_UserInfoEnd = colon + 1;
    // Only a URL with an authority ("scheme://") carries user information.
    if (text.compare(colon + 1, 2, "//") != 0)
        return url;
    const size_t authorityBegin = colon + 3;
    size_t authorityEnd = text.find_first_of("/?#", authorityBegin);
    if (authorityEnd == std::string::npos)
        authorityEnd = text.size();
    const size_t at = text.rfind('@', authorityEnd == 0 ? 0 : authorityEnd - 1);
    url.m_UserInfoBegin = url.m_UserInfoEnd = authorityBegin;
    if (at == std::string::npos || at < authorityBegin)
        return url;
    url.m_HasUserInfo = true;
    url.m_UserInfoEnd = at;
    const std::string userInfo = text.substr(authorityBegin, at - authorityBegin);
    const size_t separator = userInfo.find(':');
    // The split comes before the decoding, so a "%3A" in the name becomes a colon there and does
    // not start the password. Without a separator the npos length takes the whole text as the
    // user.
    url.m_User = PercentDecode(userInfo.substr(0, separator));
    if (separator != std::string::npos)
        url.m_Password = PercentDecode(userInfo.substr(separator + 1));
    return url;
}

URL URL::WithoutUserInfo() const
{
    if (!m_HasUserInfo)
        return *this;
    URL stripped = *this;
    stripped.m_Text = m_Text.substr(0, m_UserInfoBegin) + m_Text.substr(m_UserInfoEnd + 1);
    stripped.m_HasUserInfo = false;
    stripped.m_UserInfoEnd = stripped.m_UserInfoBegin;
    stripped.m_User.reset();
    stripped.m_Password.reset();
    return stripped;
}
}
