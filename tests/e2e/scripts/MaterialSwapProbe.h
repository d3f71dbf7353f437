// MaterialSwapProbe: a test script component that, in its first Update, gives its renderer a green copy of its
// material, and in its third logs one "Swap: ..." line with what the screenshot check needs: the renderer's world
// bounds, the main camera's pixel viewport and orthographic size, and where the camera puts the screen's centre.
#pragma once

#include "scripting/script/Material.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct MaterialSwapProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Material* m_Tinted = nullptr;  // the renderer's own copy, once made
    int32_t m_Updates = 0;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::MaterialSwapProbe)
