// LightProbeGroup: the component that marks where a scene's light probes were placed. The baked probes live in the
// scene's LightProbes asset; at run time the group is an empty behaviour.
#include "render/LightProbeGroup.h"

#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

LightProbeGroup::LightProbeGroup(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    SetEnabledFromStorage(true);
}

LightProbeGroup::~LightProbeGroup() = default;

template <class TransferFunction>
void LightProbeGroup::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(LightProbeGroup)

void LightProbeGroup::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::LightProbeGroup, sizeof(LightProbeGroup),
                                     &ProduceObject<LightProbeGroup>);
}
