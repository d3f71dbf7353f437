// MaterialBindings: the internal calls of TavixEngine.Shader and Material, and of TextAsset's own file, shared by
// the script-side wrappers and the engine's registrars.
#pragma once

#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

#include "scripting/script/Color.h"

#include <cstdint>

// Lists the calls as rows that a caller's macro X expands, so that the users of the list share one
// set of names and types. A row holds the C++ name, the managed signature and the C++ function
// type; the last two must be changed together. For instance methods the C++ type starts with the
// object, which the signature leaves out: GetColor(System.Int32) pairs with (Object*, int32_t).
// Static methods such as INTERNAL_CALL_SetColor name the material in both. A colour is set by
// address but returned by value.
#define TAVIX_MATERIAL_CALLS(X)                                                                                     \
    X(Shader_Find, "TavixEngine.Shader::Find(System.String)", ravlex::Object*(ravlex::String*))                     \
    X(Shader_PropertyToID, "TavixEngine.Shader::PropertyToID(System.String)", int32_t(ravlex::String*))             \
    X(Material_INTERNAL_CALL_SetColor,                                                                              \
      "TavixEngine.Material::INTERNAL_CALL_SetColor(TavixEngine.Material,System.Int32,TavixEngine.Color&)",         \
      void(ravlex::Object*, int32_t, TavixEngine::Color*))                                                          \
    X(Material_GetColor, "TavixEngine.Material::GetColor(System.Int32)", TavixEngine::Color(ravlex::Object*, int32_t)) \
    X(Material_SetTexture, "TavixEngine.Material::SetTexture(System.Int32,TavixEngine.Texture)",                    \
      void(ravlex::Object*, int32_t, ravlex::Object*))                                                              \
    X(Material_GetTexture, "TavixEngine.Material::GetTexture(System.Int32)",                                        \
      ravlex::Object*(ravlex::Object*, int32_t))                                                                    \
    X(Material_SetFloat, "TavixEngine.Material::SetFloat(System.Int32,System.Single)",                              \
      void(ravlex::Object*, int32_t, float))                                                                        \
    X(Material_HasProperty, "TavixEngine.Material::HasProperty(System.Int32)", bool(ravlex::Object*, int32_t))      \
    X(Material_get_renderQueue, "TavixEngine.Material::get_renderQueue()", int32_t(ravlex::Object*))                \
    X(Material_Internal_CreateWithShader,                                                                           \
      "TavixEngine.Material::Internal_CreateWithShader(TavixEngine.Material,TavixEngine.Shader)",                   \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(Material_Internal_CreateWithMaterial,                                                                         \
      "TavixEngine.Material::Internal_CreateWithMaterial(TavixEngine.Material,TavixEngine.Material)",               \
      void(ravlex::Object*, ravlex::Object*))

#define TAVIX_TEXTASSET_CALLS(X) \
    X(TextAsset_get_text, "TavixEngine.TextAsset::get_text()", ravlex::String*(ravlex::Object*))
