// IRaycast: what the core and other modules may ask of scene ray casts over 3D physics; installed in the module registry.
#pragma once

class IRaycast
{
public:
    virtual ~IRaycast() = 0;
};

inline IRaycast::~IRaycast() = default;
