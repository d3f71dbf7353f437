// TweenColourProbe: the colour operation in its table form, the sound operations in their short forms.
#include "tests/e2e/tween_probe/TweenColourProbe.h"
#include "tests/e2e/tween_probe/ProbeArgs.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Light.h"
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

// Gives the colour of the object's light as "(r, g, b, a)". An object that is null or has no light
// raises the null-reference error, so every object passed in needs a light.
ravlex::String* ColorOf(TavixEngine::GameObject* object)
{
    const TavixEngine::Color c =
        ravlex::NullCheck(static_cast<TavixEngine::Light*>(ravlex::NullCheck(object)->get_light()))->GetColor();
    return ravlex::StringConcat({Text("("), Number(c.r), Text(", "), Number(c.g), Text(", "), Number(c.b), Text(", "),
                                 Number(c.a), Text(")")});
}

// Gives volume, then pitch, separated by one space. The object must carry an audio source, or the
// null check fails.
ravlex::String* SoundOf(TavixEngine::GameObject* object)
{
    auto* source = ravlex::NullCheck(static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(object)->get_audio()));
    return ravlex::StringConcat({Number(source->get_volume()), Text(" "), Number(source->get_pitch())});
}

} // namespace

// Starts three tweens at once on three separate objects, so none disturbs another's values. The
// two sound tweens share one duration and differ in direction: one runs to the given volume and
// pitch, the other starts from them and returns.
void TweenColourProbe::Start()
{
    // The table holds objects, so the colour is boxed before LinearArgs stores it under its key
    // beside the duration and the easing.
    game::TweenEngine::TweenColorTo(m_Lamp, LinearArgs("Color", ravlex::BoxValue(m_Color), m_ColorDuration));
    game::TweenEngine::TweenSoundTo(m_Speaker, m_Volume, m_Pitch, m_SoundDuration);
    game::TweenEngine::TweenSoundFrom(m_Echo, m_EchoVolume, m_EchoPitch, m_SoundDuration);
}

// Logs one line per frame after all updates, with the values the tweens have just written. The
// order and labels of the parts are the same in every frame, so lines can be compared directly.
void TweenColourProbe::LateUpdate()
{
    m_Frame = m_Frame + 1;
    auto* lamp = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(ravlex::NullCheck(m_Lamp)->get_transform()));
    // The lamp's first child must exist and have a light of its own. Start launches no tween on
    // it, so its logged colour shows whether the lamp's tween also reaches children.
    auto* bulb = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(lamp->GetChild(0))->GetGameObject());
    LogLine("TweenColour: ", {Text("frame "), Number(static_cast<float>(m_Frame)), Text(" dt "),
                              Number(TavixEngine::Time::get_deltaTime()), Text(" lamp "), ColorOf(m_Lamp),
                              Text(" bulb "), ColorOf(bulb), Text(" speaker "), SoundOf(m_Speaker), Text(" echo "),
                              SoundOf(m_Echo), Text(" all "),
                              Number(static_cast<float>(game::TweenEngine::CountAll()))});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenColourProbe, "Assembly-CSharp.dll", "E2E", "TweenColourProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Lamp, m_Color, m_ColorDuration, m_Speaker, m_Volume, m_Pitch, m_Echo, m_EchoVolume, m_EchoPitch,
                  m_SoundDuration);
    // Private, unlike the settings above: LateUpdate alone advances it, and the first logged frame
    // is 1.
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
}
