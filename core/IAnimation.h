// IAnimation: what the core and other modules may ask of the animator module; installed in the module registry.
#pragma once

class IAnimation
{
public:
    virtual ~IAnimation() = 0;
};

inline IAnimation::~IAnimation() = default;
