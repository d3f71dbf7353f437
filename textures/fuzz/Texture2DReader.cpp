// Fuzz target: the 2D texture's stored form over outside bytes, then the pixel access and upload preparation that
// walk what was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/ColorRGBA.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
int FuzzTextureSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// The class callbacks have to be handed over before they are registered, and registered before the
// classes are initialised.
bool FuzzTextureSetUpOnce()
{
    SetConsolePrintHook(&FuzzTextureSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverTextureClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A static local runs the set-up on the first input only; later inputs reuse the initialised
    // classes.
    static const bool ready = FuzzTextureSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* texture =
        static_cast<Texture2D*>(Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    texture->SerializeRead(reader);
    // Sizes and format come from the bytes: no read may step outside the pixels that were kept.
    const int32_t width = texture->GetPixelWidth();
    const int32_t height = texture->GetPixelHeight();
    // The limit keeps each input's buffer small, at most 65536 pixels plus the spare ones; larger
    // or empty textures skip the pixel reads but are still freed below.
    if (width > 0 && height > 0 && width <= 256 && height <= 256)
    {
        std::vector<PackedColorRGBA> pixels(size_t(width) * size_t(height) + 64);
        (void)texture->GetPixels32(0, pixels.data());
        (void)texture->GetPixelBilinear(0, 0.3f, 0.7f);
        // A fixed 8x8 target makes the extraction deal with almost any source size.
        PixelImage image(8, 8, kTexFormatRGBA32);
        (void)texture->ExtractImage(image.View(), true, 0);
        (void)texture->ExtractImage(image.View(), false, 0);
        // Room for 256x256 pixels as 64 x 64 blocks at 16 bytes, the larger of the DXT block
        // sizes: 65536 bytes, matching the size passed to the copy.
        std::vector<uint8_t> blocksOut(size_t(64) * 64 * 16);
        if (IsCompressedTextureFormat(texture->GetTextureFormat()))
            texture->CopyCompressedBlocks(blocksOut.data(), 256, 256, 0);
    }
    texture->FreeMainThreadResources();
    DeleteObjectNow(texture);
    return 0;
}
