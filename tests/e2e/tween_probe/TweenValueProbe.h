// TweenValueProbe: a test script component that launches three value tweens from its Start (a float, a Vector3
// with an easing given by name, and a ping-pong float) with its own methods as their callbacks, and logs every
// callback with the frame's delta time, one "TweenValue: ..." line each, numbers in round-trip form.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct TweenValueProbe : TavixEngine::MonoBehaviour {
    void Start();
    void OnFloat(ravlex::Object* value);
    void OnFloatDone();
    void OnVector(ravlex::Object* value);
    void OnVectorDone();
    void OnPingStart();
    void OnPing(ravlex::Object* value);
    void OnPingDone();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TweenValueProbe)
