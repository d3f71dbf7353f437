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

protected:
    // Whether the 3D state goes to the kit in this kind of step. Decided at the first ask and kept for the life of
    // the component: fixed steps when the game object or one above it has a Rigidbody, else every frame.
    bool UpdatesEveryFrame() { return DecideVelocityUpdateMode() == 2; }
    bool UpdatesInFixedSteps() { return DecideVelocityUpdateMode() == 1; }

public:
    // 0 not decided yet, 1 fixed steps, 2 frames.
    int32_t GetVelocityUpdateMode() const { return velocityUpdateMode; }

private:
    int32_t DecideVelocityUpdateMode();

    int32_t velocityUpdateMode = 0;
};

