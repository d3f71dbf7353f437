// AudioBehaviour: the abstract class's registration and the velocity mode its subclasses share.
#include "audio/AudioBehaviour.h"

#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"

namespace
{
bool HasRigidbodyInHierarchy(GameObject& gameObject)
{
    if (gameObject.FindComponentDerivedFrom(ClassIDs::Rigidbody) != nullptr)
        return true;
    Transform* transform = gameObject.FindTransform();
    // The object itself is already checked, so the walk starts at its parent. Without a transform
    // the loop doesn't run and the answer is false.
    for (Transform* parent = transform != nullptr ? transform->GetParent() : nullptr; parent != nullptr;
         parent = parent->GetParent())
    {
        GameObject* owner = parent->GetGameObjectPtr();
        // A parent without a game object is stepped over, and the walk goes on above it.
        if (owner != nullptr && owner->FindComponentDerivedFrom(ClassIDs::Rigidbody) != nullptr)
            return true;
    }
    return false;
}
} // namespace

int32_t AudioBehaviour::DecideVelocityUpdateMode()
{
    if (velocityUpdateMode == 0)
    {
        GameObject* owner = GetGameObjectPtr();
        // The answer is stored even when there is no game object yet: that gives 2, and attaching
        // a Rigidbody later doesn't change it.
        velocityUpdateMode = owner != nullptr && HasRigidbodyInHierarchy(*owner) ? 1 : 2;
    }
    return velocityUpdateMode;
}

void AudioBehaviour::RegisterClass()
{
    // Abstract: the table gives it no factory.
    ClassRegistry::AddClassFromTable(ClassIDs::AudioBehaviour, sizeof(AudioBehaviour), nullptr);
}
