// SetCookieFuzz: the first line of the input is a response's URL, every later line a Set-Cookie value stored for
// it; whatever the storage keeps is within its bounds and sendable in a Cookie field.
#include "kits/ios/HTTPCookieStorage.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const size_t urlEnd = input.find('\n');
    const std::string url(input.substr(0, urlEnd));
    std::vector<std::string> lines;
    for (size_t begin = urlEnd == std::string_view::npos ? input.size() : urlEnd + 1; begin < input.size();)
    {
        size_t end = input.find('\n', begin);
        if (end == std::string_view::npos)
            end = input.size();
        lines.emplace_back(input.substr(begin, end - begin));
        begin = end + 1;
    }
    ioskit::HTTPCookieStorage& storage = ioskit::HTTPCookieStorage::Shared();
    storage.RemoveAllCookies();
    storage.SetCookiesFromSetCookieLines(lines, url);
    (void)ioskit::ParseCookieDate(input);
    const std::vector<ioskit::HTTPCookie> cookies = storage.Cookies();
    if (cookies.size() > ioskit::HTTPCookieStorage::kMaxCookiesPerDomain)
        std::abort();
    for (const ioskit::HTTPCookie& cookie : cookies)
    {
        if (cookie.name.empty() || cookie.name.size() + cookie.value.size() > ioskit::HTTPCookieStorage::kMaxCookieBytes ||
            cookie.path.empty() || cookie.path.front() != '/' ||
            (cookie.name + cookie.value + cookie.domain + cookie.path).find_first_of(std::string("\r\n\0;", 4)) !=
                std::string::npos)
            std::abort();
    }
    const std::string header = storage.CookieHeaderForURL(url);
    if (header.find_first_of("\r\n") != std::string::npos)
        std::abort();
    return 0;
}
