// Fuzz target: the toolkit-font member's reader over any bytes as JSON, and the glyph sheet built from any bytes as
// a font file (FreeType and the packing) at small sizes, so a run stays short.
#include "serialize/JSONValue.h"
#include "tools/ToolkitFontForm.h"
#include "tools/ToolkitFontSheet.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    JSONValue member;
    std::string error;
    if (ParseJSON(text, member, error))
    {
        ToolkitFontForm form;
        if (ReadToolkitFontForm(member, "fuzz", form, error))
            ReadToolkitFontCharacters(form.characterText, form.request, error);
    }
    if (size < 2)
        return 0;
    // The first two bytes pick the size, scale and packing; the rest is the font file.
    ToolkitFontRequest request;
    request.sizePixels = 1 + data[0] % 24;
    request.scale = 1 + (data[1] & 1);
    request.packed = (data[1] & 2) != 0;
    request.kerning = (data[1] & 4) != 0;
    request.maxSheetSide = 256;
    request.characters = {U' ', U'A', U'V', U'a', U'g', U'\u00e9', U'\u20ac'};
    ToolkitFontSheet sheet;
    BuildToolkitFontSheet(std::span<const uint8_t>(data + 2, size - 2), request, sheet, error);
    return 0;
}
