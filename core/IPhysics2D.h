// IPhysics2D: what the core and other modules may ask of the 2D physics module; installed in the module registry.
#pragma once

class IPhysics2D
{
public:
    virtual ~IPhysics2D() = 0;
};

inline IPhysics2D::~IPhysics2D() = default;
