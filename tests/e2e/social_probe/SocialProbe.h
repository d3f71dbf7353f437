// SocialProbe: makes every ready-made call of the social client one after another, each started when the one before
// has called back, from its start frame on, and logs each completion on a line of its own ("SocialProbe: call: ...").
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace e2e_scripts {

struct SocialProbe : TavixEngine::MonoBehaviour {
    int32_t m_StartFrame = 0;
    ravlex::String* m_ClientId = nullptr;
    ravlex::String* m_ClientSecret = nullptr;  // a test value; the product reads its own from the settings
    int32_t m_BatchSize = 0;                   // items of the batch beyond the two fixed ones
    int32_t step = 0;                          // the next call
    bool waiting = false;                      // a call has not called back yet
    int32_t frameNumber = 0;

    void Update();
    // Logs the completion and lets the next call start.
    void Heard(const char* call, ravlex::String* what);

private:
    void StartStep();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SocialProbe)
