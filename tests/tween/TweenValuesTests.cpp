// Tests of value tweens and their launch from a table: the five value types, the method chosen by the type of the
// from value, the easing added only when absent, the frame-step helpers, and bad input that must neither crash nor
// stop the frames.
#include "tests/tween/TweenFrameFixture.h"

#include "scripting/script/Color.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Time.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <cmath>
#include <limits>

namespace {

using game::EaseKind;
using game::TweenEngine;
using TavixEngine::Color;
using TavixEngine::Rect;
using TavixEngine::Vector2;
using TavixEngine::Vector3;
using namespace game::TweenText;

// Used as durations and speeds in the degenerate cases below. A NaN compares false with
// everything, so whether a tween ends on it depends on which way round its progress test is
// written.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

Vector2 V2(float x, float y)
{
    Vector2 v;
    v.Construct(x, y);
    return v;
}
Vector3 V3(float x, float y, float z)
{
    Vector3 v;
    v.Construct(x, y, z);
    return v;
}
Color C(float r, float g, float b, float a)
{
    Color c;
    c.Construct(r, g, b, a);
    return c;
}
Rect R(float x, float y, float w, float h)
{
    Rect r;
    r.Construct(x, y, w, h);
    return r;
}

// Expected value of a tween without easing at progress t. For 2 to -6 at 0.25 it gives 2 + (-8) *
// 0.25 = 0. The clamp holds the result between start and end when t lies outside 0 to 1.
float Linear(float start, float end, float t)
{
    return start + (end - start) * std::clamp(t, 0.0f, 1.0f);
}

class TweenValuesTest : public TweenFrameTest
{
protected:
    // The base table for a valid launch, built anew on each call so a test can change its copy
    // freely. Half a second at frames of 1/8 s makes each frame a quarter of the way, which gives
    // the five reports the tests count. Key spellings are deliberately uneven, since the launch
    // has to find them whatever their case.
    Table* ValueTable(ravlex::Object* from, ravlex::Object* to)
    {
        return MakeTable({{"OnUpdate", Text("Changed")}, {"From", from}, {"TO", to}, {"Duration", Single(0.5f)}});
    }
};

TEST_F(TweenValuesTest, EachFromTypeRunsItsMethodAndReportsEveryComponent)
{
    // One row per type of from value. The components function unboxes the reported argument to the
    // type the callback should receive and flattens it, so a single loop can compare scalars,
    // vectors, colours and rectangles.
    struct Case {
        const char* what;
        ravlex::Object* from;
        ravlex::Object* to;
        const char* method;
        // The reported value's components, and the expected ones at progress t.
        std::function<std::vector<float>(ravlex::Object*)> components;
        std::vector<float> start, end;
    };
    // Shared by the Single, Int32 and Double rows: whichever number type the caller passes, the
    // callback receives a boxed float.
    auto floats = [](ravlex::Object* v) { return std::vector<float>{ravlex::UnboxValue<float>(v)}; };
    // The vector and Rect rows give each component its own start and end pair, so swapped or
    // dropped components show up as wrong values. Quarter steps of these numbers are exact in
    // binary: the Rect width goes 3, 2.25, 1.5, 0.75, 0.
    const Case cases[] = {
        {"Single", Single(2), Single(-6), MethodFloat, floats, {2}, {-6}},
        {"Int32", Boxed<int32_t>(2), Boxed<int32_t>(-6), MethodFloat, floats, {2}, {-6}},
        {"Double", Boxed<double>(2.0), Boxed<double>(-6.0), MethodFloat, floats, {2}, {-6}},
        {"Vector2", Boxed(V2(1, -2)), Boxed(V2(-3, 6)), MethodVector2,
         [](ravlex::Object* v) {
             const Vector2 p = ravlex::UnboxValue<Vector2>(v);
             return std::vector<float>{p.x, p.y};
         },
         {1, -2}, {-3, 6}},
        {"Vector3", Boxed(V3(1, -2, 4)), Boxed(V3(-3, 6, 0)), MethodVector3,
         [](ravlex::Object* v) {
             const Vector3 p = ravlex::UnboxValue<Vector3>(v);
             return std::vector<float>{p.x, p.y, p.z};
         },
         {1, -2, 4}, {-3, 6, 0}},
        {"Color", Boxed(C(1, 0, 0.5f, 1)), Boxed(C(0, 1, 0.25f, 0)), MethodColor,
         [](ravlex::Object* v) {
             const Color c = ravlex::UnboxValue<Color>(v);
             return std::vector<float>{c.r, c.g, c.b, c.a};
         },
         {1, 0, 0.5f, 1}, {0, 1, 0.25f, 0}},
        {"Rect", Boxed(R(1, 2, 3, 4)), Boxed(R(-1, 6, 0, 8)), MethodRect,
         [](ravlex::Object* v) {
             const Rect r = ravlex::UnboxValue<Rect>(v);
             return std::vector<float>{r.GetX(), r.GetY(), r.GetWidth(), r.GetHeight()};
         },
         {1, 2, 3, 4}, {-1, 6, 0, 8}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The list of received calls outlives a case, so without this the count of five below
        // would include the reports of earlier rows.
        tween_test::ReceivedCalls().clear();
        TavixEngine::GameObject* target = NewObject("Value", true);
        TweenEngine::TweenValue(target, ValueTable(c.from, c.to));
        // The tween is registered during the launch itself, before any frame runs. The table must
        // be read now, because the registry is empty again once the tween has finished.
        ASSERT_EQ(RegistryCount(), 1);
        Table* launched = RegistryAt(0);
        EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(launched->get_Item(Text(ArgMethod)))), c.method);
        EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(launched->get_Item(Text(ArgKind)))), KindValue);
        // No easing given: Linear, boxed as the enumeration.
        ravlex::Object* ease = launched->get_Item(Text(ArgEase));
        // The exact type is asserted first, since a caller's easing may also sit under this key as
        // text; the unboxing on the next line needs the enumeration.
        ASSERT_TRUE(ravlex::IsExactInstance(ease, ravlex::ClassOf<EaseKind>()));
        EXPECT_EQ(ravlex::UnboxValue<EaseKind>(ease), EaseKind::Linear);
        RunFrames(5, 0.125);
        const auto calls = CallsOf("Changed");
        ASSERT_EQ(calls.size(), 5u); // progress 0, 0.25, 0.5, 0.75, then the finish
        for (size_t k = 0; k < calls.size(); ++k)
        {
            const std::vector<float> got = c.components(calls[k].argument);
            // Stops the test on a length mismatch, because the loop below indexes start and end by
            // the same i.
            ASSERT_EQ(got.size(), c.start.size());
            for (size_t i = 0; i < got.size(); ++i)
                EXPECT_FLOAT_EQ(got[i], Linear(c.start[i], c.end[i], 0.25f * static_cast<float>(k))) << k << " " << i;
        }
        // Exact equality, unlike the tolerant comparison above: the finish must deliver the end
        // value itself and not a rounded neighbour.
        EXPECT_EQ(c.components(calls.back().argument), c.end);
        EXPECT_EQ(RegistryCount(), 0);
    }
}

TEST_F(TweenValuesTest, TheCallersEasingStaysAndMissingOrUnsupportedInputLaunchesNothing)
{
    TavixEngine::GameObject* target = NewObject("Value", true);
    Table* named = ValueTable(Single(0), Single(1));
    named->Add(Text("EASE"), Text("BounceOut"));
    TweenEngine::TweenValue(target, named);
    ASSERT_EQ(RegistryCount(), 1);
    // The launched table keeps the caller's text as it was given. It is the component that holds
    // the parsed enumeration value, which the next line checks.
    EXPECT_EQ(ravlex::StringToUtf8(static_cast<ravlex::String*>(RegistryAt(0)->get_Item(Text(ArgEase)))), "BounceOut");
    EXPECT_EQ(LastTweenOn(target)->Ease, EaseKind::BounceOut);

    struct Case {
        const char* what;
        Table* table;
        const char* message;
    };
    // Removes one key from a fresh valid table, so each refusal below has a single cause. The key
    // is passed in the spelling ValueTable used to add it.
    auto without = [&](const char* key) {
        Table* table = ValueTable(Single(0), Single(1));
        table->Remove(Text(key));
        return table;
    };
    // The last three rows keep a valid Single as the to value, which shows that the type of from
    // alone causes the refusal. Int64 is refused although Int32 and Double are accepted.
    const Case cases[] = {
        {"no update callback", without("OnUpdate"), MsgValueKeysMissing},
        {"no from", without("From"), MsgValueKeysMissing},
        {"no to", without("TO"), MsgValueKeysMissing},
        {"a text from", ValueTable(Text("0"), Single(1)), MsgValueTypeUnsupported},
        {"an Int64 from", ValueTable(Boxed<int64_t>(0), Single(1)), MsgValueTypeUnsupported},
        {"a bool from", ValueTable(Boxed(true), Single(1)), MsgValueTypeUnsupported},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* other = NewObject("Refused");
        // A new capture for each case, so the expected single message belongs to this launch.
        LogCapture log;
        TweenEngine::TweenValue(other, c.table);
        EXPECT_EQ(log.Count(c.message), 1);
        // The one entry is the BounceOut tween launched above. No frame has run since, so it is
        // still registered, and a refused launch must not add to it.
        EXPECT_EQ(RegistryCount(), 1);
        EXPECT_TRUE(TweensOn(other).empty());
    }
}

TEST_F(TweenValuesTest, StepTowardsMovesAFractionOfTheWayPerSecondOfTheFrame)
{
    // StepTowards takes no delta argument and reads the time of the current frame, so a frame has
    // to run first. A quarter second is exact in binary, which allows exact comparisons throughout
    // this test.
    RunFrame(0.25);
    ASSERT_EQ(TavixEngine::Time::get_deltaTime(), 0.25f);
    // current + (target - current) * speed * delta: a quarter second at speed 2 covers half the way.
    EXPECT_EQ(TweenEngine::StepTowards(4.0f, -8.0f, 2.0f), -2.0f);
    const Vector2 v2 = TweenEngine::StepTowards(V2(1, 2), V2(3, -6), 2.0f);
    EXPECT_EQ(v2.x, 2.0f);
    EXPECT_EQ(v2.y, -2.0f);
    // At speed 1 the same frame covers only a quarter of the way: z goes from 3 to 3 + 4 * 0.25 =
    // 4.
    const Vector3 v3 = TweenEngine::StepTowards(V3(1, 2, 3), V3(3, -6, 7), 1.0f);
    EXPECT_EQ(v3.x, 1.5f);
    EXPECT_EQ(v3.y, 0.0f);
    EXPECT_EQ(v3.z, 4.0f);
    // Width and height are stepped just like the position: half the way from 8 to 0 is 4, and from
    // 2 to 10 is 6.
    const Rect r = TweenEngine::StepTowards(R(0, 4, 8, 2), R(4, 0, 0, 10), 2.0f);
    EXPECT_EQ(r.GetX(), 2.0f);
    EXPECT_EQ(r.GetY(), 2.0f);
    EXPECT_EQ(r.GetWidth(), 4.0f);
    EXPECT_EQ(r.GetHeight(), 6.0f);
}

// Wrong types reach the component only when a table is launched without normalising; each fault is the runtime's
// exception, logged by the engine, and the frames go on.
TEST_F(TweenValuesTest, WrongTypesRaiseInTheLoadAndTheFramesGoOn)
{
    struct Case {
        const char* what;
        const char* key;
        ravlex::Object* value;
        const char* raised;
    };
    // Each value is one that might be expected to convert, yet the load unboxes to the exact type,
    // so even an Int32 delay raises where a float is wanted.
    const Case cases[] = {
        {"text duration", ArgDuration, Text("1"), "InvalidCastException"},
        {"Int32 real-time flag", ArgUseRealTime, Boxed<int32_t>(1), "InvalidCastException"},
        {"Int32 start delay", ArgStartDelay, Boxed<int32_t>(1), "InvalidCastException"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        TavixEngine::GameObject* target = NewObject("Faulty", true);
        Table* table = MakeTable({{ArgKind, Text(KindValue)}, {ArgMethod, Text(MethodFloat)}, {ArgFrom, Single(0)},
                                  {ArgTo, Single(1)}, {ArgOnUpdate, Text("Changed")}});
        table->set_Item(Text(c.key), c.value);
        LogCapture log;
        TweenEngine::LaunchTween(target, table);
        RunFrame(0.125);
        // Only the presence of the exception is fixed, not how often it is logged.
        EXPECT_GE(log.Count(c.raised), 1);
        TavixEngine::Object::DestroyWithoutDelay(target);
        RunFrame(0.125);
        // A faulty table would fail every later load that walks the registry past it.
        TweenEngine::GetRegistry()->Clear();
    }
    // A missing from or to given straight to the component fails in its preparation; the next tween runs.
    for (const char* missing : {ArgFrom, ArgTo})
    {
        SCOPED_TRACE(missing);
        TavixEngine::GameObject* target = NewObject("Partial", true);
        Table* table = MakeTable({{ArgKind, Text(KindValue)}, {ArgMethod, Text(MethodFloat)}, {ArgFrom, Single(0)},
                                  {ArgTo, Single(1)}, {ArgOnUpdate, Text("Changed")}});
        table->Remove(Text(missing));
        LogCapture log;
        TweenEngine::LaunchTween(target, table);
        RunFrame(0.125);
        // A lookup of the absent key yields null, and unboxing null raises this exception instead
        // of the cast failure of the cases above.
        EXPECT_GE(log.Count("NullReferenceException"), 1);
        TavixEngine::Object::DestroyWithoutDelay(target);
        RunFrame(0.125);
        // A faulty table would fail every later load that walks the registry past it.
        TweenEngine::GetRegistry()->Clear();
    }
    // Drops anything the faulty tweens may have reported under the same callback name, so the two
    // calls counted at the end come from the healthy tween alone.
    tween_test::ReceivedCalls().clear();
    TavixEngine::GameObject* healthy = NewObject("Healthy", true);
    TweenEngine::TweenValue(healthy, ValueTable(Single(0), Single(1)));
    RunFrames(2, 0.125);
    EXPECT_EQ(FloatsOf("Changed").size(), 2u);
}

TEST_F(TweenValuesTest, DegenerateDurationsAndSpeedsEndOrRunAsTheirArithmeticGives)
{
    struct Case {
        const char* what;
        float duration;
        // A separate flag, because zero is itself one of the speeds under test and cannot stand
        // for "no speed given".
        bool hasSpeed;
        float speed;
        bool ends;
        float last; // the last reported value
    };
    // From 0 to 10, frames of 1/8 s. A NaN progress is not below 1, so the next frame finishes it at 0 (NaN is not
    // above 0.5); an infinite one finishes at 1; a negative or zero one never reaches 1.
    const Case cases[] = {
        {"NaN duration", kNaN, false, 0, true, 0},
        {"zero duration", 0, false, 0, true, 10},
        {"negative duration", -1, false, 0, false, 0},
        {"infinite duration", kInfinity, false, 0, false, 0},
        {"zero speed: an infinite duration", 1, true, 0, false, 0},
        {"NaN speed: a NaN duration", 1, true, kNaN, true, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        tween_test::ReceivedCalls().clear();
        TavixEngine::GameObject* target = NewObject("Degenerate", true);
        Table* table = ValueTable(Single(0), Single(10));
        // Replaces the half second that ValueTable put in.
        table->set_Item(Text("Duration"), Single(c.duration));
        table->Add(Text("OnComplete"), Text("Ended"));
        // A given speed overrides the duration, which becomes distance over speed: 10 / 0 is
        // infinite and 10 / NaN is NaN. With the duration of 1 still in force, the zero-speed
        // tween would end within the twelve frames, which span 1.5 s.
        if (c.hasSpeed)
            table->Add(Text("Speed"), Single(c.speed));
        TweenEngine::TweenValue(target, table);
        // Tweens that end do so on the second frame; the remaining ten show that nothing more is
        // reported afterwards.
        RunFrames(12, 0.125);
        const std::vector<float> values = FloatsOf("Changed");
        ASSERT_FALSE(values.empty());
        for (float value : values)
            EXPECT_FALSE(std::isnan(value));
        EXPECT_EQ(values.back(), c.last);
        EXPECT_EQ(CallsOf("Ended").size(), c.ends ? 1u : 0u);
        EXPECT_EQ(TweensOn(target).empty(), c.ends);
        if (c.ends)
            EXPECT_EQ(values.size(), 2u); // one step, then the finish
        else
            EXPECT_EQ(values.size(), 12u);
        // The endless tweens must be removed by hand, and the frame that follows lets the
        // destruction take effect. The registry is not cleared here, so the final count of zero
        // shows that ending or destruction empties it.
        TavixEngine::Object::DestroyWithoutDelay(target);
        RunFrame(0.125);
    }
    EXPECT_EQ(RegistryCount(), 0);
}

TEST_F(TweenValuesTest, AHugeTableAndAMegabyteCallbackNameRunWithoutHarm)
{
    TavixEngine::GameObject* target = NewObject("Huge", true);
    Table* table = ValueTable(Single(0), Single(1));
    for (int32_t i = 0; i < 100000; ++i)
        table->Add(Text(("Extra" + std::to_string(i)).c_str()), Boxed<int32_t>(i));
    TweenEngine::TweenValue(target, table);
    ASSERT_EQ(RegistryCount(), 1);
    Table* launched = RegistryAt(0);
    // The caller's four keys, the kind, method and easing, the id and the target.
    EXPECT_EQ(launched->Count(), 100000 + 9);
    // Added as "Extra99999" with an Int32, found in lower case as a float: the launch normalises
    // keys and number types even for entries it has no use for. 99999 is below 2^24, so the float
    // is exact.
    EXPECT_EQ(ravlex::UnboxValue<float>(launched->get_Item(Text("extra99999"))), 99999.0f);
    RunFrames(5, 0.125);
    EXPECT_EQ(FloatsOf("Changed").size(), 5u);

    TavixEngine::GameObject* other = NewObject("Long", true);
    // 1 << 20 is 1,048,576 characters, a name that no receiver has.
    const std::string longName(1 << 20, 'm');
    Table* longTable = ValueTable(Single(0), Single(1));
    longTable->set_Item(Text("OnUpdate"), Text(longName.c_str()));
    LogCapture log;
    TweenEngine::TweenValue(other, longTable);
    RunFrames(5, 0.125);
    EXPECT_TRUE(TweensOn(other).empty()); // ran to its end; nobody has the method
    EXPECT_EQ(log.Count("Exception"), 0);
}

} // namespace
