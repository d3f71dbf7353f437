// AudioBehaviour: the abstract class's registration and the hierarchy test its subclasses share.
#include "audio/AudioBehaviour.h"

#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"

void AudioBehaviour::RegisterClass()
{
    // Abstract: the table gives it no factory.
    ClassRegistry::AddClassFromTable(ClassIDs::AudioBehaviour, sizeof(AudioBehaviour), nullptr);
}

bool HasRigidbodyInHierarchy(GameObject& gameObject)
{
    if (gameObject.FindComponentDerivedFrom(ClassIDs::Rigidbody) != nullptr)
        return true;
    Transform* transform = gameObject.FindTransform();
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        if (owner != nullptr && owner->FindComponentDerivedFrom(ClassIDs::Rigidbody) != nullptr)
            return true;
    }
    return false;
}
