// Motion: the asset base of everything an animator state plays; it tells the controllers built on it of changes.
#pragma once

#include "core/NotifyList.h"
#include "object/NamedObject.h"

class Motion : public NamedObject
{
    using Super = NamedObject;

public:
    static constexpr int32_t kClassID = ClassIDs::Motion;

    Motion(MemoryLabel label, ObjectCreationMode mode);
    // Every dependant is unlinked.
    ~Motion() override;

    int32_t GetClassID() const override { return ClassIDs::Motion; }

    // Links the dependency list of a controller and this motion's dependants list to each other.
    virtual void AddDependant(NotifyList& dependencies);
    // The message reaches the owner of every linked entry, last first.
    void NotifyDependants(const MessageIdentifier& message);
    const NotifyList& GetDependants() const { return dependants; }

    // Only the NamedObject part is stored.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

protected:
    void UnlinkDependants() { NotifyList::Clear(dependants); }

private:
    NotifyList dependants;  // not stored
};
