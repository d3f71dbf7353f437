// PursuitScript: the pursuit phase's document as its phase reads it by position: the default unit stat table and one
// level per pattern index.
#pragma once

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct XmlNode;
}

namespace game {

struct FollowConfig;
struct UnitStatTable;

struct PursuitLevel {
    int32_t levelId = 0;
    int32_t reservedNumber = 0;
    ravlex::List<FollowConfig>* follows = nullptr;
    float secondSpeed = 0;   // the strike's second part
    float strikeSpeed = 0;
    float recoverDelay = 0;  // seconds
    float energy = 0;
    int32_t clockSeconds = 0;
    float hitValue = 0;      // the strike target's hit value
    float extraValue = 0;
    float spawnPeriod = 0;   // seconds between the periodic spawner's spawns
};
static_assert(sizeof(PursuitLevel) == 48, "a pursuit level is 48 bytes");

struct PursuitScript : ravlex::Object {
    PursuitScript() = default;
    RAVLEX_STAMP_CONSTRUCTOR(PursuitScript, ravlex::Object)

    UnitStatTable* defaultTable = nullptr;
    ravlex::List<PursuitLevel>* levels = nullptr;

    // The document's root: child 0 the default table's kinds, child 1 the levels (id, recover delay, strike speed,
    // second speed, energy and clock by position, the hit and extra values by name; child 0 the follow elements,
    // child 1 the spawn period). What does not parse, or a missing child, raises.
    static PursuitScript* Read(ravlex::XmlNode* root);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::PursuitLevel)
RAVLEX_DECLARE_CLASS(game::PursuitScript)
