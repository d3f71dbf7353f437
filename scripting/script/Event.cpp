// Event: the script-side GUI event over the native record it owns, with its equality, hash and text form.
#include "scripting/script/EngineRecords.h"

#include "scripting/script/EventBindings.h"
#include "scripting/script/GUIEventKind.h"
#include "scripting/script/Vector2.h"

#include "kits/ravlex/String.h"

#include <bit>
#include <string>

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_EVENT_CALLS)

using namespace GUIEventKind;

bool IsKeyType(int32_t type) { return type == kKeyPress || type == kKeyRelease; }
// A range test with both ends included: it relies on the pointer kinds having consecutive values,
// so a kind numbered between them would count as a pointer event.
bool IsPointerType(int32_t type) { return type >= kPointerDown && type <= kPointerDrag; }

// The names of the event kinds; kinds without one print their number.
std::string TypeName(int32_t type)
{
    // Indexed by the kind's value, so order matters and the null entries hold places 9 and 10. A
    // new event's type 11 gives "Ignored".
    static const char* const kNames[] = {"PointerDown", "PointerUp", "PointerMove", "PointerDrag", "KeyPress",
                                         "KeyRelease",  "WheelScroll", "Draw",      "LayoutPass",  nullptr,
                                         nullptr,       "Ignored",     "Consumed",  "CommandQuery", "CommandRun"};
    // The bounds are tested before the table is read: -1 and 15 print as numbers, as does 9, whose
    // entry is null.
    if (type >= 0 && type < static_cast<int32_t>(std::size(kNames)) && kNames[type] != nullptr)
        return kNames[type];
    return std::to_string(type);
}
} // namespace

// Null until Internal_MakeMasterEventCurrent first runs, so get_current can return null before
// that.
Event* Event::s_Current = nullptr;
Event* Event::s_MasterEvent = nullptr;

Event::Event() { Event_Init(this); }

void Event::Finalize()
{
    // System.Object, the base, has nothing to finalize: an exception Cleanup raises leaves as it is, after it.
    Event_Cleanup(this);
}

int32_t Event::get_rawType() { return Event_get_rawType(this); }
int32_t Event::get_type() { return Event_get_type(this); }
int32_t Event::GetTypeForControl(int32_t controlID) { return Event_GetTypeForControl(this, controlID); }

Vector2 Event::get_mousePosition()
{
    Vector2 position;
    Event_Internal_GetMousePosition(this, &position);
    return position;
}

Vector2 Event::get_delta()
{
    Vector2 delta;
    Event_Internal_GetMouseDelta(this, &delta);
    return delta;
}

int32_t Event::get_modifiers() { return Event_get_modifiers(this); }
// Widened to an integer, so Describe prints a character as its number: 'A' appears as 65.
int32_t Event::get_character() { return static_cast<int32_t>(Event_get_character(this)); }
ravlex::String* Event::get_commandName() { return Event_get_commandName(this); }
int32_t Event::get_keyCode() { return Event_get_keyCode(this); }
void Event::Use() { Event_Use(this); }
bool Event::PopEvent(Event* outEvent) { return Event_PopEvent(outEvent); }
Event* Event::get_current() { return s_Current; }

void Event::Internal_MakeMasterEventCurrent()
{
    // Made once and then reused: later calls make the same object current again.
    if (s_MasterEvent == nullptr)
        s_MasterEvent = ravlex::New<Event>();
    s_Current = s_MasterEvent;
    Event_Internal_SetNativeEvent(s_MasterEvent->m_Ptr);
}

bool Event::get_isKey() { return IsKeyType(get_type()); }
bool Event::get_isMouse() { return IsPointerType(get_type()); }

int32_t Event::Hash()
{
    // Kinds that are neither key nor pointer keep 1, so without modifiers they hash to 37.
    uint32_t hash = 1;
    if (get_isKey())
        hash = static_cast<uint16_t>(get_keyCode());
    if (get_isMouse())
    {
        const Vector2 position = get_mousePosition();
        // Shifting y makes swapped coordinates differ: (1, 2) gives 0x3F800000, (2, 1) gives
        // 0xBE000000.
        hash = std::bit_cast<uint32_t>(position.x) ^ (std::bit_cast<uint32_t>(position.y) << 2);
    }
    // Unsigned, so that overflow wraps. Key code 13 with modifiers 2 gives 481 | 2 = 483.
    return static_cast<int32_t>((hash * 37u) | static_cast<uint32_t>(get_modifiers()));
}

bool Event::SameAs(ravlex::Object* other)
{
    if (other == nullptr)
        return false;
    // Has to come before the comparison by kind, which ends in false for a draw or layout event
    // even against itself.
    if (other == this)
        return true;
    // The exact class match is what makes the unchecked cast below valid.
    if (other->GetClass() != GetClass())
        return false;
    Event* event = static_cast<Event*>(other);
    const int32_t type = get_type();
    if (type != event->get_type() || get_modifiers() != event->get_modifiers())
        return false;
    if (IsKeyType(type))
        return get_keyCode() == event->get_keyCode();
    if (IsPointerType(type))
    {
        const Vector2 a = get_mousePosition();
        const Vector2 b = event->get_mousePosition();
        const float dx = a.x - b.x;
        const float dy = a.y - b.y;
        // Compares squared distance, so no root is needed; the limit is about 0.00001 units. Near
        // the origin, an offset of 0.000005 counts as equal and 0.00002 does not.
        return dx * dx + dy * dy < 9.99999944E-11f;
    }
    // Other kinds, commands included, are equal only to the same object.
    return false;
}

ravlex::String* Event::Describe()
{
    const int32_t type = get_type();
    const std::string name = TypeName(type);
    std::string text;
    if (IsKeyType(type))
    {
        text = "Event " + name;
        // Character 0 is left out: the text then goes from the name straight to the modifiers.
        if (get_character() != 0)
            text += " character " + std::to_string(get_character());
        text += " modifiers " + std::to_string(get_modifiers()) + " key code " + std::to_string(get_keyCode());
    }
    else if (IsPointerType(type))
    {
        text = "Event " + name + " at " + ravlex::StringToUtf8(get_mousePosition().Format()) + " modifiers " +
               std::to_string(get_modifiers());
    }
    else if (type == kCommandQuery || type == kCommandRun)
        text = "Event " + name + " command " + ravlex::StringToUtf8(get_commandName());
    else
        text = name;
    return ravlex::StringNew(text.c_str());
}

} // namespace TavixEngine
