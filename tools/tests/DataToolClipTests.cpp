// Tests of animation clips through tavix-data: a described clip builds, dumps and builds the same bytes (also in
// compressed form), and curves or events the player cannot use stop the build naming them.
#include "tools/tests/DataToolDump.h"
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "serialize/JSONValue.h"

namespace
{
// The tests here build this file as it stands or after a text replacement. The replacements look
// for exact pieces of its text, so a change of spacing or numbers in it can break them.
const std::string kWalk = std::string(TAVIX_TOOLS_TEST_DATA) + "/clips/walk.json";

// Looks up one field of the object at a zero-based index, which is 1 for the clip. A missing
// objects list, index, fields member or name gives nullptr, so callers assert on the result before
// using it. The pointer leads into the document, which must outlive it.
const JSONValue* Field(const JSONValue& document, size_t objectIndex, const char* name)
{
    const JSONValue* objects = document.Find("objects");
    if (objects == nullptr || objectIndex >= objects->Size())
        return nullptr;
    const JSONValue* fields = (*objects)[objectIndex].Find("fields");
    return fields != nullptr ? fields->Find(name) : nullptr;
}

double Number(const JSONValue* value)
{
    // A missing value reads as a number that no test expects, so the comparison fails instead of a
    // null pointer being followed.
    double read = -1e9;
    if (value != nullptr)
        value->GetDouble(read);
    return read;
}

// The worked clip with one field replaced.
std::string WalkWith(const std::string& from, const std::string& to)
{
    std::string text = ReadWholeFile(kWalk);
    // Only the first occurrence is replaced, so the text passed in must be long enough to pick out
    // the intended place.
    const size_t at = text.find(from);
    // Google Test's ASSERT macros need a function returning void, so this records the failure and
    // the text goes back unedited.
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

// Builds a description given as text and returns the tool's result. The path of the built file is
// not handed back, so this suits cases that look only at the exit status and messages.
ToolRun BuildText(const std::string& name, const std::string& text)
{
    const std::string description = TempPath(name + ".json");
    WriteWholeFile(description, text);
    const ToolRun run = RunTool("build " + description + " " + TempPath(name + ".assets"));
    std::remove(description.c_str());
    return run;
}
} // namespace

TEST(DataToolClip, DescribedClipBuildsDumpsAndBuildsTheSameBytes)
{
    const std::string built = TempPath("walk.assets");
    const ToolRun build = RunTool("build " + kWalk + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    EXPECT_EQ(build.err, "");
    JSONValue document;
    // This call also builds the dump again and compares the bytes, which leaves only the parsed
    // fields to check below.
    DumpBuiltFile(built, document, "walk-rebuilt");

    const JSONValue* position = Field(document, 1, "m_PositionCurves");
    ASSERT_NE(position, nullptr);
    ASSERT_EQ(position->Size(), 1u);
    const JSONValue& keys = *(*position)[0].Find("curve")->Find("m_Curve");
    ASSERT_EQ(keys.Size(), 2u);
    EXPECT_EQ(Number(keys[0].Find("outSlope")->Find("x")), 2.0);
    EXPECT_EQ(Number(keys[1].Find("inSlope")->Find("y")), 1.0);
    EXPECT_EQ(Number((*position)[0].Find("curve")->Find("m_PostInfinity")), 1.0);
    const JSONValue* floats = Field(document, 1, "m_FloatCurves");
    ASSERT_NE(floats, nullptr);
    // The step marker stays an infinite slope.
    double slope = 0;
    ASSERT_TRUE((*(*floats)[0].Find("curve")->Find("m_Curve"))[1].Find("inSlope")->GetDouble(slope));
    // The largest finite float is about 3.4e38, so a slope clamped to that would fail here, as
    // would NaN.
    EXPECT_TRUE(slope > 1e300);
    const JSONValue* events = Field(document, 1, "m_Events");
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->Size(), 1u);
    EXPECT_EQ((*events)[0].Find("functionName")->GetText(), "Footstep");
    EXPECT_EQ((*events)[0].Find("data")->GetText(), "left");
}

// Adds a rotation curve and the compressed flag to the worked clip, then checks that the dump
// holds the curve only in its compressed list. The replacement repeats the sample rate and ends in
// a comma, which keeps the JSON around it valid.
TEST(DataToolClip, CompressedClipKeepsItsStoredRecordsThroughTheDump)
{
    // Plain rotation curves in the description are written compressed.
    const std::string text = WalkWith(R"("m_SampleRate": 30,)", R"("m_SampleRate": 30, "m_Compressed": true,
      "m_RotationCurves": [{"path": "Body", "curve": {"m_Curve": [
        {"time": 0, "value": {"x": 0, "y": 0, "z": 0, "w": 1}, "inSlope": {"x": 0, "y": 0, "z": 0, "w": 0},
         "outSlope": {"x": 0, "y": 0.5, "z": 0, "w": 0}},
        {"time": 0.75, "value": {"x": 0, "y": 0.6, "z": 0, "w": 0.8}, "inSlope": {"x": 0, "y": 0.25, "z": 0, "w": 0},
         "outSlope": {"x": 0, "y": 0.25, "z": 0, "w": 0}}], "m_PreInfinity": 2, "m_PostInfinity": 2}}],)");
    const std::string description = TempPath("compressed.json");
    WriteWholeFile(description, text);
    const std::string built = TempPath("compressed.assets");
    const ToolRun build = RunTool("build " + description + " " + built);
    std::remove(description.c_str());
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    JSONValue document;
    DumpBuiltFile(built, document, "compressed-rebuilt");
    const JSONValue* plain = Field(document, 1, "m_RotationCurves");
    const JSONValue* compressed = Field(document, 1, "m_CompressedRotationCurves");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(compressed, nullptr);
    // The plain list is still dumped, but empty: the curve must not be stored in both forms.
    EXPECT_EQ(plain->Size(), 0u);
    ASSERT_EQ(compressed->Size(), 1u);
    EXPECT_EQ((*compressed)[0].Find("m_Path")->GetText(), "Body");
    // Two keys: 0 and 75 hundredths, 7 bits.
    EXPECT_EQ(Number((*compressed)[0].Find("m_Times")->Find("m_NumItems")), 2.0);
    // The largest time is 0.75 * 100 = 75, and 64 <= 75 < 128, so seven bits are needed and
    // enough.
    EXPECT_EQ(Number((*compressed)[0].Find("m_Times")->Find("m_BitSize")), 7.0);
}

TEST(DataToolClip, CurvesAndEventsThePlayerCannotUseStopTheBuild)
{
    // One edit of the worked clip and the message it must cause. The from text has to occur in the
    // clip exactly as written, and message is the part that follows the object's place.
    struct BadCase
    {
        const char* name;
        const char* from;
        const char* to;
        const char* message;
    };
    // Each message must directly follow this prefix, so a correct complaint about the wrong object
    // does not pass.
    const std::string place = "objects[1] (path ID 2, AnimationClip \"Walk\"): ";
    // Non-finite numbers are written as quoted words because JSON has no literal for them. In the
    // last case the times 0 and 0.004 do increase, but 0.004 is 0.4 hundredths and becomes 0 in
    // compressed form, equal to the key before; the same curve is refused only because of that
    // rounding.
    const BadCase cases[] = {
        {"NaN time", R"({"time": 0.5, "value": {"x": 1)", R"({"time": "NaN", "value": {"x": 1)",
         "m_PositionCurves[0] (path \"Body/Arm\"): key 1: time is not finite"},
        {"infinite value", R"({"time": 1, "value": 3,)", R"({"time": 1, "value": "-Infinity",)",
         "m_FloatCurves[0] (path \"\"): key 1: value is not finite"},
        {"NaN slope", R"("inSlope": "Infinity", "outSlope": 0)", R"("inSlope": "Infinity", "outSlope": "NaN")",
         "m_FloatCurves[0] (path \"\"): key 1: a slope is NaN"},
        {"time not after the key before", R"({"time": 0.5, "value": {"x": 1)", R"({"time": 0, "value": {"x": 1)",
         "m_PositionCurves[0] (path \"Body/Arm\"): key 1: time 0 is not after the key before (0)"},
        {"events out of order", R"("intParameter": 1}])",
         R"("intParameter": 1}, {"time": 0.125, "functionName": "Land"}])",
         "m_Events[1] (\"Land\"): time 0.125 is before the event before (0.25)"},
        {"sample rate 0", R"("m_SampleRate": 30,)", R"("m_SampleRate": 0,)",
         "m_SampleRate 0 is not a positive finite number of frames per second"},
        {"sample rate NaN", R"("m_SampleRate": 30,)", R"("m_SampleRate": "NaN",)",
         "m_SampleRate nan is not a positive finite number of frames per second"},
        {"negative sample rate", R"("m_SampleRate": 30,)", R"("m_SampleRate": -24,)",
         "m_SampleRate -24 is not a positive finite number of frames per second"},
        {"compressed keys within one hundredth", R"("m_SampleRate": 30,)",
         R"("m_SampleRate": 30, "m_Compressed": true, "m_RotationCurves": [{"path": "Body", "curve": {"m_Curve": [
           {"time": 0, "value": {"x": 0, "y": 0, "z": 0, "w": 1}},
           {"time": 0.004, "value": {"x": 0, "y": 0, "z": 0, "w": 1}}]}}],)",
         "the engine's reader drops m_RotationCurves[0] (path \"Body\"): key 1: time 0 is not after the key before (0) "
         "of the compressed form"},
    };
    for (const BadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolRun run = BuildText("bad-clip", WalkWith(c.from, c.to));
        EXPECT_EQ(run.exitStatus, 1);
        // The message is searched for, not compared whole, so other text around it on the error
        // stream does not matter.
        EXPECT_NE(run.err.find(place + c.message), std::string::npos) << run.err;
    }
}
