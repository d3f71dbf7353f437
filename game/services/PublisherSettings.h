// PublisherSettings: the game's publisher SDK configuration, read by the SDK start-up through static properties by
// name. Its values are settings (the player's user defaults, where scripts read them with PlayerPrefs): none is
// written in a source.
#pragma once

#include "game/sdk/PelladromeScriptApi.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

// Static members only, in the order of the publisher registration; set by the class constructor.
struct PublisherSettings : ravlex::Object {
    static int64_t GameId;           // 0 when the setting is absent or no whole number
    static ravlex::String* ApiKey;   // never shown or logged
    static ravlex::String* TextA;
    static ravlex::String* TextB;
    static ravlex::String* TextC;
    static ravlex::String* TextD;    // the web poster's host, with its address default
    static ravlex::String* TextE;    // the web poster's key
    static int32_t Number;           // 0 when the setting is absent or no 32-bit whole number
    static ravlex::String* TextF;
    static ravlex::String* TextG;
    static PelladromeDictionary* ExtraMap;  // three pairs: fixed keys, values from settings

    static void StaticConstructor();
    // Runs the class constructor once, as compiled script code does before a static member is first read.
    static void Load();

    static int64_t get_GameId() { return Load(), GameId; }
    static ravlex::String* get_ApiKey() { return Load(), ApiKey; }
    static ravlex::String* get_TextA() { return Load(), TextA; }
    static ravlex::String* get_TextB() { return Load(), TextB; }
    static ravlex::String* get_TextC() { return Load(), TextC; }
    static ravlex::String* get_TextD() { return Load(), TextD; }
    static ravlex::String* get_TextE() { return Load(), TextE; }
    static int32_t get_Number() { return Load(), Number; }
    static ravlex::String* get_TextF() { return Load(), TextF; }
    static ravlex::String* get_TextG() { return Load(), TextG; }
    static PelladromeDictionary* get_ExtraMap() { return Load(), ExtraMap; }
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PublisherSettings)
