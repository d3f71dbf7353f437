// LegacyBoundCurve: one animated property of an Animation component, the target its states' curves write (the
// generic bindings' BoundCurve is another record).
#pragma once

#include <cstdint>

class Object;

struct LegacyBoundCurve
{
    int32_t targetInstanceID = 0;   // tells the target's destruction
    void* target = nullptr;         // where the value goes; a material index for material bindings
    int32_t type = 0;               // 0 not bound; transform, field, renderer kinds above; extra data upper bits
    int32_t stateMask = 0;          // bit k: active state k has a curve for this binding
    Object* targetObject = nullptr; // the transform, component or game object written
};
