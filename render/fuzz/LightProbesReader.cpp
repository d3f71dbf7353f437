// Fuzz target: the light probes' stored form over outside bytes, then walks that use what was read.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "render/LightProbes.h"
#include "render/RenderClasses.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
// Swallows console lines, since most outside bytes can be expected to be refused with a message.
int FuzzProbesSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// Registers and initialises the classes once per process; CreateFromClassID depends on it.
bool FuzzProbesSetUpOnce()
{
    SetConsolePrintHook(&FuzzProbesSilentConsole);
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
    static const bool ready = FuzzProbesSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    auto* probes = static_cast<LightProbes*>(
        Object::CreateFromClassID(ClassIDs::LightProbes, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&file.cacher(), 0, size);
    probes->SerializeRead(reader);
    // A read position past the input would mean that the reader consumed bytes which were never
    // there.
    if (reader.GetStream().End() > size)
        std::abort();
    // What was kept holds together: every cell's probes and neighbours lie in their arrays, so walks stay inside.
    const Vector3f points[] = {Vector3f(0, 0, 0), Vector3f(1e3f, -2.5f, 7.0f), Vector3f(-0.3f, 0.6f, -40.0f)};
    for (const Vector3f& point : points)
    {
        float sh[kLightProbeCoefficientCount];
        Vector4f weights;
        float t = 0.0f;
        // Starting from -1 gives the search no cell to begin with; each point starts afresh.
        int32_t cell = -1;
        probes->Interpolate(point, nullptr, sh, cell, weights, t);
        // Without tetrahedra the cell must still be -1. Otherwise it must lie from 0 to the count
        // less one: with 5 tetrahedra, 4 passes and 5 aborts. The sign is tested before the cast
        // to unsigned.
        if (probes->GetTetrahedronCount() == 0 ? cell != -1
                                              : (cell < 0 || static_cast<uint64_t>(cell) >= probes->GetTetrahedronCount()))
            std::abort();
    }
    // The probes are deleted before the next input creates its own.
    DeleteObjectNow(probes);
    return 0;
}
