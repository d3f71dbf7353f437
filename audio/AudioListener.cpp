// AudioListener: joining and leaving the manager's list, the velocity mode and the per-step update of listener 0.
#include "audio/AudioListener.h"

#include "audio/AudioFilter.h"
#include "audio/AudioHooks.h"
#include "audio/AudioKitCalls.h"
#include "audio/AudioManager.h"
#include "core/Log.h"
#include "kits/audio/ChannelGroup.h"
#include "kits/audio/DSP.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/MessageDispatch.h"
#include "object/Transform.h"
#include "serialize/Transfer.h"

namespace
{
constexpr float kTinyLength = 0.00001f;

// The direction divided by its length, or zero when it is too short to have one.
Vector3f UnitOrZero(const Vector3f& direction)
{
    const float length = Magnitude(direction);
    return length > kTinyLength ? direction / length : Vector3f(0.0f, 0.0f, 0.0f);
}

void LogKitError(int result)
{
    if (result != audiokit::kOk)
        ErrorString(AudioKitErrorText(result));
}

void ListenerDidAddComponent(Object* receiver, int32_t, MessageData&)
{
    static_cast<AudioListener*>(receiver)->ApplyFilters();
}
} // namespace

AudioListener::AudioListener(MemoryLabel label, ObjectCreationMode mode) : AudioBehaviour(label, mode)
{
}

AudioListener::~AudioListener()
{
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveListener(*this);
}

template <class TransferFunction>
void AudioListener::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
}

IMPLEMENT_OBJECT_SERIALIZE(AudioListener)

void AudioListener::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::AudioListener, sizeof(AudioListener), &ProduceObject<AudioListener>);
}

void AudioListener::InitializeClass()
{
    RegisterMessageHandler(ClassIDs::AudioListener, kOnDidAddComponentMessage, &ListenerDidAddComponent,
                           ClassIDs::Component);
}

Vector3f AudioListener::GetWorldPosition() const
{
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    return transform != nullptr ? transform->GetWorldPosition() : Vector3f(0.0f, 0.0f, 0.0f);
}

void AudioListener::AddToManager()
{
    lastPosition = GetWorldPosition();
    if (AudioManager* manager = GetAudioManager())
        manager->AddListener(*this);
    ApplyFilters();
}

void AudioListener::RemoveFromManager()
{
    if (AudioManager* manager = GetAudioManager())
        manager->RemoveListener(*this);
}

void AudioListener::ApplyFilters()
{
    AudioManager* manager = GetAudioManager();
    GameObject* owner = GetGameObjectPtr();
    if (manager == nullptr || !manager->IsKitRunning() || owner == nullptr)
        return;
    audiokit::ChannelGroup* group = manager->GetChannelGroupFXIgnoreVolume();
    if (group == nullptr)
        return;
    std::vector<audiokit::DSP*> units;
    CollectFilterDSPs(owner, true, units);
    for (audiokit::DSP* unit : units)
    {
        // One chain at a time: the unit leaves a source's chain when this game object also carries that source.
        LogKitError(unit->remove());
        // addDSP puts it after the units added before it: the mix meets the filters in component order.
        LogKitError(group->addDSP(unit));
    }
}

void AudioListener::ReleaseFilterDSPs()
{
    for (AudioFilter* filter : GetAudioFilters(GetGameObjectPtr()))
        filter->ReleaseDSP();
}

void AudioListener::Update()
{
    if (UpdatesEveryFrame())
        DoUpdate();
}

void AudioListener::FixedUpdate()
{
    if (UpdatesInFixedSteps())
        DoUpdate();
}

void AudioListener::DoUpdate()
{
    GameObject* owner = GetGameObjectPtr();
    Transform* transform = owner != nullptr ? owner->FindTransform() : nullptr;
    if (transform == nullptr)
        return;
    const Vector3f position = transform->GetWorldPosition();
    // v = (p - last p) x 1 / the step's delta time.
    const Vector3f velocity = (position - lastPosition) * GetAudioInverseDeltaTime();
    const Vector3f forward = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 0.0f, 1.0f)));
    const Vector3f up = UnitOrZero(transform->TransformDirection(Vector3f(0.0f, 1.0f, 0.0f)));
    if (AudioManager* manager = GetAudioManager())
        manager->SetListenerAttributes(position, velocity, forward, up);
    lastPosition = position;
}
