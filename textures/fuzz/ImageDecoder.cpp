// Fuzz target: outside bytes through the image-file entry (JPEG, then PNG, then the placeholder), into a fresh
// texture and again into the texture the first pass sized, so both the reinitialising and the storage-keeping
// paths run.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "textures/ImageDecoding.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
int FuzzImageSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzImageSetUpOnce()
{
    SetConsolePrintHook(&FuzzImageSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverTextureClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}

// Whatever was decoded, the texture's sides and bytes agree, so every later pixel read stays inside them.
void CheckTexture(const Texture2D& texture)
{
    const int64_t expected = int64_t(texture.GetPixelWidth()) * texture.GetPixelHeight() *
                             (texture.GetTextureFormat() == kTexFormatRGB24 ? 3 : 4);
    if (texture.GetPixelWidth() < 1 || texture.GetPixelHeight() < 1 || texture.GetRawImageDataSize() < expected)
        abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzImageSetUpOnce();
    (void)ready;
    auto* texture =
        static_cast<Texture2D*>(Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    // The bytes in a block of their own, so a read past them is seen.
    uint8_t* bytes = size > 0 ? static_cast<uint8_t*>(malloc(size)) : nullptr;
    if (size > 0)
        memcpy(bytes, data, size);
    const bool first = LoadImageFromMemory(*texture, bytes, size, false, false);
    CheckTexture(*texture);
    const bool second = LoadImageFromMemory(*texture, bytes, size, false, true);
    CheckTexture(*texture);
    if (first != second)
        abort();
    free(bytes);
    texture->FreeMainThreadResources();
    DeleteObjectNow(texture);
    return 0;
}
