// Animation: the legacy animation component. Every listed clip is a state played by name; the component fades,
// queues and steps its states and fires their clips' events into the game object's scripts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation/legacy/LegacyBoundCurve.h"
#include "animation/legacy/LegacyAnimationManager.h"
#include "core/LabeledArray.h"
#include "object/Behaviour.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"

class AnimationClip;
class AnimationState;
class Renderer;
class Transform;

// Play modes; the bit of value 4 alone tells all layers from the own layer.
enum AnimationPlayMode : int32_t
{
    kPlayStopSameLayer = 0,
    kPlayQueued = 1,
    kPlayStopAll = 4,
};

// One entry of the queue: a clone waiting for the states of its layer to end.
struct QueuedAnimation
{
    int32_t playMode = 0;
    float fadeLength = 0.0f;           // seconds
    AnimationState* state = nullptr;   // the queued clone, owned by the state list
};

class Animation : public Behaviour
{
    using Super = Behaviour;

public:
    static constexpr int32_t kClassID = ClassIDs::Animation;
    static constexpr int32_t kMaxActiveStates = 32;
    // Dirty bits.
    static constexpr int32_t kDirtyRebind = 1;
    static constexpr int32_t kDirtyStateList = 2;

    Animation(MemoryLabel label, ObjectCreationMode mode);
    // Leaves the renderers and the manager, deletes every state.
    ~Animation() override;

    void OnAfterLoad(int32_t mode) override;
    int32_t GetClassID() const override { return ClassIDs::Animation; }
    DECLARE_OBJECT_SERIALIZE()
    // Code 1 does nothing; any other stops every state and drops the bindings.
    void Deactivate(int32_t operation) override;
    void AddToManager() override;
    void RemoveFromManager() override;

    // [States]
    void EnsureStates();
    AnimationState* GetState(const std::string& name);
    AnimationState* FindStateWithClip(const AnimationClip* clip);
    bool IsPlaying(const std::string& name);
    bool GetIsPlaying() const;
    int32_t GetStateCount();
    AnimationState* GetStateAt(int32_t index);

    // [Playing]
    // False, with the "could not be found" error, when no state has the name.
    bool Play(const std::string& name, int32_t playMode);
    bool PlayDefaultAnimation(int32_t playMode);
    void PlayState(AnimationState& state, int32_t playMode);
    void PlayWithFade(AnimationState& target, float fadeLength, int32_t playMode, bool dropQueued);
    AnimationState* QueueState(AnimationState* state, bool playNow, int32_t playMode, float fadeLength);
    void Blend(const std::string& name, float targetWeight, float fadeLength);
    void Stop();
    void RewindByName(const std::string& name);

    // [Stepping and culling]
    void StepTime(double now);
    // The sampling pass: rebinds when marked, blends the enabled states' curves into their targets, then tells
    // the top-most animated transforms.
    void SampleStates();
    void ValidateBoundTargets();
    void RebuildBindings();
    // Too many qualifying states for the per-binding masks: true.
    bool RefreshActiveStates();
    void BlendActiveStates();
    void BlendPerCurve();
    void NotifyAnimatedTransforms();
    int32_t GetActiveStateCount() const { return activeStateCount; }
    int32_t GetTransformChangeMask() const { return transformChangeMask; }
    const std::vector<InstanceID>& GetAnimatedTransforms() const { return animatedTransforms; }
    void SetVisible(bool visible);
    void RecomputeVisibility();
    void RegisterRenderers();
    void UnregisterRenderers();
    void OnRendererEvent(Object* renderer, int32_t eventKind);
    bool IsVisible() const { return visible; }
    bool IsInManagerList() const { return managerNode.IsInList(); }

    // [Stored fields]
    PPtr<AnimationClip> GetDefaultClip() const { return m_Animation; }
    void SetDefaultClip(PPtr<AnimationClip> clip) { m_Animation = clip; }
    const std::vector<PPtr<AnimationClip>>& GetClips() const { return m_Animations; }
    void SetClips(const std::vector<PPtr<AnimationClip>>& clips) { m_Animations = clips; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    void SetWrapMode(int32_t mode) { m_WrapMode = mode; }
    bool GetPlayAutomatically() const { return m_PlayAutomatically; }
    void SetPlayAutomatically(bool on) { m_PlayAutomatically = on; }
    bool GetAnimatePhysics() const { return m_AnimatePhysics; }
    void SetAnimatePhysics(bool on) { m_AnimatePhysics = on; }
    int32_t GetCullingType() const { return m_CullingType; }
    void SetCullingType(int32_t type) { m_CullingType = type; }

    int32_t GetDirtyFlags() const { return dirtyFlags; }
    const LabeledArray<LegacyBoundCurve>& GetBoundCurves() const { return boundCurves; }
    LabeledArray<LegacyBoundCurve>& GetBoundCurves() { return boundCurves; }
    // Higher layer first, then the name that compares greater byte-wise; a stable order otherwise.
    void SortStates();

    static void RegisterClass();
    // The states' clip hook, the manager and the old field names.
    static void InitializeClass();
    static void CleanupClass();

private:
    bool CheckLegacyClip(AnimationClip& clip);
    AnimationState* CloneForQueue(AnimationState* state);
    void ProcessQueue(bool& outMustSample);
    float QueueRemainingTime(int32_t playMode, int32_t layer) const;
    bool OwnsState(const AnimationState* state) const;
    void ReportNotFound(const std::string& name) const;
    void ReportNotAttached(const std::string& name) const;
    void ClearBindings();
    void DeleteStates();
    static void RendererEventCallback(void* userData, Object* sender, int32_t eventKind);

    PPtr<AnimationClip> m_Animation;
    std::vector<PPtr<AnimationClip>> m_Animations;
    int32_t m_WrapMode = 0;
    bool m_PlayAutomatically = true;
    bool m_AnimatePhysics = false;
    int32_t m_CullingType = 0;               // 0 always; 1 only while a renderer below is visible

    bool visible = false;
    std::vector<InstanceID> renderers;       // renderers carrying this component's event callback
    LabeledArray<LegacyBoundCurve> boundCurves;    // in the factory's label
    // The bound curves found alive at the last check, and the object unregistration count then: while neither
    // changes, no target can have gone.
    const LegacyBoundCurve* validatedCurves = nullptr;
    uint64_t validatedCurveCount = 0;
    uint64_t validatedUnregisterCount = 0;
    std::vector<AnimationState*> states;     // owned
    AnimationState* activeStates[kMaxActiveStates] = {};
    int32_t activeStateCount = 0;
    int32_t dirtyFlags = 0;
    std::vector<InstanceID> animatedTransforms;   // top-most animated transforms, looked up at each notification
    // The animated transforms as last found, every one of them, and the object unregistration count then
    // (UINT64_MAX: not all found since the list changed): while the count stays, none has gone.
    std::vector<Transform*> foundAnimatedTransforms;
    uint64_t animatedTransformsFoundAt = UINT64_MAX;
    int32_t transformChangeMask = 0;         // bit 0 position, bit 1 rotation, bit 3 scale
    AnimationManagerNode managerNode;
    std::vector<QueuedAnimation> queue;      // arrival order
    bool insideStep = false;                 // the state list keeps its order while a step walks it
};
