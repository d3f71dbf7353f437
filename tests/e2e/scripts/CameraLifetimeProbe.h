// CameraLifetimeProbe: a test script component that destroys, once each, what a camera's render still holds
// between its cull and its draw: on the main camera (role 1) the lamp's light in "OnPreRender" and the spare camera
// in "OnPostRender"; on a renderer's game object (role 2) its own renderer in "OnWillRenderObject"; on a camera
// (role 3) its own camera in "OnPreCull". Each destruction logs one line, and the main camera logs from its
// second render on whether the destroyed objects are gone.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct CameraLifetimeProbe : TavixEngine::MonoBehaviour {
    int32_t m_Role = 0;     // 1 main camera, 2 renderer, 3 camera destroying itself
    int32_t m_Renders = 0;  // "OnPreRender" calls on this component

    void OnPreCull();
    void OnPreRender();
    void OnPostRender();
    void OnWillRenderObject();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::CameraLifetimeProbe)
