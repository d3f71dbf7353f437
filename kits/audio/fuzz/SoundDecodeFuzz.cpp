// SoundDecodeFuzz: makes a sound of arbitrary bytes with each suggested type and decodes it whole, then plays the
// bytes as a stream and as a compressed sound for a few blocks of the mix.
#include "kits/audio/Channel.h"
#include "kits/audio/Sound.h"
#include "kits/audio/System.h"

#include <cstdint>
#include <cstdlib>
#include <initializer_list>

namespace
{
uint64_t g_Frames = 0;

double Clock(void*)
{
    return double(g_Frames) / 44100.0;
}

audiokit::System* TheSystem()
{
    static audiokit::System* system = [] {
        audiokit::System* s = nullptr;
        if (audiokit::System_Create(&s) != audiokit::kOk || s->setOutput(audiokit::kOutputCapture) != audiokit::kOk ||
            s->setCaptureClock(Clock, nullptr) != audiokit::kOk || s->init(8, 0, nullptr) != audiokit::kOk)
            std::abort();
        return s;
    }();
    return system;
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace audiokit;
    System* system = TheSystem();
    const SoundType types[] = {kSoundTypeUnknown, kSoundTypeWav,  kSoundTypeAiff, kSoundTypeOggVorbis,
                               kSoundTypeMpeg,    kSoundTypeRaw, kSoundTypeIt,   kSoundTypeAudioQueue};
    for (SoundType type : types)
    {
        CreateSoundExInfo info;
        info.length = uint32_t(size);
        info.suggestedSoundType = type;
        // Raw sounds take their layout from the first bytes, so every layout gets tried.
        info.format = SoundFormat(size > 0 ? data[0] % 7 : 2);
        info.numChannels = size > 1 ? data[1] % 10 : 1;
        info.defaultFrequency = size > 3 ? (data[2] | (data[3] << 8)) * 8 : 44100;
        Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(data), kModeOpenMemory | kModeCreateSample, &info,
                                &sound) == kOk)
        {
            unsigned int length = 0;
            sound->getLength(&length, kTimeUnitMs);
            sound->release();
        }
    }
    for (Mode mode : {kModeCreateStream, kModeCreateCompressedSample})
    {
        CreateSoundExInfo info;
        info.length = uint32_t(size);
        Sound* sound = nullptr;
        if (system->createSound(reinterpret_cast<const char*>(data), kModeOpenMemory | mode, &info, &sound) != kOk)
            continue;
        Channel channel;
        if (system->playSound(kChannelFree, sound, false, &channel) == kOk)
        {
            channel.setMode(kModeLoopNormal);
            channel.setFrequency(size > 4 && (data[4] & 1) ? -96000.0f : 96000.0f);
            g_Frames += 4096;
            system->update();
        }
        sound->release();
    }
    system->clearCapture();
    return 0;
}
