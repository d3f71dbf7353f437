// PelkCookieRestoreFuzz: arbitrary bytes as the shared store's cookie item; every cookie the restore keeps is of the
// portal domain, no ignored name among them, within the storage's bounds.
#include "publisher_sdk/PelkApiState.h"
#include "publisher_sdk/PelkCookieManager.h"

#include "kits/ios/HTTPCookieStorage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    pelk::setDomain("portal.example.com:8443");
    ioskit::HTTPCookieStorage& storage = ioskit::HTTPCookieStorage::Shared();
    storage.RemoveAllCookies();
    pelk::PelkCookieManager::restoreCookies(std::string(reinterpret_cast<const char*>(data), size));
    const std::vector<ioskit::HTTPCookie> cookies = storage.Cookies();
    if (cookies.size() > ioskit::HTTPCookieStorage::kMaxCookiesPerDomain)
        std::abort();
    for (const ioskit::HTTPCookie& cookie : cookies)
    {
        if (cookie.domain != "portal.example.com" || pelk::PelkCookieManager::isIgnoredName(cookie.name) ||
            cookie.name.size() + cookie.value.size() > ioskit::HTTPCookieStorage::kMaxCookieBytes)
            std::abort();
        (void)pelk::PelkCookieManager::savedText(cookie);
    }
    return 0;
}
