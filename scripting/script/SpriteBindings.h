// SpriteBindings: the internal calls of TavixEngine.Sprite and Sprites.DataUtility, shared by the script-side
// wrappers and the engine's registrar. They only read the sprite.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector4.h"

// Each row gives the wrapper's C++ name, the call's full script-side name with its parameter
// types, and the C++ function type. The last two must agree: "TavixEngine.Rect&" in the name pairs
// with TavixEngine::Rect* in the type. An instance call takes its object as a first argument that
// the name does not list, so get_pixelsPerUnit() pairs with float(ravlex::Object*). The static
// DataUtility calls do list the sprite, so GetInnerUV(TavixEngine.Sprite) also has one object
// parameter. A backslash must end each row except the last, or the macro stops early.
#define TAVIX_SPRITE_CALLS(X)                                                                                       \
    X(Sprite_INTERNAL_get_rect, "TavixEngine.Sprite::INTERNAL_get_rect(TavixEngine.Rect&)",                         \
      void(ravlex::Object*, TavixEngine::Rect*))                                                                    \
    X(Sprite_get_pixelsPerUnit, "TavixEngine.Sprite::get_pixelsPerUnit()", float(ravlex::Object*))                  \
    X(Sprite_get_texture, "TavixEngine.Sprite::get_texture()", ravlex::Object*(ravlex::Object*))                    \
    X(Sprite_INTERNAL_get_textureRect, "TavixEngine.Sprite::INTERNAL_get_textureRect(TavixEngine.Rect&)",           \
      void(ravlex::Object*, TavixEngine::Rect*))                                                                    \
    X(Sprite_INTERNAL_get_border, "TavixEngine.Sprite::INTERNAL_get_border(TavixEngine.Vector4&)",                  \
      void(ravlex::Object*, TavixEngine::Vector4*))                                                                 \
    X(DataUtility_GetInnerUV, "TavixEngine.Sprites.DataUtility::GetInnerUV(TavixEngine.Sprite)",                    \
      TavixEngine::Vector4(ravlex::Object*))                                                                        \
    X(DataUtility_GetOuterUV, "TavixEngine.Sprites.DataUtility::GetOuterUV(TavixEngine.Sprite)",                    \
      TavixEngine::Vector4(ravlex::Object*))                                                                        \
    X(DataUtility_GetPadding, "TavixEngine.Sprites.DataUtility::GetPadding(TavixEngine.Sprite)",                    \
      TavixEngine::Vector4(ravlex::Object*))                                                                        \
    X(DataUtility_Internal_GetMinSize,                                                                              \
      "TavixEngine.Sprites.DataUtility::Internal_GetMinSize(TavixEngine.Sprite,TavixEngine.Vector2&)",              \
      void(ravlex::Object*, TavixEngine::Vector2*))
