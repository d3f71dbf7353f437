// SoundTests: the sound generator's samples against the formulas of its recipes, read back through the audio kit.
#include "tools/content/ContentReader.h"
#include "tools/content/SoundRecipe.h"
#include "tools/content/SoundSynth.h"

#include "kits/audio/ByteSource.h"
#include "kits/audio/Decoder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

// A double, so that n / kRate is the time of frame n in seconds without integer division.
constexpr double kRate = 44100.0;

// A failed read is reported but the description is still returned, possibly without sounds, so
// callers must check the count before they index. The name "recipe.json" is only a label for
// errors.
content::SoundDescription Read(const std::string& text)
{
    content::ContentReader reader("recipe.json");
    content::SoundDescription description;
    EXPECT_TRUE(content::ReadSoundDescription(text, reader, description)) << reader.Error();
    return description;
}

// Renders the first sound only. With no sound it returns an empty vector, so the size check in the
// calling test fails instead of an index running out of bounds.
std::vector<int16_t> SamplesOf(const std::string& text)
{
    const content::SoundDescription description = Read(text);
    if (description.sounds.empty())
        return {};
    return content::SynthesizeSound(description.sounds[0]);
}

// The upper two bytes are widened before shifting because a byte promotes to int, where a value of
// 128 or more shifted by 24 would not fit. For example, 44 AC 00 00 gives 68 + 172 * 256 = 44100.
// The caller must make sure that four bytes exist from the given position.
uint32_t Le32(const std::vector<uint8_t>& bytes, size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8) | (uint32_t(bytes[at + 2]) << 16) | (uint32_t(bytes[at + 3]) << 24);
}

// The result is unsigned, so callers that read samples cast it to int16_t: FF FF is 65535 here and
// -1 as a sample.
uint16_t Le16(const std::vector<uint8_t>& bytes, size_t at)
{
    return uint16_t(bytes[at] | (bytes[at + 1] << 8));
}

// The file as the player's audio kit decodes it: its format and its frames as the kit's floats.
struct Decoded {
    audiokit::StreamFormat format;
    std::vector<float> frames;
};

Decoded DecodeWithTheKit(const std::vector<uint8_t>& file)
{
    Decoded decoded;
    // Holds a pointer into the caller's vector, so the file must stay unchanged while the decoder
    // reads.
    audiokit::MemoryFile memory{file.data(), file.size()};
    audiokit::ByteSource source;
    // The const char* argument carries the address of the memory record, not a path; the memory
    // callbacks passed beside it are what give that address its meaning.
    EXPECT_EQ(source.Open(audiokit::MemoryFileCallbacks(), reinterpret_cast<const char*>(&memory), 0, 0, 0, 4096,
                          true),
              audiokit::kOk);
    // Starting at null lets a failed open be noticed below, where the function returns before it
    // touches the decoder.
    audiokit::Decoder* decoder = nullptr;
    EXPECT_EQ(audiokit::OpenDecoder(source, audiokit::kSoundTypeWav, nullptr, &decoder, decoded.format),
              audiokit::kOk);
    if (decoder == nullptr)
        return decoded;
    // The buffer holds one float per channel per frame, while the read below asks for and reports
    // whole frames.
    decoded.frames.resize(size_t(decoded.format.frames) * size_t(decoded.format.channels));
    uint32_t read = 0;
    decoder->Read(decoded.frames.data(), uint32_t(decoded.format.frames), &read);
    EXPECT_EQ(read, decoded.format.frames);
    // The decoder is deleted before the source and the memory record it was opened on go out of
    // scope.
    audiokit::DeleteDecoder(decoder);
    return decoded;
}

TEST(SoundGenerator, SineWithLinearAttackIsTheFormulaInA16BitMonoWave)
{
    const double frequency = 440.0;
    const double amplitude = 0.5;
    const double attack = 0.01;
    const double duration = 0.1;
    const std::string recipe = R"({"sounds": [{"name": "tone", "duration": 0.1, "voices": [{"oscillator": "sine",
        "frequency": 440, "amplitude": 0.5, "envelope": {"attack": 0.01}}]}]})";
    const content::SoundDescription description = Read(recipe);
    ASSERT_EQ(description.sounds.size(), 1u);
    const std::vector<uint8_t> file =
        content::EncodeWave(content::SynthesizeSound(description.sounds[0]), description.sounds[0].channels);

    const size_t frames = size_t(std::lround(duration * kRate));
    // Fixes the rounding of 0.1 s * 44100 as a plain number, so the sizes and loops below do not
    // rest on a computed value alone.
    ASSERT_EQ(frames, 4410u);
    // The header, from the RIFF WAVE layout.
    ASSERT_EQ(file.size(), 44 + frames * 2);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    // This size leaves out the first eight bytes of the file, the tag and the size itself: 44 - 8
    // = 36, plus 8820 bytes of samples.
    EXPECT_EQ(Le32(file, 4), 36 + frames * 2);
    EXPECT_EQ(std::string(file.begin() + 8, file.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Le32(file, 16), 16u);       // format chunk size
    EXPECT_EQ(Le16(file, 20), 1);         // integer PCM
    EXPECT_EQ(Le16(file, 22), 1);         // channels
    EXPECT_EQ(Le32(file, 24), 44100u);    // frames per second
    EXPECT_EQ(Le32(file, 28), 44100u * 2);
    EXPECT_EQ(Le16(file, 32), 2);         // bytes per frame
    EXPECT_EQ(Le16(file, 34), 16);        // bits
    EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
    EXPECT_EQ(Le32(file, 40), frames * 2);

    const Decoded decoded = DecodeWithTheKit(file);
    EXPECT_EQ(decoded.format.rate, 44100);
    EXPECT_EQ(decoded.format.channels, 1);
    EXPECT_EQ(decoded.format.bits, 16);
    // Must stop the test on a mismatch, because the loop below indexes the decoded frames up to
    // this count.
    ASSERT_EQ(decoded.format.frames, frames);
    int checked = 0;
    for (size_t n = 0; n < frames; ++n)
    {
        const double t = double(n) / kRate;
        // The attack factor grows from 0 at frame 0 to 1 at frame 441 (0.01 s) and min holds it
        // there. Scaling uses 32767, the largest positive 16-bit value.
        const double expected = 32767.0 * amplitude * std::min(t / attack, 1.0) *
                                std::sin(2.0 * std::numbers::pi * frequency * t);
        const int16_t inFile = int16_t(Le16(file, 44 + n * 2));
        // One unit of tolerance allows for rounding to a whole sample.
        ASSERT_NEAR(inFile, expected, 1.0) << "frame " << n;
        // Exact equality is sound here: a 16-bit integer divided by 32768, a power of two, fits a
        // float without rounding. The kit divides by 32768 although the generator scales by 32767,
        // so a full-scale sample decodes to slightly less than 1.
        ASSERT_EQ(double(decoded.frames[n]), inFile / 32768.0) << "frame " << n;
        ++checked;
    }
    // Frame 45, checked next, starts at byte 44 + 90 = 134. It should be about 527, where the same
    // sine without the attack would be about 5160.
    EXPECT_EQ(checked, 4410);
    // The attack shows: a tenth of the way in, the peak is a tenth of the sustained one.
    EXPECT_NEAR(int16_t(Le16(file, 44 + 2 * 45)), 32767.0 * 0.5 * (45.0 / 441.0) * std::sin(2 * std::numbers::pi * 440 * 45 / kRate), 1.0);
}

TEST(SoundGenerator, OscillatorShapesFollowTheirPhase)
{
    // 441 Hz: a period of exactly 100 frames, so frame k is phase k / 100.
    const struct {
        const char* oscillator;
        // Each shape takes a phase from 0 up to but not including 1. Triangle and saw start at
        // zero and rise; the triangle turns at 0.25 and 0.75, and the saw jumps from nearly 1 to
        // -1 at 0.5.
        double (*shape)(double phase);
    } cases[] = {
        {"square", [](double p) { return p < 0.5 ? 1.0 : -1.0; }},
        {"triangle", [](double p) { return p < 0.25 ? 4 * p : p < 0.75 ? 2 - 4 * p : 4 * p - 4; }},
        {"saw", [](double p) { return p < 0.5 ? 2 * p : 2 * p - 2; }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.oscillator);
        // The recipe gives no envelope, and the expected values have no fade, so a voice without
        // one must sound at full amplitude from its first frame.
        const std::vector<int16_t> samples = SamplesOf(std::string(R"({"sounds": [{"name": "w", "duration": 0.01,
            "voices": [{"oscillator": ")") + c.oscillator + R"(", "frequency": 441, "amplitude": 0.75}]}]})");
        ASSERT_EQ(samples.size(), 441u);
        // These frames sit on and between the corners: 25 and 75 are the triangle's peaks, 50 is
        // where square and saw switch, 130 repeats phase 0.30 in the second period, and 440 is the
        // last frame.
        for (size_t n : {0u, 10u, 25u, 40u, 50u, 60u, 75u, 99u, 130u, 440u})
            EXPECT_NEAR(samples[n], 32767.0 * 0.75 * c.shape(double(n % 100) / 100.0), 1.0) << "frame " << n;
    }
}

TEST(SoundGenerator, SeededNoiseRepeatsForItsSeedOnly)
{
    // A frequency of 0 leaves the member out of the recipe, which selects noise without a hold
    // rate. A given rate is cut to a whole number, so pass only whole hertz.
    auto noise = [](uint32_t seed, double frequency) {
        std::string voice = R"({"oscillator": "noise", "amplitude": 0.8, "seed": )" + std::to_string(seed);
        if (frequency > 0)
            voice += ", \"frequency\": " + std::to_string(int(frequency));
        return SamplesOf(R"({"sounds": [{"name": "n", "duration": 0.05, "voices": [)" + voice + "}]}]}");
    };
    const std::vector<int16_t> first = noise(7, 0);
    ASSERT_EQ(first.size(), 2205u);
    EXPECT_EQ(noise(7, 0), first);
    EXPECT_NE(noise(8, 0), first);
    // Noise, not a tone: many distinct values, within the amplitude, on both sides of zero.
    std::vector<int16_t> distinct(first);
    // Sorting comes first because std::unique removes only neighbouring repeats; it also makes
    // front and back the lowest and highest samples. The work is done on a copy, as the original
    // is still needed below.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    EXPECT_GT(distinct.size(), 2000u);
    EXPECT_LT(distinct.front(), 0);
    EXPECT_GT(distinct.back(), 0);
    for (int16_t sample : first)
        ASSERT_LE(std::abs(int(sample)), int(std::lround(0.8 * 32767)));
    // With a rate, a value is held for a step of the rate: 441 Hz holds 100 frames.
    const std::vector<int16_t> held = noise(7, 441);
    // n - n % 100 is the first frame of the current step: frame 250 is compared with frame 200.
    for (size_t n = 0; n < held.size(); ++n)
        ASSERT_EQ(held[n], held[n - n % 100]) << "frame " << n;
    // Without this, a constant output would also pass the loop above.
    EXPECT_NE(held[0], held[100]);
}

TEST(SoundGenerator, NoteOnsetsFallOnTheFramesOfTheTempo)
{
    // 150 beats a minute: a beat is 0.4 s. Rests between the notes, so each onset is the first sounding frame.
    const double tempo = 150.0;
    const struct {
        // The list mixes lengths and puts a rest after each note, so every onset has silence right
        // before it.
        int key;  // -1: a rest
        double beats;
    } notes[] = {{69, 1.0}, {-1, 0.5}, {76, 0.75}, {-1, 0.3}, {64, 0.2}, {-1, 0.25}};
    std::string list;
    // A rest is written with beats and no key. Commas go in only once the list has an entry.
    for (const auto& note : notes)
        list += std::string(list.empty() ? "" : ", ") + "{" +
                (note.key >= 0 ? "\"key\": " + std::to_string(note.key) + ", " : std::string()) +
                "\"beats\": " + std::to_string(note.beats) + "}";
    // The notes add up to 3 beats, or 1.2 s, so with the 0.01 s start they end within the 1.5 s
    // and all frame indexes below stay in range.
    const std::string recipe = R"({"sounds": [{"name": "m", "duration": 1.5, "tempo": 150, "voices": [
        {"oscillator": "square", "amplitude": 0.5, "start": 0.01, "notes": [)" + list + "]}]}]}";
    const content::SoundDescription description = Read(recipe);
    ASSERT_EQ(description.sounds.size(), 1u);
    const std::vector<int16_t> samples = content::SynthesizeSound(description.sounds[0]);
    // Rests get an onset too, so the result lines up index by index with the notes table.
    const std::vector<int64_t> onsets = content::NoteOnsetFrames(description.sounds[0].voices[0], tempo);

    double beats = 0.0;
    const int64_t start = std::lround(0.01 * kRate);
    for (size_t i = 0; i < std::size(notes); ++i)
    {
        SCOPED_TRACE(i);
        // The sum of beats is rounded once, not added up from rounded frames, so rounding errors
        // cannot pile up. A beat is 17640 frames: the first three onsets are 441, 441 + 17640 =
        // 18081 and 441 + 26460 = 26901.
        const int64_t onset = start + std::lround(beats * 60.0 / tempo * kRate);
        const int64_t next = start + std::lround((beats + notes[i].beats) * 60.0 / tempo * kRate);
        ASSERT_EQ(onsets[i], onset);
        // Advanced before the early continue, so that rests move the time on as well. The frame
        // range of this entry is already worked out above.
        beats += notes[i].beats;
        if (notes[i].key < 0)
        {
            for (int64_t n = onset; n < next; ++n)
                ASSERT_EQ(samples[size_t(n)], 0) << "frame " << n;
            continue;
        }
        // The square starts high at each onset; the frame before it is the rest (or the silence before the voice).
        EXPECT_EQ(samples[size_t(onset - 1)], 0);
        // 0.5 * 32767 is 16383.5, which lround takes away from zero to 16384. The check just above
        // can read onset - 1 for the first note only because the voice starts at frame 441, not 0.
        EXPECT_EQ(samples[size_t(onset)], int16_t(std::lround(0.5 * 32767)));
        // Half a period of the note's pitch later it is low.
        const double frequency = 440.0 * std::exp2((notes[i].key - 69) / 12.0);
        // Rounding up and then adding one frame lands safely past the switch to low. At 440 Hz
        // half a period is 50.1 frames, so the sample read is 52 frames after the onset, well
        // before the period ends at about 100.
        const int64_t halfPeriod = int64_t(std::ceil(kRate / frequency / 2.0));
        EXPECT_EQ(samples[size_t(onset + halfPeriod + 1)], int16_t(std::lround(-0.5 * 32767)));
    }
}

TEST(SoundGenerator, StereoVoicesMixByPanAndGain)
{
    // One voice hard left, one hard right, a third in the middle on both; the gain scales the mix.
    const std::vector<int16_t> samples = SamplesOf(R"({"sounds": [{"name": "s", "channels": 2, "duration": 0.02,
        "gain": 0.5, "voices": [
        {"oscillator": "sine", "frequency": 300, "amplitude": 0.6, "pan": -1},
        {"oscillator": "sine", "frequency": 700, "amplitude": 0.4, "pan": 1},
        {"oscillator": "saw", "frequency": 441, "amplitude": 0.2}]}]})");
    // Samples are interleaved, left then right, so 0.02 s gives 882 pairs.
    ASSERT_EQ(samples.size(), 2u * 882u);
    for (size_t n = 0; n < 882; ++n)
    {
        const double t = double(n) / kRate;
        // The saw is written out by frame within its period of 100: frame 25 gives 0.5 and frame
        // 50 gives 1 - 2 = -1, each times 0.2.
        const double saw = 0.2 * (n % 100 < 50 ? (n % 100) / 50.0 : (n % 100) / 50.0 - 2.0);
        // The middle voice enters both channels at its full 0.2, with no reduction for being
        // centred. The left peak is at most 0.5 * (0.6 + 0.2) = 0.4, so this mix never reaches the
        // limit of the sample range.
        const double left = 0.5 * (0.6 * std::sin(2 * std::numbers::pi * 300 * t) + saw);
        const double right = 0.5 * (0.4 * std::sin(2 * std::numbers::pi * 700 * t) + saw);
        ASSERT_NEAR(samples[2 * n], 32767.0 * left, 1.0) << "frame " << n;
        ASSERT_NEAR(samples[2 * n + 1], 32767.0 * right, 1.0) << "frame " << n;
    }
}

TEST(SoundGenerator, EnvelopeRisesDecaysSustainsAndReleases)
{
    // A square at 441 Hz is +1 on frames 0-49 of each period, so those frames show the envelope alone.
    const double attack = 0.02, decay = 0.03, sustain = 0.4, release = 0.05, length = 0.2;
    // The voice lasts 0.2 s in a sound of 0.25 s, which leaves 0.05 s of silence to check after
    // the release. No amplitude is given, and the expected peak is the full 32767.
    const std::vector<int16_t> samples = SamplesOf(R"({"sounds": [{"name": "e", "duration": 0.25, "voices": [
        {"oscillator": "square", "frequency": 441, "length": 0.2,
         "envelope": {"attack": 0.02, "decay": 0.03, "sustain": 0.4, "release": 0.05}}]}]})");
    ASSERT_EQ(samples.size(), 11025u);
    // Release is counted back from the end of the voice, not added after it: attack runs to 0.02
    // s, decay to 0.05, sustain to 0.15 and release to 0.2. Halfway through the decay, at 0.035 s,
    // the level is 1 - 0.6 * 0.5 = 0.7.
    auto level = [&](double t) {
        if (t < attack)
            return t / attack;
        if (t < attack + decay)
            return 1.0 - (1.0 - sustain) * (t - attack) / decay;
        if (t < length - release)
            return sustain;
        return t < length ? sustain * (length - t) / release : 0.0;
    };
    // Steps through whole periods only; the last starts at frame 10900 and the 25 frames after
    // frame 10999 are skipped. Offsets stop at 49 because the square turns negative at 50.
    for (size_t n = 0; n + 100 <= samples.size(); n += 100)
        for (size_t k : {0u, 20u, 49u})
            ASSERT_NEAR(samples[n + k], 32767.0 * level(double(n + k) / kRate), 1.0) << "frame " << n + k;
}

} // namespace
