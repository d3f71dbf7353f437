// AudioReverbZone: a spherical reverb environment placed at its transform: one 3D reverb of the audio kit with a
// minimum and a maximum distance, its environment one of the 27 presets or the zone's own stored values.
#pragma once

#include <cstdint>

#include "object/Behaviour.h"
#include "serialize/SerializeObject.h"

namespace audiokit
{
class Reverb;
struct ReverbProperties;
}

class AudioReverbZone final : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::AudioReverbZone;
    static constexpr int32_t kUserPreset = 27;

    AudioReverbZone(MemoryLabel label, ObjectCreationMode mode);
    // Releases the reverb and leaves the manager's list.
    ~AudioReverbZone() override;
    int32_t GetClassID() const override { return ClassIDs::AudioReverbZone; }

    // The Behaviour part, then every field below, four bytes each, in this order.
    DECLARE_OBJECT_SERIALIZE()
    // The Behaviour part, the preset's fields, then the environment to the kit.
    void OnAfterLoad(int32_t mode) override;
    void CheckConsistency() override;
    void Reset() override;
    // Every frame while listed: the reverb follows the transform.
    void Update() override;
    void AddToManager() override;
    void RemoveFromManager() override;

    static void RegisterClass();

    // Presets 0 to 26 give their table row; any other number the zone's own fields.
    audiokit::ReverbProperties GetProperties(int32_t preset) const;
    void LoadPresetFields();
    void PushProperties();
    // Makes the reverb when missing, switches it on, sends everything and updates the kit once.
    void Activate();
    void ReleaseReverb();
    audiokit::Reverb* GetReverb() const { return reverb; }

    BehaviourListNode listNode{this};

    float m_MinDistance = 10.0f;
    float m_MaxDistance = 15.0f;
    int32_t m_ReverbPreset = 1;
    int32_t m_Room = -1000;         // millibels
    int32_t m_RoomHF = -100;
    float m_DecayTime = 1.49f;      // seconds
    float m_DecayHFRatio = 0.83f;
    int32_t m_Reflections = -2602;
    float m_ReflectionsDelay = 0.007f;
    int32_t m_Reverb = 200;
    float m_ReverbDelay = 0.011f;
    float m_HFReference = 5000.0f;  // hertz
    float m_RoomRolloffFactor = 0.0f;
    float m_Diffusion = 100.0f;     // percent
    float m_Density = 100.0f;
    float m_LFReference = 250.0f;
    int32_t m_RoomLF = 0;

private:
    void SendPlace();

    audiokit::Reverb* reverb = nullptr;
};
