// MenuNames: the fixed texts of the menus and the scene flow: the flow's scene names, the UI camera, widget prefabs
// and child paths, sprite names and prefixes, clips and animation events, analytics keys and values, dialog and log
// texts, reward kinds and the account-name texts.
#pragma once

#include "game/names/NameEntry.h"
#include "game/names/ServiceNames.h"

namespace game::names {

// Rows go in the list below, one a line, each line ending in a backslash; comments inside the list are /* */ only.
#define MENU_NAMES(TEXT, SAME)

MENU_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kMenuNameTable, MENU_NAMES)

} // namespace game::names
