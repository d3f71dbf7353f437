// IAnimationStateNetworkProvider: what the core and other modules may ask of legacy animation state as the networking layer sees it; installed in the module registry.
#pragma once

#include <cstdint>

class Animation;

// One animation state as network views exchange it (12 bytes): enabled flag, a per-state value, the state's time.
struct AnimationStateNetworkRecord
{
    bool enabled = false;
    float value = 0.0f;
    float time = 0.0f;
};
static_assert(sizeof(AnimationStateNetworkRecord) == 12, "the exchange record");

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = 0;

    // The number of animation states of the component.
    virtual int32_t GetNetworkStateCount(Animation& animation) { (void)animation; return 0; }
    // Fills count records from the states, in state order.
    virtual void GetNetworkStates(Animation& animation, AnimationStateNetworkRecord* records, int32_t count)
    {
        (void)animation; (void)records; (void)count;
    }
    // Applies count records to the states, in state order.
    virtual void SetNetworkStates(Animation& animation, const AnimationStateNetworkRecord* records, int32_t count)
    {
        (void)animation; (void)records; (void)count;
    }
};

inline IAnimationStateNetworkProvider::~IAnimationStateNetworkProvider() = default;
