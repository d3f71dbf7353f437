// NamedObject: the abstract base of named assets, which keep their name as an ObjectNameString.
#pragma once

#include "object/Object.h"
#include "object/ObjectNameString.h"
#include "serialize/SerializeObject.h"

class NamedObject : public EditorExtension
{
    using Super = EditorExtension;

public:
    static constexpr int32_t kClassID = ClassIDs::NamedObject;

    NamedObject(MemoryLabel label, ObjectCreationMode mode);
    ~NamedObject() override;

    const char* GetName() const override { return m_Name.GetCharacters(); }
    // An equal name changes nothing; another one is stored under the object's own label.
    void SetName(const char* name) override;
    int32_t GetClassID() const override { return ClassIDs::NamedObject; }

    // Subclasses transfer this part first: the name.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

protected:
    ObjectNameString m_Name;
};
