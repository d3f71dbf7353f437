// SocialEventLoggers: the two diagnostic listeners of the social managers: while enabled each writes one log line
// per event (a payload after the event's text; a JSON payload on a second line, credentials masked), the session
// logger for every session event but event 1, the aux logger for the five aux events.
#pragma once

#include "game/services/SocialAuxManager.h"
#include "game/services/SocialSessionManager.h"

namespace game {

struct SocialSessionEventLogger : TavixEngine::MonoBehaviour {
    SocialSessionEventLogger() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialSessionEventLogger, TavixEngine::MonoBehaviour)

    // The handlers added, kept so the same ones are removed.
    ravlex::ArrayOf<ravlex::MulticastDelegate*>* handlers = nullptr;

    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }
    void Subscribe();
    void Unsubscribe();

    void LogEvent0();
    void LogEvent2(SocialErrorRecord* error);
    void LogEvent3(ravlex::String* text);
    void LogEvent4(SocialErrorRecord* error);
    void LogEvent5(ravlex::Object* value);
    void LogEvent6(SocialErrorRecord* error);
    void LogEvent7(bool granted);
    void LogEvent8();
    void LogEvent9(SocialErrorRecord* error);
    void LogEvent10(JsonObject* value);
    void LogEvent11(SocialErrorRecord* error);
};

struct SocialAuxEventLogger : TavixEngine::MonoBehaviour {
    SocialAuxEventLogger() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialAuxEventLogger, TavixEngine::MonoBehaviour)

    ravlex::ArrayOf<ravlex::MulticastDelegate*>* handlers = nullptr;

    void OnEnable() { Subscribe(); }
    void OnDisable() { Unsubscribe(); }
    void Subscribe();
    void Unsubscribe();

    void LogAux0(ravlex::String* text);
    void LogAux1(ravlex::String* text);
    // Nothing for a null payload.
    void LogAux2(ravlex::Object* value);
    void LogAux3(ravlex::String* text);
    void LogAux4(bool granted);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialSessionEventLogger)
RAVLEX_DECLARE_CLASS(game::SocialAuxEventLogger)
