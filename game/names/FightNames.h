// FightNames: the fixed texts of the fight: object, child and tag names, legacy and sprite clips and the animation
// events that call methods, sounds, pools and prefabs, the XML documents with their element and attribute names,
// the member names of the fight's enumerations, the direction words, level progress, mission and ability texts.
#pragma once

#include "game/names/MenuNames.h"
#include "game/names/NameEntry.h"
#include "game/names/ServiceNames.h"

namespace game::names {

// Rows go in the lists below, one a line, each line ending in a backslash; comments inside a list are /* */ only.
// [The boss, the player, units, hits, movement, pickups and the fight's phases]
#define FIGHT_NAMES_CORE(TEXT, SAME)

// [Level progress, missions, the frame tables and the abilities]
#define FIGHT_NAMES_PROGRESS(TEXT, SAME)

#define FIGHT_NAMES(TEXT, SAME) FIGHT_NAMES_CORE(TEXT, SAME) FIGHT_NAMES_PROGRESS(TEXT, SAME)
FIGHT_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kFightNameTable, FIGHT_NAMES)

} // namespace game::names
