// ProbeArgs: the argument table the probes launch their tweens with: one value under its key, the duration and the
// linear easing.
#pragma once

#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"

namespace e2e_scripts {

inline ravlex::Hashtable* LinearArgs(const char* key, ravlex::Object* value, float duration)
{
    auto* items = ravlex::NewArray<ravlex::Object*>(6);
    (*items)[0] = Text(key);
    (*items)[1] = value;
    (*items)[2] = Text("Duration");
    (*items)[3] = ravlex::BoxValue(duration);
    (*items)[4] = Text("Ease");
    (*items)[5] = Text("Linear");
    return game::TweenEngine::MakeArgs(items);
}

} // namespace e2e_scripts
