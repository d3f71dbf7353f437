// PauseProbe: a test script component that logs each Update with its own count and each OnApplicationPause with
// its flag, one "PauseProbe: ..." line each, so a test sees when the engine stopped and resumed its frames.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct PauseProbe : TavixEngine::MonoBehaviour {
    int32_t m_Updates = 0;

    // "PauseProbe: Update N at realtime T" (N from 1).
    void Update();
    // "PauseProbe: OnApplicationPause(True) after N updates at realtime T".
    void OnApplicationPause(bool paused);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PauseProbe)
