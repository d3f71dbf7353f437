// Fuzz target: the sprite's stored form over outside bytes, then the bounds, UV rectangles and UV rebuild that use
// what was read; whatever was read, every index kept lies below the vertex count in whole triangles.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"
#include "textures/Sprite.h"
#include "textures/TextureClasses.h"

namespace
{
int FuzzSpriteSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzSpriteSetUpOnce()
{
    SetConsolePrintHook(&FuzzSpriteSilentConsole);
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
    static const bool ready = FuzzSpriteSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* sprite = static_cast<Sprite*>(Object::CreateFromClassID(ClassIDs::Sprite, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    sprite->SerializeRead(reader);
    const SpriteRenderData& rd = sprite->GetRenderData();
    if (rd.indices.size() % 3 != 0)
        abort();
    for (uint16_t index : rd.indices)
        if (index >= rd.vertices.size())
            abort();
    (void)sprite->GetBounds(0.0f, 0.0f);
    (void)sprite->GetPadding();
    (void)sprite->GetOuterUV();
    (void)sprite->GetInnerUV();
    sprite->OnAfterLoad(0);
    DeleteObjectNow(sprite);
    return 0;
}
