// SocialSessionManager: the native side's session callbacks (each one text, called by name) turned into twelve
// static events with decoded payloads, raised so that subscribers of destroyed objects are skipped.
#pragma once

#include "game/services/JsonValue.h"
#include "game/services/SocialErrorRecord.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Delegate.h"

// The static subscriber list of one event with its add and remove operations.
#define GAME_SOCIAL_EVENT(Type, Name)                                                                                 \
    static Type* s_##Name;                                                                                            \
    static void add_##Name(Type* handler)                                                                             \
    {                                                                                                                 \
        s_##Name = static_cast<Type*>(ravlex::DelegateCombine(s_##Name, handler));                                    \
    }                                                                                                                 \
    static void remove_##Name(Type* handler)                                                                          \
    {                                                                                                                 \
        s_##Name = static_cast<Type*>(ravlex::DelegateRemove(s_##Name, handler));                                     \
    }

namespace game {

using SocialNoPayload = ravlex::Action;
using SocialTextPayload = ravlex::ActionOf<ravlex::String*>;
using SocialFlagPayload = ravlex::ActionOf<bool>;
using SocialJsonPayload = ravlex::ActionOf<ravlex::Object*>;
using SocialObjectPayload = ravlex::ActionOf<JsonObject*>;
using SocialErrorPayload = ravlex::ActionOf<SocialErrorRecord*>;

struct SocialSessionManager : TavixEngine::MonoBehaviour {
    SocialSessionManager() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialSessionManager, TavixEngine::MonoBehaviour)

    GAME_SOCIAL_EVENT(SocialNoPayload, SessionEvent0)
    GAME_SOCIAL_EVENT(SocialNoPayload, SessionEvent1)
    GAME_SOCIAL_EVENT(SocialErrorPayload, SessionEvent2)
    GAME_SOCIAL_EVENT(SocialTextPayload, SessionEvent3)
    GAME_SOCIAL_EVENT(SocialErrorPayload, SessionEvent4)
    GAME_SOCIAL_EVENT(SocialJsonPayload, SessionEvent5)
    GAME_SOCIAL_EVENT(SocialErrorPayload, SessionEvent6)
    GAME_SOCIAL_EVENT(SocialFlagPayload, SessionEvent7)
    GAME_SOCIAL_EVENT(SocialNoPayload, SessionEvent8)
    GAME_SOCIAL_EVENT(SocialErrorPayload, SessionEvent9)
    GAME_SOCIAL_EVENT(SocialObjectPayload, SessionEvent10)
    GAME_SOCIAL_EVENT(SocialErrorPayload, SessionEvent11)

    // Makes sure the manager's object exists (the first use of the class does it).
    static void Ensure();
    // Drops every subscriber (tests).
    static void ClearEvents();

    // Raises event 1, stores the text as the client's token, then raises event 0.
    void OnTokenReceived(ravlex::String* text);
    void OnEvent2(ravlex::String* text);
    void OnEvent3(ravlex::String* text);
    void OnEvent4(ravlex::String* text);
    // Decodes only when there are subscribers; a text that does not decode gives null.
    void OnEvent5(ravlex::String* text);
    void OnEvent6(ravlex::String* text);
    void OnEvent7(ravlex::String* text);
    void OnEvent8(ravlex::String* text);
    void OnEvent9(ravlex::String* text);
    // The decoded text when it is an object, else null.
    void OnEvent10(ravlex::String* text);
    void OnEvent11(ravlex::String* text);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialSessionManager)
