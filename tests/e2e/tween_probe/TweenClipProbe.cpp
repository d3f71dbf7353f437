// TweenClipProbe: the short form of the clip shot, as game code calls it.
#include "tests/e2e/tween_probe/TweenClipProbe.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

// The time is logged before the shot is launched, giving the reader a zero point: the delay can be
// measured from this line to the first frame that reports a sound playing.
void TweenClipProbe::Start()
{
    LogLine("TweenClip: ", {Text("start time "), Number(TavixEngine::Time::get_time())});
    game::TweenEngine::PlayClipShot(m_Shot, m_Clip, m_Delay);
}

// Runs after all Update calls of the frame, so the line shows what this frame's updates left
// behind. Components are counted anew each time, because they may come and go while the shot runs.
void TweenClipProbe::LateUpdate()
{
    m_Frame = m_Frame + 1;
    auto* sources = ravlex::NullCheck(m_Shot)->GetComponentsOfType(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<TavixEngine::AudioSource>()));
    auto* tweens = m_Shot->GetComponentsOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<game::TweenEngine>()));
    // Stays -1 in the log while there is no tween or the first one is not stepping, which keeps
    // "not begun" apart from a real duration.
    float duration = -1;
    bool playing = false;
    // Only the first tween component is examined; the count in the log shows if there are more.
    if (tweens->Length() > 0)
    {
        auto* listed = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(tweens);
        auto* tween = static_cast<game::TweenEngine*>((*listed)[0]);
        if (ravlex::NullCheck(tween)->IsStepping)
            duration = tween->Duration;
    }
    // The audio property is read only when a source was counted; without one the null check would
    // end the method before its line is logged.
    if (sources->Length() > 0)
        playing = ravlex::NullCheck(static_cast<TavixEngine::AudioSource*>(m_Shot->get_audio()))->get_isPlaying();
    LogLine("TweenClip: ", {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" time "),
                            Number(TavixEngine::Time::get_time()), Text(" dt "),
                            Number(TavixEngine::Time::get_deltaTime()), Text(" sources "),
                            Number(static_cast<float>(sources->Length())), Text(" tweens "),
                            Number(static_cast<float>(tweens->Length())), Text(playing ? " playing" : " silent"),
                            Text(" duration "), Number(duration)});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenClipProbe, "Assembly-CSharp.dll", "E2E", "TweenClipProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Shot, m_Clip, m_Delay);
    // The counter is registered apart from the settings as private, being run state and not
    // something a level sets.
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
}
