// WebCamTexture: the script API's camera textures: one made for a named camera (the first for an empty name),
// played, paused and stopped, and the list of the device's cameras.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include "scripting/script/Texture.h"

#include <cstdint>

namespace TavixEngine {

// One camera: its name (unique in the list) and whether it faces the user.
struct WebCamDevice {
    ravlex::String* m_Name = nullptr;
    int32_t m_Flags = 0;  // 1: front facing

    ravlex::String* get_name() const { return m_Name; }
    bool get_isFrontFacing() const { return (m_Flags & 1) != 0; }
};

struct WebCamTexture : Texture {
    WebCamTexture() = default;
    RAVLEX_STAMP_CONSTRUCTOR(WebCamTexture, Texture)

    // Width, height and frame rate 0 leave the choice to the camera.
    void Construct(ravlex::String* deviceName, int32_t requestedWidth, int32_t requestedHeight, float requestedFPS);
    void Play();
    void Pause();
    void Stop();
    bool get_isPlaying();
    // A new camera picture reached the texture in this frame.
    bool get_didUpdateThisFrame();
    static ravlex::ArrayOf<WebCamDevice>* get_devices();
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::WebCamDevice)
RAVLEX_DECLARE_CLASS(TavixEngine::WebCamTexture)
