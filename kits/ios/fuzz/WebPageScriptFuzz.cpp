// WebPageScriptFuzz: any bytes as a page; whatever they hold, the page script keeps its bounds: at most the step
// limit, every step's URL without blanks or control bytes, delays within a day, at most the kept bad lines, each
// within its length, and never more kept than counted.
#include "kits/ios/WebPageScript.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ioskit::WebPageScript script = ioskit::ReadWebPageScript(data, size);
    if (script.steps.size() > ioskit::kMaxWebPageSteps)
        std::abort();
    for (const ioskit::WebPageStep& step : script.steps)
    {
        if (step.url.empty())
            std::abort();
        for (char c : step.url)
            if (static_cast<unsigned char>(c) <= ' ' || c == 0x7f)
                std::abort();
        if (step.kind == ioskit::WebPageStep::Kind::After &&
            !(step.seconds >= 0.0 && step.seconds <= ioskit::kMaxWebPageStepSeconds))
            std::abort();
        if (step.kind == ioskit::WebPageStep::Kind::On && step.text.empty())
            std::abort();
    }
    if (script.badLines.size() > ioskit::kMaxWebPageBadLines || script.badLines.size() > script.badLineCount)
        std::abort();
    for (const std::string& line : script.badLines)
        if (line.empty() || line.size() > ioskit::kMaxWebPageBadLineBytes)
            std::abort();
    return 0;
}
