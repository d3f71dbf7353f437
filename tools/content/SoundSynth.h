// SoundSynth: renders a sound recipe to 16-bit samples and wraps them as a WAV file.
#pragma once

#include "tools/content/SoundRecipe.h"

#include <cstdint>
#include <vector>

namespace content {

// Interleaved 16-bit samples of the recipe, round(duration x 44100) frames.
std::vector<int16_t> SynthesizeSound(const SoundRecipe& recipe);
// A RIFF WAVE file of 16-bit PCM at 44100 Hz.
std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int channels);

// The first frame of each note of a voice, from the sound's start, by the tempo (rests included).
std::vector<int64_t> NoteOnsetFrames(const Voice& voice, double tempo);

} // namespace content
