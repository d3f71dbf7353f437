// HalvingFilter: a test script audio filter that halves every sample of each block it is handed, so a capture of
// the mix behind it holds half the level it would hold without it.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct HalvingFilter : TavixEngine::MonoBehaviour {
    void OnAudioFilterRead(ravlex::ArrayOf<float>* data, int32_t channels);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::HalvingFilter)
