// GenericAnimationBinding: resolves a clip's hashed binding on a live hierarchy to the value it animates (a float
// or bool field, a script field holding an object, a game object's active state, or a custom binding), and reads
// and writes the bound values.
#pragma once

#include <cstdint>

#include "object/ObjectDefs.h"

class AnimationBindingCache;
class Transform;
struct BoundProperty;
struct GenericBinding;

// Field tables are kept from start-up to clean-up; both run from the engine's start-up table.
void InitializeAnimationBindingCache();
void CleanupAnimationBindingCache();
// Frees every script class's table (the script classes may be reloaded); native tables stay.
void ClearScriptFieldTables();
bool IsAnimationBindingCacheInitialized();
// Script field tables currently kept.
int32_t GetScriptFieldTableCount();

// The transform is the one at the binding's path. Answers the value type: 100002 float, 100001 bool, the class
// ID of the referenced class for an object reference, -1 when nothing was bound.
int32_t BindFloatCurve(const AnimationBindingCache& cache, const GenericBinding& binding, Transform& transform,
                       BoundProperty& bound);
int32_t BindObjectReferenceCurve(const AnimationBindingCache& cache, const GenericBinding& binding,
                                 Transform& transform, BoundProperty& bound);

float GetBoundFloatValue(const BoundProperty& bound);
// True when the stored value changed; writes through a custom binding or to an active state report no change.
bool SetBoundFloatValue(const BoundProperty& bound, float value);
InstanceID GetBoundObjectReferenceValue(const BoundProperty& bound);
bool SetBoundObjectReferenceValue(const BoundProperty& bound, InstanceID value);
