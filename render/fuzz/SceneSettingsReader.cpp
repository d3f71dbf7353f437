// Fuzz target: the scene settings' stored form over outside bytes; the culling scene then rebuilds from whatever
// data was kept and every gate is set, and the written form reads back to the same data size.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "kits/occlusion/OcclusionKit.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "render/CullingScene.h"
#include "render/RenderClasses.h"
#include "render/SceneSettings.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
// Discards console lines so that refusals stay quiet.
int FuzzSceneSettingsSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzSceneSettingsSetUpOnce()
{
    SetConsolePrintHook(&FuzzSceneSettingsSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverRenderClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    // The settings are later registered in a manager slot, so the manager context gets its class
    // IDs here, after the classes exist.
    GetManagerContext().InitializeClassIDs();
    return true;
}

// Reads one settings object from the bytes, or returns null when they do not fit the memory file.
// The caller owns the result and must delete it. It serves both the outside bytes and the
// rewritten ones.
SceneSettings* FuzzReadSettings(const uint8_t* data, size_t size)
{
    // The memory file ends with this function, so the returned settings must not depend on it.
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return nullptr;
    auto* settings = static_cast<SceneSettings*>(
        Object::CreateFromClassID(ClassIDs::SceneSettings, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&file.cacher(), 0, size);
    settings->SerializeRead(reader);
    if (reader.GetStream().End() > size)
        std::abort();
    return settings;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzSceneSettingsSetUpOnce();
    (void)ready;
    SceneSettings* settings = FuzzReadSettings(data, size);
    if (settings == nullptr)
        return 0;
    // The size is noted now, because the settings are deleted before the second read is compared
    // with it.
    const size_t kept = tavix::occlusion::GetSizeInBytes(settings->GetOcclusionData());
    // The settings are put in their slot before the rebuild, which then has to show the object
    // count of their occlusion data.
    GetManagerContext().SetManager(kSceneSettingsSlot, settings);
    settings->OnAfterLoad(0);
    CullingScene& scene = GetCullingScene();
    scene.RebuildIfNeeded();
    if (scene.GetStaticCount() != tavix::occlusion::GetObjectCount(settings->GetOcclusionData()))
        std::abort();
    const int gates = tavix::occlusion::GetGateCount(settings->GetOcclusionData());
    // Odd gates are set to true and even ones to false, for at most 64 gates, so a large stored
    // count cannot make one input slow.
    for (int gate = 0; gate < gates && gate < 64; ++gate)
        scene.SetGateState(gate, (gate & 1) != 0);

    // What is written reads back with the same data.
    const std::vector<uint8_t> written = [&] {
        BlockMemoryCacheWriter cacher(kMemDynamicArray);
        ByteStreamWriter writer(0, 0);
        writer.GetStream().Init(&cacher);
        settings->SerializeWrite(writer);
        // The writer is completed before the file length is taken and the blocks are copied out.
        writer.GetStream().Complete();
        std::vector<uint8_t> bytes(cacher.GetFileLength());
        MemoryCacherReadBlocks blocks(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
        blocks.DirectRead(bytes.data(), 0, bytes.size());
        return bytes;
    }();
    // The slot is emptied before the delete, so the manager context never holds a dead pointer.
    // The rebuild after it lets the culling scene follow the removal.
    GetManagerContext().SetManager(kSceneSettingsSlot, nullptr);
    DeleteObjectNow(settings);
    scene.RebuildIfNeeded();
    if (SceneSettings* again = FuzzReadSettings(written.data(), written.size()))
    {
        // Only the size of the occlusion data is compared, not its bytes.
        if (tavix::occlusion::GetSizeInBytes(again->GetOcclusionData()) != kept)
            std::abort();
        DeleteObjectNow(again);
    }
    return 0;
}
