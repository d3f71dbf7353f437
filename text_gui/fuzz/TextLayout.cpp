// Fuzz target: the layout of arbitrary text with markup on the fixed-metric test font. The first 12 bytes choose
// the width and height limits and the flags; the rest is UTF-16 text. Quads stay inside the vertex output and every
// index names a vertex that was written.
#include <cfloat>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "text_gui/tests/TextTestFont.h"
#include "text_gui/text/TextLayout.h"

namespace
{
int FuzzLayoutSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

Font* FuzzLayoutSetUpOnce()
{
    SetConsolePrintHook(&FuzzLayoutSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    SetCoreClassCallbacks(ClassIDs::Font, {&Font::RegisterClass, &InitializeFontEngine, nullptr, &ShutdownFontEngine});
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    auto* font = static_cast<Font*>(Object::CreateFromClassID(ClassIDs::Font, 0, kMemBaseObject, kCreateObjectDefault));
    font->Reset();
    TextTestFont::Fill(*font);
    return font;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Font* const font = FuzzLayoutSetUpOnce();
    uint8_t settings[12] = {};
    const size_t settingBytes = size < sizeof(settings) ? size : sizeof(settings);
    memcpy(settings, data, settingBytes);
    // Limits in whole pixels: 0 (no wrapping) up to 255 wide, 0 to 255 lines of 12 tall or unlimited.
    const float width = static_cast<float>(settings[0]);
    const float height = settings[1] == 255 ? FLT_MAX : static_cast<float>(settings[1]) * 12.0f;
    const uint8_t flags = settings[2];
    const int32_t alignment = settings[3] % 4;
    const int32_t tabSize = settings[4] % 9;
    const float lineSpacing = static_cast<float>(settings[5]) / 64.0f;
    std::vector<UTF16> units((size - settingBytes) / 2);
    if (!units.empty())
        memcpy(units.data(), data + settingBytes, units.size() * 2);

    LabeledArray<UIVertex> vertices;
    TextLayout layout(units.data(), static_cast<int32_t>(units.size()), *font, PackedColorRGBA(255, 255, 255, 255),
                      0, Vector2f(width, height), (flags & 1) != 0, 0, 1.0f, lineSpacing, 1.0f, alignment, tabSize,
                      (flags & 2) != 0, (flags & 4) != 0, vertices);
    layout.Prepare();
    layout.Generate();
    const uint32_t written = layout.GetVertexCount();
    if (written > vertices.Size() || vertices.Size() != (static_cast<uint64_t>(layout.GetMaxCharacters()) + 1) * 4)
        abort();
    for (int32_t m = 0; m < layout.GetMaterialCount(); ++m)
        for (uint16_t index : layout.GetIndices(m))
            if (index >= written)
                abort();
    (void)layout.GetTextRect();
    return 0;
}
