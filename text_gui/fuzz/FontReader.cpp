// Fuzz target: a stored Font over outside bytes, then its after-load: the glyph table lookups and, for a dynamic
// font, FreeType opening m_FontData from memory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"

namespace
{
int FuzzFontSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzFontSetUpOnce()
{
    SetConsolePrintHook(&FuzzFontSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    SetCoreClassCallbacks(ClassIDs::Font, {&Font::RegisterClass, &InitializeFontEngine, nullptr, &ShutdownFontEngine});
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzFontSetUpOnce();
    (void)ready;
    // One block holding the whole input, as a file's object data would lie in memory.
    const size_t blockSize = size + MemoryCacherReadBlocks::kMemoryFileBlockSize;
    std::vector<uint8_t> block(blockSize);
    if (size > 0)
        memcpy(block.data(), data, size);
    uint8_t* blocks[] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, size, blockSize);

    auto* font = static_cast<Font*>(Object::CreateFromClassID(ClassIDs::Font, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    font->SerializeRead(reader);
    font->OnAfterLoad(1);
    for (int32_t code : {0, int32_t('A'), int32_t('a'), 255, 256, 300, 0xFFFF})
    {
        CharacterRenderInfo info;
        (void)font->GetCharacterRenderInfo(code, 0, 0, info);
        (void)font->GetCharacterWidth(code, font->GetFontSize(), 0);
        (void)font->HasCharacter(code);
    }
    // A face search that stays inside the font's own faces: the device has no font folders here.
    (void)font->FindFace(0, 'A');
    DeleteObjectNow(font);
    return 0;
}
