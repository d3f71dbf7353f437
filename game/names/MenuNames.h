// MenuNames: the fixed texts of the menus and the scene flow: the flow's scene names, the UI camera, widget prefabs
// and child paths, sprite names and prefixes, clips and animation events, analytics keys and values, dialog and log
// texts, reward kinds and the account-name texts. Below the services' and the fight's headers, since their objects
// live in these scenes.
#pragma once

#include "game/names/NameEntry.h"
#include "game/names/SdkNames.h"
#include "game/names/SpriteNames.h"

namespace game::names {

// Rows go in the list below, one a line, each line ending in a backslash; comments inside the list are /* */ only.
#define MENU_NAMES(TEXT, SAME)                                                                                \
    /* The flow's scenes */                                                                                    \
    TEXT(MenuSceneName, "Menu", Scene, kNoPlace)                                                               \
    TEXT(FightSceneName, "Fight", Scene, kNoPlace)                                                             \
    /* The score results scene: the game flow's finish call is its next screen by its own name */               \
    TEXT(ResultsSceneName, "FinishFight", Scene, kNoPlace)                                                     \
    /* The menu screen: its controller's object, and the badge the services show by message */                 \
    TEXT(UiCameraName, "UiCamera", Object, MenuSceneName)                                                      \
    TEXT(ShowNotificationBadgeMessage, "ShowNotificationBadge", Method, "TavixGame.MenuScreen")

MENU_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kMenuNameTable, MENU_NAMES)

} // namespace game::names
