// AnimationStateNetworkProvider: the network layer's view of an Animation component's states, as one fixed record
// per state (enabled flag, weight, time) in the component's state order.
#pragma once

#include "core/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider final : public IAnimationStateNetworkProvider
{
public:
    // Builds the states when needed.
    int32_t GetNetworkStateCount(Animation& animation) override;
    // Records beyond the component's states are left as they are.
    void GetNetworkStates(Animation& animation, AnimationStateNetworkRecord* records, int32_t count) override;
    // Each record sets its state's enabled flag, weight (no fade started or stopped) and time; records beyond the
    // component's states are not read.
    void SetNetworkStates(Animation& animation, const AnimationStateNetworkRecord* records, int32_t count) override;
};

// The legacy animation manager's creation installs one, its destruction removes it.
void InstallAnimationStateNetworkProvider();
void RemoveAnimationStateNetworkProvider();
