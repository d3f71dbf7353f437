// AudioBehaviour: the abstract base of the audio components (source, listener, filters); it adds nothing to
// Behaviour but its class ID.
#pragma once

#include "object/Behaviour.h"

class AudioBehaviour : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioBehaviour;

    AudioBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}
    int32_t GetClassID() const override { return ClassIDs::AudioBehaviour; }

    static void RegisterClass();
};

// Whether the game object or any game object above it in the hierarchy has a Rigidbody: positional audio then
// follows the fixed steps.
class GameObject;
bool HasRigidbodyInHierarchy(GameObject& gameObject);
