// ReverbPresets: the table of reverb environments that AudioReverbZone and AudioReverbFilter select by number.
#pragma once

#include <cstdint>

#include "kits/audio/DSP.h"

constexpr int32_t kReverbPresetCount = 27;

// Presets 0 to 26.
bool IsReverbPreset(int32_t preset);
// The row of a preset for which IsReverbPreset holds.
const audiokit::ReverbProperties& GetReverbPreset(int32_t preset);
