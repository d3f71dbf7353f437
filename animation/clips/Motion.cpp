// Motion: the dependants list and the class's registration.
#include "animation/clips/Motion.h"

#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

// Keeps the list of controllers that depend on a motion and passes change messages to them; links
// are made in both directions and cut when the motion is destroyed.
Motion::Motion(MemoryLabel label, ObjectCreationMode mode) : NamedObject(label, mode), dependants(this)
{
}

Motion::~Motion()
{
    UnlinkDependants();
}

void Motion::AddDependant(NotifyList& dependencies)
{
    NotifyList::LinkMutual(dependencies, dependants);
}

void Motion::NotifyDependants(const MessageIdentifier& message)
{
    NotifyList::SendMessageToAll(dependants, message);
}

template <class TransferFunction>
void Motion::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

INSTANTIATE_OBJECT_TRANSFER(Motion)
IMPLEMENT_OBJECT_SERIALIZE(Motion)

void Motion::RegisterClass()
{
    // The null argument means no producer function is registered for this class.
    ClassRegistry::AddClassFromTable(ClassIDs::Motion, sizeof(Motion), nullptr);
}
