// SampleProfiler: the class-wide sample table, the five-second report and its box on the screen.
#include "game/services/SampleProfiler.h"

#include "game/names/ServiceNames.h"
#include "game/services/ProfilerSample.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GUI.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/StringBuilder.h"
#include "kits/ravlex/StringOperations.h"

namespace game {

namespace {

// A script reference in static storage, where the collector sees it.
ravlex::Dictionary<ravlex::String*, ProfilerSample*>* s_samples = nullptr;

ravlex::String* ProfilerText(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* ProfilerNumber(float value, const char* format)
{
    return ravlex::SingleToString(value, ProfilerText(format));
}

void AppendProfilerColumn(ravlex::StringBuilder* report, ravlex::String* text)
{
    report->Append(ravlex::StringPadRight(text, SampleProfiler::kColumnWidth));
}

} // namespace

// BeginSample, EndSample, BuildReport and Report reach the table through here, so a profiler that
// reports before any section has run finds an empty table, not a null one.
ravlex::Dictionary<ravlex::String*, ProfilerSample*>* SampleProfiler::Samples()
{
    if (s_samples == nullptr)
        s_samples = ravlex::New<ravlex::Dictionary<ravlex::String*, ProfilerSample*>>();
    return s_samples;
}

// A name's entry stays in the table once made; Report resets its measurements but does not remove
// it. A section that is no longer called therefore keeps its row in later reports.
void SampleProfiler::BeginSample(ravlex::String* name)
{
    ravlex::Dictionary<ravlex::String*, ProfilerSample*>* samples = Samples();
    ProfilerSample* sample = nullptr;
    if (!samples->TryGetValue(name, sample))
    {
        sample = ravlex::New<ProfilerSample>();
        // BuildReport prints this name and does not read the table's key, so the two are set from
        // the same string.
        sample->name = name;
        samples->Add(name, sample);
    }
    sample->Start();
}

void SampleProfiler::EndSample(ravlex::String* name)
{
    Samples()->get_Item(name)->Stop();
}

void SampleProfiler::StartUp()
{
    windowStart = TavixEngine::Time::get_time();
    // Draw shows this text until the first report replaces it.
    reportText = ProfilerText(names::ProfilerWaitingText);
}

// For a window of 5000 ms and 250 frames the heading shows 20 ms per frame and 50 frames per
// second. A sample with 0.5 s in 500 calls then gets a share of 10 percent, 2 ms per frame, 2
// calls per frame and 1 ms per call.
ravlex::String* SampleProfiler::BuildReport(float windowMilliseconds, int32_t frameCount)
{
    // Report counts the current frame before it calls, so the count is at least 1 from there.
    // Another caller has to pass a count above zero to get meaningful figures.
    const float frameTime = windowMilliseconds / static_cast<float>(frameCount);
    const float frameRate = 1000.0f / frameTime;
    auto* report = ravlex::New<ravlex::StringBuilder>();
    report->Append(ProfilerText(names::ProfilerHeading));
    report->Append(ProfilerText(names::ProfilerLabel));
    report->Append(ProfilerNumber(frameTime, names::ProfilerNumberFormat));
    report->Append(ProfilerText(names::ProfilerFrameTimeUnit));
    report->Append(ProfilerNumber(frameRate, names::ProfilerNumberFormat));
    report->Append(ProfilerText(names::ProfilerFrameRateUnit));
    // The headings follow the same order as the columns appended for each sample below; a column
    // added or moved in one place must be changed in the other. The name comes last because it is
    // not padded, so a long one shifts no other column.
    AppendProfilerColumn(report, ProfilerText(names::ProfilerShareHeading));
    AppendProfilerColumn(report, ProfilerText(names::ProfilerPerFrameHeading));
    AppendProfilerColumn(report, ProfilerText(names::ProfilerCallsHeading));
    AppendProfilerColumn(report, ProfilerText(names::ProfilerPerCallHeading));
    report->Append(ProfilerText(names::ProfilerNameHeading));
    report->Append(ProfilerText(names::ProfilerRowEnd));
    for (const auto& entry : *Samples())
    {
        ProfilerSample* sample = entry.get_Value();
        // Turned into milliseconds to match the window, which the share divides by.
        const float totalMilliseconds = sample->GetTotalSeconds() * 1000.0f;
        // Held as a float so the calls per frame keep their fraction: 3 calls in 2 frames show as
        // 1.5.
        const float calls = static_cast<float>(sample->GetCalls());
        const float share = totalMilliseconds * 100.0f / windowMilliseconds;
        const float perFrame = totalMilliseconds / static_cast<float>(frameCount);
        // A window without calls divides by zero: infinity or not-a-number, and the report still comes.
        const float perCall = totalMilliseconds / calls;
        const float callsPerFrame = calls / static_cast<float>(frameCount);
        AppendProfilerColumn(report, ravlex::StringConcat(ProfilerNumber(share, names::ProfilerNumberFormat),
                                                  ProfilerText(names::ProfilerPercentText)));
        AppendProfilerColumn(report, ravlex::StringConcat(ProfilerNumber(perFrame, names::ProfilerNumberFormat),
                                                  ProfilerText(names::ProfilerMillisUnit)));
        AppendProfilerColumn(report, ProfilerNumber(callsPerFrame, names::ProfilerNumberFormat));
        AppendProfilerColumn(report, ravlex::StringConcat(ProfilerNumber(perCall, names::ProfilerCallNumberFormat),
                                                  ProfilerText(names::ProfilerMillisUnit)));
        report->Append(sample->name);
        report->Append(ProfilerText(names::ProfilerRowEnd));
    }
    return report->ToString();
}

void SampleProfiler::Report()
{
    // Counted before the time test, so the frame that makes the report belongs to the window it
    // closes.
    frames += 1;
    const float now = TavixEngine::Time::get_time();
    if (!(now > nextReportTime))
        return;
    const float windowMilliseconds = (now - windowStart) * 1000.0f;
    reportText = BuildReport(windowMilliseconds, frames);
    // Only after BuildReport, which reads these totals. The table is class-wide, so the reset
    // applies to what other profilers would read as well.
    for (const auto& entry : *Samples())
        entry.get_Value()->Reset();
    TavixEngine::Debug::Log(reportText);
    frames = 0;
    windowStart = now;
    // Counted from now, not from the time the report was due, so a late one is not followed by a
    // catch-up: due at 5 s but made at 7.2 s, the next comes after 12.2 s.
    nextReportTime = now + kReportIntervalSeconds;
}

// The box is drawn first so that the text lies over it. The text is built in Report, so drawing
// repeatedly between reports formats nothing anew.
void SampleProfiler::Draw()
{
    TavixEngine::GUI::BoxText(drawRect, ProfilerText(names::ProfilerTitle));
    TavixEngine::GUI::LabelText(drawRect, reportText);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SampleProfiler, "Assembly-CSharp.dll", "TavixGame", "SampleProfiler")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(windowStart, nextReportTime, frames, reportText, drawRect);
    b.Method("BeginSample", &game::SampleProfiler::BeginSample);
    b.Method("EndSample", &game::SampleProfiler::EndSample);
    RAVLEX_METHODS(Start, Update, OnGUI, StartUp, Report, Draw);
}
