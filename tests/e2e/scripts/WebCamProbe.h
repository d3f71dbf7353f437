// WebCamProbe: a test script component that, in its first Update, logs the device list, makes a web-cam texture
// of "Test Cam" (the default camera when the device has none of that name) at 8 frames per second, gives it to its renderer's material as "_MainTex" and
// plays it; then it counts the frames in which a new camera picture reached the texture and logs the count and
// the playing state every frame ("WebCam: updates N playing True").
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/WebCamTexture.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct WebCamProbe : TavixEngine::MonoBehaviour {
    TavixEngine::WebCamTexture* m_Texture = nullptr;
    int32_t m_Updates = 0;

    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::WebCamProbe)
