// Fuzz target: the compute shader's stored form over outside bytes, then its run-time tables built from what was read.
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
#include "shaders/ComputeShader.h"

namespace
{
int FuzzComputeSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzComputeSetUpOnce()
{
    SetConsolePrintHook(&FuzzComputeSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    SetCoreClassCallbacks(ClassIDs::ComputeShader, {&ComputeShader::RegisterClass, nullptr, nullptr, nullptr});
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzComputeSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* shader = static_cast<ComputeShader*>(
        Object::CreateFromClassID(ClassIDs::ComputeShader, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    shader->SerializeRead(reader);
    // Every kernel kept came from at least 28 stored bytes and every constant buffer from 12.
    if (reader.GetStream().End() > size || shader->GetKernels().size() * 28 > size ||
        shader->GetConstantBuffers().size() * 12 > size)
        std::abort();
    // Limits past the 16-entry tables are refused, never written past.
    shader->OnAfterLoad(0);
    DeleteObjectNow(shader);
    return 0;
}
