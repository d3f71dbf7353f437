// Animation: the legacy animation component. Every listed clip is a state played by name; the component fades,
// queues and steps its states and fires their clips' events into the game object's scripts.
#include "animation/legacy/Animation.h"

#include <algorithm>
#include <limits>
#include <memory>

#include "animation/clips/AnimationClip.h"
#include "animation/legacy/AnimationPlayerHooks.h"
#include "animation/legacy/AnimationState.h"
#include "animation/legacy/LegacyCurveBinding.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/IntrusiveList.h"
#include "object/Transform.h"
#include "render/Renderer.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

namespace
{
// Turns the listed legacy clips into named states, steps them in time and writes their blended
// curves to the bound fields and transforms. Play, queue and blend requests set up weights, fades
// and queue entries. StepTime then advances the states, deletes those marked for destruction,
// starts queued ones that are due and samples. Sampling checks the targets, rebinds and re-sorts
// if dirtyFlags asks for it, blends, and notifies the animated transforms last. The state list
// owns the states, while the queue and the active list merely point into it. Writes can run
// handlers that destroy objects, so survivors are confirmed by instance ID.
constexpr const char* kAnimationLogFile = "Runtime/Animation/Animation";
constexpr int32_t kAnimationStoredVersion = 3;
constexpr float kInstantFade = 0.001f;
// The comparison is strict: a state whose weight has fallen to exactly 0.0001 is no longer
// sampled.
constexpr float kSampledWeight = 0.0001f;
// Tested in playMode. When the bit is clear, playing and queueing look only at states on the
// target's own layer.
constexpr int32_t kPlayAllLayersBit = 4;
// Activation, loading from a file and the wake-ups that follow it play the default clip; plain creation does not.
constexpr int32_t kAutoPlayLoadModes = 1 | 4 | 8;
// Per-step scratch up to this many bytes (alignment slack included) stays on the stack.
constexpr size_t kStackScratchBytes = 1999;
// With 8-byte pointers this is (1999 - 15) / 8 = 248 states; StepTime moves to the heap from 249
// on.
constexpr size_t kStackScratchStates = (kStackScratchBytes - 15) / sizeof(AnimationState*);

// Higher layers come first and, within a layer, names run in descending order: "walk" on layer 0
// precedes "idle" on layer 0, and both follow anything on layer 1. Equal states compare false both
// ways, as the sort requires.
bool StateSortsBefore(const AnimationState* left, const AnimationState* right)
{
    if (left->GetLayer() != right->GetLayer())
        return left->GetLayer() > right->GetLayer();
    return left->GetName().compare(right->GetName()) > 0;
}
} // namespace

Animation::Animation(MemoryLabel label, ObjectCreationMode mode)
    : Behaviour(label, mode), boundCurves(label)
{
    // The manager is handed just this node when linking, so the node has to lead back to its
    // component.
    managerNode.owner = this;
}

Animation::~Animation()
{
    // Renderers hold this component's raw address as callback data and the manager's list holds
    // its node, so both links are cut before anything is freed. The queue points at states and is
    // emptied without following those pointers.
    UnregisterRenderers();
    UnlinkListNode(managerNode);
    DeleteStates();
    queue.clear();
    if (!boundCurves.Empty())
        ClearBindings();
}

template <class TransferFunction>
void Animation::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The order of the transfers below is the stored layout, so moving a field changes the format.
    transfer.SetVersion(kAnimationStoredVersion);
    transfer.Transfer(m_Animation, "m_Animation", kMetaPlainField);
    transfer.Transfer(m_Animations, "m_Animations", kMetaPlainField);
    TRANSFER(m_WrapMode);
    transfer.Transfer(m_PlayAutomatically, "m_PlayAutomatically", kMetaPlainField);
    TRANSFER(m_AnimatePhysics);
    // The two flags before this can leave the stream between boundaries; reading and writing must
    // both pad here or m_CullingType lands at the wrong offset.
    transfer.Align();
    TRANSFER(m_CullingType);
    // Types 2 and 3 of older data are the visibility culling of type 1.
    if constexpr (TransferFunction::kIsReading)
        if (m_CullingType == 2 || m_CullingType == 3)
            m_CullingType = 1;
}

IMPLEMENT_OBJECT_SERIALIZE(Animation)

// [States]

bool Animation::CheckLegacyClip(AnimationClip& clip)
{
    if (clip.GetAnimationType() == AnimationClip::kLegacyType)
        return true;
    const std::string message = FormatString(
        "The AnimationClip '%s' used by the Animation component '%s' must be marked as Legacy.", clip.GetName(),
        GetName());
    // The entry carries the clip's instance ID, not the component's, because the clip is what has
    // to be changed.
    WriteLogEntry(message.c_str(), 0, kAnimationLogFile, __LINE__, kLogModeScriptWarning, clip.GetInstanceID(), 0);
    return false;
}

void Animation::EnsureStates()
{
    // States are built on first need, so functions that look one up call this first. A filled list
    // makes it a no-op; if every clip was rejected the list stays empty and the next call tries
    // again.
    if (!states.empty() || m_Animations.empty())
        return;
    states.reserve(m_Animations.size());
    const double now = GetAnimationCurTime();
    for (const PPtr<AnimationClip>& reference : m_Animations)
    {
        AnimationClip* clip = reference.Resolve();
        if (clip == nullptr || !CheckLegacyClip(*clip))
            continue;
        auto* state = new AnimationState();
        // The clip's own wrap mode wins and 0 defers to the component: clip 0 with component 2
        // gives 2, clip 1 with component 2 gives 1.
        const int32_t wrapMode = clip->GetWrapMode() != 0 ? clip->GetWrapMode() : m_WrapMode;
        state->Init(this, clip->GetName(), clip, wrapMode, false, now);
        states.push_back(state);
    }
    if (states.empty())
        return;
    dirtyFlags |= kDirtyStateList;
    SortStates();
    // Registering ends in SetVisible, which may link the component and step it immediately, so the
    // list has to be filled and sorted by now.
    if (m_CullingType == 1)
        RegisterRenderers();
    dirtyFlags |= kDirtyRebind;
    // AddToManager refuses a component without states, so this is the first point where it can be
    // linked. If RegisterRenderers has linked it already, the node is simply relinked.
    AddToManager();
}

void Animation::SortStates()
{
    // A stable sort keeps states of equal layer and name in their present order, so a lookup by
    // name does not switch between duplicates after a re-sort.
    std::stable_sort(states.begin(), states.end(), &StateSortsBefore);
}

AnimationState* Animation::GetState(const std::string& name)
{
    EnsureStates();
    // Among duplicate names the first in list order wins, which in a sorted list is the one on the
    // highest layer.
    for (AnimationState* state : states)
        if (state->GetName() == name)
            return state;
    return nullptr;
}

AnimationState* Animation::FindStateWithClip(const AnimationClip* clip)
{
    EnsureStates();
    for (AnimationState* state : states)
        if (state->GetClip() == clip)
            return state;
    return nullptr;
}

bool Animation::IsPlaying(const std::string& name)
{
    if (AnimationState* state = GetState(name); state != nullptr && state->IsEnabled())
        return true;
    // A queued clone has a name of its own, so it is matched through its parent: an enabled "run -
    // Queued Clone" makes "run" count as playing. A clone still waiting and not enabled does not
    // count.
    for (AnimationState* state : states)
        if (state->IsClone() && state->IsEnabled() && state->GetParentName() == name)
            return true;
    return false;
}

bool Animation::GetIsPlaying() const
{
    // Being const, this does not build the list; before the first build the answer is false.
    for (const AnimationState* state : states)
        if (state->IsEnabled())
            return true;
    return false;
}

int32_t Animation::GetStateCount()
{
    EnsureStates();
    return static_cast<int32_t>(states.size());
}

AnimationState* Animation::GetStateAt(int32_t index)
{
    // Indices follow the sorted order, so one is good only until a state is added or removed or
    // changes its place. Out of range gives null.
    EnsureStates();
    if (index < 0 || index >= static_cast<int32_t>(states.size()))
        return nullptr;
    return states[static_cast<size_t>(index)];
}

bool Animation::OwnsState(const AnimationState* state) const
{
    // Compares addresses without following the pointer, so it can be asked about a state of
    // another component.
    return state != nullptr && std::find(states.begin(), states.end(), state) != states.end();
}

void Animation::ReportNotFound(const std::string& name) const
{
    const std::string message = FormatString(
        "The animation state %s could not be played because it couldn't be found!\nPlease attach an animation clip "
        "with the name '%s' or call this function only for existing animations.",
        name.c_str(), name.c_str());
    WriteLogEntry(message.c_str(), 0, kAnimationLogFile, __LINE__, kLogModeError, GetInstanceID(), 0);
}

void Animation::ReportNotAttached(const std::string& name) const
{
    const std::string message = FormatString(
        "The animation state %s could not be played because it is not attached to the animation component!\nYou "
        "have to provide an animation state that is attached to the same animation component.",
        name.c_str());
    WriteLogEntry(message.c_str(), 0, kAnimationLogFile, __LINE__, kLogModeError, GetInstanceID(), 0);
}

// [Playing]

bool Animation::Play(const std::string& name, int32_t playMode)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        // Reported as the failure it is: nothing plays.
        ReportNotFound(name);
        return false;
    }
    // With a fade length of 0 the queued clone starts once no enabled state on its layer has time
    // left. Every other mode starts at once and discards the entries already queued for the layers
    // it affects.
    if (playMode == kPlayQueued)
        QueueState(state, false, kPlayStopSameLayer, 0.0f);
    else
        PlayWithFade(*state, 0.0f, playMode, true);
    return true;
}

bool Animation::PlayDefaultAnimation(int32_t playMode)
{
    AnimationClip* clip = m_Animation.Resolve();
    if (clip == nullptr)
        return false;
    // The match is by clip, not by name, and the lookup builds the list if needed, so this works
    // right after loading.
    AnimationState* state = FindStateWithClip(clip);
    if (state == nullptr)
    {
        WriteLogEntry("Default clip could not be found in attached animations list.", 0, kAnimationLogFile,
                      __LINE__, kLogModeLog, GetInstanceID(), 0);
        return false;
    }
    PlayState(*state, playMode);
    return true;
}

void Animation::PlayState(AnimationState& state, int32_t playMode)
{
    if (playMode == kPlayQueued)
        QueueState(&state, false, kPlayStopSameLayer, 0.0f);
    else
        PlayWithFade(state, 0.0f, playMode, true);
}

void Animation::PlayWithFade(AnimationState& target, float fadeLength, int32_t playMode, bool dropQueued)
{
    const bool instant = fadeLength <= kInstantFade;
    const bool allLayers = (playMode & kPlayAllLayersBit) != 0;
    // One pass moves the whole group: the target goes to weight 1 and the others in scope to 0, at
    // once or over fadeLength. With a fade of 0.3 both sides change over the same 0.3 seconds,
    // which makes the crossfade.
    for (AnimationState* state : states)
    {
        if (!allLayers && state->GetLayer() != target.GetLayer())
            continue;
        if (state == &target)
        {
            state->SetEnabled(true);
            if (instant)
                state->SetWeight(1.0f, false);
            else
                state->FadeTo(1.0f, fadeLength, false);
            state->SetFadeLength(fadeLength);
        }
        else if (instant)
        {
            state->Stop();
            state->SetWeight(0.0f, false);
        }
        else
        {
            state->FadeTo(0.0f, fadeLength, true);
        }
    }
    if (dropQueued)
    {
        // Erasing moves the next entry into slot i, so the index advances only past entries that
        // are kept.
        for (size_t i = 0; i < queue.size();)
        {
            AnimationState* clone = queue[i].state;
            if (!allLayers && clone->GetLayer() != target.GetLayer())
            {
                ++i;
                continue;
            }
            // The clone is marked instead of deleted because StepTime may be walking the state
            // list; StepTime deletes it when it reaches it. Its queue entry goes right away, so
            // ProcessQueue cannot start it in the meantime.
            clone->Stop();
            clone->SetAutoDestroy(true);
            clone->MarkForDestroy();
            queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The loop above never meets a state of another component, so such a target has not been
    // enabled.
    if (!OwnsState(&target))
        ReportNotAttached(target.GetName());
}

AnimationState* Animation::CloneForQueue(AnimationState* source)
{
    if (!OwnsState(source))
        return nullptr;
    // The clone has its own time and weight, so a clip can be queued behind itself while the
    // source is still playing.
    auto* clone = new AnimationState();
    // The suffix keeps GetState returning the source when asked for the original name; IsPlaying
    // finds the clone through the parent name set below.
    clone->Init(this, source->GetName() + " - Queued Clone", source->GetClip(), source->GetWrapMode(), true,
                GetAnimationCurTime());
    clone->SetLayer(source->GetLayer());
    clone->SetParentName(source->GetName());
    // Both states have the same clip, so the source's curve slots fit the clone as they are.
    clone->ShareCurveTable(*source);
    // The shared table needs no rebind; only the list changed.
    clone->TakeOwnerDirtyFlags();
    states.push_back(clone);
    dirtyFlags |= kDirtyStateList;
    // During a step StepTime is walking the list by index, and sorting under it would skip or
    // repeat states. The clone stays at the end and the dirty flag makes the step sort afterwards.
    if (!insideStep)
        SortStates();
    return clone;
}

// Gives back the clone, which the state list owns: once marked for destruction it is deleted by a
// later step, so callers must not keep the pointer. Null means the state was null or not in this
// component's list.
AnimationState* Animation::QueueState(AnimationState* state, bool playNow, int32_t playMode, float fadeLength)
{
    AnimationState* clone = CloneForQueue(state);
    if (clone == nullptr)
    {
        ReportNotAttached(state != nullptr ? state->GetName() : std::string());
        return nullptr;
    }
    clone->SetAutoDestroy(true);
    // Playing now discards other queued entries in scope. Otherwise the entry keeps its mode and
    // fade length until ProcessQueue finds it due.
    if (playNow)
        PlayWithFade(*clone, fadeLength, playMode, true);
    else
        queue.push_back(QueuedAnimation{playMode, fadeLength, clone});
    return clone;
}

void Animation::Blend(const std::string& name, float targetWeight, float fadeLength)
{
    AnimationState* state = GetState(name);
    if (state == nullptr)
    {
        ReportNotFound(name);
        return;
    }
    // Only the named state is touched; unlike PlayWithFade, the others keep their weights and go
    // on playing beside it.
    state->SetEnabled(true);
    state->FadeTo(targetWeight, fadeLength, false);
    state->SetFadeLength(fadeLength);
}

void Animation::Stop()
{
    for (AnimationState* state : states)
        state->Stop();
    // With no state enabled the remaining time is 0, so any entry left here would start at the
    // next step.
    queue.clear();
}

void Animation::RewindByName(const std::string& name)
{
    // An unbuilt list has nothing to rewind, so the lookup below is not allowed to build one.
    if (states.empty())
        return;
    if (AnimationState* state = GetState(name))
        state->SetTime(0.0);
}

// [Stepping]

float Animation::QueueRemainingTime(int32_t playMode, int32_t layer) const
{
    const bool allLayers = (playMode & kPlayAllLayersBit) != 0;
    // Starting from 0 keeps the result from going negative: a state past its end, or no enabled
    // state at all, counts as no time left.
    float remaining = 0.0f;
    for (const AnimationState* state : states)
    {
        if (!state->IsEnabled() || (!allLayers && state->GetLayer() != layer))
            continue;
        const int32_t mode = state->GetWrapMode();
        // A play-once state with range end 2.0 at time 1.5 has 0.5 left. Other wrap modes have no
        // end, so a looping state holds the queue back for as long as it is enabled.
        const float left = mode == kWrapDefault || mode == kWrapOnce
                               ? state->GetRangeEnd() - static_cast<float>(state->GetTime())
                               : std::numeric_limits<float>::infinity();
        remaining = std::max(remaining, left);
    }
    return remaining;
}

void Animation::ProcessQueue(bool& outMustSample)
{
    for (size_t i = 0; i < queue.size();)
    {
        const QueuedAnimation entry = queue[i];
        // An entry starts early enough to overlap the end of what is playing: with a fade length
        // of 0.3 it waits at 0.5 left and starts at 0.25. Its clone is enabled at once, so the
        // next entry on that layer measures the clone's time too.
        if (QueueRemainingTime(entry.playMode, entry.state->GetLayer()) > entry.fadeLength)
        {
            ++i;
            continue;
        }
        queue.erase(queue.begin() + static_cast<std::ptrdiff_t>(i));
        // The last argument is false because true would throw away the entries still waiting
        // behind this one.
        PlayWithFade(*entry.state, entry.fadeLength, entry.playMode, false);
        outMustSample = true;
    }
}

void Animation::StepTime(double now)
{
    // A step can be entered again, for example through SetVisible. Only the outermost call clears
    // the flag, so sorting stays blocked until the outer walk is over.
    const bool outerStep = !insideStep;
    insideStep = true;
    AnimationState* stackStopped[kStackScratchStates];
    std::vector<AnimationState*> heapStopped;
    AnimationState** justStopped = stackStopped;
    size_t stoppedCapacity = kStackScratchStates;
    if (states.size() > kStackScratchStates)
    {
        heapStopped.resize(states.size());
        justStopped = heapStopped.data();
        stoppedCapacity = heapStopped.size();
    }
    size_t stoppedCount = 0;
    bool mustSample = false;
    // The size is read on every turn because clones may be appended during the walk; they go to
    // the end and are stepped too.
    for (size_t i = 0; i < states.size();)
    {
        AnimationState* state = states[i];
        // A true result from Update lists the state for a final sample. States marked for
        // destruction are left out, since they are deleted below and the list would keep a dead
        // pointer. The capacity test covers a state list that has grown since the scratch was
        // sized.
        if (state->IsEnabled() && state->Update(now) && !state->IsMarkedForDestroy() &&
            stoppedCount < stoppedCapacity)
            justStopped[stoppedCount++] = state;
        if (state->GetClip() != nullptr && state->IsEnabled() && state->GetWeight() > kSampledWeight)
            mustSample = true;
        // Taken before the state may be deleted below; otherwise its request for a rebind or
        // re-sort would be lost.
        dirtyFlags |= state->TakeOwnerDirtyFlags();
        if (!state->IsMarkedForDestroy())
        {
            ++i;
            continue;
        }
        // Entries for this state must go before it is deleted, as ProcessQueue follows their
        // pointers.
        queue.erase(std::remove_if(queue.begin(), queue.end(),
                                   [state](const QueuedAnimation& entry) { return entry.state == state; }),
                    queue.end());
        states.erase(states.begin() + static_cast<std::ptrdiff_t>(i));
        delete state;
        dirtyFlags |= kDirtyStateList;
        // activeStates may still hold the deleted address, and a new state could be allocated
        // there and pass for the old one. A count of 0 forces the comparison to fail once any
        // state is active.
        activeStateCount = 0;
    }
    // Runs after the states have advanced, so the remaining times are those of this step.
    ProcessQueue(mustSample);
    // States that ended in this step take part in one more sampling, so their last pose gets
    // written. Setting mustSample for them makes sure the matching EndFinalSample loop is reached.
    for (size_t i = 0; i < stoppedCount; ++i)
        justStopped[i]->BeginFinalSample();
    if (stoppedCount != 0)
        mustSample = true;
    // The flag stays set here: SampleStates clears it and resets the active states along with it.
    if ((dirtyFlags & kDirtyStateList) != 0)
        SortStates();
    if (mustSample)
    {
        SampleStates();
        for (size_t i = 0; i < stoppedCount; ++i)
            justStopped[i]->EndFinalSample();
    }
    if (outerStep)
        insideStep = false;
}

// [Sampling]

namespace
{
// Scratch of count elements: on the stack up to the per-step limit, else on the heap.
template <class T>
struct Scratch
{
    // The limit is in bytes, so the count depends on the element: 496 floats, or 1984 one-byte
    // bools.
    static constexpr size_t kStackCount = (kStackScratchBytes - 15) / sizeof(T);
    T stack[kStackCount];
    std::unique_ptr<T[]> heap;
    T* data = stack;

    explicit Scratch(size_t count)
    {
        if (count > kStackCount)
        {
            // Heap elements start at zero but the stack array is uninitialised, so users must fill
            // an element before reading it.
            heap.reset(new T[count]());
            data = heap.get();
        }
    }
};

// Float and bool fields get their owner's after-load step once the writes to that owner are done; a handler run
// by a write may destroy any target, so once one has run the targets are checked before they are written.
// Every target is alive when the writes begin (the sampling checked them): while no object has been
// unregistered since, none is looked up.
struct FieldWriteTracker
{
    InstanceID pendingID = 0;
    Object* pending = nullptr;
    bool handlersRan = false;
    uint64_t unregisterCountAtStart = GetObjectUnregisterCount();

    bool NothingDestroyed() const { return GetObjectUnregisterCount() == unregisterCountAtStart; }
    bool TargetAlive(const LegacyBoundCurve& bound) const
    {
        // The tests run from cheap to costly, and the lookup happens only if a handler ran and
        // something was unregistered. Comparing the found address with the stored one also rejects
        // an ID that now belongs to another object.
        return !handlersRan || NothingDestroyed() || FindLoadedObject(bound.targetInstanceID) == bound.targetObject;
    }
    // Whether the component doing the writes is still there.
    bool OwnerAlive(InstanceID ownerID, const Object* owner) const
    {
        return !handlersRan || NothingDestroyed() || FindLoadedObject(ownerID) == owner;
    }
    void Flush()
    {
        // An earlier handler may have destroyed the pending object, hence the check. Mode 0 has
        // none of the auto-play bits, so an Animation reached this way does not start its default
        // clip.
        if (pending != nullptr && (NothingDestroyed() || FindLoadedObject(pendingID) == pending))
            pending->OnAfterLoad(0);
        pending = nullptr;
        pendingID = 0;
        handlersRan = true;
    }
    void Wrote(const LegacyBoundCurve& bound)
    {
        const int32_t kind = bound.type & 0xF;
        // Changing the active state can run handlers on the spot, so from here on the targets have
        // to be checked.
        if (kind == kBoundActive)
            handlersRan = true;
        if (kind != kBoundFloat && kind != kBoundBool)
            return;
        // Successive writes to one object share a single after-load step. For curves A.x, A.y,
        // B.z, object A is finished when B.z has been written and B at the closing Flush.
        if (pending != nullptr && pending != bound.targetObject)
            Flush();
        pending = bound.targetObject;
        pendingID = bound.targetInstanceID;
    }
};

// The weighted sum of the states' curves for one binding, written to its target.
void WriteBlended(const LegacyBoundCurve& bound, int32_t index, AnimationState* const* states, const float* weights,
                  int32_t count, FieldWriteTracker& tracker)
{
    if (!tracker.TargetAlive(bound))
        return;
    // The low four bits of the type select the kind, and the kind decides which curve class the
    // table entry is cast to.
    const int32_t kind = bound.type & 0xF;
    if (kind == kBoundPosition || kind == kBoundScale)
    {
        // Weights are used as given, without normalising: x = 2 at weight 0.25 and x = 4 at 0.75
        // give 0.5 + 3 = 3.5.
        Vector3f sum(0.0f, 0.0f, 0.0f);
        for (int32_t k = 0; k < count; ++k)
        {
            auto* curve = static_cast<AnimationCurveVec3*>(const_cast<void*>(states[k]->GetCurveTable()[index]));
            sum = sum + curve->EvaluateClamp(states[k]->GetWrappedTime()) * weights[k];
        }
        *static_cast<Vector3f*>(bound.target) = sum;
        auto* transform = static_cast<Transform*>(bound.targetObject);
        // Here the transform only brings its own data up to date; change notifications wait for
        // NotifyAnimatedTransforms, after all curves are written.
        if (kind == kBoundScale)
            transform->UpdateScaleKind();
        else
            transform->MarkLocalValuesWritten();
        return;
    }
    if (kind == kBoundRotation)
    {
        // The sum starts at zero, so the dot product with the first rotation is 0 and that one
        // keeps its sign; later ones are aligned to it.
        Quaternionf sum(0.0f, 0.0f, 0.0f, 0.0f);
        for (int32_t k = 0; k < count; ++k)
        {
            auto* curve = static_cast<AnimationCurveQuat*>(const_cast<void*>(states[k]->GetCurveTable()[index]));
            Quaternionf q = curve->EvaluateClamp(states[k]->GetWrappedTime());
            // q and -q are one orientation: take the one on the sum's side.
            if (Dot(q, sum) < 0.0f)
                q = q * -1.0f;
            sum = sum + q * weights[k];
        }
        // Dividing by the length makes the result a unit rotation whatever the weights add up to:
        // a single state at weight 0.5 gives its full rotation. A sum that nearly cancels out has
        // no usable direction and becomes the identity.
        const float length = Magnitude(sum);
        *static_cast<Quaternionf*>(bound.target) = length < 0.00001f ? Quaternionf::Identity() : sum / length;
        static_cast<Transform*>(bound.targetObject)->MarkLocalValuesWritten();
        return;
    }
    float value = 0.0f;
    for (int32_t k = 0; k < count; ++k)
    {
        auto* curve = static_cast<AnimationCurve*>(const_cast<void*>(states[k]->GetCurveTable()[index]));
        value += curve->EvaluateClamp(states[k]->GetWrappedTime()) * weights[k];
    }
    ApplyFloatValue(bound, value);
    tracker.Wrote(bound);
}

bool StateQualifies(const AnimationState& state)
{
    // The same three conditions make StepTime ask for sampling, so the two must be changed
    // together.
    return state.GetClip() != nullptr && state.IsEnabled() && state.GetWeight() > kSampledWeight;
}
} // namespace

void Animation::SampleStates()
{
    // This comes first because it may find a destroyed target, empty the bindings and set the
    // rebind flag that the next test acts on.
    ValidateBoundTargets();
    if ((dirtyFlags & kDirtyRebind) != 0)
        RebuildBindings();
    if ((dirtyFlags & kDirtyStateList) != 0)
    {
        SortStates();
        dirtyFlags &= ~kDirtyStateList;
        // The bits in stateMask follow list order, so a new order makes the stored masks
        // meaningless.
        activeStateCount = 0;
    }
    if (boundCurves.Empty())
        return;
    // Read before the writes, as the component may be gone when the ID is needed.
    const InstanceID self = GetInstanceID();
    // True means more states qualify than a mask can track, so the weights are worked out curve by
    // curve.
    if (RefreshActiveStates())
        BlendPerCurve();
    else if (activeStateCount > 0)
        BlendActiveStates();
    // Handlers run by the writes may have destroyed this component.
    if (FindLoadedObject(self) != this)
        return;
    NotifyAnimatedTransforms();
}

void Animation::ValidateBoundTargets()
{
    const uint64_t unregistered = GetObjectUnregisterCount();
    // If the array is the same and nothing has been unregistered since the last check, every
    // target is still alive and the walk is skipped. This is what keeps the check cheap for each
    // sample.
    if (validatedCurves == boundCurves.Data() && validatedCurveCount == boundCurves.Size() &&
        validatedUnregisterCount == unregistered && validatedCurves != nullptr)
        return;
    // A target just found alive is not looked up again for the next curve.
    InstanceID aliveID = 0;
    const Object* alive = nullptr;
    for (const LegacyBoundCurve& bound : boundCurves)
    {
        if (aliveID != 0 && bound.targetInstanceID == aliveID && bound.targetObject == alive)
            continue;
        if (FindLoadedObject(bound.targetInstanceID) == bound.targetObject)
        {
            aliveID = bound.targetInstanceID;
            alive = bound.targetObject;
            continue;
        }
        // One dead target drops all bindings, because the slot numbers are shared by every state's
        // table and a single entry cannot be removed alone.
        boundCurves.ResizeDown(0);
        dirtyFlags |= kDirtyRebind;
        validatedCurves = nullptr;
        return;
    }
    validatedCurves = boundCurves.Data();
    validatedCurveCount = boundCurves.Size();
    validatedUnregisterCount = unregistered;
}

void Animation::RebuildBindings()
{
    CurveIDSet set;
    GameObject* owner = GetGameObjectPtr();
    Transform* root = owner != nullptr ? owner->FindTransform() : nullptr;
    if (root != nullptr)
    {
        // The IDs of all clips are gathered first, because the set fixes the slot numbers. Binding
        // then fills one entry per slot, and each state's table is laid out by the same numbers,
        // so index i means the same field everywhere.
        for (AnimationState* state : states)
            if (AnimationClip* clip = state->GetClip())
                AddClipCurveIDs(set, *clip);
        BindAllCurves(set, *root, boundCurves, animatedTransforms, transformChangeMask);
        animatedTransformsFoundAt = UINT64_MAX;
        for (AnimationState* state : states)
            AssignStateCurves(set, *state);
    }
    else
    {
        // Without a root transform nothing can be bound, and emptying the lists keeps old target
        // pointers from being written through.
        boundCurves.ResizeDown(0);
        animatedTransforms.clear();
        animatedTransformsFoundAt = UINT64_MAX;
        transformChangeMask = 0;
    }
    // The new entries have no state masks yet; a count of 0 makes RefreshActiveStates compute
    // them.
    activeStateCount = 0;
    dirtyFlags &= ~kDirtyRebind;
}

bool Animation::RefreshActiveStates()
{
    AnimationState* found[kMaxActiveStates];
    int32_t count = 0;
    bool tooMany = false;
    for (AnimationState* state : states)
    {
        if (!StateQualifies(*state))
            continue;
        // Reached only when a further qualifying state turns up with the array full, so exactly
        // kMaxActiveStates still takes the mask path.
        if (count == kMaxActiveStates)
        {
            tooMany = true;
            break;
        }
        found[count++] = state;
    }
    if (tooMany)
    {
        activeStateCount = 0;
        return true;
    }
    // The usual case from step to step: the same states in the same order, so the masks in
    // boundCurves still hold.
    if (count == activeStateCount && std::equal(found, found + count, activeStates))
        return false;
    std::copy(found, found + count, activeStates);
    activeStateCount = count;
    for (LegacyBoundCurve& bound : boundCurves)
    {
        const auto index = static_cast<size_t>(&bound - boundCurves.begin());
        int32_t mask = 0;
        // Bit k says that active state k has this curve: if states 0 and 2 have it, the mask is 1
        // + 4 = 5. A state without a table sets no bit.
        for (int32_t k = 0; k < count; ++k)
            if (activeStates[k]->GetCurveTable() != nullptr && activeStates[k]->GetCurveTable()[index] != nullptr)
                mask |= static_cast<int32_t>(1u << k);
        bound.stateMask = mask;
    }
    return false;
}

void Animation::BlendActiveStates()
{
    int32_t layers[kMaxActiveStates];
    float weights[kMaxActiveStates];
    bool counted[kMaxActiveStates];
    float blended[kMaxActiveStates];
    for (int32_t k = 0; k < activeStateCount; ++k)
    {
        // Layers and weights are read once, so a handler that changes them midway cannot mix two
        // blends in one sample.
        layers[k] = activeStates[k]->GetLayer();
        weights[k] = activeStates[k]->GetWeight();
    }
    AnimationState* contributors[kMaxActiveStates];
    float contributorWeights[kMaxActiveStates];
    const InstanceID self = GetInstanceID();
    FieldWriteTracker tracker;
    bool haveWeights = false;
    int32_t weightsMask = 0;
    for (uint64_t index = 0; index < boundCurves.Size(); ++index)
    {
        // A copy, since a handler run by the write may rebind and replace the array.
        const LegacyBoundCurve bound = boundCurves[index];
        if (bound.stateMask == 0 || bound.type == kBoundNone)
            continue;
        // Layer weights depend only on which states have the curve, so neighbouring curves with
        // the same mask reuse them. haveWeights covers the first curve, when weightsMask means
        // nothing yet.
        if (!haveWeights || bound.stateMask != weightsMask)
        {
            for (int32_t k = 0; k < activeStateCount; ++k)
                counted[k] = (bound.stateMask & (1 << k)) != 0;
            CalculateLayerWeights(layers, weights, counted, activeStateCount, blended);
            weightsMask = bound.stateMask;
            haveWeights = true;
        }
        int32_t count = 0;
        for (int32_t k = 0; k < activeStateCount; ++k)
            if (counted[k])
            {
                contributors[count] = activeStates[k];
                contributorWeights[count++] = blended[k];
            }
        WriteBlended(bound, static_cast<int32_t>(index), contributors, contributorWeights, count, tracker);
        // If a handler destroyed this component, no member may be touched any more, boundCurves
        // included.
        if (!tracker.OwnerAlive(self, this))
            return;
    }
    // The last written object has no successor to trigger its after-load step, so it is finished
    // here.
    tracker.Flush();
}

void Animation::BlendPerCurve()
{
    const size_t stateCount = states.size();
    // The scratch is sized for all states, as this path has no upper limit on how many contribute.
    Scratch<int32_t> layers(stateCount);
    Scratch<float> weights(stateCount);
    Scratch<bool> counted(stateCount);
    Scratch<float> blended(stateCount);
    Scratch<AnimationState*> contributors(stateCount);
    Scratch<float> contributorWeights(stateCount);
    for (size_t i = 0; i < stateCount; ++i)
    {
        layers.data[i] = states[i]->GetLayer();
        weights.data[i] = states[i]->GetWeight();
    }
    const InstanceID self = GetInstanceID();
    FieldWriteTracker tracker;
    for (uint64_t index = 0; index < boundCurves.Size(); ++index)
    {
        const LegacyBoundCurve bound = boundCurves[index];
        if (bound.type == kBoundNone)
            continue;
        for (size_t i = 0; i < stateCount; ++i)
        {
            const StateCurveEntry* table = states[i]->GetCurveTable();
            // Evaluated anew for every curve, so a state that a handler disables stops
            // contributing from the next curve on.
            counted.data[i] = StateQualifies(*states[i]) && table != nullptr && table[index] != nullptr;
        }
        CalculateLayerWeights(layers.data, weights.data, counted.data, static_cast<int32_t>(stateCount),
                              blended.data);
        int32_t count = 0;
        // A state can qualify by its own weight and still be left with almost nothing after
        // layering; those are dropped. If none remain, the target is not written and keeps its
        // value.
        for (size_t i = 0; i < stateCount; ++i)
            if (counted.data[i] && blended.data[i] > kSampledWeight)
            {
                contributors.data[count] = states[i];
                contributorWeights.data[count++] = blended.data[i];
            }
        if (count != 0)
            WriteBlended(bound, static_cast<int32_t>(index), contributors.data, contributorWeights.data, count,
                         tracker);
        if (!tracker.OwnerAlive(self, this))
            return;
    }
    tracker.Flush();
}

void Animation::NotifyAnimatedTransforms()
{
    const uint32_t mask = static_cast<uint32_t>(transformChangeMask) | (m_AnimatePhysics ? 16u : 0u);
    // A handler may destroy this component or any transform: each is looked up when its turn comes.
    const InstanceID self = GetInstanceID();
    // While nothing is unregistered, this component is still there.
    const uint64_t unregisteredBefore = GetObjectUnregisterCount();
    // A copy, as a handler may rebind; on the stack, as this runs for every sample.
    const size_t transformCount = animatedTransforms.size();
    Scratch<InstanceID> transforms(transformCount);
    std::copy(animatedTransforms.begin(), animatedTransforms.end(), transforms.data);
    // The transforms found at an earlier pass stand while no object has been unregistered since; a list with one
    // missing is looked up at every pass, as the missing one may be loaded meanwhile.
    Scratch<Transform*> found(transformCount);
    if (animatedTransformsFoundAt == unregisteredBefore && foundAnimatedTransforms.size() == transformCount)
        std::copy(foundAnimatedTransforms.begin(), foundAnimatedTransforms.end(), found.data);
    else
    {
        bool allFound = true;
        for (size_t i = 0; i < transformCount; ++i)
        {
            Object* object = FindLoadedObject(transforms.data[i]);
            // The class is checked because the cast itself is not, and an ID may come to name a
            // different kind of object.
            found.data[i] = (object != nullptr && object->GetClassID() == ClassIDs::Transform)
                                ? static_cast<Transform*>(object)
                                : nullptr;
            allFound = allFound && found.data[i] != nullptr;
        }
        // Missing transforms are stored as null, so the positions keep matching
        // animatedTransforms.
        foundAnimatedTransforms.assign(found.data, found.data + transformCount);
        animatedTransformsFoundAt = allFound ? unregisteredBefore : UINT64_MAX;
    }
    for (size_t i = 0; i < transformCount; ++i)
    {
        Transform* transform = found.data[i];
        if (GetObjectUnregisterCount() != unregisteredBefore)
        {
            // A handler destroyed something: the rest are looked up again.
            Object* object = FindLoadedObject(transforms.data[i]);
            transform = (object != nullptr && object->GetClassID() == ClassIDs::Transform)
                            ? static_cast<Transform*>(object)
                            : nullptr;
        }
        if (transform == nullptr)
            continue;
        transform->NotifyChanged(mask);
        if (GetObjectUnregisterCount() != unregisteredBefore && FindLoadedObject(self) != this)
            return;
    }
}

// [Culling]

void Animation::RendererEventCallback(void* userData, Object* sender, int32_t eventKind)
{
    // userData is the component passed at registration; the destructor removes the callback, so it
    // does not outlive the component.
    static_cast<Animation*>(userData)->OnRendererEvent(sender, eventKind);
}

void Animation::RegisterRenderers()
{
    // Removing the old callbacks first lets this be called repeatedly without registering a
    // renderer twice.
    UnregisterRenderers();
    std::vector<InstanceID> pending;
    if (GameObject* owner = GetGameObjectPtr())
        pending.push_back(owner->GetInstanceID());
    // Depth first, the component's own game object first.
    while (!pending.empty())
    {
        Object* found = FindLoadedObject(pending.back());
        pending.pop_back();
        if (found == nullptr || found->GetClassID() != ClassIDs::GameObject)
            continue;
        auto* gameObject = static_cast<GameObject*>(found);
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            if (!IsDerivedFrom(gameObject->GetComponentClassIDAtIndex(i), ClassIDs::Renderer))
                continue;
            if (Component* renderer = gameObject->GetComponentAtIndex(i))
            {
                renderers.push_back(renderer->GetInstanceID());
                renderer->AddEventCallback(&Animation::RendererEventCallback, this);
            }
            // One renderer per game object is enough: the first one found stands for it and the
            // rest are not watched.
            break;
        }
        // Children are pushed last to first because the stack is popped from the end: for A and B,
        // B goes in first and A comes out first.
        if (Transform* transform = gameObject->FindTransform())
            for (int32_t child = transform->GetChildCount() - 1; child >= 0; --child)
                if (Transform* childTransform = transform->GetChildAt(child))
                    pending.push_back(childTransform->GetGameObjectInstanceID());
    }
    RecomputeVisibility();
}

void Animation::UnregisterRenderers()
{
    // Looked up by ID because a renderer may have been destroyed since it was registered.
    for (InstanceID rendererID : renderers)
        if (Object* renderer = FindLoadedObject(rendererID))
            renderer->RemoveEventCallback(&Animation::RendererEventCallback, this);
    renderers.clear();
}

void Animation::RecomputeVisibility()
{
    // With no renderers the result is false, so under culling type 1 such a component stays out of
    // the manager's lists.
    bool anyVisible = false;
    for (InstanceID rendererID : renderers)
    {
        Object* found = FindLoadedObject(rendererID);
        if (found != nullptr && IsDerivedFrom(found->GetClassID(), ClassIDs::Renderer))
            anyVisible = anyVisible || static_cast<Renderer*>(found)->IsVisible();
    }
    SetVisible(anyVisible);
}

void Animation::OnRendererEvent(Object* renderer, int32_t eventKind)
{
    switch (eventKind)
    {
    case kObjectEventBecameVisible:
        // One visible renderer is enough, but when one disappears the others have to be asked,
        // hence the recount in the next case.
        SetVisible(true);
        break;
    case kObjectEventBecameInvisible:
        RecomputeVisibility();
        break;
    case kObjectEventWillUnregister:
    {
        // The entry is removed before the recount, so the departing renderer no longer counts as
        // visible. The last one takes its place, as the order does not matter.
        auto found = std::find(renderers.begin(), renderers.end(), renderer->GetInstanceID());
        if (found != renderers.end())
        {
            *found = renderers.back();
            renderers.pop_back();
        }
        RecomputeVisibility();
        break;
    }
    default:
        break;
    }
}

void Animation::SetVisible(bool isVisible)
{
    visible = isVisible;
    // Must be read before AddToManager, which unlinks the node before it decides whether to link
    // it again.
    const bool wasLinked = managerNode.IsInList();
    AddToManager();
    // A renderer that just came into view shows an up-to-date pose.
    if (!wasLinked && managerNode.IsInList())
        StepTime(GetAnimationCurTime());
}

// [Manager, loading, activation]

void Animation::AddToManager()
{
    // Unlinking first makes this a full re-evaluation: call it after any change to the conditions
    // below, and a component that no longer meets them ends up unlinked.
    UnlinkListNode(managerNode);
    LegacyAnimationManager* manager = GetLegacyAnimationManager();
    // Culling type 0 ignores visibility; the others need a visible renderer.
    if (manager == nullptr || !GetEnabled() || !(visible || m_CullingType == 0) || states.empty())
        return;
    GameObject* owner = GetGameObjectPtr();
    if (owner == nullptr || !owner->IsActiveInHierarchy())
        return;
    manager->Link(m_AnimatePhysics ? LegacyAnimationManager::kFixedStepList : LegacyAnimationManager::kFrameList,
                  managerNode);
}

void Animation::RemoveFromManager()
{
    UnlinkListNode(managerNode);
}

void Animation::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    UnregisterRenderers();
    // Without states there is nothing to cull yet; EnsureStates registers the renderers when it
    // builds the list.
    if (m_CullingType == 1 && !states.empty())
        RegisterRenderers();
    GameObject* owner = GetGameObjectPtr();
    // The load modes are bits, 1 | 4 | 8 = 13: mode 4 plays the default clip, mode 2 does not.
    if (m_PlayAutomatically && (mode & kAutoPlayLoadModes) != 0 && owner != nullptr && owner->IsActiveInHierarchy())
        PlayDefaultAnimation(kPlayStopAll);
}

void Animation::Deactivate(int32_t operation)
{
    Super::Deactivate(operation);
    // For operation 1 the states, queue and bindings are left as they are.
    if (operation == 1)
        return;
    Stop();
    // Bindings hold raw target addresses that may not survive the inactive time; the rebind flag
    // has them rebuilt at the next sampling.
    ClearBindings();
}

void Animation::ClearBindings()
{
    boundCurves.ResizeDown(0);
    activeStateCount = 0;
    animatedTransforms.clear();
    animatedTransformsFoundAt = UINT64_MAX;
    dirtyFlags |= kDirtyRebind;
}

void Animation::DeleteStates()
{
    // Queue entries and activeStates still hold the deleted addresses, so a caller must drop them
    // before either is used again.
    for (AnimationState* state : states)
        delete state;
    states.clear();
}

void Animation::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::Animation, sizeof(Animation), &ProduceObject<Animation>);
}

void Animation::InitializeClass()
{
    // Clips reach the states through this hook when they change. CleanupClass takes it out first,
    // before the manager is destroyed.
    SetAnimationClipStateHook(&AnimationState::OnClipChanged);
    CreateLegacyAnimationManager();
    CreateTypeTreeCache();
    // Data stored under the first field name is read into the second, so older files keep their
    // m_AnimatePhysics setting.
    RegisterFieldRename("Animation", "m_PlayFixedFrameRate", "m_AnimatePhysics");
    RegisterFieldRename("Animation", "m_AnimateIfVisible", "m_AnimateOnlyIfVisible");
}

void Animation::CleanupClass()
{
    SetAnimationClipStateHook(nullptr);
    DestroyLegacyAnimationManager();
    DestroyTypeTreeCache();
}
