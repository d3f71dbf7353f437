// WWWBindings: the internal calls of TavixEngine.WWW, shared by the script-side wrappers and the engine's
// registrar. The request object sits in the networking layer above scripting, which registers the table.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

// A WWW's request is its first field. Every call but InitWWW and DestroyWWW raises NullReferenceException "WWW class
// has already been disposed." when the object or its request is null. Headers cross as name, value, name, value.
#define TAVIX_WWW_CALLS(X)                                                                                          \
    X(WWW_InitWWW, "TavixEngine.WWW::InitWWW(System.String,System.Byte[],System.String[])",                         \
      void(ravlex::Object*, ravlex::String*, ravlex::Array*, ravlex::Array*))                                       \
    X(WWW_DestroyWWW, "TavixEngine.WWW::DestroyWWW(System.Boolean)", void(ravlex::Object*, bool))                  \
    X(WWW_get_isDone, "TavixEngine.WWW::get_isDone()", bool(ravlex::Object*))                                      \
    X(WWW_get_error, "TavixEngine.WWW::get_error()", ravlex::String*(ravlex::Object*))                             \
    X(WWW_get_responseHeadersString, "TavixEngine.WWW::get_responseHeadersString()",                               \
      ravlex::String*(ravlex::Object*))                                                                             \
    X(WWW_get_bytes, "TavixEngine.WWW::get_bytes()", ravlex::Array*(ravlex::Object*))                              \
    X(WWW_GetTexture, "TavixEngine.WWW::GetTexture(System.Boolean)", ravlex::Object*(ravlex::Object*, bool))
