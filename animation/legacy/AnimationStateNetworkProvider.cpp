// AnimationStateNetworkProvider: state records for the network layer. The caller's count is bounded by the
// component's own state count, so a count from another component or a stale one never reaches past the states.
#include "animation/legacy/AnimationStateNetworkProvider.h"

#include <algorithm>

#include "animation/legacy/Animation.h"
#include "animation/legacy/AnimationState.h"
#include "core/ModuleInterfaces.h"

namespace
{
// Owned by this file: installing creates it, removing deletes it, and it is null in between.
AnimationStateNetworkProvider* gProvider = nullptr;

// Also the guard for the index passed to GetStateAt: asking for 8 with 5 states gives 5, and a
// count of 0 or -1 gives 0 without asking the component.
int32_t BoundedCount(Animation& animation, int32_t count)
{
    return count > 0 ? std::min(count, animation.GetStateCount()) : 0;
}
} // namespace

int32_t AnimationStateNetworkProvider::GetNetworkStateCount(Animation& animation)
{
    return animation.GetStateCount();
}

void AnimationStateNetworkProvider::GetNetworkStates(Animation& animation, AnimationStateNetworkRecord* records,
                                                     int32_t count)
{
    const int32_t bounded = BoundedCount(animation, count);
    for (int32_t i = 0; i < bounded; ++i)
    {
        const AnimationState& state = *animation.GetStateAt(i);
        records[i].enabled = state.IsEnabled();
        records[i].value = state.GetWeight();
        // The unwrapped play time, narrowed from double to float, so a long-running state loses
        // fine precision in its record.
        records[i].time = static_cast<float>(state.GetTime());
    }
}

void AnimationStateNetworkProvider::SetNetworkStates(Animation& animation, const AnimationStateNetworkRecord* records,
                                                     int32_t count)
{
    const int32_t bounded = BoundedCount(animation, count);
    for (int32_t i = 0; i < bounded; ++i)
    {
        AnimationState& state = *animation.GetStateAt(i);
        // Enabling may restart the state's elapsed time, so the recorded time is written last and
        // has the final word.
        state.SetEnabled(records[i].enabled);
        state.SetWeightOnly(records[i].value);
        state.SetTime(records[i].time);
    }
}

void InstallAnimationStateNetworkProvider()
{
    // A repeated call keeps the existing object and only registers it again.
    if (gProvider == nullptr)
        gProvider = new AnimationStateNetworkProvider();
    SetAnimationStateNetworkProviderInterface(gProvider);
}

void RemoveAnimationStateNetworkProvider()
{
    // A provider that someone else registered meanwhile stays. Ours is unregistered before the
    // delete, so the interface never points at a freed object.
    if (GetAnimationStateNetworkProviderInterface() == gProvider)
        SetAnimationStateNetworkProviderInterface(nullptr);
    delete gProvider;
    gProvider = nullptr;
}
