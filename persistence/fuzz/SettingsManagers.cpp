// Fuzz target: the stored forms of the settings managers over outside bytes, then their after-load steps.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "persistence/BuildSettings.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "persistence/PlayerSettings.h"
#include "persistence/QualitySettings.h"
#include "persistence/ResourceManager.h"
#include "persistence/SerializeClasses.h"
#include "serialize/Transfer.h"

namespace
{
// Feeds arbitrary bytes to the read path of four settings manager classes and aborts when a rule
// about the loaded object fails. A one-time setup silences the console and registers the classes.
// Each input then becomes one memory block, which a newly created object reads through a cacher
// and a stream reader. The after-load steps run on whatever the read left, class-specific checks
// follow, and the object is deleted before the run returns.
int FuzzSettingsSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzSettingsSetUpOnce()
{
    SetConsolePrintHook(&FuzzSettingsSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverSerializeClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}

constexpr int32_t kFuzzSettingsClasses[] = {ClassIDs::BuildSettings, ClassIDs::PlayerSettings,
                                            ClassIDs::QualitySettings, ClassIDs::ResourceManager};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzSettingsSetUpOnce();
    (void)ready;
    // The first byte picks the class; the rest is its stored form, in one memory block.
    if (size < 2)
        return 0;
    // The remainder keeps the index inside the table for every byte value: a first byte of 6 gives
    // 6 % 4 = 2, which selects QualitySettings.
    const int32_t classID = kFuzzSettingsClasses[data[0] % std::size(kFuzzSettingsClasses)];
    const size_t length = size - 1;
    std::vector<uint8_t> block(MemoryCacherReadBlocks::kMemoryFileBlockSize);
    // The cacher gets a single block pointer, so a form longer than one block is turned away
    // before the copy could run past the vector.
    if (length > block.size())
        return 0;
    memcpy(block.data(), data + 1, length);
    uint8_t* blocks[] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, length, block.size());

    Object* object = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, length);
    object->SerializeRead(reader);
    if (reader.GetStream().End() > length)
        std::abort();
    object->OnAfterLoad(1);
    object->CheckConsistency();
    if (classID == ClassIDs::QualitySettings)
    {
        auto* quality = static_cast<QualitySettings*>(object);
        // The level in use always exists after loading.
        if (quality->GetCurrentIndex() < 0 ||
            quality->GetCurrentIndex() >= static_cast<int32_t>(quality->GetQualityLevels().size()))
            std::abort();
    }
    else if (classID == ClassIDs::BuildSettings)
    {
        auto* build = static_cast<BuildSettings*>(object);
        // The count is tested first, so level 0 is asked for only when it exists.
        if (build->GetLevelCount() < 1 || build->GetLevelPathName(0) != "mainData")
            std::abort();
        build->GetLevelIndexByName("level");
    }
    else if (classID == ClassIDs::ResourceManager)
    {
        auto* resources = static_cast<ResourceManager*>(object);
        // Calling front() on an empty vector is undefined, so this needs at least one entry.
        if (!resources->m_DependentAssets.empty())
            resources->PreloadDependencies(resources->m_DependentAssets.front().m_Object.GetInstanceID());
    }
    DeleteObjectNow(object);
    return 0;
}
