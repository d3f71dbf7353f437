// NamedObject: the abstract base of named assets, which keep their name as an ObjectNameString.
#include "object/NamedObject.h"

#include <cstring>

#include "object/ClassRegistry.h"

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

void NamedObject::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::NamedObject, sizeof(NamedObject), nullptr);
}
