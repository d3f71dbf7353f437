// GUIElement, GUITexture, GUIText and GUILayer: the screen-space GUI as scripts see it.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Color.h"
#include "scripting/script/Object.h"
#include "scripting/script/Vector3.h"

namespace TavixEngine {

struct Material;
struct Texture;

// Every member of these classes raises NullReferenceException (empty message) for a destroyed element or layer.
struct GUIElement : Behaviour {
    GUIElement() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GUIElement, Behaviour)
};

struct GUITexture : GUIElement {
    GUITexture() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GUITexture, GUIElement)

    // The tint, around 0.5 grey.
    Color GetColor();
    void SetColor(Color value);
    // Null clears the texture.
    void set_texture(Texture* value);
};

struct GUIText : GUIElement {
    GUIText() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GUIText, GUIElement)

    // The material the text draws with, made this label's own.
    Material* get_material();
};

struct GUILayer : Behaviour {
    GUILayer() = default;
    RAVLEX_STAMP_CONSTRUCTOR(GUILayer, Behaviour)

    // The topmost element under the screen position, or null.
    GUIElement* HitTest(Vector3 position);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::GUIElement)
RAVLEX_DECLARE_CLASS(TavixEngine::GUITexture)
RAVLEX_DECLARE_CLASS(TavixEngine::GUIText)
RAVLEX_DECLARE_CLASS(TavixEngine::GUILayer)
