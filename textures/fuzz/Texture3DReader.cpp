// Fuzz target: the volume texture's stored form over outside bytes, then the slice copy and mip rebuild that walk
// what was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/PixelImage.h"
#include "core/TextureFormat.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"
#include "textures/Texture3D.h"
#include "textures/TextureClasses.h"

namespace
{
int FuzzVolumeSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzVolumeSetUpOnce()
{
    SetConsolePrintHook(&FuzzVolumeSilentConsole);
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
    static const bool ready = FuzzVolumeSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* texture =
        static_cast<Texture3D*>(Object::CreateFromClassID(ClassIDs::Texture3D, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    texture->SerializeRead(reader);
    // Sides, format and mips come from the bytes: neither the copy nor the rebuild may step outside the voxels.
    PixelImage image(8, 8, kTexFormatRGBA32);
    (void)texture->CopyToImage(image.View(), 0);
    texture->RegenerateMips();
    texture->FreeMainThreadResources();
    DeleteObjectNow(texture);
    return 0;
}
