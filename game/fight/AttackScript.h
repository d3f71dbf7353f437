// AttackScript: the attack phase's document as its phase reads it by position: the default unit stat table, one
// level per pattern index and the attack groups with their steps.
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

struct AttackStep {
    int32_t kind = 0;   // an AttackKind
    int32_t param = 0;  // the attack level the placed units get; 0 when the step gives none
    int32_t move = 0;   // an AttackMove
};
static_assert(sizeof(AttackStep) == 12, "an attack step is 12 bytes");

struct AttackGroup {
    int32_t id = 0;     // the pattern index it belongs to; -1 for every pattern
    int32_t index = 0;  // its position in the group list
    ravlex::List<AttackStep>* steps = nullptr;
    bool prompted = false;     // shown as a combo prompt
    bool randomOrder = false;
    bool reservedFlag = false; // always false
    int32_t count = 0;         // steps performed by a random-order group; 0 otherwise
};

struct AttackLevel {
    int32_t levelId = 0;
    float stepPause = 0;   // seconds between the steps of a group
    float groupPause = 0;  // seconds after a group
    int32_t clockSeconds = 0;
    UnitStatTable* valueTable = nullptr;  // the default table itself when the level overrides nothing
    float energy = 0;
    int32_t reservedNumber = 0;
    ravlex::List<FollowConfig>* follows = nullptr;
    bool groupEndMark = false;
    bool cueEnabled = false;
    bool reservedFlag = false;
    float cueValue = 0;
    float spawnPeriod = 0;  // seconds between the periodic spawner's spawns
    int32_t reservedTail = 0;
};
static_assert(sizeof(AttackLevel) == 56, "an attack level is 56 bytes");

struct AttackScript : ravlex::Object {
    AttackScript() = default;
    RAVLEX_STAMP_CONSTRUCTOR(AttackScript, ravlex::Object)

    UnitStatTable* defaultTable = nullptr;
    ravlex::List<AttackLevel>* levels = nullptr;
    ravlex::List<AttackGroup>* groups = nullptr;

    // The document's root: child 0 the default table's kinds, child 1 (carrying the attack flag) the levels, child
    // 2 the groups. A number, boolean or enumeration name that does not parse, or a missing child, raises.
    static AttackScript* Read(ravlex::XmlNode* root);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::AttackStep)
RAVLEX_DECLARE_CLASS(game::AttackGroup)
RAVLEX_DECLARE_CLASS(game::AttackLevel)
RAVLEX_DECLARE_CLASS(game::AttackScript)
