// IAudio: what the core and other modules may ask of the audio module; installed in the module registry.
#pragma once

class IAudio
{
public:
    virtual ~IAudio() = 0;
};

inline IAudio::~IAudio() = default;
