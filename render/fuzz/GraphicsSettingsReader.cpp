// Fuzz target: the graphics settings' stored form over outside bytes.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "render/GraphicsSettings.h"
#include "render/RenderClasses.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
// Drops each console line, so that refused inputs do not flood the output of a long run.
int FuzzGraphicsSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// Does the process-wide setup in order: initializers and class callbacks come before
// InitializeClasses, and all of it before any object is created.
bool FuzzGraphicsSetUpOnce()
{
    SetConsolePrintHook(&FuzzGraphicsSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverRenderClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function-local static is initialised once, so later inputs reuse the registered classes.
    static const bool ready = FuzzGraphicsSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    // Input that the memory file cannot hold is skipped, not counted as a failure.
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* settings = static_cast<GraphicsSettings*>(
        Object::CreateFromClassID(ClassIDs::GraphicsSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    settings->SerializeRead(reader);
    // A count larger than the stored references leaves the list empty; every entry kept came from 8 stored bytes.
    if (reader.GetStream().End() > size || settings->m_AlwaysIncludedShaders.size() * 8 > size)
        std::abort();
    // Each input deletes its object, so nothing piles up between runs.
    DeleteObjectNow(settings);
    return 0;
}
