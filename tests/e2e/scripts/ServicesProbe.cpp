// ServicesProbe: each answer goes to the log through Debug.Log, numbers in their round-trip form.
#include "tests/e2e/scripts/ServicesProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Mathf.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Random.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <limits>

namespace e2e_scripts {

namespace {

// Asks the engine's script services fixed questions and logs the answers for comparison. Start
// runs the one-time checks, and it restores the time scale before it returns so that the clock
// lines are not taken at a changed speed. FixedUpdate and Update then log the clock, each with its
// own counter, so fixed steps cannot use up the lines meant for frames. After this many lines a
// counter stops its method's output, which keeps the log short however long the player runs.
constexpr int32_t kClockLinesPerKind = 3;

ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, ravlex::StringNew("R"));
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value);
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("Services: "), ravlex::StringConcat(parts)}));
}

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

} // namespace

void ServicesProbe::Start()
{
    using TavixEngine::Mathf;
    using TavixEngine::PlayerPrefs;
    using TavixEngine::Random;
    using TavixEngine::Time;

    // A fixed seed makes the numbers below repeatable from run to run. The two range calls cover
    // an empty range (5 to 5) and a reversed one (5 to 2).
    Random::set_seed(0);
    const float first = Random::get_value();
    const float second = Random::get_value();
    Log({Text("Random after seed 0: "), Number(first), Text(" "), Number(second), Text(", RandomRangeInt(5, 5) "),
         Number(Random::RandomRangeInt(5, 5)), Text(", RandomRangeInt(5, 2) "), Number(Random::RandomRangeInt(5, 2))});

    // Edge inputs: -2.5 lies midway between two integers, 350 to 10 crosses the full turn (20
    // degrees the short way), -1 lies below the wrap range, and the smallest int32 has no positive
    // counterpart in 32 bits.
    Log({Text("Mathf: RoundToInteger(-2.5) "), Number(Mathf::RoundToInteger(-2.5f)), Text(", AngleDifference(350, 10) "),
         Number(Mathf::AngleDifference(350.0f, 10.0f)), Text(", Wrap(-1, 360) "), Number(Mathf::Wrap(-1.0f, 360.0f)),
         Text(", AbsInt(-2147483648) "), Number(Mathf::AbsInt(std::numeric_limits<int32_t>::min()))});

    // 100 is taken; the refused values leave it, each with the engine's error in the log.
    Time::set_timeScale(100.0f);
    Time::set_timeScale(100.5f);
    Time::set_timeScale(-0.1f);
    // NaN needs its own case because every ordered comparison with it is false, so a plain check
    // for below 0 or above 100 would not catch it.
    Time::set_timeScale(std::numeric_limits<float>::quiet_NaN());
    Log({Text("timeScale after 100, 100.5, -0.1 and NaN: "), Number(Time::get_timeScale())});
    Time::set_timeScale(1.0f);

    // The preferences of the run before, then this run's, saved for the next.
    const int32_t runsBefore = PlayerPrefs::GetInt(Text("e2e_runs"), 0);
    Log({Text("PlayerPrefs runs before this one: "), Number(runsBefore), Text(", greeting '"),
         PlayerPrefs::GetString(Text("e2e greeting"), Text("none")), Text("', volume "),
         Number(PlayerPrefs::GetFloat(Text("e2e volume"), -1.0f)), Text(", volume as int "),
         Number(PlayerPrefs::GetInt(Text("e2e volume"), -1))});
    PlayerPrefs::SetIntOrThrow(Text("e2e@runs"), runsBefore + 1);
    // The accented letter is written as its two UTF-8 bytes, so the stored text is not plain
    // ASCII.
    PlayerPrefs::SetStringOrThrow(Text("e2e greeting"), Text("h\xC3\xA9llo"));
    // 0.1 has no exact binary form, so reading it back in round-trip form shows whether the stored
    // float kept its value.
    PlayerPrefs::SetFloatOrThrow(Text("e2e volume"), 0.1f);
    PlayerPrefs::Save();
}

void ServicesProbe::FixedUpdate()
{
    if (m_FixedStepsLogged >= kClockLinesPerKind)
        return;
    ++m_FixedStepsLogged;
    Log({Text("FixedUpdate time "), Number(TavixEngine::Time::get_time()), Text(" deltaTime "),
         Number(TavixEngine::Time::get_deltaTime())});
}

void ServicesProbe::Update()
{
    if (m_UpdatesLogged >= kClockLinesPerKind)
        return;
    ++m_UpdatesLogged;
    // The velocity starts at zero in every call, so each line puts the same question: one step
    // from 0 towards 10.
    float velocity = 0.0f;
    const float smoothed = TavixEngine::Mathf::SpringDampDefault(0.0f, 10.0f, velocity, 1.0f);
    Log({Text("Update time "), Number(TavixEngine::Time::get_time()), Text(" deltaTime "),
         Number(TavixEngine::Time::get_deltaTime()), Text(" SpringDampDefault(0, 10, 0, 1) "), Number(smoothed)});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ServicesProbe, "Assembly-CSharp.dll", "E2E", "ServicesProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_FixedStepsLogged, m_UpdatesLogged);
    b.Method("Start", &e2e_scripts::ServicesProbe::Start);
    b.Method("FixedUpdate", &e2e_scripts::ServicesProbe::FixedUpdate);
    b.Method("Update", &e2e_scripts::ServicesProbe::Update);
}
