// SdkNames: the fixed texts of the publisher SDK's script facade: its log lines and warnings, its literal defaults,
// the strict-key sequence and default common properties, and the settings keys and event names it shares with the
// SDK's native side (publisher_sdk/PelkTexts.h defines those too; a test holds the two equal).
#pragma once

#include "game/names/NameEntry.h"

namespace game::names {

// Rows go in the list below, one a line, each line ending in a backslash; comments inside the list are /* */ only.
#define SDK_NAMES(TEXT, SAME)

SDK_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kSdkNameTable, SDK_NAMES)

} // namespace game::names
