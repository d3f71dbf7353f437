// CameraEventProbe: a test script component on a camera's game object that logs the camera's render callbacks as
// they arrive, with a frame-independent count per callback.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

// Logs "CameraEventProbe: <callback> <n>", n counting that callback's calls in this run from 1. No members: the
// counts are the program's.
struct CameraEventProbe : TavixEngine::MonoBehaviour {
    void OnPreCull();
    void OnPreRender();
    void OnPostRender();
    void OnRenderObject();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::CameraEventProbe)
