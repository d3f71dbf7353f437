// TouchProbe: each line goes to the log through Debug.Log.
#include "tests/e2e/scripts/TouchProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

using TavixEngine::Input;
using TavixEngine::TouchPoint;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value, nullptr);
}

ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, nullptr);
}

// The phase is the index into the table: 3 gives "Ended". A value outside 0 to 4 is logged as its
// number, so an unknown phase stays visible and never reads past the table, whose size the bound
// must match.
ravlex::String* PhaseName(int32_t phase)
{
    static const char* const kNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    return phase >= 0 && phase < 5 ? Text(kNames[phase]) : Number(phase);
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Touch: "), ravlex::StringConcat(parts)}));
}

// "Class (message)" of the script exception the call raised, or "nothing".
template <class Call>
ravlex::String* RaisedBy(Call call)
{
    // Only script exceptions are turned into text; anything else thrown passes on to the caller.
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return ravlex::StringConcat({Text(raised.Get()->GetClass()->FullName().c_str()), Text(" ("),
                                     raised.Get()->m_message, Text(")")});
    }
    return Text("nothing");
}

} // namespace

void TouchProbe::Start()
{
    // The same empty frame is asked in three ways. RaisedBy catches what GetTouch(0) raises, so
    // Start goes on and the line is still logged.
    Log({Text("at start count "), Number(Input::get_touchCount()), Text(", all "),
         Number(static_cast<int32_t>(Input::GetAllTouches()->length)), Text(", GetTouch(0) raised "),
         RaisedBy([] { Input::GetTouch(0); })});
}

void TouchProbe::Update()
{
    // Counted before any logging, so the first Update is frame 1.
    ++m_Frame;
    ravlex::ArrayOf<TouchPoint>* touches = Input::GetAllTouches();
    // Without touches the loop logs nothing, and a frame with two fingers gives two lines.
    for (const TouchPoint& touch : *touches)
    {
        const TavixEngine::Vector2 delta = touch.GetPositionDelta();
        Log({Text("frame "), Number(m_Frame), Text(" finger "), Number(touch.GetId()), Text(" "),
             PhaseName(touch.GetPhase()), Text(" delta ("), Number(delta.x), Text(", "), Number(delta.y), Text(")")});
    }
    // Asked after the touches, so a frame's mouse lines follow its finger lines. The two tests are
    // independent, so one frame can log both down and up.
    if (Input::GetMouseButtonDown(0))
        Log({Text("frame "), Number(m_Frame), Text(" mouse 0 down")});
    if (Input::GetMouseButtonUp(0))
        Log({Text("frame "), Number(m_Frame), Text(" mouse 0 up")});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TouchProbe, "Assembly-CSharp.dll", "E2E", "TouchProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Frame", &e2e_scripts::TouchProbe::m_Frame, ravlex::FieldAttributes::Private);
    b.Method("Start", &e2e_scripts::TouchProbe::Start);
    b.Method("Update", &e2e_scripts::TouchProbe::Update);
}
