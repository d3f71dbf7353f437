// PelkSharedItemFuzz: feeds arbitrary bytes to the shared store's item reader, as a keychain item of another app
// could hold them: a read either fails or gives a text within the item bound, and a text read back encodes and
// reads back as itself.
#include "publisher_sdk/PelkSharedDataStore.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace store = pelk::PelkSharedDataStore;
    static const store::Bytes key = [] {
        store::Bytes bytes;
        for (size_t i = 0; i < store::kStoreKeyBytes; ++i)
            bytes.push_back(static_cast<uint8_t>(i * 7 + 3));
        return bytes;
    }();
    const std::string value(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> text = store::decodeItem(value, key);
    if (!text)
        return 0;
    if (text->size() > store::kItemMaxBytes)
        std::abort();
    const std::optional<std::string> again = store::encodeItem(*text, key);
    if (!again || store::decodeItem(*again, key) != text)
        std::abort();
    return 0;
}
