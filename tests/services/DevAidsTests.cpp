// The developer aids on the engine's game objects and a script clock the test sets: the sample profiler's window,
// report columns and misuse lines, and the frame-rate sampler's samples, average and minimum.
#include "tests/services/ServicesFixture.h"

#include "game/names/ServiceNames.h"
#include "game/services/FrameRateButton.h"
#include "game/services/FrameRateSampler.h"
#include "game/services/ProfilerSample.h"
#include "game/services/SampleProfiler.h"
#include "game/services/WebPostRoutine.h"
#include "game/services/WebPoster.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"
#include "scripting/TimeBindings.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace dev_aids_test {
// The script clock: game time and its step, the scale, and the real time since start-up read at each call.
inline double g_time = 0;
inline float g_delta = 0;
inline float g_scale = 1;
inline double g_realtime = 0;
} // namespace dev_aids_test

namespace {

using dev_aids_test::g_delta;
using dev_aids_test::g_realtime;
using dev_aids_test::g_scale;
using dev_aids_test::g_time;

class DevAidsTest : public ServicesTest
{
protected:
    void SetUp() override
    {
        ServicesTest::SetUp();
        ScriptTimeSource clock;
        clock.getTime = [] { return g_time; };
        clock.getDeltaTime = [] { return g_delta; };
        clock.getTimeScale = [] { return g_scale; };
        clock.getRealtimeSinceStartup = [] { return g_realtime; };
        SetScriptTimeSource(clock);
        g_time = 0;
        g_delta = 0;
        g_scale = 1;
        g_realtime = 100;
    }
    void TearDown() override
    {
        SetScriptTimeSource({});
        ServicesTest::TearDown();
    }

    // One frame: the game clock moves by the delta, then the sections run and the profiler reports.
    template <class Sections>
    static void Frame(game::SampleProfiler* profiler, float delta, Sections sections)
    {
        g_delta = delta;
        g_time += delta;
        sections();
        profiler->Report();
    }
    // A section that takes the real seconds.
    static void Section(const char* name, double realSeconds)
    {
        game::SampleProfiler::BeginSample(Text(name));
        g_realtime += realSeconds;
        game::SampleProfiler::EndSample(Text(name));
    }

    static std::string Fixed(double value, int digits)
    {
        char text[64];
        std::snprintf(text, sizeof text, "%.*f", digits, value);
        return text;
    }
    static std::string Pad(const std::string& text)
    {
        return text.size() >= 10 ? text : text + std::string(10 - text.size(), ' ');
    }
    // The report's first two lines for the window and frame count.
    static std::string Heading(double windowMs, int frames)
    {
        const double frameTime = windowMs / frames;
        return std::string(game::names::ProfilerHeading) + game::names::ProfilerLabel + Fixed(frameTime, 2) +
               game::names::ProfilerFrameTimeUnit + Fixed(1000 / frameTime, 2) + game::names::ProfilerFrameRateUnit +
               Pad(game::names::ProfilerShareHeading) + Pad(game::names::ProfilerPerFrameHeading) +
               Pad(game::names::ProfilerCallsHeading) + Pad(game::names::ProfilerPerCallHeading) +
               game::names::ProfilerNameHeading + game::names::ProfilerRowEnd;
    }
    // A row as the report's formulas give it; a window without calls shows "NaN" per call.
    static std::string Row(const std::string& name, double totalMs, int calls, double windowMs, int frames)
    {
        const std::string perCall = calls == 0 ? std::string("NaN") : Fixed(totalMs / calls, 4);
        return Pad(Fixed(totalMs * 100 / windowMs, 2) + game::names::ProfilerPercentText) +
               Pad(Fixed(totalMs / frames, 2) + game::names::ProfilerMillisUnit) +
               Pad(Fixed(static_cast<double>(calls) / frames, 2)) + Pad(perCall + game::names::ProfilerMillisUnit) +
               name + game::names::ProfilerRowEnd;
    }
    static std::string RowOf(const std::string& report, const std::string& name)
    {
        const size_t end = report.find(name + game::names::ProfilerRowEnd);
        if (end == std::string::npos)
            return "<no row of " + name + ">";
        const size_t start = report.rfind('\n', end) + 1;
        return report.substr(start, end + name.size() + 1 - start);
    }
    static std::vector<std::string> Reports(const LogCapture& log)
    {
        std::vector<std::string> reports;
        for (const std::string& line : log.Texts())
            if (line.rfind(game::names::ProfilerHeading, 0) == 0)
                reports.push_back(line);
        return reports;
    }
};

TEST_F(DevAidsTest, TheProfilerReportsOnceGameTimePassesFiveSecondsFromItsStart)
{
    // Powers of two, so the clock's sums are exact and the expected columns come from the formulas alone.
    constexpr float kDelta = 0.25f;
    constexpr double kFirstPart = 1.0 / 512, kSecondPart = 1.0 / 256, kOnce = 1.0 / 64, kLater = 1.0 / 1024;
    g_time = 1.5;
    auto* profiler = AddScriptOf<game::SampleProfiler>(ScriptObject("profiler"));
    profiler->StartUp();
    EXPECT_EQ(ravlex::StringToUtf8(profiler->reportText), game::names::ProfilerWaitingText);
    LogCapture log;
    int frames = 0;
    // The window began at 1.5, but the first report waits for game time past the next report time (5.0).
    while (Reports(log).empty() && frames < 100)
    {
        Frame(profiler, kDelta, [&] {
            Section("devaids.twice", kFirstPart);
            Section("devaids.twice", kSecondPart);
            if (frames == 0)
                Section("devaids.once", kOnce);
        });
        ++frames;
    }
    ASSERT_EQ(Reports(log).size(), 1u);
    EXPECT_EQ(frames, 15) << "game time 5.25 is the first past 5";
    EXPECT_FLOAT_EQ(profiler->windowStart, 5.25f);
    EXPECT_FLOAT_EQ(profiler->nextReportTime, 10.25f);
    EXPECT_EQ(profiler->frames, 0);

    const double windowMs = (5.25 - 1.5) * 1000;
    const std::string report = Reports(log)[0];
    EXPECT_EQ(report.rfind(ravlex::StringToUtf8(profiler->reportText), 0), 0u) << "the logged text is the shown one";
    EXPECT_EQ(report.substr(0, Heading(windowMs, frames).size()), Heading(windowMs, frames));
    EXPECT_EQ(RowOf(report, "devaids.twice"),
              Row("devaids.twice", frames * (kFirstPart + kSecondPart) * 1000, 2 * frames, windowMs, frames));
    EXPECT_EQ(RowOf(report, "devaids.once"), Row("devaids.once", kOnce * 1000, 1, windowMs, frames));
    EXPECT_NE(report.find("2.00      "), std::string::npos) << "two calls a frame";
    EXPECT_LT(report.find("devaids.twice"), report.find("devaids.once")) << "rows in the table's order";

    // The next window: the section once a frame only, the other not at all, whose time per call is 0 / 0.
    // Game time 10.25 is not past the next report time; 10.5 is.
    for (int i = 0; i < 20; ++i)
        Frame(profiler, kDelta, [&] { Section("devaids.twice", kLater); });
    EXPECT_EQ(Reports(log).size(), 1u);
    Frame(profiler, kDelta, [&] { Section("devaids.twice", kLater); });
    ASSERT_EQ(Reports(log).size(), 2u);
    const std::string second = Reports(log)[1];
    EXPECT_EQ(second.substr(0, Heading(5250, 21).size()), Heading(5250, 21));
    EXPECT_EQ(RowOf(second, "devaids.twice"), Row("devaids.twice", 21 * kLater * 1000, 21, 5250, 21));
    EXPECT_EQ(RowOf(second, "devaids.once"), Row("devaids.once", 0, 0, 5250, 21));
    EXPECT_EQ(log.Count("SampleProfiler:"), 0) << "no misuse";
}

TEST_F(DevAidsTest, SlowMotionGivesSharesAboveAHundred)
{
    // Half speed: a frame of a quarter real second moves game time by an eighth, and the section takes it all.
    g_scale = 0.5f;
    auto* profiler = AddScriptOf<game::SampleProfiler>(ScriptObject("profiler"));
    profiler->StartUp();
    LogCapture log;
    int frames = 0;
    while (Reports(log).empty() && frames < 100)
    {
        Frame(profiler, 0.125f, [] { Section("devaids.slow", 0.25); });
        ++frames;
    }
    ASSERT_EQ(Reports(log).size(), 1u);
    EXPECT_EQ(frames, 41);
    EXPECT_EQ(RowOf(Reports(log)[0], "devaids.slow"), Row("devaids.slow", frames * 250.0, frames, frames * 125.0, frames));
    EXPECT_NE(RowOf(Reports(log)[0], "devaids.slow").find("200.00 %"), std::string::npos);
}

TEST_F(DevAidsTest, MisuseIsLoggedAndAnUnknownNameRaisesKeyNotFound)
{
    LogCapture log;
    game::SampleProfiler::BeginSample(Text("devaids.misuse"));
    g_realtime += 0.5;
    game::SampleProfiler::BeginSample(Text("devaids.misuse"));
    g_realtime += 0.25;
    game::SampleProfiler::EndSample(Text("devaids.misuse"));
    g_realtime += 0.125;
    game::SampleProfiler::EndSample(Text("devaids.misuse"));
    const std::string misuse = std::string(game::names::ProfilerMisuseText1) + "devaids.misuse" +
                               game::names::ProfilerMisuseText2;
    EXPECT_EQ(log.Count(misuse), 2) << log.All();
    game::ProfilerSample* sample = game::SampleProfiler::Samples()->get_Item(Text("devaids.misuse"));
    EXPECT_EQ(sample->GetCalls(), 2);
    EXPECT_FALSE(sample->running);
    // The second stop still adds from the last start: 0.25, then 0.375.
    EXPECT_FLOAT_EQ(sample->GetTotalSeconds(), 0.625f);

    const int32_t count = game::SampleProfiler::Samples()->Count();
    EXPECT_EQ(RaisedKind([] { game::SampleProfiler::EndSample(Text("devaids.never-begun")); }), "key");
    EXPECT_EQ(game::SampleProfiler::Samples()->Count(), count) << "ending an unknown name makes no sample";

    // A name of 64 KB is a key like any other.
    const std::string longName(64 * 1024, 'n');
    Section(longName.c_str(), 0.0625);
    EXPECT_FLOAT_EQ(game::SampleProfiler::Samples()->get_Item(Text(longName.c_str()))->GetTotalSeconds(), 0.0625f);
}

TEST_F(DevAidsTest, TheSamplerTakesItsFirstSampleOnTheFirstFrameAndOneEveryHalfSecond)
{
    auto* sampler = AddScriptOf<game::FrameRateSampler>(ScriptObject("sampler"));
    EXPECT_TRUE(std::isnan(sampler->GetAverage())) << "no samples: 0 / 0";
    EXPECT_EQ(sampler->GetMinimum(), 99999.0f);

    struct FrameCase {
        float delta, scale;
        int samplesAfter;
    };
    // Rates 8; then 4, 8, 16, 16 (mean 11); then 4, 2 (mean 3); then a frame at scale 0 (rate 0).
    const FrameCase frames[] = {{0.125f, 1, 1}, {0.25f, 1, 1},  {0.125f, 1, 1}, {0.0625f, 1, 1},
                                {0.0625f, 1, 2}, {0.25f, 1, 2}, {0.5f, 1, 3},   {0.5f, 0, 4}};
    for (const FrameCase& frame : frames)
    {
        g_delta = frame.delta;
        g_scale = frame.scale;
        sampler->Sample();
        EXPECT_EQ(sampler->samples->Count(), frame.samplesAfter);
    }
    std::vector<float> samples;
    for (const float sample : *sampler->samples)
        samples.push_back(sample);
    EXPECT_EQ(samples, (std::vector<float>{8, 11, 3, 0}));
    EXPECT_FLOAT_EQ(sampler->GetAverage(), 22.0f / 4);
    EXPECT_EQ(sampler->GetMinimum(), 3.0f) << "the sample of 0 is not a minimum";
}

TEST_F(DevAidsTest, APausedFrameLeavesTheSamplesAsTheyWere)
{
    auto* sampler = AddScriptOf<game::FrameRateSampler>(ScriptObject("sampler"));
    struct FrameCase {
        float delta, scale;
    };
    // Rate 4; a paused frame (scale 0, no game time); then rates 8, 8, 8, 8 (mean 8).
    const FrameCase frames[] = {{0.25f, 1}, {0, 0}, {0.125f, 1}, {0.125f, 1}, {0.125f, 1}, {0.125f, 1}};
    for (const FrameCase& frame : frames)
    {
        g_delta = frame.delta;
        g_scale = frame.scale;
        sampler->Sample();
    }
    std::vector<float> samples;
    for (const float sample : *sampler->samples)
        samples.push_back(sample);
    EXPECT_EQ(samples, (std::vector<float>{4, 8}));
    EXPECT_FLOAT_EQ(sampler->GetAverage(), 6.0f);
    EXPECT_EQ(sampler->GetMinimum(), 4.0f);
}

TEST_F(DevAidsTest, APausedPassLeavesTheButtonsAverageAsItWas)
{
    auto* button = AddScriptOf<game::FrameRateButton>(ScriptObject("button"));
    EXPECT_EQ(ravlex::StringToUtf8(button->AverageText()), ravlex::StringToUtf8(ravlex::SingleToString(NAN)))
        << "no pass counted yet: 0 / 0";
    struct PassCase {
        float delta, scale;
    };
    // Rates 4 (0.25 s at scale 1), a paused pass, 16 (0.125 s at scale 2), a paused pass with a delta of 0 at scale
    // 1, and 10 (0.1 s at scale 1): the average of 4, 16 and 10 is 10.
    const PassCase passes[] = {{0.25f, 1}, {0, 0}, {0.125f, 2}, {0, 1}, {0.1f, 1}};
    for (const PassCase& pass : passes)
    {
        g_delta = pass.delta;
        g_scale = pass.scale;
        button->CountPass();
    }
    EXPECT_EQ(button->frames, 3);
    EXPECT_FLOAT_EQ(button->total, 4.0f + 16.0f + 1 / 0.1f);
    EXPECT_EQ(ravlex::StringToUtf8(button->AverageText()),
              ravlex::StringToUtf8(ravlex::SingleToString((4.0f + 16.0f + 1 / 0.1f) / 3)));
}

TEST(WebPosterEscaping, ThePathCannotLeaveItsPlaceInTheAddressNorClimbAboveTheHost)
{
    struct EscapeCase {
        const char* path;
        const char* escaped;
    };
    const EscapeCase cases[] = {
        {"record/a b?c#d@e/../f/\xC3\xA9", "record/a%20b%3Fc%23d%40e/%2E%2E/f/%C3%A9"},
        {"../x", "%2E%2E/x"},
        {"a/./b/..", "a/%2E/b/%2E%2E"},
        {"x..y/.z/", "x..y/.z/"},
        {"/lead//twice", "/lead//twice"},
        {"", ""},
        {"key=1&k2=%41", "key%3D1%26k2%3D%2541"},
    };
    for (const EscapeCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(ravlex::StringToUtf8(game::WebPoster::EscapePath(ravlex::StringNew(c.path))), c.escaped);
    }
    EXPECT_EQ(ravlex::StringToUtf8(game::WebPoster::EscapeQueryValue(ravlex::StringNew("e2e key/&=#"))),
              "e2e%20key%2F%26%3D%23");
    // A lone surrogate is escaped as the runtime's UTF-8 encoder writes it.
    const char16_t lone[] = {u'a', 0xD800};
    const std::string bytes = ravlex::EncodeUtf8(std::u16string_view(lone, 2));
    std::string expected = "a";
    for (size_t i = 1; i < bytes.size(); ++i)
    {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%%%02X", static_cast<unsigned char>(bytes[i]));
        expected += hex;
    }
    EXPECT_EQ(ravlex::StringToUtf8(game::WebPoster::EscapePath(ravlex::StringNewUtf16(lone, 2))), expected);
}

TEST(WebPostRoutineSteps, DisposeFinishesAndResetIsNotSupported)
{
    auto* routine = ravlex::New<game::WebPostRoutine>(nullptr, ravlex::StringNew("p"), ravlex::StringNew("b"));
    EXPECT_EQ(routine->state, game::WebPostRoutine::kFresh);
    EXPECT_EQ(ravlex::StringToUtf8(routine->capturedPath), "p");
    EXPECT_EQ(ravlex::StringToUtf8(routine->capturedBody), "b");
    bool notSupported = false;
    try
    {
        routine->Reset();
    }
    catch (const ravlex::ScriptException& raised)
    {
        notSupported = ravlex::IsInstance(raised.Get(), ravlex::ClassOf<ravlex::NotSupportedException>()) != nullptr;
    }
    EXPECT_TRUE(notSupported);
    routine->Dispose();
    EXPECT_EQ(routine->state, game::WebPostRoutine::kFinished);
    // A finished routine makes no request and yields nothing.
    EXPECT_FALSE(routine->MoveNext());
    EXPECT_EQ(routine->request, nullptr);
    EXPECT_EQ(routine->get_Current(), nullptr);
    EXPECT_EQ(routine->GetCurrentObject(), nullptr);
}

} // namespace
