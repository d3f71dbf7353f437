// TweenControlProbe: the game's own calls: the table form of a move, the short forms of a shake and a punch, and
// the registry-wide pause, resume and stop.
#include "tests/e2e/tween_probe/TweenControlProbe.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Light.h"
#include "scripting/script/Random.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// The position is read at the moment of the call, so callers decide by their own order whether
// they see an object before or after a tween call.
TavixEngine::Vector3 PositionOf(TavixEngine::GameObject* object)
{
    auto* transform = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(object)->get_transform());
    return ravlex::NullCheck(transform)->GetPosition();
}

// Counts the tween components attached to the object itself, a second measure beside
// TweenEngine::Count, which LateUpdate logs separately. It returns a float so that the three
// results can be summed and handed straight to Number.
float ComponentsOf(TavixEngine::GameObject* object)
{
    ravlex::Object* type = ravlex::ClassGetTypeObject(ravlex::ClassOf<game::TweenEngine>());
    auto* tweens = ravlex::NullCheck(object)->GetComponentsOfType(type);
    return static_cast<float>(tweens->Length());
}

// The parameter is a plain Component because that is what the callers get from get_light; the
// downcast is unchecked, so the argument must really be a Light.
ravlex::String* ColorText(TavixEngine::Component* light)
{
    const TavixEngine::Color c = ravlex::NullCheck(static_cast<TavixEngine::Light*>(light))->GetColor();
    return ravlex::StringConcat({Text("("), Number(c.r), Text(", "), Number(c.g), Text(", "), Number(c.b), Text(", "),
                                 Number(c.a), Text(")")});
}

// The conversion is exact for counts up to 16777216, the range in which a float holds every
// integer.
float Counted(int32_t count)
{
    return static_cast<float>(count);
}

} // namespace

void TweenControlProbe::Start()
{
    // Seeding comes before the launches, so that anything they draw from the shared generator
    // starts from the same state for the same m_Seed.
    TavixEngine::Random::set_seed(m_Seed);
    // Keys sit in the even slots and their values in the odd ones, so four pairs need a length of
    // 8; another pair needs two more slots.
    auto* items = ravlex::NewArray<ravlex::Object*>(8);
    (*items)[0] = Text("Position");
    (*items)[1] = ravlex::BoxValue(m_MoveTarget);
    (*items)[2] = Text("Duration");
    (*items)[3] = ravlex::BoxValue(m_MoveDuration);
    (*items)[4] = Text("StartDelay");
    (*items)[5] = ravlex::BoxValue(m_MoveDelay);
    (*items)[6] = Text("Ease");
    (*items)[7] = Text("Linear");
    // Logged before the launches, this gives the time from which the delay and the durations can
    // be measured in the later lines.
    LogLine("TweenControl: ", {Text("start time "), Number(TavixEngine::Time::get_time())});
    game::TweenEngine::TweenPositionTo(m_Mover, game::TweenEngine::MakeArgs(items));
    game::TweenEngine::TweenShakePosition(m_Shaker, m_ShakeAmount, m_ShakeDuration);
    game::TweenEngine::TweenPunchPosition(m_Puncher, m_PunchAmount, m_PunchDuration);
}

void TweenControlProbe::LateUpdate()
{
    // Counting up first makes the first LateUpdate frame 1. A pause or resume frame left at 0
    // therefore never matches, and m_FollowFrames at 0 turns the following off.
    m_Frame = m_Frame + 1;
    if (m_Frame <= m_FollowFrames)
    {
        // The source is fetched once and read on both sides of FollowAudio, so the two logged
        // volumes belong to the same component.
        auto* source =
            ravlex::NullCheck(static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(m_Speaker)->get_audio()));
        // Taken before FollowPosition moves the body; the first volume line prints this copy.
        const TavixEngine::Vector3 before = PositionOf(m_Body);
        auto* lampTransform =
            static_cast<TavixEngine::Transform*>(ravlex::NullCheck(ravlex::NullCheck(m_Lamp)->get_transform()));
        // The lamp needs at least one child, since the first one is taken as the bulb without
        // looking at the child count.
        auto* bulb =
            static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(lampTransform->GetChild(0))->GetGameObject());
        // The colours are read before FollowColor and not again in this frame, so what that call
        // changes can first show in the next followed frame's line.
        LogLine("TweenFollow: ", {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" lamp "),
                                  ColorText(m_Lamp->get_light()), Text(" bulb "),
                                  ColorText(ravlex::NullCheck(bulb)->get_light())});
        game::TweenEngine::FollowColor(m_Lamp, m_LampColor, m_FollowTime);
        LogLine("TweenFollow: ", {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" dt "),
                                  Number(TavixEngine::Time::get_deltaTime()), Text(" volume "),
                                  Number(source->get_volume()), Text(" pitch "), Number(source->get_pitch()),
                                  Text(" body "), Point(before)});
        game::TweenEngine::FollowAudio(m_Speaker, m_Volume, m_Pitch, m_FollowTime);
        game::TweenEngine::FollowPosition(m_Body, m_BodyTarget, m_FollowTime);
        // Volume, pitch and position are read anew here, so that the difference from the line
        // above is the step made by this frame's two calls.
        LogLine("TweenFollow: ", {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" after volume "),
                                  Number(source->get_volume()), Text(" pitch "), Number(source->get_pitch()),
                                  Text(" body "), Point(PositionOf(m_Body))});
    }
    // The follow calls above come first, and the log line at the end comes after. If both frame
    // fields hold the same number, the tweens are paused and resumed within one call.
    if (m_Frame == m_PauseFrame)
        game::TweenEngine::PauseAll();
    if (m_Frame == m_ResumeFrame)
        game::TweenEngine::ResumeAll();
    // The move has completed once its object carries no tween any more.
    const bool stopsNow = !m_Stopped && m_Frame > m_ResumeFrame && game::TweenEngine::Count(m_Mover) == 0;
    // The frame test keeps the stop out of the paused stretch: with m_ResumeFrame 20 the earliest
    // stop is in frame 21. Setting m_Stopped makes it happen once, even though the mover's count
    // may stay at 0 afterwards.
    if (stopsNow)
    {
        game::TweenEngine::StopAll();
        m_Stopped = true;
    }
    // Written after the pause, resume and stop, so the counts show the registry as those calls
    // left it. The components are counted on the objects instead, so one that is still attached
    // after its tween has left the registry shows up as a difference between the two numbers.
    LogLine("TweenControl: ",
            {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" time "), Number(TavixEngine::Time::get_time()),
             Text(" dt "), Number(TavixEngine::Time::get_deltaTime()), Text(" mover "), Point(PositionOf(m_Mover)),
             Text(" shaker "), Point(PositionOf(m_Shaker)), Text(" puncher "), Point(PositionOf(m_Puncher)),
             Text(" counts "), Number(Counted(game::TweenEngine::Count(m_Mover))), Text(" "),
             Number(Counted(game::TweenEngine::Count(m_Shaker))), Text(" "),
             Number(Counted(game::TweenEngine::Count(m_Puncher))), Text(" all "),
             Number(Counted(game::TweenEngine::CountAll())), Text(" components "),
             Number(ComponentsOf(m_Mover) + ComponentsOf(m_Shaker) + ComponentsOf(m_Puncher)),
             Text(stopsNow ? " stopped" : "")});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenControlProbe, "Assembly-CSharp.dll", "E2E", "TweenControlProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Mover, m_Shaker, m_Puncher, m_Seed, m_MoveTarget, m_MoveDuration, m_MoveDelay, m_ShakeAmount,
                  m_ShakeDuration, m_PunchAmount, m_PunchDuration, m_PauseFrame, m_ResumeFrame);
    RAVLEX_FIELDS(m_Speaker, m_Body, m_Volume, m_Pitch, m_BodyTarget, m_Lamp, m_LampColor, m_FollowTime, m_FollowFrames);
    // The frame counter and the stop flag are running state, kept apart from the set-up fields
    // above by being registered as private.
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
    RAVLEX_FIELD(m_Stopped, ravlex::FieldAttributes::Private);
}
