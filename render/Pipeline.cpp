// Pipeline: a component with no fields of its own; scenes carry it and it stores only its component part.
#include "render/Pipeline.h"

#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

template <class TransferFunction>
void Pipeline::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(Pipeline)

void Pipeline::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Pipeline, sizeof(Pipeline), &ProduceObject<Pipeline>);
}
