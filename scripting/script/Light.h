// Light: a light's colour as scripts read and set it.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Color.h"
#include "scripting/script/Object.h"

namespace TavixEngine {

// Both members raise NullReferenceException (empty message) for a destroyed light.
struct Light : Behaviour {
    Light() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Light, Behaviour)

    // The stored colour, components as they are (no clamping either way).
    Color GetColor();
    void SetColor(Color value);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Light)
