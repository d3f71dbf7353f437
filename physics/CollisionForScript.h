// CollisionForScript: a queued collision record as the script-side Collision object, seen from the side its
// flipped byte names.
#pragma once

#include "scripting/ScriptingTypes.h"

struct CollisionRecord;

// Null when the scripting runtime or its Collision and ContactPoint classes are missing.
ScriptingObjectPtr ConvertCollisionForScript(const CollisionRecord& record);
