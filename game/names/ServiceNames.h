// ServiceNames: the fixed texts of the game's services: object names, resource paths and prefixes, configuration
// documents and their members, preference and session keys, event names, the backend's paths, fields and replies,
// analytics names, the developer aids' texts, names called by name, sounds, log and popup texts. Above the menus'
// header, whose scenes hold the services' objects: where a text of the services is one of the menus', the
// services' constant is declared as the menus' one.
#pragma once

#include "game/names/MenuNames.h"
#include "game/names/NameEntry.h"
#include "game/names/SdkNames.h"
#include "game/names/SpriteNames.h"

namespace game::names {

// Rows go in the lists below, one a line, each line ending in a backslash; comments inside a list are /* */ only.
// [The locator, persistent services, pools, sounds, settings, script utilities, preferences and the SDK glue]
#define SERVICE_NAMES_CORE(TEXT, SAME)

// [The backend client, the online manager, the item catalogue, analytics events and the fight-scene services]
#define SERVICE_NAMES_GAME(TEXT, SAME)                                                                        \
    /* The fight scene's objects the services and the fight find by name */                                    \
    TEXT(kGameFlowObjectName, "GameFlow", Object, FightSceneName)

#define SERVICE_NAMES(TEXT, SAME) SERVICE_NAMES_CORE(TEXT, SAME) SERVICE_NAMES_GAME(TEXT, SAME)
SERVICE_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kServiceNameTable, SERVICE_NAMES)

} // namespace game::names
