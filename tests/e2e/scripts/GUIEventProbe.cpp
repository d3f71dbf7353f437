// GUIEventProbe: each line goes to the log through Debug.Log.
#include "tests/e2e/scripts/GUIEventProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value, nullptr);
}

// The overloads let Log's callers write Number for everything: a float such as position.x comes
// here, an int32_t goes to the one above.
ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, nullptr);
}

// The parts are joined first and the prefix is put before the result, because an initializer list
// cannot be extended.
void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("GUIEvent: "), ravlex::StringConcat(parts)}));
}

} // namespace

void GUIEventProbe::Update()
{
    ++m_Frame;
    // The return comes before PopEvent is reached, so this frame takes nothing from the event
    // queue.
    if (m_Frame == m_SkipFrame)
    {
        Log({Text("frame "), Number(m_Frame), Text(" skipped")});
        return;
    }
    // One Event object is made on first use and then filled again by each PopEvent, so its values
    // must be read before the next turn of the loop.
    if (m_Event == nullptr)
        m_Event = ravlex::New<TavixEngine::Event>();
    while (TavixEngine::Event::PopEvent(m_Event))
    {
        const int32_t type = m_Event->get_rawType();
        const TavixEngine::Vector2 position = m_Event->get_mousePosition();
        // Events of type 4 are logged with their character and modifiers, all others with their
        // position.
        if (type == 4)
            Log({Text("frame "), Number(m_Frame), Text(" type 4 character "), Number(m_Event->get_character()),
                 Text(" modifiers "), Number(m_Event->get_modifiers())});
        else
            Log({Text("frame "), Number(m_Frame), Text(" type "), Number(type), Text(" at ("), Number(position.x),
                 Text(", "), Number(position.y), Text(")")});
        // The first event of type 0 picks the next frame as the one to skip: seen in frame 7, it
        // sets 8. As m_SkipFrame is then no longer -1, later ones change nothing, and the loop
        // still takes the rest of this frame's events.
        if (type == 0 && m_SkipFrame == -1)
            m_SkipFrame = m_Frame + 1;
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::GUIEventProbe, "Assembly-CSharp.dll", "E2E", "GUIEventProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Frame", &e2e_scripts::GUIEventProbe::m_Frame, ravlex::FieldAttributes::Private);
    b.Field("m_SkipFrame", &e2e_scripts::GUIEventProbe::m_SkipFrame, ravlex::FieldAttributes::Private);
    b.Field("m_Event", &e2e_scripts::GUIEventProbe::m_Event, ravlex::FieldAttributes::Private);
    b.Method("Update", &e2e_scripts::GUIEventProbe::Update);
}
