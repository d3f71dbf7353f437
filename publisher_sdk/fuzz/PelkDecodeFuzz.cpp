// PelkDecodeFuzz: feeds arbitrary bytes to the SDK's readers of outside bytes: base-64 decoding (which never fails
// and stays within its size), raw inflate (bounded: a result never passes the bound given, and what it inflates
// deflates and inflates back the same), and the JSON reader (a result is a dictionary that writes and reads back
// as itself).
#include "publisher_sdk/PelkEncoding.h"
#include "publisher_sdk/PelkJson.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace PelkUtils = pelk::PelkUtils;
    const std::string text(reinterpret_cast<const char*>(data), size);

    const PelkUtils::Bytes decoded = PelkUtils::base64Decode(text);
    if (decoded.size() > (size + 3) / 4 * 3)
        std::abort();
    if (PelkUtils::base64Decode(PelkUtils::base64Encode(decoded)) != decoded)
        std::abort();

    constexpr size_t kBound = 1u << 20;
    const PelkUtils::Bytes bytes(data, data + size);
    if (const std::optional<PelkUtils::Bytes> inflated = PelkUtils::zlibInflate(bytes, -15, kBound))
    {
        if (inflated->size() > kBound)
            std::abort();
        const std::optional<PelkUtils::Bytes> again = PelkUtils::zlibDeflate(*inflated, -15);
        if (!again || PelkUtils::zlibInflate(*again, -15, kBound) != inflated)
            std::abort();
    }

    if (const std::optional<PelkUtils::Json> parsed = PelkUtils::parseJSON(text))
    {
        if (!parsed->is_object())
            std::abort();
        const std::optional<std::string> written = PelkUtils::toJSONString(*parsed);
        // A parsed text holds only finite numbers and UTF-8 texts, so it always writes.
        if (!written || PelkUtils::parseJSON(*written) != parsed)
            std::abort();
    }
    return 0;
}
