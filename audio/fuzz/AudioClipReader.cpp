// Fuzz target: outside bytes read as an AudioClip's stored form, then its sound made and played on the kit's
// no-sound output.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/AudioClip.h"
#include "audio/AudioManager.h"
#include "audio/AudioModule.h"
#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/ModuleRegistration.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
int FuzzAudioSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

// Brings the engine up far enough to create and load objects. The order matters: the audio
// module's registrar is set before the class callbacks run, so that its classes exist when the
// manager is created by class ID, and audio is disabled before OnAfterLoad starts the kit.
bool FuzzAudioSetUpOnce()
{
    SetConsolePrintHook(&FuzzAudioSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    SetModuleRegistrar(kAudioModule, &RegisterAudioModule);
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    GetManagerContext().InitializeClassIDs();
    auto* manager = static_cast<AudioManager*>(
        Object::CreateFromClassID(ClassIDs::AudioManager, 0, kMemBaseObject, kCreateObjectDefault));
    manager->Reset();
    manager->SetDisableAudio(true);
    GetManagerContext().SetManager(kAudioManagerSlot, manager);
    manager->OnAfterLoad(0);
    return manager->IsKitRunning();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A function-local static, so the setup runs on the first input only and later inputs share
    // the same manager and kit.
    static const bool ready = FuzzAudioSetUpOnce();
    if (!ready)
        std::abort();
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* clip = static_cast<AudioClip*>(
        Object::CreateFromClassID(ClassIDs::AudioClip, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    clip->SerializeRead(reader);
    // Reading must not run past the input, nor may a stored count yield more audio bytes than the
    // input holds.
    if (reader.GetStream().End() > size || clip->GetAudioData().size() > size)
        std::abort();
    clip->OnAfterLoad(1);
    audiokit::Channel first;
    audiokit::Channel second;
    // Two channels at once also reach the path where a streamed clip needs a second instance.
    if (clip->CreateChannel(first) && clip->CreateChannel(second))
    {
        first.setPaused(false);
        second.stop();
    }
    // Written as a negated comparison so that NaN fails as well as a negative length.
    if (!(clip->GetLength() >= 0.0f))
        std::abort();
    // Deleted for each input, so clips do not pile up over a long run.
    DeleteObjectNow(clip);
    return 0;
}
