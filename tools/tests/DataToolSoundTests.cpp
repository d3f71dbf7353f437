// Tests of sounds through tavix-data: a WAV, AIFF, Ogg Vorbis or MP3 file becomes an AudioClip with the kit's sound
// type and format, its bytes in place or in the resource file, a dump builds the same bytes again, and a file the
// kit refuses stops the build naming it.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "kits/audio/tests/AudioTestSupport.h"
#include "kits/audio/tests/VorbisEncode.h"
#include "serialize/JSONValue.h"

namespace
{
// The one source of test samples, so the WAV, AIFF and Ogg files hold the same kind of tone.
std::vector<float> Tone(size_t frames, uint32_t rate)
{
    return audiokit_test::Sine(frames, 330.0, 0.4, rate);
}

// A folder of its own holding the sound files of the tests.
std::string SoundFolder()
{
    // Both tests use this folder and remove it when they finish. An existing folder is accepted
    // and its files are rewritten, so leftovers of an interrupted run do no harm.
    const std::string folder = TempPath("sounds");
    std::filesystem::create_directories(folder);
    const std::vector<float> tone = Tone(2205, 22050);
    audiokit_test::WavSpec eightBit;
    eightBit.bits = 8;
    eightBit.rate = 22050;
    std::string unsignedBytes;
    // Eight-bit WAV samples are unsigned with silence at 128: 0.0 becomes 128, 1.0 becomes 255 and
    // -1.0 becomes 1.
    for (float sample : tone)
        unsignedBytes += char(uint8_t(std::lround(sample * 127.0f) + 128));
    WriteWholeFile(folder + "/beep.wav", audiokit_test::MakeWav(eightBit, unsignedBytes));
    std::string bigEndian;
    // AIFF stores its samples big-endian. The cast to uint16_t before widening keeps a negative
    // sample to two bytes: -1 goes in as 0xFFFF and not as a sign-extended 64-bit value.
    for (float sample : tone)
        audiokit_test::PutBe(bigEndian, uint64_t(uint16_t(int16_t(std::lround(sample * 32767.0f)))), 2);
    WriteWholeFile(folder + "/tone.aiff", audiokit_test::MakeAiff(1, 22050, 16, uint32_t(tone.size()), bigEndian));
    WriteWholeFile(folder + "/tone.ogg", audiokit_test::EncodeVorbis(Tone(22050, 44100), 44100));
    WriteWholeFile(folder + "/sine440.mp3", ReadWholeFile(std::string(AUDIO_KIT_TEST_DATA) + "/sine440.mp3"));
    // The length is given because the header contains zero bytes that would end the literal early.
    // The RIFF and WAVE marks are there, but no format or sample data follows them.
    WriteWholeFile(folder + "/junk.wav", std::string("RIFF\x10\x00\x00\x00WAVEjunk-junk-junk", 26));
    return folder;
}

// The name goes into the JSON unescaped, so it must not contain quotes or backslashes. Type and
// format are left out, as the tool has to find them from the sound itself.
std::string ClipDescription(const std::string& sound, int loadMode)
{
    return R"({"objects": [{"class": "AudioClip", "sound": ")" + sound + R"(", "fields": {"m_Name": "Clip", "m_Stream": )" +
           std::to_string(loadMode) + "}}]}";
}

// Null unless the document holds exactly one object. The result points into the document, which
// must outlive it.
const JSONValue* ClipFields(const JSONValue& document)
{
    const JSONValue* objects = document.Find("objects");
    return objects != nullptr && objects->Size() == 1 ? (*objects)[0].Find("fields") : nullptr;
}

// A missing field reads as -1, which matches none of the expected types and formats, so the
// comparison fails instead of crashing.
int64_t Integer(const JSONValue* value)
{
    int64_t read = -1;
    if (value != nullptr)
        value->GetInteger(read);
    return read;
}

// Turns the dump's array of numbers back into raw bytes; a missing array gives an empty string.
std::string Bytes(const JSONValue* array)
{
    std::string bytes;
    for (size_t i = 0; array != nullptr && i < array->Size(); ++i)
        bytes += char(Integer(&(*array)[i]));
    return bytes;
}
} // namespace

TEST(DataToolSound, SoundFilesBecomeClipsAndTheDumpBuildsTheSameBytes)
{
    const std::string folder = SoundFolder();
    // The WAV and the Ogg file appear with m_Stream 2 as well, to show that type and format depend
    // on the sound and not on where its bytes are kept.
    const struct
    {
        const char* file;
        int loadMode;
        int64_t type;
        int64_t format;
    } cases[] = {
        {"beep.wav", 0, 20, 1},
        {"tone.aiff", 1, 2, 2},
        {"tone.ogg", 1, 14, 2},
        {"sine440.mp3", 0, 13, 2},
        {"beep.wav", 2, 20, 1},
        {"tone.ogg", 2, 14, 2},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.file << " m_Stream " << c.loadMode);
        const std::string description = folder + "/clip.json";
        WriteWholeFile(description, ClipDescription(c.file, c.loadMode));
        const std::string built = folder + "/clip.assets";
        // The rounds reuse the same names, so a resource file left from an earlier one would pass
        // for output of this build.
        std::remove((built + ".resS").c_str());
        const ToolRun build = RunTool("build " + description + " " + built);
        ASSERT_EQ(build.exitStatus, 0) << build.err;
        const std::string fileBytes = ReadWholeFile(folder + "/" + c.file);
        // Streamed clips keep their bytes in the resource file, the others in place.
        const std::string resource = ReadWholeFile(built + ".resS");
        if (c.loadMode == 2)
            EXPECT_EQ(resource, fileBytes);
        else
            EXPECT_TRUE(resource.empty());
        EXPECT_EQ(ReadWholeFile(built).find(fileBytes) != std::string::npos, c.loadMode != 2);

        const ToolRun dump = RunTool("dump " + built);
        ASSERT_EQ(dump.exitStatus, 0) << dump.err;
        JSONValue document;
        std::string error;
        ASSERT_TRUE(ParseJSON(dump.out, document, error)) << error;
        const JSONValue* fields = ClipFields(document);
        ASSERT_NE(fields, nullptr);
        EXPECT_EQ(Integer(fields->Find("m_Type")), c.type);
        EXPECT_EQ(Integer(fields->Find("m_Format")), c.format);
        // Holds for streamed clips too: the dump shows their bytes inline although the built file
        // does not contain them.
        EXPECT_EQ(Bytes(fields->Find("m_AudioData")), fileBytes);

        const std::string redescribed = folder + "/clip-dump.json";
        const std::string rebuilt = folder + "/clip-rebuilt.assets";
        std::remove((rebuilt + ".resS").c_str());
        WriteWholeFile(redescribed, dump.out);
        const ToolRun rebuild = RunTool("build " + redescribed + " " + rebuilt);
        ASSERT_EQ(rebuild.exitStatus, 0) << rebuild.err;
        // The rebuilt file has another name and must still be identical, so the output cannot
        // depend on its own file name.
        EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
        EXPECT_EQ(ReadWholeFile(rebuilt + ".resS"), resource);
    }
    std::filesystem::remove_all(folder);
}

TEST(DataToolSound, SoundsTheToolCannotUseStopTheBuild)
{
    const std::string folder = SoundFolder();
    const struct
    {
        const char* name;
        std::string description;
        // Searched as a part of the error output, so a row may give just the beginning of its
        // message.
        std::string error;
    } cases[] = {
        {"refused by the kit", ClipDescription("junk.wav", 0),
         "objects[0]: sound 'junk.wav': the audio kit refuses it: The sound data is in an unsupported or corrupt "
         "format.\n"},
        {"missing", ClipDescription("nothing.wav", 0), "objects[0]: sound 'nothing.wav' is not a file inside"},
        {"outside the folder", ClipDescription("../outside.wav", 0),
         "objects[0]: sound '../outside.wav' is not a file inside"},
        {"on another class", R"({"objects": [{"class": "TextAsset", "sound": "beep.wav"}]})",
         R"(objects[0]: "sound" belongs on a AudioClip)"},
        {"not a path", R"({"objects": [{"class": "AudioClip", "sound": 3}]})",
         R"(objects[0]: "sound" must be a file path)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string description = folder + "/bad.json";
        WriteWholeFile(description, c.description);
        const std::string built = folder + "/bad.assets";
        // Without this, a file from an earlier row could make the check that a refused build
        // leaves no output fail wrongly.
        std::remove(built.c_str());
        const ToolRun build = RunTool("build " + description + " " + built);
        EXPECT_EQ(build.exitStatus, 1);
        EXPECT_NE(build.err.find(c.error), std::string::npos) << build.err;
        EXPECT_FALSE(std::filesystem::exists(built));
    }
    std::filesystem::remove_all(folder);
}
