// SoundRecipe: reads the sound generator's description, checking every number before anything is rendered.
#include "tools/content/SoundRecipe.h"

#include "tools/content/ContentReader.h"

namespace content {
namespace {

// Parses sound recipes and refuses numbers out of range and members that contradict each other.
// ReadSoundDescription has each entry read by ReadSound, which takes the sound's own numbers first
// and its voices after, because ReadVoice checks start and pan against the sound's duration and
// channels. Optional members that are left out keep the defaults of the structs. The first fault
// ends the reading: it stays in the reader with its path, and false is handed back up through the
// callers.
constexpr size_t kMaxSounds = 1024;
constexpr size_t kMaxVoices = 64;
constexpr size_t kMaxNotes = 4096;
// Half the sample rate, 22050 Hz: a higher pitch would alias when sampled at 44100 Hz.
constexpr double kNyquist = kSoundSampleRate / 2.0;

bool ReadOscillator(const JSONValue& object, const std::string& path, ContentReader& reader, Oscillator& out)
{
    std::string kind;
    if (!reader.Choice(object, path, "oscillator", {"sine", "square", "triangle", "saw", "noise"}, kind, true))
        return false;
    // Choice has let through only the five listed words, so the last branch can stand for "noise"
    // without a test.
    out = kind == "sine"       ? Oscillator::Sine
          : kind == "square"   ? Oscillator::Square
          : kind == "triangle" ? Oscillator::Triangle
          : kind == "saw"      ? Oscillator::Saw
                               : Oscillator::Noise;
    return true;
}

bool ReadEnvelope(const JSONValue& voice, const std::string& voicePath, ContentReader& reader, Envelope& out)
{
    const JSONValue* envelope = reader.Member(voice, voicePath, "envelope", false);
    // Without an envelope the defaults stay, a constant full level; Ok() tells that case from a
    // fault.
    if (envelope == nullptr)
        return reader.Ok();
    const std::string path = MemberPath(voicePath, "envelope");
    return reader.ObjectWithMembers(*envelope, path, {"attack", "decay", "sustain", "release"}) &&
           reader.Number(*envelope, path, "attack", 0.0, kMaxSoundSeconds, out.attack) &&
           reader.Number(*envelope, path, "decay", 0.0, kMaxSoundSeconds, out.decay) &&
           reader.Number(*envelope, path, "sustain", 0.0, 1.0, out.sustain) &&
           reader.Number(*envelope, path, "release", 0.0, kMaxSoundSeconds, out.release);
}

bool ReadNotes(const JSONValue& voice, const std::string& voicePath, ContentReader& reader, std::vector<Note>& out)
{
    const JSONValue* notes = reader.Array(voice, voicePath, "notes", kMaxNotes, false);
    if (notes == nullptr)
        return reader.Ok();
    const std::string notesPath = MemberPath(voicePath, "notes");
    // An empty array is refused because an empty notes vector means "no sequence" to ReadVoice and
    // to the synthesizer, which would play the voice as one stretch.
    if (notes->Size() == 0)
        return reader.Fail(notesPath, "holds no note");
    for (size_t i = 0; i < notes->Size(); ++i)
    {
        const JSONValue& element = (*notes)[i];
        const std::string path = ElementPath(notesPath, i);
        Note note;
        // Stays -1 when "key" is left out, which makes the note a rest; the range 0 to 127 keeps a
        // description from giving a negative key itself.
        int64_t key = -1;
        if (!reader.ObjectWithMembers(element, path, {"key", "beats"}) ||
            !reader.Integer(element, path, "key", 0, 127, key) ||
            !reader.Number(element, path, "beats", 0.0, 1024.0, note.beats, true))
            return false;
        // The range above starts at 0, so a note of no length needs its own check.
        if (note.beats <= 0.0)
            return reader.Fail(MemberPath(path, "beats"), "must be more than 0");
        note.key = int(key);
        out.push_back(note);
    }
    return true;
}

bool ReadVoice(const JSONValue& element, const std::string& path, const SoundRecipe& sound, ContentReader& reader,
               Voice& out)
{
    if (!reader.ObjectWithMembers(element, path, {"oscillator", "amplitude", "frequency", "sweepTo", "start",
                                                  "length", "envelope", "pan", "seed", "notes"}) ||
        !ReadOscillator(element, path, reader, out.oscillator) ||
        !reader.Number(element, path, "amplitude", 0.0, 1.0, out.amplitude) ||
        !reader.Number(element, path, "frequency", 0.0, kNyquist, out.frequency) ||
        !reader.Number(element, path, "start", 0.0, sound.duration, out.start) ||
        !reader.Number(element, path, "length", 0.0, kMaxSoundSeconds, out.length) ||
        !reader.Number(element, path, "pan", -1.0, 1.0, out.pan) || !ReadEnvelope(element, path, reader, out.envelope) ||
        !ReadNotes(element, path, reader, out.notes))
        return false;
    // Integer fills an int64_t, so the seed goes through one; the limit UINT32_MAX makes the cast
    // back exact, and the default seed survives when the member is absent.
    int64_t seed = out.seed;
    if (!reader.Integer(element, path, "seed", 0, UINT32_MAX, seed))
        return false;
    out.seed = uint32_t(seed);
    // Presence is asked for separately, since a sweep down to 0 Hz is allowed and looks the same
    // as the default 0.0.
    out.sweeps = reader.Member(element, path, "sweepTo", false) != nullptr;
    if (out.sweeps && !reader.Number(element, path, "sweepTo", 0.0, kNyquist, out.sweepTo))
        return false;
    if (out.sweeps && !out.notes.empty())
        return reader.Fail(MemberPath(path, "sweepTo"), "a note sequence takes its pitches from its notes");
    if (!out.notes.empty() && reader.Member(element, path, "frequency", false) != nullptr)
        return reader.Fail(MemberPath(path, "frequency"), "a note sequence takes its pitches from its notes");
    // Noise may go without a frequency, as 0 lets it draw a new value every frame; a tone at 0 Hz
    // would not oscillate.
    if (out.notes.empty() && out.oscillator != Oscillator::Noise && reader.Member(element, path, "frequency", false) == nullptr)
        return reader.Fail(MemberPath(path, "frequency"), "missing");
    // Tests the value and not the presence, so an explicit pan of 0 passes in a mono sound.
    if (sound.channels == 1 && out.pan != 0.0)
        return reader.Fail(MemberPath(path, "pan"), "a mono sound has no sides");
    return true;
}

bool ReadSound(const JSONValue& element, const std::string& path, ContentReader& reader, SoundRecipe& out)
{
    int64_t channels = 1;
    if (!reader.ObjectWithMembers(element, path, {"name", "channels", "duration", "gain", "tempo", "voices"}) ||
        !reader.OutputName(element, path, "name", out.name, true) ||
        !reader.Integer(element, path, "channels", 1, 2, channels) ||
        !reader.Number(element, path, "duration", 0.0, kMaxSoundSeconds, out.duration, true) ||
        !reader.Number(element, path, "gain", 0.0, 16.0, out.gain) ||
        !reader.Number(element, path, "tempo", 1.0, 1000.0, out.tempo))
        return false;
    out.channels = int(channels);
    // Half a frame is where rounding to whole frames goes from 0 to 1: 0.00001 s is 0.441 frames
    // and is refused, 0.00002 s is 0.882 and gives one frame.
    if (out.duration * kSoundSampleRate < 0.5)
        return reader.Fail(MemberPath(path, "duration"), "is shorter than one frame");
    const JSONValue* voices = reader.Array(element, path, "voices", kMaxVoices, true);
    if (voices == nullptr)
        return false;
    const std::string voicesPath = MemberPath(path, "voices");
    if (voices->Size() == 0)
        return reader.Fail(voicesPath, "holds no voice");
    for (size_t i = 0; i < voices->Size(); ++i)
    {
        Voice voice;
        if (!ReadVoice((*voices)[i], ElementPath(voicesPath, i), out, reader, voice))
            return false;
        out.voices.push_back(std::move(voice));
    }
    return true;
}

} // namespace

bool ReadSoundDescription(std::string_view text, ContentReader& reader, SoundDescription& outDescription)
{
    auto readSound = [&reader](const JSONValue& value, const std::string& path, SoundRecipe& outSound) {
        return ReadSound(value, path, reader, outSound);
    };
    return ReadNamedEntries(text, reader, "sounds", kMaxSounds, readSound, outDescription.sounds);
}

} // namespace content
