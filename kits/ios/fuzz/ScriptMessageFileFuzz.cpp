// ScriptMessageFileFuzz: feeds arbitrary bytes to the message-file parser; whatever it accepts keeps the limits the
// replay relies on.
#include "kits/ios/ScriptMessageFile.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<ioskit::ScriptMessageLine> lines;
    std::string error;
    if (!ioskit::ParseScriptMessageFile(std::string(reinterpret_cast<const char*>(data), size), lines, error))
    {
        // A refusal always names its line.
        if (error.rfind("line ", 0) != 0)
            std::abort();
        return 0;
    }
    for (const ioskit::ScriptMessageLine& line : lines)
    {
        if (line.methodName.empty() || line.objectPath.size() > ioskit::kScriptMessageMaxLineBytes ||
            (line.byFrame && line.frame < 1) || (!line.byFrame && !(line.seconds >= 0.0)))
            std::abort();
    }
    return 0;
}
