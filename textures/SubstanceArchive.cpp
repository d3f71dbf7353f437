// SubstanceArchive: the stored package bytes and the linked-data blocks kept for cloned materials.
#include "textures/SubstanceArchive.h"

#include <cstring>

#include "core/Log.h"
#include "core/MemoryManager.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"
#include "textures/StoredByteArray.h"
#include "textures/SubstanceSystem.h"

// Stores the package as serialized bytes and, beside it, two maps keyed by prototype name that
// hold the linked blocks and their sizes. SaveLinkedData fills both maps and FreeLinkedData
// empties both, so they have to change together. Pointers from GetLinkedData stay owned here and
// end with the archive.
SubstanceArchive::SubstanceArchive(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode)
{
}

SubstanceArchive::~SubstanceArchive()
{
    // The system is told while the linked blocks still exist, because they are freed right after.
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->ForgetArchive(*this);
    FreeLinkedData();
    pushedNames.clear();
    m_PackageData.FreeStorage();
}

void SubstanceArchive::RegisterClass()
{
    if (ClassRegistry::FindClass(ClassIDs::NamedObject) == nullptr)
        NamedObject::RegisterClass();
    ClassRegistry::AddClassFromTable(ClassIDs::SubstanceArchive, sizeof(SubstanceArchive),
                                     &ProduceObject<SubstanceArchive>);
}

template <class TransferFunction>
void SubstanceArchive::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TransferStoredByteArray(transfer, m_PackageData, "m_PackageData", &packageFromResourceFile);
}

IMPLEMENT_OBJECT_SERIALIZE(SubstanceArchive)

bool SubstanceArchive::SetPackageData(const uint8_t* bytes, uint32_t sizeBytes)
{
    return AssignStoredBytes(m_PackageData, bytes, sizeBytes);
}

bool SubstanceArchive::SaveLinkedData(const std::string& prototypeName, const uint8_t* data, uint32_t sizeBytes)
{
    // Without this check emplace would keep the old block, the new one would leak, and linkedSizes
    // would take the wrong size.
    if (linkedData.count(prototypeName) != 0)
    {
        WarningString("Trying to save linked substance data to a package that already has it");
        return false;
    }
    // Zero bytes still get a one-byte block, so the name has a non-null pointer and counts as
    // saved, with size 0.
    auto* block = static_cast<uint8_t*>(TAVIX_MALLOC_ALIGNED(kMemSubstance, sizeBytes != 0 ? sizeBytes : 1, 32));
    if (block == nullptr)
    {
        WarningString("Could not allocate memory for a Substance package linked data");
        return false;
    }
    if (sizeBytes != 0)
        memcpy(block, data, sizeBytes);
    linkedData.emplace(prototypeName, block);
    linkedSizes[prototypeName] = sizeBytes;
    return true;
}

bool SubstanceArchive::HasLinkedData(const std::string& prototypeName) const
{
    return linkedData.count(prototypeName) != 0;
}

const uint8_t* SubstanceArchive::GetLinkedData(const std::string& prototypeName) const
{
    const auto found = linkedData.find(prototypeName);
    return found != linkedData.end() ? found->second : nullptr;
}

// A result of 0 means an unknown name or an empty block; HasLinkedData tells them apart.
uint32_t SubstanceArchive::GetLinkedDataSize(const std::string& prototypeName) const
{
    const auto found = linkedSizes.find(prototypeName);
    return found != linkedSizes.end() ? found->second : 0;
}

void SubstanceArchive::FreeLinkedData()
{
    // The label must be the one SaveLinkedData allocated with.
    for (auto& [name, block] : linkedData)
        TAVIX_FREE(kMemSubstance, block);
    linkedData.clear();
    linkedSizes.clear();
}
