// IPhysics: what the core and other modules may ask of the 3D physics module; installed in the module registry.
#pragma once

class IPhysics
{
public:
    virtual ~IPhysics() = 0;
};

inline IPhysics::~IPhysics() = default;
