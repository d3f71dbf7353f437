// AudioProbe: each answer of the source goes to the log through Debug.Log.
#include "tests/e2e/scripts/AudioProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace e2e_scripts {

namespace {

// Start writes settings to the audio source and logs what it reads back; Update counts its calls
// and starts playback once. Text, Number and RaisedBy turn the answers into strings, and Log joins
// them into one line.
constexpr int32_t kPlayAtUpdate = 4;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(float value)
{
    // The "R" format keeps enough digits to parse back to the same float, so the log loses no
    // precision.
    return ravlex::SingleToString(value, Text("R"));
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Audio: "), ravlex::StringConcat(parts)}));
}

// "Class" of the script exception the call raised, or "nothing".
template <class Call>
ravlex::String* RaisedBy(Call call)
{
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        // Only script exceptions become a name here; any other C++ exception passes on to the
        // caller.
        return Text(raised.Get()->GetClass()->FullName().c_str());
    }
    return Text("nothing");
}

} // namespace

void AudioProbe::Start()
{
    // Nothing in these methods assigns m_Source; a null one raises here, before anything is
    // logged.
    TavixEngine::AudioSource* source = ravlex::NullCheck(m_Source);
    source->set_volume(0.5f);
    Log({Text("volume "), Number(source->get_volume())});
    source->set_pitch(std::numeric_limits<float>::quiet_NaN());
    Log({Text("pitch after NaN "), Number(source->get_pitch())});
    // The exception is caught inside RaisedBy, so the lines after this one are still logged.
    Log({Text("one-shot of no clip raised "), RaisedBy([source] { source->PlayOneShot(nullptr); })});
    Log({Text("clip length "), Number(ravlex::NullCheck(source->get_clip())->get_length())});
    Log({Text("playing before "), ravlex::BooleanToString(source->get_isPlaying())});
}

void AudioProbe::Update()
{
    // Updates 1 to 3 return here, the fourth goes on, and from 5 the count no longer matches, so
    // Play is called once.
    if (++m_Updates != kPlayAtUpdate)
        return;
    TavixEngine::AudioSource* source = ravlex::NullCheck(m_Source);
    source->Play(44100);
    Log({Text("Play(44100) at time "), Number(TavixEngine::Time::get_time()), Text(" after "),
         Number(TavixEngine::Time::get_deltaTime()), Text(", playing "), ravlex::BooleanToString(source->get_isPlaying())});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::AudioProbe, "Assembly-CSharp.dll", "E2E", "AudioProbe")
{
    using T = e2e_scripts::AudioProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Source", &T::m_Source, ravlex::FieldAttributes::Public);
    b.Field("m_Updates", &T::m_Updates, ravlex::FieldAttributes::Private);
    b.Method("Start", &T::Start);
    b.Method("Update", &T::Update);
}
