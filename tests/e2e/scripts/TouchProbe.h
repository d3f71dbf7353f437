// TouchProbe: a test script component that reads the frame's touches and the mouse emulated from them through
// the Input script API inside tavix-player, and logs "Touch: ..." lines: what a frame without touches answers,
// then each frame's touches with their phase and movement, and the frames the mouse button goes down and up.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct TouchProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TouchProbe)
