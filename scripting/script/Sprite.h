// Sprite: what script code reads of a sprite (its rectangles, border, texture and scale) and the packed-image
// arithmetic sliced layouts need.
#pragma once

#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Object.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector4.h"

namespace TavixEngine {

struct Texture2D;

struct Sprite : Object {
    Sprite() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Sprite, Object)

    Rect GetRect();
    float get_pixelsPerUnit();
    Texture2D* get_texture();
    // TavixException "Sprite is not rectangle-packed. TextureRect is invalid." for a tightly packed sprite.
    Rect GetTextureRect();
    // Left, bottom, right, top, in pixels.
    Vector4 GetBorder();
};

namespace Sprites {

// Static members only.
struct DataUtility : ravlex::Object {
    // u min, v min, u max, v max in the sprite's texture; (0, 0, 1, 1) when the texture is gone.
    static Vector4 GetInnerUV(Sprite* sprite);
    static Vector4 GetOuterUV(Sprite* sprite);
    // Left, bottom, right, top space between the packed image and the sprite's rectangle.
    static Vector4 GetPadding(Sprite* sprite);
    // The border's widths added up: the smallest size that shows the border unscaled.
    static Vector2 GetMinSize(Sprite* sprite);
};

} // namespace Sprites

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Sprite)
RAVLEX_DECLARE_CLASS(TavixEngine::Sprites::DataUtility)
