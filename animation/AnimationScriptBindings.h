// AnimationScriptBindings: the engine's side of the legacy animation script API, and the conversions from script
// objects to animation objects that other modules' bindings share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "scripting/ScriptingTypes.h"

class Animation;
class AnimationClip;

// Registers every internal call of the animation bindings file; the module hands it to the module table.
void RegisterAnimationScriptBindings();

// The clip of the instance ID: 0 gives null; the object in memory, else the one loaded from its file.
AnimationClip* DereferenceAnimationClip(int32_t instanceID);

// The engine object behind the script object, of exactly this class or one derived from it; null for null,
// instance ID 0, a destroyed object or another class. The throwing forms raise NullReferenceException with an
// empty message instead of giving null.
Animation* ScriptingObjectToAnimation(ScriptingObjectPtr object);
AnimationClip* ScriptingObjectToAnimationClip(ScriptingObjectPtr object);
Animation& ScriptingObjectToAnimationOrThrow(ScriptingObjectPtr object);
AnimationClip& ScriptingObjectToAnimationClipOrThrow(ScriptingObjectPtr object);

// Inserts the value at its place in the ascending vector when it is absent: the value's position, and whether it
// was inserted.
std::pair<size_t, bool> InsertIntoSortedIntSet(std::vector<int32_t>& set, int32_t value);
