// SoundRecipe: the sound generator's description: recipes of oscillators, envelopes, sweeps and note sequences,
// one per sound, each written as a 16-bit PCM WAV file.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace content {

class ContentReader;

constexpr int kSoundSampleRate = 44100;
// Longer than any sound or loop the game plays, and short enough that one recipe stays a few megabytes.
constexpr double kMaxSoundSeconds = 600.0;

enum class Oscillator { Sine, Square, Triangle, Saw, Noise };

// Linear segments, in seconds; sustain is a level in [0, 1].
struct Envelope {
    double attack = 0.0;
    double decay = 0.0;
    double sustain = 1.0;
    double release = 0.0;
};

// A note of a sequence: a key number (69 is 440 Hz, 12 keys an octave), or a rest when key is negative.
struct Note {
    int key = -1;
    double beats = 1.0;
};

struct Voice {
    Oscillator oscillator = Oscillator::Sine;
    double amplitude = 1.0;   // [0, 1]
    double frequency = 0.0;   // Hz; for noise, the rate a new value is drawn at (0: every frame)
    bool sweeps = false;
    double sweepTo = 0.0;     // Hz reached at the voice's end, linearly
    double start = 0.0;       // seconds from the sound's start
    double length = -1.0;     // seconds; negative: to the sound's end
    Envelope envelope;        // over the voice, or over each note
    double pan = 0.0;         // -1 left .. 1 right; stereo sounds only
    uint32_t seed = 1;        // noise
    std::vector<Note> notes;  // when given, the voice plays these one after another at the sound's tempo
};

struct SoundRecipe {
    std::string name;         // the file is name + ".wav"; may hold folders ("Sounds/StepA")
    int channels = 1;         // 1 or 2
    double duration = 0.0;    // seconds
    double gain = 1.0;        // applied to the mix of the voices
    double tempo = 120.0;     // beats per minute, for note sequences
    std::vector<Voice> voices;
};

struct SoundDescription {
    std::vector<SoundRecipe> sounds;
};

// False with the fault (file and member) kept in the reader.
bool ReadSoundDescription(std::string_view text, ContentReader& reader, SoundDescription& outDescription);

} // namespace content
