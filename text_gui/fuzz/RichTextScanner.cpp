// Fuzz target: the rich-text scanner over arbitrary UTF-16 units (the input read as little-endian pairs), and the
// colour parser over the input's bytes. Every record the scanner keeps lies in the text and nests.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "text_gui/text/RichText.h"

namespace
{
int FuzzRichTextSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzRichTextSetUpOnce()
{
    SetConsolePrintHook(&FuzzRichTextSilentConsole);
    RunRegisteredInitializers();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzRichTextSetUpOnce();
    (void)ready;
    std::vector<UTF16> units(size / 2);
    if (!units.empty())
        memcpy(units.data(), data, units.size() * 2);
    LabeledArray<RichTextTag> tags;
    const int32_t length = static_cast<int32_t>(units.size());
    RichText::ParseTags(units.data(), length, tags);
    int32_t previousStart = 0;
    for (const RichTextTag& tag : tags)
    {
        // A tag whose value runs to the end reaches one past the last character, never further.
        if (tag.start < previousStart || tag.start >= length || tag.length < 0 || tag.start + tag.length > length + 1 ||
            units[static_cast<size_t>(tag.start)] != '<')
            abort();
        previousStart = tag.start;
    }
    if (!RichText::ValidateNesting(tags.Data(), tags.Size()))
        abort();
    (void)RichText::ParseColor(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
