// TraceProbe: a test script component whose first Update logs through two call chains, so the log's traces can be
// read: through a script method of its own, and through the engine (a message the game object sends back to it).
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts {

struct TraceProbe : TavixEngine::MonoBehaviour {
    int32_t m_Frame = 0;
    int32_t m_Reports = 0;

    void Update();
    // Not inlined into Update, so the method keeps a frame of its own.
    [[gnu::noinline]] void Report(ravlex::String* text);
    void Relayed(); // the message SendMessage delivers
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::TraceProbe)
