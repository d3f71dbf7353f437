// URL: a URL text taken apart only as far as loading needs: its scheme, its user information and the rest.
#pragma once

#include <optional>
#include <string>

namespace ioskit
{
// The value of a hex digit of either case, or -1.
int HexDigit(char c);

class URL
{
public:
    // None for a text without a scheme ("name:" with a letter first) or with a control character or blank.
    static std::optional<URL> WithString(const std::string& text);

    const std::string& AbsoluteString() const { return m_Text; }
    // Lower case, without the colon.
    const std::string& Scheme() const { return m_Scheme; }
    // Percent-decoded; none when the URL carries no user information (or no password after a colon).
    const std::optional<std::string>& User() const { return m_User; }
    const std::optional<std::string>& Password() const { return m_Password; }
    // The same text with the user information and its "@" removed; every other part stays as written.
    URL WithoutUserInfo() const;

private:
    std::string m_Text;
    std::string m_Scheme;
    bool m_HasUserInfo = false;  // an "@" ends the authority's user information, which may be empty
    size_t m_UserInfoBegin = 0;  // offset of the user information in m_Text
    size_t m_UserInfoEnd = 0;    // offset of its "@"
    std::optional<std::string> m_User;
    std::optional<std::string> m_Password;
};
}
