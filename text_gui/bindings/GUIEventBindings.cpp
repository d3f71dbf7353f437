// GUIEventBindings: the engine's implementations of the internal calls of TavixEngine.Event over the native event
// record its script object owns.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include "scripting/script/EngineRecords.h"
#include "scripting/script/EventBindings.h"
#include "text_gui/gui/GUIEventRecord.h"
#include "text_gui/gui/GUIFrameState.h"
#include "text_gui/gui/InputEventQueue.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <mutex>
#include <unordered_set>

namespace {

// The records script events own. The collector never finalizes the events still alive when the process ends
// (the master event among them), so their records stay listed here, where they are still reached, until then.
std::mutex s_ScriptRecordsMutex;
std::unordered_set<GUIEventRecord*>& ScriptRecords()
{
    static auto* records = new std::unordered_set<GUIEventRecord*>();
    return *records;
}

TavixEngine::Event* Script(ravlex::Object* self)
{
    return static_cast<TavixEngine::Event*>(self);
}

GUIEventRecord& GetRef(ravlex::Object* self)
{
    if (self == nullptr || Script(self)->m_Ptr == nullptr)
        ravlex::Raise<ravlex::NullReferenceException>("GetRef");
    return *static_cast<GUIEventRecord*>(Script(self)->m_Ptr);
}

} // namespace

namespace GUIEventBindings {

void Event_Init(ravlex::Object* self)
{
    if (self == nullptr)
        return;
    GUIEventRecord* record = NewGUIEventRecord();
    {
        std::lock_guard lock(s_ScriptRecordsMutex);
        ScriptRecords().insert(record);
    }
    Script(self)->m_Ptr = record;
}

void Event_Cleanup(ravlex::Object* self)
{
    if (self == nullptr || Script(self)->m_Ptr == nullptr)
        return;
    auto* record = static_cast<GUIEventRecord*>(Script(self)->m_Ptr);
    // The GUI must not go on reading a record that is gone, nor this object its address.
    if (GUIFrameState* state = GetGUIFrameState())
        state->ForgetEvent(record);
    Script(self)->m_Ptr = nullptr;
    {
        std::lock_guard lock(s_ScriptRecordsMutex);
        ScriptRecords().erase(record);
    }
    DeleteGUIEventRecord(record);
}

int32_t Event_get_rawType(ravlex::Object* self)
{
    return GetRef(self).Type();
}

int32_t Event_get_type(ravlex::Object* self)
{
    const GUIEventRecord& record = GetRef(self);
    const GUIFrameState* state = GetGUIFrameState();
    return state != nullptr ? state->GetEventType(record) : record.Type();
}

int32_t Event_GetTypeForControl(ravlex::Object* self, int32_t controlID)
{
    const GUIEventRecord& record = GetRef(self);
    const GUIFrameState* state = GetGUIFrameState();
    return state != nullptr ? state->GetEventTypeForControl(record, controlID) : record.Type();
}

void Event_Internal_GetMousePosition(ravlex::Object* self, TavixEngine::Vector2* out)
{
    const GUIEventRecord& record = GetRef(self);
    *out = TavixEngine::Vector2{record.mousePosition.x, record.mousePosition.y};
}

void Event_Internal_GetMouseDelta(ravlex::Object* self, TavixEngine::Vector2* out)
{
    const GUIEventRecord& record = GetRef(self);
    *out = TavixEngine::Vector2{record.delta.x, record.delta.y};
}

int32_t Event_get_modifiers(ravlex::Object* self)
{
    return GetRef(self).modifiers;
}

char16_t Event_get_character(ravlex::Object* self)
{
    return static_cast<char16_t>(GetRef(self).character);
}

ravlex::String* Event_get_commandName(ravlex::Object* self)
{
    const GUIEventRecord& record = GetRef(self);
    return record.commandName != nullptr ? ravlex::StringNew(record.commandName) : ravlex::StringEmpty();
}

int32_t Event_get_keyCode(ravlex::Object* self)
{
    return GetRef(self).keyCode;
}

void Event_Internal_SetNativeEvent(void* record)
{
    if (GUIFrameState* state = GetGUIFrameState())
        state->SetCurrentEvent(static_cast<GUIEventRecord*>(record));
}

void Event_Use(ravlex::Object* self)
{
    GetRef(self).type = kGUIEventConsumed;
}

bool Event_PopEvent(ravlex::Object* event)
{
    GUIEventRecord& record = GetRef(event);
    InputEventQueue* queue = GetInputEventQueue();
    return queue != nullptr && queue->PopFront(record);
}

} // namespace GUIEventBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_EVENT_CALLS, GUIEventBindings, RegisterGUIEventBindings)
