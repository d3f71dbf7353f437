// EventProbe: relays that describe and invoke their stored events, and targets that log the calls.
#include "tests/e2e/scripts/EventProbe.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdio>
#include <string>

namespace e2e_scripts {

namespace {

// Takes the text through c_str(), so a zero character inside it would end the logged line there.
void Log(const std::string& text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text.c_str()));
}

// A null script string becomes the bare word null, so the callers can join the result without a
// test.
std::string Utf8(ravlex::String* text)
{
    return text == nullptr ? std::string("null") : ravlex::StringToUtf8(text);
}

std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof(text), "%g", static_cast<double>(value));
    return text;
}

// The quotes keep a null string apart from an empty one, and from one that holds the word null.
std::string Quoted(ravlex::String* text)
{
    return text == nullptr ? std::string("null") : "\"" + ravlex::StringToUtf8(text) + "\"";
}

// An EventTarget is named by its label. For an object of another class IsInstance gives null, so
// the name falls back to ToString, and a null or destroyed object ends up as "null".
std::string TargetName(TavixEngine::Object* target)
{
    auto* eventTarget = static_cast<EventTarget*>(ravlex::IsInstance(target, ravlex::ClassOf<EventTarget>()));
    return TavixEngine::Alive(eventTarget) ? Utf8(eventTarget->m_Label)
                                           : Utf8(TavixEngine::Alive(target) ? target->ToString() : nullptr);
}

// Each stored call as it was loaded: target, method, mode, the argument values and the active state.
std::string DescribeCalls(TavixEngine::Events::ScriptEventBase* event)
{
    std::string text;
    // Expects an event whose stored calls and list both exist; an empty list gives an empty text.
    ravlex::List<TavixEngine::Events::PersistentEventCall*>* calls = event->m_StoredCalls->m_CallEntries;
    for (int32_t i = 0; i < calls->Count(); ++i)
    {
        TavixEngine::Events::PersistentEventCall* call = calls->get_Item(i);
        TavixEngine::Events::EventArgumentCache* arguments = call->m_ArgumentValues;
        // The separator goes before each call but the first, so two calls read "A; B". The
        // brackets are needed, since + binds tighter than the conditional.
        text += (i > 0 ? "; " : "") + TargetName(call->m_TargetObject) + "." + Utf8(call->m_TargetMethod) +
                " mode " + std::to_string(call->m_ArgumentMode) + " active " + std::to_string(call->m_ActiveState) +
                " int " + std::to_string(arguments->m_IntValue) + " float " + FloatText(arguments->m_FloatValue) +
                " string " + Quoted(arguments->m_StringValue) + " object " + TargetName(arguments->m_ObjectValue) +
                " type " + Quoted(arguments->m_ObjectValueTypeName);
    }
    return text;
}

} // namespace

void EventTarget::Ping()
{
    Log("Target " + Utf8(m_Label) + ": Ping");
}

void EventTarget::Count(int32_t value)
{
    Log("Target " + Utf8(m_Label) + ": Count(" + std::to_string(value) + ")");
}

void EventTarget::Level(float value)
{
    Log("Target " + Utf8(m_Label) + ": Level(" + FloatText(value) + ")");
}

void EventTarget::Say(ravlex::String* text)
{
    Log("Target " + Utf8(m_Label) + ": Say(" + Utf8(text) + ")");
}

void EventTarget::Take(EventTarget* other)
{
    // The label is read only from a live object, so a call stored with no object, or with one
    // since destroyed, logs "null".
    Log("Target " + Utf8(m_Label) + ": Take(" + (TavixEngine::Alive(other) ? Utf8(other->m_Label) : std::string("null")) + ")");
}

// Start describes and invokes both events without a null test, so the constructor has to create
// them.
EventRelay::EventRelay()
{
    m_OnFire = TavixEngine::Events::NewEventObject<TavixEngine::Events::ScriptEvent>();
    m_OnLevel = TavixEngine::Events::NewEventObject<LevelEvent>();
}

// Both events are described before either is invoked, so the descriptions show the calls as they
// were loaded. The lines between the invocations mark off which target lines belong to which
// event.
void EventRelay::Start()
{
    Log("Relay " + Utf8(m_Label) + " fire calls: " + DescribeCalls(m_OnFire));
    Log("Relay " + Utf8(m_Label) + " level calls: " + DescribeCalls(m_OnLevel));
    Log("Relay " + Utf8(m_Label) + " fires");
    m_OnFire->Invoke();
    Log("Relay " + Utf8(m_Label) + " levels 0.5");
    // The line above spells this value out as text, so the two must be changed together.
    m_OnLevel->Invoke(0.5f);
    Log("Relay " + Utf8(m_Label) + " done");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::EventTarget, "Assembly-CSharp.dll", "E2E", "EventTarget")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Label);
    // Stored calls hold their method as a name, so a method they are to reach has to be registered
    // here under that name.
    RAVLEX_METHODS(Ping, Count, Level, Say, Take);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::LevelEvent, "Assembly-CSharp.dll", "E2E", "LevelEvent")
{
    b.Parent<TavixEngine::Events::ScriptEventOf<float>>().Flags(ravlex::TypeAttributes::Serializable);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::EventRelay, "Assembly-CSharp.dll", "E2E", "EventRelay")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Label, m_OnFire, m_OnLevel);
    b.Method("Start", &e2e_scripts::EventRelay::Start);
}
