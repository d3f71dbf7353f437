// IDCollectorFunctor: collects every object reachable from one object through strong references, loading them.
#include "object/IDCollectorFunctor.h"

#include "object/PPtr.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "serialize/TransferFlags.h"

// Walks the graph of strong references depth first: each object's remap pass calls back into
// GenerateInstanceID for its references, and the shared set stops the recursion at objects already
// seen.
InstanceID IDCollectorFunctor::GenerateInstanceID(InstanceID instanceID, uint32_t metaFlags)
{
    if ((metaFlags & kMetaStrongReference) == 0)
        return instanceID;
    Object* object = ResolveObjectRef(instanceID);
    // Inserting before the walk ends cycles: if A and B refer to each other, the way back to A
    // finds it present and returns.
    if (object == nullptr || !m_InstanceIDs->insert(instanceID).second)
        return instanceID;
    ReferenceRemapVisitor visitor(0, false);
    visitor.SetGenerateIDFunctor(this);
    object->SerializeRemap(visitor);
    return instanceID;
}

void CollectObjectDependencies(Object& object, std::set<InstanceID>& instanceIDs)
{
    IDCollectorFunctor collector(&instanceIDs);
    // The root needs the strong flag too, or the call would return at once. A root already in the
    // caller's set is not walked.
    collector.GenerateInstanceID(object.GetInstanceID(), kMetaStrongReference);
}
