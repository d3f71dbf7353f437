// EventProbe: test script components around persistent events. An EventRelay holds an event without arguments and a
// float event as stored fields; at Start it logs the stored calls it was loaded with (one line, the same for every
// relay whose data name the same calls, whatever the field names they were written under), then invokes both
// events. EventTargets log every method the stored calls reach.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/PersistentEvents.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts {

struct EventTarget : TavixEngine::MonoBehaviour {
    ravlex::String* m_Label = nullptr;

    void Ping();
    void Count(int32_t value);
    void Level(float value);
    void Say(ravlex::String* text);
    void Take(EventTarget* other);
};

// The game's kind of float event: a class of its own over the one-argument event.
struct LevelEvent : TavixEngine::Events::ScriptEventOf<float> {
    LevelEvent() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LevelEvent, TavixEngine::Events::ScriptEventOf<float>)
};

struct EventRelay : TavixEngine::MonoBehaviour {
    ravlex::String* m_Label = nullptr;
    TavixEngine::Events::ScriptEvent* m_OnFire = nullptr;
    LevelEvent* m_OnLevel = nullptr;

    EventRelay();
    RAVLEX_STAMP_CONSTRUCTOR(EventRelay, TavixEngine::MonoBehaviour)

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::EventTarget)
RAVLEX_DECLARE_CLASS(e2e_scripts::LevelEvent)
RAVLEX_DECLARE_CLASS(e2e_scripts::EventRelay)
