// SoundSynth: oscillators under linear envelopes, mixed per frame in doubles and rounded once to 16 bits.
#include "tools/content/SoundSynth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace content {
namespace {

// Renders a recipe to 16-bit samples and wraps samples in a WAV header. SynthesizeSound cuts each
// voice into stretches, one for a plain voice or one per sounding note, and AddStretch adds them
// to a shared mix of doubles; gain, clipping and rounding come once, after the last voice. Seconds
// are rounded to the nearest frame, so 0.5 s is frame 22050. Stereo samples lie left then right
// from the mix through to the file.
int64_t FramesOf(double seconds)
{
    return int64_t(std::llround(seconds * kSoundSampleRate));
}

// A 32-bit xorshift: integer arithmetic only, so a seed gives the same noise whatever compiled the tool.
class NoiseSource {
public:
    // Xorshift turns 0 into 0 for ever, so a zero seed is swapped for a fixed nonzero one.
    explicit NoiseSource(uint32_t seed) : state(seed == 0 ? 0x9E3779B9u : seed) {}
    double Next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return double(int32_t(state)) / 2147483648.0;
    }

private:
    uint32_t state;
};

// The envelope's level at t seconds into a stretch of length seconds.
double EnvelopeLevel(const Envelope& envelope, double t, double length)
{
    auto rising = [&envelope](double at) {
        // The strict comparisons also guard the divisions: with attack 0 no time is below it, and
        // with decay 0 the second test cannot hold once the first has failed.
        if (at < envelope.attack)
            return at / envelope.attack;
        if (at < envelope.attack + envelope.decay)
            return 1.0 - (1.0 - envelope.sustain) * (at - envelope.attack) / envelope.decay;
        return envelope.sustain;
    };
    const double releaseStart = std::max(0.0, length - envelope.release);
    // Fades from the level reached when the release begins, not from sustain: attack 0.1, release
    // 0.2 and length 0.25 start the fade at 0.05 s from level 0.5.
    if (envelope.release > 0.0 && t >= releaseStart)
        return rising(releaseStart) * std::max(0.0, length - t) / (length - releaseStart);
    return rising(t);
}

// One period's shape at phase in [0, 1); every shape but the square starts at 0 and rises.
double Wave(Oscillator oscillator, double phase)
{
    switch (oscillator)
    {
    case Oscillator::Sine: return std::sin(2.0 * std::numbers::pi * phase);
    case Oscillator::Square: return phase < 0.5 ? 1.0 : -1.0;
    case Oscillator::Triangle: return phase < 0.25 ? 4.0 * phase : phase < 0.75 ? 2.0 - 4.0 * phase : 4.0 * phase - 4.0;
    case Oscillator::Saw: return phase < 0.5 ? 2.0 * phase : 2.0 * phase - 2.0;
    case Oscillator::Noise: break;
    }
    return 0.0;
}

// A stretch of one pitch: the whole voice, or one note.
struct Stretch {
    int64_t firstFrame = 0;
    int64_t frameCount = 0;
    double frequency = 0.0;
    double sweepTo = 0.0;
};

void AddStretch(const SoundRecipe& recipe, const Voice& voice, const Stretch& stretch, NoiseSource& noise,
                std::vector<double>& mix, int64_t totalFrames)
{
    const double length = double(stretch.frameCount) / kSoundSampleRate;
    // Linear sweep: the phase is the integral of the frequency, f0 t + (f1 - f0) t^2 / (2 length).
    const double slope = length > 0.0 ? (stretch.sweepTo - stretch.frequency) / length : 0.0;
    // Panning only turns the far side down: pan 0.5 gives left 0.5 and right 1, and pan 0 leaves
    // both at 1.
    const double left = recipe.channels == 2 ? std::min(1.0, 1.0 - voice.pan) : 1.0;
    const double right = std::min(1.0, 1.0 + voice.pan);
    double held = 0.0;
    int64_t heldStep = -1;
    // Cuts a voice or note off at the sound's end, which also keeps the indices inside mix.
    const int64_t end = std::min(totalFrames, stretch.firstFrame + stretch.frameCount);
    for (int64_t frame = std::max<int64_t>(0, stretch.firstFrame); frame < end; ++frame)
    {
        const double offset = double(frame - stretch.firstFrame);
        const double t = offset / kSoundSampleRate;
        // Multiplied before dividing, so a whole number of cycles comes out whole and a period starts on its frame.
        const double cycles = stretch.frequency * offset / kSoundSampleRate + 0.5 * slope * t * t;
        double value = 0.0;
        if (voice.oscillator == Oscillator::Noise)
        {
            // Noise holds each value for one cycle: at 11025 Hz a new one is drawn every 4 frames.
            // At frequency 0 the frame number is the step, so every frame draws.
            const int64_t step = stretch.frequency > 0.0 ? int64_t(std::floor(cycles)) : frame;
            if (step != heldStep)
            {
                held = noise.Next();
                heldStep = step;
            }
            value = held;
        }
        else
        {
            value = Wave(voice.oscillator, cycles - std::floor(cycles));
        }
        value *= voice.amplitude * EnvelopeLevel(voice.envelope, t, length);
        if (recipe.channels == 1)
        {
            mix[size_t(frame)] += value;
        }
        else
        {
            mix[size_t(frame) * 2] += value * left;
            mix[size_t(frame) * 2 + 1] += value * right;
        }
    }
}

void PutLe16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void PutLe32(std::vector<uint8_t>& out, uint32_t value)
{
    PutLe16(out, value & 0xFFFF);
    PutLe16(out, value >> 16);
}

void PutTag(std::vector<uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(tag[i]));
}

} // namespace

// Gives one onset more than there are notes: the last is the sequence's end, so a note's length is
// the next onset minus its own.
std::vector<int64_t> NoteOnsetFrames(const Voice& voice, double tempo)
{
    std::vector<int64_t> onsets;
    const int64_t start = FramesOf(voice.start);
    double beats = 0.0;
    for (const Note& note : voice.notes)
    {
        // Rounded from the running sum of beats, so rounding errors do not pile up: at tempo 130
        // four one-beat notes last 81415 frames, where adding a rounded 20354 four times would
        // give 81416.
        onsets.push_back(start + FramesOf(beats * 60.0 / tempo));
        beats += note.beats;
    }
    onsets.push_back(start + FramesOf(beats * 60.0 / tempo));
    return onsets;
}

std::vector<int16_t> SynthesizeSound(const SoundRecipe& recipe)
{
    const int64_t totalFrames = std::max<int64_t>(1, FramesOf(recipe.duration));
    std::vector<double> mix(size_t(totalFrames) * size_t(recipe.channels), 0.0);
    for (const Voice& voice : recipe.voices)
    {
        // One source per voice, shared by its notes: the noise runs on from note to note and does
        // not depend on the other voices.
        NoiseSource noise(voice.seed);
        if (voice.notes.empty())
        {
            Stretch whole;
            whole.firstFrame = FramesOf(voice.start);
            whole.frameCount = voice.length < 0.0 ? totalFrames - whole.firstFrame : FramesOf(voice.length);
            whole.frequency = voice.frequency;
            // Equal ends make the slope 0; the default sweepTo of 0 would let a steady voice slide
            // down to 0 Hz.
            whole.sweepTo = voice.sweeps ? voice.sweepTo : voice.frequency;
            AddStretch(recipe, voice, whole, noise, mix, totalFrames);
            continue;
        }
        const std::vector<int64_t> onsets = NoteOnsetFrames(voice, recipe.tempo);
        for (size_t i = 0; i < voice.notes.size(); ++i)
        {
            // A rest adds no sound, but its beats are already counted in onsets.
            if (voice.notes[i].key < 0)
                continue;
            Stretch note;
            note.firstFrame = onsets[i];
            note.frameCount = onsets[i + 1] - onsets[i];
            note.frequency = 440.0 * std::exp2((voice.notes[i].key - 69) / 12.0);
            note.sweepTo = note.frequency;
            AddStretch(recipe, voice, note, noise, mix, totalFrames);
        }
    }
    std::vector<int16_t> samples(mix.size());
    // Clamping comes before the cast, as louder mixes would not fit 16 bits. Both sides scale by
    // 32767, so -1 becomes -32767.
    for (size_t i = 0; i < mix.size(); ++i)
        samples[i] = int16_t(std::lround(std::clamp(mix[i] * recipe.gain, -1.0, 1.0) * 32767.0));
    return samples;
}

std::vector<uint8_t> EncodeWave(const std::vector<int16_t>& samples, int channels)
{
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The size of all that follows this field: 4 bytes for "WAVE", 24 for the format chunk, 8 for
    // the data chunk's header, then the samples. One second of mono has 88200 data bytes, so 88236
    // is written.
    PutLe32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLe32(out, 16);                                             // format chunk size
    PutLe16(out, 1);                                              // integer PCM
    PutLe16(out, uint32_t(channels));
    PutLe32(out, kSoundSampleRate);
    PutLe32(out, uint32_t(kSoundSampleRate * channels * 2));      // bytes per second
    PutLe16(out, uint32_t(channels * 2));                         // bytes per frame
    PutLe16(out, 16);                                             // bits per sample
    PutTag(out, "data");
    PutLe32(out, dataBytes);
    for (int16_t sample : samples)
        PutLe16(out, uint16_t(sample));
    return out;
}

} // namespace content
