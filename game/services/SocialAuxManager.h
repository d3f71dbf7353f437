// SocialAuxManager: the native side's five auxiliary callbacks turned into static events; a callback with no
// subscribers does nothing, and an exception of a subscriber stops the rest.
#pragma once

#include "game/services/SocialSessionManager.h"

namespace game {

struct SocialAuxManager : TavixEngine::MonoBehaviour {
    SocialAuxManager() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SocialAuxManager, TavixEngine::MonoBehaviour)

    GAME_SOCIAL_EVENT(SocialTextPayload, AuxEvent0)
    GAME_SOCIAL_EVENT(SocialTextPayload, AuxEvent1)
    GAME_SOCIAL_EVENT(SocialJsonPayload, AuxEvent2)
    GAME_SOCIAL_EVENT(SocialTextPayload, AuxEvent3)
    GAME_SOCIAL_EVENT(SocialFlagPayload, AuxEvent4)

    static void Ensure();
    static void ClearEvents();

    void OnAuxEvent0(ravlex::String* text);
    void OnAuxEvent1(ravlex::String* text);
    void OnAuxEvent2(ravlex::String* text);
    void OnAuxEvent3(ravlex::String* text);
    void OnAuxEvent4(ravlex::String* text);

    // How often event 2's text was decoded (the decoding is skipped without subscribers).
    static int32_t s_decodeCount;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SocialAuxManager)
