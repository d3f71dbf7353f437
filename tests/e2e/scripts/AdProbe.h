// AdProbe: a test script component subscribed to the three ad events and told of the application's pause; each
// is one "Ads: update N ..." line, N the updates this probe has run.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct AdProbe : TavixEngine::MonoBehaviour {
    static int32_t s_Updates;

    void Start();
    void Update();
    void OnApplicationPause(bool paused);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::AdProbe)
