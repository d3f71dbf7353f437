// RuntimeAnimatorController: clip dependencies, dependants and the class's registration.
#include "animation/controller/RuntimeAnimatorController.h"

#include "animation/clips/AnimationClip.h"
#include "object/ClassRegistry.h"
#include "serialize/Transfer.h"

// Holds the two link lists of a controller: its dependants, which receive its messages, and the
// clips it listens to. Both name this object as owner, and both are cleared on destruction.
RuntimeAnimatorController::RuntimeAnimatorController(MemoryLabel label, ObjectCreationMode mode)
    : NamedObject(label, mode), dependants(this), clipDependencies(this)
{
}

RuntimeAnimatorController::~RuntimeAnimatorController()
{
    NotifyList::Clear(clipDependencies);
    NotifyList::Clear(dependants);
}

void RuntimeAnimatorController::RegisterClipDependencies()
{
    // Clearing first drops links to clips no longer used and keeps a repeated call from linking
    // the same clip twice.
    NotifyList::Clear(clipDependencies);
    for (const PPtr<AnimationClip>& reference : GetDependencyClips())
    {
        // References that do not resolve are skipped, so an empty override adds no link.
        if (AnimationClip* clip = reference.Resolve())
            clip->AddDependant(clipDependencies);
    }
}

void RuntimeAnimatorController::NotifyDependants(const MessageIdentifier& message)
{
    NotifyList::SendMessageToAll(dependants, message);
}

template <class TransferFunction>
void RuntimeAnimatorController::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

INSTANTIATE_OBJECT_TRANSFER(RuntimeAnimatorController)
IMPLEMENT_OBJECT_SERIALIZE(RuntimeAnimatorController)

void RuntimeAnimatorController::RegisterClass()
{
    // The class has pure virtual methods and cannot be instantiated, so no producer is given.
    ClassRegistry::AddClassFromTable(ClassIDs::RuntimeAnimatorController, sizeof(RuntimeAnimatorController),
                                     nullptr);
}
