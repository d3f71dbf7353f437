// GUIElementBindings: the internal calls of TavixEngine.GUITexture, TavixEngine.GUIText and TavixEngine.GUILayer,
// shared by the script-side wrappers and the engine's registrar. Colours and positions cross by address.
#pragma once

#include "kits/ravlex/InternalCall.h"

#include "scripting/script/Color.h"
#include "scripting/script/Vector3.h"

// Lists the internal calls once, as a table that takes a macro X and applies it to each row, so
// code that expands it works from the same names and types. A row gives the C++ identifier, the
// managed signature as text, and the C++ function type. The two descriptions must agree: a managed
// parameter marked with an ampersand is a pointer in the function type, and the instance comes
// first as an object pointer.
#define TAVIX_GUI_ELEMENT_CALLS(X)                                                                                  \
    X(GUITexture_INTERNAL_get_color, "TavixEngine.GUITexture::INTERNAL_get_color(TavixEngine.Color&)",              \
      void(ravlex::Object*, TavixEngine::Color*))                                                                   \
    X(GUITexture_INTERNAL_set_color, "TavixEngine.GUITexture::INTERNAL_set_color(TavixEngine.Color&)",              \
      void(ravlex::Object*, TavixEngine::Color*))                                                                   \
    X(GUITexture_set_texture, "TavixEngine.GUITexture::set_texture(TavixEngine.Texture)",                           \
      void(ravlex::Object*, ravlex::Object*))                                                                       \
    X(GUIText_get_material, "TavixEngine.GUIText::get_material()", ravlex::Object*(ravlex::Object*))                \
    X(GUILayer_INTERNAL_CALL_HitTest,                                                                               \
      "TavixEngine.GUILayer::INTERNAL_CALL_HitTest(TavixEngine.GUILayer,TavixEngine.Vector3&)",                     \
      ravlex::Object*(ravlex::Object*, TavixEngine::Vector3*))
