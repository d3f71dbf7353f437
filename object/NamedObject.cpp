// NamedObject: the abstract base of named assets, which keep their name as an ObjectNameString.
#include "object/NamedObject.h"

#include <cstring>

#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
}

NamedObject::~NamedObject()
{
    m_Name.Release();
}

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(m_Name.GetCharacters(), name) == 0)
        return;
    m_Name.Assign(name, GetAllocationLabel());
}

template <class TransferFunction>
void NamedObject::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    std::string name = m_Name.GetCharacters();
    transfer.Transfer(name, "m_Name");
    // The empty name and the constant names stay shared; any other gets a block under the object's label.
    if constexpr (TransferFunction::kIsReading)
        m_Name.Assign(name.c_str(), GetAllocationLabel());
}

INSTANTIATE_OBJECT_TRANSFER(NamedObject)
IMPLEMENT_OBJECT_SERIALIZE(NamedObject)

void NamedObject::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::NamedObject, sizeof(NamedObject), nullptr);
}
