// PreloadData: the asset list of a level.
#include "player/PreloadData.h"

#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

PreloadData::PreloadData(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

PreloadData::~PreloadData() = default;

template <class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // PreloadLevelOperation::Perform copies the instance IDs from this array in stored order and
    // hands that list to the persistent manager, so reordering entries changes the order in which
    // assets are requested.
    TRANSFER(m_Assets);
}

IMPLEMENT_OBJECT_SERIALIZE(PreloadData)

void PreloadData::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::PreloadData, sizeof(PreloadData), &ProduceObject<PreloadData>);
}
