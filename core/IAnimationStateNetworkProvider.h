// IAnimationStateNetworkProvider: what the core and other modules may ask of legacy animation state as the networking layer sees it; installed in the module registry.
#pragma once

class IAnimationStateNetworkProvider
{
public:
    virtual ~IAnimationStateNetworkProvider() = 0;
};

inline IAnimationStateNetworkProvider::~IAnimationStateNetworkProvider() = default;
