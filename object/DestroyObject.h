// DestroyObject: checked immediate destruction of components, game object hierarchies and other objects, and the
// batch deletion of listed objects.
#pragma once

#include <cstdint>
#include <vector>

#include "core/LabeledArray.h"
#include "object/ObjectDefs.h"

class GameObject;
class Object;

// The objects of one batch, in deletion order. Sized from the preparation's count and grown when collection
// appends more (it visits the subtrees of objects being activated, which the count skips).
using DestroyList = LabeledArray<Object*>;

// Refusals are logged as errors and leave the object alive and unchanged. Null does nothing.
void DestroyObjectWithChecks(Object* object, bool skipDependencyCheck);
// The unchecked destruction of a game object, its components and all its descendants.
void DestroyGameObjectHierarchy(GameObject& gameObject);
// Marks every game object of the hierarchy as being destroyed and adds its objects to the count.
void PrepareHierarchyForDestroy(GameObject& gameObject, int32_t& inOutCount);
// Descendants first; each game object after its components.
void CollectHierarchyForDestroy(GameObject& gameObject, DestroyList& list);
// A persistent object is detached from its file first, so the file marks it destroyed.
void QueueForDestroy(Object* object, DestroyList& list);
// Unregisters and deletes every listed object under the object-table lock, then frees the list.
void DestroyQueuedObjects(DestroyList& list);
// Deletes those of the listed objects that are loaded; no messages, no deactivation, no detaching.
void DestroyObjectsByInstanceID(const InstanceID* instanceIDs, int32_t count);
// The checked destruction of the listed game objects, as a scene unload or the player's teardown does it: roots
// first (each takes its hierarchy along), then whatever of the list is left. Each is looked up by its ID when its
// turn comes, since an earlier destruction (or a callback it ran) may have taken it already.
void DestroyGameObjectsByInstanceID(const std::vector<InstanceID>& instanceIDs);
