// MessageProbe: each line goes to the log through Debug.Log.
#include "tests/e2e/scripts/MessageProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Display.h"

#include "kits/ravlex/NumberFormat.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

using TavixEngine::Display;

// The frame the watching probe is in; the display event comes between frames' Updates.
int32_t s_WatchedFrame = 0;

// Logs the messages a component receives from the engine, stamped with its own frame count, and on
// a watching probe the state of the display list. Update advances the count and, in the first
// frame, hooks OnDisplaysUpdated. That handler is static and has no probe to ask, so Update leaves
// the current frame in s_WatchedFrame for it.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value, nullptr);
}

void Log(const char* prefix, std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text(prefix), ravlex::StringConcat(parts)}));
}

// The frame is the number of Updates this probe has begun, so a message that arrives before its
// first Update is logged with frame 0.
void LogMessage(MessageProbe* probe, const char* method, ravlex::String* value)
{
    Log("Message: ", {probe->get_name(), Text(" frame "), Number(probe->m_Frame), Text(" "), Text(method),
                      Text(" "), value});
}

} // namespace

void MessageProbe::Start()
{
    // Watching is meant for a single probe: s_WatchedFrame is shared by all instances, and each
    // watching one adds the handler again, which would repeat the lines.
    if (!m_WatchDisplays)
        return;
    Display* main = Display::GetMainDisplay();
    Log("Displays: at start ", {Number(Display::displays->Length()), Text(" display(s), the main one "),
                                Number(main->GetSystemWidth()), Text("x"), Number(main->GetSystemHeight())});
}

void MessageProbe::Update()
{
    // Counted before the watch test, because the message lines of every probe need the number.
    ++m_Frame;
    if (!m_WatchDisplays)
        return;
    s_WatchedFrame = m_Frame;
    // From the first Update on: the list made as the graphics started has had its event by then.
    if (m_Frame == 1)
        Display::AddDisplaysUpdatedHandler(
            TavixEngine::DisplaysUpdatedHandler::WrapNative(&MessageProbe::OnDisplaysUpdated));
}

void MessageProbe::OnText(ravlex::String* text)
{
    LogMessage(this, "OnText", ravlex::StringConcat({Text("'"), text, Text("'")}));
}

void MessageProbe::OnInt(int32_t value)
{
    LogMessage(this, "OnInt", Number(value));
}

void MessageProbe::OnFloat(float value)
{
    // The null format selects the default text form, not the round-trip one.
    LogMessage(this, "OnFloat", ravlex::SingleToString(value, nullptr));
}

// If the last Update seen was the fifth, a list change is logged as frame 6.
void MessageProbe::OnDisplaysUpdated()
{
    // The event runs before the frame's Update: it belongs to the frame after the last Update seen.
    Display* main = Display::GetMainDisplay();
    ravlex::ArrayOf<Display*>* displays = Display::displays;
    // The length is tested before element 0 is read, so an empty list gives "no" instead of an
    // access past its end.
    Log("Displays: updated in frame ",
        {Number(s_WatchedFrame + 1), Text(", "), Number(displays->Length()), Text(" display(s), the main one first "),
         Text(displays->Length() > 0 && displays->Elements()[0] == main ? "yes" : "no"), Text(", main "),
         Number(main->GetSystemWidth()), Text("x"), Number(main->GetSystemHeight())});
    // Starts at 1 because the line above already covers the first entry. System and rendering
    // sizes are logged side by side, as the two can differ.
    for (int32_t index = 1; index < displays->Length(); ++index)
    {
        Display* display = displays->Elements()[index];
        Log("Displays: display ", {Number(index), Text(" "), Number(display->GetSystemWidth()), Text("x"),
                                   Number(display->GetSystemHeight()), Text(" rendering "),
                                   Number(display->GetRenderingWidth()), Text("x"),
                                   Number(display->GetRenderingHeight())});
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::MessageProbe, "Assembly-CSharp.dll", "E2E", "MessageProbe")
{
    using e2e_scripts::MessageProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_WatchDisplays", &MessageProbe::m_WatchDisplays);
    b.Field("m_Frame", &MessageProbe::m_Frame, ravlex::FieldAttributes::Private);
    b.Method("Start", &MessageProbe::Start);
    b.Method("Update", &MessageProbe::Update);
    // The engine delivers messages by method name, so these names have to match the ones the
    // sender uses.
    b.Method("OnText", &MessageProbe::OnText);
    b.Method("OnInt", &MessageProbe::OnInt);
    b.Method("OnFloat", &MessageProbe::OnFloat);
    b.Method("OnDisplaysUpdated", &MessageProbe::OnDisplaysUpdated);
}
