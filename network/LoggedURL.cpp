// LoggedURL: the user information cut out of a URL's authority.
#include "network/LoggedURL.h"

std::string URLForLog(const std::string& url)
{
    const size_t scheme = url.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    // Without a scheme the text may still start with an authority ("user:password@host/path").
    const size_t end = url.find_first_of("/?#", authority);
    const size_t at = url.rfind('@', end == std::string::npos ? std::string::npos : end - 1);
    if (at == std::string::npos || at < authority || (end != std::string::npos && at >= end))
        return url;
    return url.substr(0, authority) + url.substr(at + 1);
}
