// Fuzz target: the text parsers that see outside input (version texts, numbers, paths).
#include "core/PathNameUtility.h"
#include "core/StringUtilities.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const char* cText = text.c_str();  // stops at the first NUL, as the engine's callers do

    PackVersionNumber(text);
    int32_t consumed = 0;
    StringToFloat(cText, &consumed);
    if (consumed < 0 || static_cast<size_t>(consumed) > std::char_traits<char>::length(cText))
        std::abort();
    StringToLong(cText);

    NormalizePath(text, 0);
    const std::string rooted = NormalizePath(text, kNormalizePathRelativeToRoot);
    StripPathRoot(text);
    PathBeginsWithIgnoreCase(text, rooted);
    return 0;
}
