// IDCollectorFunctor: collects every object reachable from one object through strong references, loading them.
#pragma once

#include <set>

#include "serialize/GenerateIDFunctor.h"

class Object;

class IDCollectorFunctor : public GenerateIDFunctor
{
public:
    // The set records the result and stops cycles; it belongs to the caller.
    explicit IDCollectorFunctor(std::set<InstanceID>* instanceIDs) : m_InstanceIDs(instanceIDs) {}

    // Returns the ID unchanged. A strong reference (kMetaStrongReference) to an object not yet in the set is
    // resolved (loaded on demand), inserted, and its own references walked before this visit goes on.
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t metaFlags) override;

private:
    std::set<InstanceID>* m_InstanceIDs = nullptr;
};

// Depth-first: the object itself first, then everything it strongly references. IDs that resolve to no object
// are left out.
void CollectObjectDependencies(Object& object, std::set<InstanceID>& instanceIDs);
