// AttackFrameTables: the player's attack frame tables read from their text resource: an attack element per attack
// type in type order, a frame element per animation frame.
#pragma once

#include "kits/ravlex/Array.h"

#include <cstdint>

namespace ravlex {
struct XmlNode;
}

namespace game {

struct AttackFrameTable;

inline constexpr int32_t kAttackTypeCount = 3;

// Three tables, one per attack type. A frame's first five attributes by position: x and y offsets (whole numbers),
// width, height, and the live flag (live when it equals TrueFlagText); comments between frames are skipped. Another
// number of attacks than three raises FormatException; a frame short of attributes or a number that does not parse
// raises too.
ravlex::ArrayOf<AttackFrameTable>* ReadAttackFrameTables(ravlex::XmlNode* root);
// One attack element's frames, read as above; raises as above for a frame it cannot read.
AttackFrameTable ReadAttackFrameTable(ravlex::XmlNode* attack);
// A table of no frames: its attack plays with the hit box off.
AttackFrameTable NewAttackFrameTable();

} // namespace game
