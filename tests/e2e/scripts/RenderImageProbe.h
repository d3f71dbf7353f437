// RenderImageProbe: a test script component on a camera's game object that takes part in the camera's image
// filters through "OnRenderImage" and logs each call with its source's size and where its destination is.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct RenderTexture;
}

namespace e2e_scripts {

// Logs "RenderImageProbe: <label> <n>: source <width>x<height>, destination <texture|screen>", n counting its
// calls from 1; in call m_DisableOnCall (0: never) it disables itself.
struct RenderImageProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_Label = nullptr;
    int32_t m_DisableOnCall = 0;
    int32_t m_Calls = 0;

    void OnRenderImage(TavixEngine::RenderTexture* source, TavixEngine::RenderTexture* destination);
};

// A RenderImageProbe whose "OnRenderImage" carries ImageEffectOpaque: it runs after the opaque queues.
struct RenderImageOpaqueProbe : RenderImageProbe {
    void OnRenderImage(TavixEngine::RenderTexture* source, TavixEngine::RenderTexture* destination);
};

// "OnRenderImage" with one parameter: the script manager refuses it, so it is never a filter; a call would log
// "RenderImageOneParameter: called".
struct RenderImageOneParameter : TavixEngine::MonoBehaviour {
    void OnRenderImage(TavixEngine::RenderTexture* source);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::RenderImageProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::RenderImageOpaqueProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::RenderImageOneParameter)
