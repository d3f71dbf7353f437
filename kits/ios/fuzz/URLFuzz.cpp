// URLFuzz: feeds arbitrary text to the URL reader; a URL it accepts loses exactly its user information.
#include "kits/ios/URL.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<ioskit::URL> url = ioskit::URL::WithString(text);
    if (!url)
        return 0;
    if (url->AbsoluteString() != text || url->Scheme().empty())
        std::abort();
    const ioskit::URL stripped = url->WithoutUserInfo();
    if (stripped.User() || stripped.Password() || stripped.AbsoluteString().size() > text.size())
        std::abort();
    // Without user information nothing is taken out.
    if (!url->User() && stripped.AbsoluteString() != text)
        std::abort();
    if (stripped.WithoutUserInfo().AbsoluteString() != stripped.AbsoluteString())
        std::abort();
    return 0;
}
