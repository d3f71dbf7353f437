// InstanceIDMapHints: hints to the instance-ID map ahead of a burst of new objects.
#pragma once

#include <cstdint>

// Under the object table's lock: starts loading the map's buckets of the next run-time IDs to be handed out, from
// the skip-th on, so that a burst of new objects (a copied hierarchy) does not wait on each one's bucket in turn.
void PrefetchNextInstanceIDEntries(int32_t skip, int32_t count);
