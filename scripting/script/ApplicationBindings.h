// ApplicationBindings: the internal calls of TavixEngine.Application, shared by the script-side wrappers and the
// engine's registrar.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include <cstdint>

// LoadLevelAsync answers a new TavixEngine.AsyncOperation, or null for a level that cannot be loaded.
#define TAVIX_APPLICATION_CALLS(X)                                                                                 \
    X(Application_get_loadedLevelName, "TavixEngine.Application::get_loadedLevelName()", ravlex::String*())      \
    X(Application_LoadLevelAsync,                                                                                \
      "TavixEngine.Application::LoadLevelAsync(System.String,System.Int32,System.Boolean,System.Boolean)",       \
      ravlex::Object*(ravlex::String*, int32_t, bool, bool))                                                     \
    X(Application_get_isPlaying, "TavixEngine.Application::get_isPlaying()", bool())                             \
    X(Application_get_isEditor, "TavixEngine.Application::get_isEditor()", bool())                               \
    X(Application_get_platform, "TavixEngine.Application::get_platform()", int32_t())                            \
    X(Application_get_persistentDataPath, "TavixEngine.Application::get_persistentDataPath()", ravlex::String*()) \
    X(Application_get_tavixVersion, "TavixEngine.Application::get_tavixVersion()", ravlex::String*())            \
    X(Application_OpenURL, "TavixEngine.Application::OpenURL(System.String)", void(ravlex::String*))             \
    X(Application_set_targetFrameRate, "TavixEngine.Application::set_targetFrameRate(System.Int32)", void(int32_t)) \
    X(Application_SetLogCallbackDefined, "TavixEngine.Application::SetLogCallbackDefined(System.Boolean,System.Boolean)", \
      void(bool, bool))                                                                                          \
    X(Application_ReplyToUserAuthorizationRequest,                                                               \
      "TavixEngine.Application::ReplyToUserAuthorizationRequest(System.Boolean,System.Boolean)", void(bool, bool)) \
    X(Application_GetUserAuthorizationRequestMode_Internal,                                                      \
      "TavixEngine.Application::GetUserAuthorizationRequestMode_Internal()", int32_t())
