// TextureBindings: the internal calls of TavixEngine.Texture, Texture2D and RenderTexture, shared by the
// script-side wrappers and the engine's registrar.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Color.h"

#include <cstdint>

// The native texture handle of Internal_Create crosses as an integer (0: the texture makes its own).
#define TAVIX_TEXTURE_CALLS(X)                                                                                      \
    X(Texture_Internal_GetWidth, "TavixEngine.Texture::Internal_GetWidth(TavixEngine.Texture)",                     \
      int32_t(ravlex::Object*))                                                                                     \
    X(Texture_Internal_GetHeight, "TavixEngine.Texture::Internal_GetHeight(TavixEngine.Texture)",                   \
      int32_t(ravlex::Object*))                                                                                     \
    X(Texture2D_Internal_Create,                                                                                    \
      "TavixEngine.Texture2D::Internal_Create(TavixEngine.Texture2D,System.Int32,System.Int32,"                     \
      "TavixEngine.TextureFormat,System.Boolean,System.Boolean,System.IntPtr)",                                     \
      void(ravlex::Object*, int32_t, int32_t, int32_t, bool, bool, intptr_t))                                       \
    X(Texture2D_get_whiteTexture, "TavixEngine.Texture2D::get_whiteTexture()", ravlex::Object*())                   \
    X(Texture2D_GetPixelBilinear, "TavixEngine.Texture2D::GetPixelBilinear(System.Single,System.Single)",           \
      TavixEngine::Color(ravlex::Object*, float, float))                                                            \
    X(Texture2D_SetPixels,                                                                                          \
      "TavixEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,TavixEngine.Color[],"   \
      "System.Int32)",                                                                                              \
      void(ravlex::Object*, int32_t, int32_t, int32_t, int32_t, ravlex::Array*, int32_t))                           \
    X(Texture2D_LoadImage, "TavixEngine.Texture2D::LoadImage(System.Byte[])", bool(ravlex::Object*, ravlex::Array*)) \
    X(Texture2D_Apply, "TavixEngine.Texture2D::Apply(System.Boolean,System.Boolean)",                               \
      void(ravlex::Object*, bool, bool))                                                                            \
    X(RenderTexture_Internal_GetWidth, "TavixEngine.RenderTexture::Internal_GetWidth(TavixEngine.RenderTexture)",   \
      int32_t(ravlex::Object*))                                                                                     \
    X(RenderTexture_Internal_GetHeight, "TavixEngine.RenderTexture::Internal_GetHeight(TavixEngine.RenderTexture)", \
      int32_t(ravlex::Object*))
