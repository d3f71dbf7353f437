// WebCamTextureBindings: the internal calls of TavixEngine.WebCamTexture, shared by the script-side wrappers and
// the engine's registrar. The device list is an array of TavixEngine.WebCamDevice records.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

#define TAVIX_WEBCAM_CALLS(X)                                                                                       \
    X(WebCamTexture_Internal_CreateWebCamTexture,                                                                   \
      "TavixEngine.WebCamTexture::Internal_CreateWebCamTexture(TavixEngine.WebCamTexture,System.String,"            \
      "System.Int32,System.Int32,System.Single)",                                                                   \
      void(ravlex::Object*, ravlex::String*, int32_t, int32_t, float))                                              \
    X(WebCamTexture_Play, "TavixEngine.WebCamTexture::Play()", void(ravlex::Object*))                               \
    X(WebCamTexture_Pause, "TavixEngine.WebCamTexture::Pause()", void(ravlex::Object*))                             \
    X(WebCamTexture_Stop, "TavixEngine.WebCamTexture::Stop()", void(ravlex::Object*))                               \
    X(WebCamTexture_get_isPlaying, "TavixEngine.WebCamTexture::get_isPlaying()", bool(ravlex::Object*))             \
    X(WebCamTexture_get_didUpdateThisFrame, "TavixEngine.WebCamTexture::get_didUpdateThisFrame()",                  \
      bool(ravlex::Object*))                                                                                        \
    X(WebCamTexture_get_devices, "TavixEngine.WebCamTexture::get_devices()", ravlex::Array*())
