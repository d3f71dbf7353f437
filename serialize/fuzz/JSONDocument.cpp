// Fuzz target: JSON descriptions as outside text: parsed with the depth bound, and what parses is written again and
// must parse back to the same text.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "serialize/JSONValue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JSONValue document;
    std::string error;
    if (!ParseJSON(text, document, error))
        return 0;
    const std::string written = WriteJSON(document);
    JSONValue again;
    if (!ParseJSON(written, again, error) || WriteJSON(again) != written)
        std::abort();
    return 0;
}
