// AudioReverbZone: the zone's stored fields and clamps, its kit reverb's life, and what reaches the kit when.
#include "audio/AudioReverbZone.h"

#include <algorithm>

#include "audio/AudioKitCalls.h"
#include "audio/AudioManager.h"
#include "audio/ReverbPresets.h"
#include "core/Log.h"
#include "kits/audio/DSP.h"
#include "kits/audio/System.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "serialize/Transfer.h"

namespace
{
// Goes unchanged into each record that GetProperties builds from the zone's own fields.
constexpr uint32_t kUserReverbFlags = 831;
} // namespace

AudioReverbZone::AudioReverbZone(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode)
{
    // A new zone starts enabled, with preset 1's environment.
    SetEnabledFromStorage(true);
    LoadPresetFields();
}

// The manager is told even when the zone has already left through RemoveFromManager, so
// RemoveReverbZone has to accept a zone that is not in its list.
AudioReverbZone::~AudioReverbZone()
{
    ReleaseReverb();
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveReverbZone(*this);
}

// The order of these lines is the order of the stored data and differs from that of the kit's
// record: m_LFReference and m_RoomLF come last. A field moved or dropped here would shift the ones
// behind it.
template <class TransferFunction>
void AudioReverbZone::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_MinDistance);
    TRANSFER(m_MaxDistance);
    TRANSFER(m_ReverbPreset);
    TRANSFER(m_Room);
    TRANSFER(m_RoomHF);
    TRANSFER(m_DecayTime);
    TRANSFER(m_DecayHFRatio);
    TRANSFER(m_Reflections);
    TRANSFER(m_ReflectionsDelay);
    TRANSFER(m_Reverb);
    TRANSFER(m_ReverbDelay);
    TRANSFER(m_HFReference);
    TRANSFER(m_RoomRolloffFactor);
    TRANSFER(m_Diffusion);
    TRANSFER(m_Density);
    TRANSFER(m_LFReference);
    TRANSFER(m_RoomLF);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioReverbZone)

void AudioReverbZone::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::AudioReverbZone, sizeof(AudioReverbZone),
                                     &ProduceObject<AudioReverbZone>);
}

void AudioReverbZone::CheckConsistency()
{
    Super::CheckConsistency();
    // The minimum is settled first because the maximum is then raised to it: a stored pair of 20
    // and 15 becomes 20 and 20, and -5 and -8 become 0 and 0.
    m_MinDistance = std::max(m_MinDistance, 0.0f);
    m_MaxDistance = std::max(m_MaxDistance, m_MinDistance);
    m_Room = std::clamp(m_Room, -10000, 0);
    m_RoomHF = std::clamp(m_RoomHF, -10000, 0);
    m_DecayTime = std::clamp(m_DecayTime, 0.1f, 20.0f);
    m_DecayHFRatio = std::clamp(m_DecayHFRatio, 0.1f, 2.0f);
    m_Reflections = std::clamp(m_Reflections, -10000, 1000);
    m_ReflectionsDelay = std::clamp(m_ReflectionsDelay, 0.0f, 0.3f);
    m_Reverb = std::clamp(m_Reverb, -10000, 2000);
    m_ReverbDelay = std::clamp(m_ReverbDelay, 0.0f, 0.1f);
    m_HFReference = std::clamp(m_HFReference, 1000.0f, 20000.0f);
    m_RoomRolloffFactor = std::clamp(m_RoomRolloffFactor, 0.0f, 10.0f);
    m_Diffusion = std::clamp(m_Diffusion, 0.0f, 100.0f);
    m_Density = std::clamp(m_Density, 0.0f, 100.0f);
    m_LFReference = std::clamp(m_LFReference, 20.0f, 1000.0f);
    m_RoomLF = std::clamp(m_RoomLF, -10000, 0);
}

void AudioReverbZone::Reset()
{
    Super::Reset();
    m_MinDistance = 10.0f;
    m_MaxDistance = 15.0f;
    m_ReverbPreset = 1;
    LoadPresetFields();
}

audiokit::ReverbProperties AudioReverbZone::GetProperties(int32_t preset) const
{
    if (IsReverbPreset(preset))
        return GetReverbPreset(preset);
    // Reached for kUserPreset and any other number without a table row. Only values the zone
    // stores come from its fields; the environment number, the modulation, decayLFRatio and the
    // like have no field here and get fixed values.
    audiokit::ReverbProperties user;
    user.instance = 0;
    user.environment = -1;
    user.envDiffusion = 1.0f;
    user.room = m_Room;
    user.roomHF = m_RoomHF;
    user.roomLF = m_RoomLF;
    user.decayTime = m_DecayTime;
    user.decayHFRatio = m_DecayHFRatio;
    user.decayLFRatio = 1.0f;
    user.reflections = m_Reflections;
    user.reflectionsDelay = m_ReflectionsDelay;
    user.reverb = m_Reverb;
    user.reverbDelay = m_ReverbDelay;
    user.modulationTime = 0.25f;
    user.modulationDepth = 0.0f;
    user.hfReference = m_HFReference;
    user.lfReference = m_LFReference;
    user.diffusion = m_Diffusion;
    user.density = m_Density;
    user.flags = kUserReverbFlags;
    return user;
}

// A preset with a table row overwrites whatever was loaded or set in the fields, so the preset
// wins over stored values. For the user preset the record is made from these same fields, and
// copying it back changes only m_RoomRolloffFactor, which becomes 0.
void AudioReverbZone::LoadPresetFields()
{
    const audiokit::ReverbProperties record = GetProperties(m_ReverbPreset);
    m_Room = record.room;
    m_RoomHF = record.roomHF;
    m_RoomLF = record.roomLF;
    m_DecayTime = record.decayTime;
    m_DecayHFRatio = record.decayHFRatio;
    m_Reflections = record.reflections;
    m_ReflectionsDelay = record.reflectionsDelay;
    m_Reverb = record.reverb;
    m_ReverbDelay = record.reverbDelay;
    m_HFReference = record.hfReference;
    m_LFReference = record.lfReference;
    m_Diffusion = record.diffusion;
    m_Density = record.density;
    m_RoomRolloffFactor = 0.0f;
}

// Dereferences the reverb, so callers have to test it first. A zone without a game object or
// transform is placed at the origin.
void AudioReverbZone::SendPlace()
{
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    const Vector3f position = transform != nullptr ? transform->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
    const audiokit::Vector place{position.x, position.y, position.z};
    reverb->set3DAttributes(&place, m_MinDistance, m_MaxDistance);
}

// Without a reverb this does nothing and the values wait in the fields until Activate sends them.
void AudioReverbZone::PushProperties()
{
    if (reverb == nullptr)
        return;
    SendPlace();
    const audiokit::ReverbProperties record = GetProperties(m_ReverbPreset);
    reverb->setProperties(&record);
}

void AudioReverbZone::Activate()
{
    AudioManager* manager = GetAudioManager();
    if (manager == nullptr || !manager->IsKitRunning())
        return;
    // A reverb left over from an earlier activation is used again, since RemoveFromManager only
    // switches it off.
    if (reverb == nullptr)
    {
        const int result = AudioManager::GetKitCalls().CreateReverb(*manager->GetSystem(), &reverb);
        if (result != audiokit::kOk)
        {
            // Whatever the failed call left in the pointer is dropped, so that null stays the one
            // sign of a missing reverb, which the other methods test. PushProperties below then
            // returns at once.
            reverb = nullptr;
            ErrorString(AudioKitErrorText(result));
        }
    }
    if (reverb != nullptr)
        reverb->setActive(true);
    PushProperties();
    AudioManager::GetKitCalls().UpdateSystem(*manager->GetSystem());
}

// Clearing the pointer makes a second call harmless and lets a later Activate create a new reverb.
void AudioReverbZone::ReleaseReverb()
{
    if (reverb != nullptr)
        reverb->release();
    reverb = nullptr;
}

// The zone joins the list even when Activate could not make a reverb, for example because the kit
// is not running. Update then skips it until a later Activate succeeds.
void AudioReverbZone::AddToManager()
{
    Activate();
    if (AudioManager* manager = GetAudioManager())
        manager->AddReverbZone(*this);
}

void AudioReverbZone::RemoveFromManager()
{
    if (reverb != nullptr)
        reverb->setActive(false);
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveReverbZone(*this);
}

// Sends only the position and the distances; a changed environment value reaches the kit through
// PushProperties.
void AudioReverbZone::Update()
{
    if (reverb != nullptr)
        SendPlace();
}

// The fields are filled from the preset before they are pushed, so a zone whose reverb already
// exists takes on the loaded environment at once.
void AudioReverbZone::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    LoadPresetFields();
    PushProperties();
}
