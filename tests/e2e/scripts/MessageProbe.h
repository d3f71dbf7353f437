// MessageProbe: a test script component that logs "Message: ..." for every native-to-script message it receives,
// with the frame it came in, and (on the probe whose m_WatchDisplays is set) "Displays: ..." at start and each time
// the display list's event fires after its first frame, with what the list then holds.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts {

struct MessageProbe : TavixEngine::MonoBehaviour {
    bool m_WatchDisplays = false;
    int32_t m_Frame = 0;   // this probe's Update count: the frame it is in

    void Start();
    void Update();
    void OnText(ravlex::String* text);
    void OnInt(int32_t value);
    void OnFloat(float value);
    static void OnDisplaysUpdated();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::MessageProbe)
