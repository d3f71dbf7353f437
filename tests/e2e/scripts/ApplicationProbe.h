// ApplicationProbe: a test script component that asks the Application and Debug script API what a game asks of
// them and logs each answer as an "ApplicationProbe: ..." line.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

// Start: platform, editor and play state, version, log callback, level loads; Update: frame-rate changes at
// updates 2, 6 and 10 and the callback's record.
struct ApplicationProbe : TavixEngine::MonoBehaviour {
    // What the log callback last received (static fields, where the collector sees them).
    static ravlex::String* s_CallbackMessage;
    static ravlex::String* s_CallbackTrace;
    static int32_t s_CallbackType;
    static int32_t s_CallbackCount;
    // Updates the probe has run; the level probe reads it to tell when its level arrived.
    static int32_t s_Updates;

    void Start();
    void Update();
};

// Settings a game keeps as static properties of a class it looks up by name.
struct ProbeSettings : ravlex::Object {
    static int64_t get_GameId() { return 4102; }
    static ravlex::String* get_Region() { return ravlex::StringNew("north"); }
};

// On the additive level: logs how many probe updates ran before it woke.
struct LevelProbe : TavixEngine::MonoBehaviour {
    void Awake();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ApplicationProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::LevelProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::ProbeSettings)
