// PhysicsBindings: the physics internal calls for scripts, and the script array of a ray cast's hits.
#pragma once

#include "scripting/ScriptingTypes.h"

struct RaycastHit;
template <typename T>
class LabeledArray;

// Registers every physics internal call with the script runtime; the module's script-binding callback runs it before
// the runtime resolves any internal call.
void RegisterPhysicsBindings();
// A new script array of RaycastHit with one element per hit, each collider as its script object.
ScriptingArrayPtr RaycastHitsToScriptArray(const LabeledArray<RaycastHit>& hits);
