// AudioListener: the component that places the ears of the 3D sound scene: while enabled on an active game object
// it hands its transform to the kit's listener 0 once per frame or fixed step, with a velocity for doppler.
#pragma once

#include <cstdint>

#include "audio/AudioBehaviour.h"
#include "core/Vector3.h"
#include "serialize/SerializeObject.h"

class AudioListener : public AudioBehaviour
{
    using Super = AudioBehaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioListener;

    AudioListener(MemoryLabel label, ObjectCreationMode mode);
    // Leaves the manager's list when still in it.
    ~AudioListener() override;
    int32_t GetClassID() const override { return ClassIDs::AudioListener; }

    // The Behaviour part only.
    DECLARE_OBJECT_SERIALIZE()
    // Called by the audio manager for listed listeners; the velocity mode decides which of them sends.
    void Update() override;
    void FixedUpdate() override;
    // Enabled on an active game object: last position from the transform, then the front of the manager's list.
    void AddToManager() override;
    void RemoveFromManager() override;

    static void RegisterClass();
    // The "OnDidAddComponent" handler: filters added at run time join the listener's group.
    static void InitializeClass();

    // The listener's own filters join "FX_IgnoreVol"; they come with the effect filters.
    void ApplyFilters();
    // Before the kit closes: the filter components' units go (script filters keep theirs).
    void ReleaseFilterDSPs();
    void DoUpdate();
    Vector3f GetWorldPosition() const;

    BehaviourListNode listNode{this};

private:
    Vector3f lastPosition{0.0f, 0.0f, 0.0f};
};
