// Sound: one sound made by System::createSound: a whole decoded sample, compressed bytes decoded per channel while
// playing, or a stream that feeds one channel at a time.
#pragma once

#include "kits/audio/Types.h"

namespace audiokit
{
class Sound
{
public:
    Result getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits);
    Result getDefaults(float* frequency, float* volume, float* pan, int* priority);
    Result getMode(Mode* mode);
    // Loop (off or normal) and 2D or 3D; channels started afterwards take it.
    Result setMode(Mode mode);
    // Ms and PCM frames (also PCM bytes and raw bytes). A stream whose length cannot be known answers 0xFFFFFFFF.
    Result getLength(unsigned int* length, TimeUnit unit);
    Result getUserData(void** userData);
    // Stops every channel playing it first.
    Result release();

protected:
    Sound() = default;
    ~Sound() = default;
};
}
