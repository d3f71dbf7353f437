// Sprite: registration in the engine's managed library and the members over the Sprite bindings file.
#include "scripting/script/Sprite.h"

#include "scripting/script/SpriteBindings.h"
#include "scripting/script/Texture.h"

namespace TavixEngine {

namespace {
// Expands the list in SpriteBindings.h inside the unnamed namespace, so the callable names used
// below, such as Sprite_get_pixelsPerUnit, come from its rows. A member that needs a new binding
// needs a row there first.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_SPRITE_CALLS)
} // namespace

Rect Sprite::GetRect()
{
    // The rectangle comes back through a pointer, not as a return value, so a local receives it
    // and is then returned by value.
    Rect value;
    Sprite_INTERNAL_get_rect(this, &value);
    return value;
}

float Sprite::get_pixelsPerUnit() { return Sprite_get_pixelsPerUnit(this); }
// The binding is typed to return a plain object. The cast does no check at run time, and it needs
// Texture2D's full definition, hence the Texture.h include.
Texture2D* Sprite::get_texture() { return static_cast<Texture2D*>(Sprite_get_texture(this)); }

Rect Sprite::GetTextureRect()
{
    Rect value;
    Sprite_INTERNAL_get_textureRect(this, &value);
    return value;
}

Vector4 Sprite::GetBorder()
{
    Vector4 value;
    Sprite_INTERNAL_get_border(this, &value);
    return value;
}

Vector4 Sprites::DataUtility::GetInnerUV(Sprite* sprite) { return DataUtility_GetInnerUV(sprite); }
Vector4 Sprites::DataUtility::GetOuterUV(Sprite* sprite) { return DataUtility_GetOuterUV(sprite); }
Vector4 Sprites::DataUtility::GetPadding(Sprite* sprite) { return DataUtility_GetPadding(sprite); }

Vector2 Sprites::DataUtility::GetMinSize(Sprite* sprite)
{
    Vector2 value;
    // Unlike the three calls above, which return their Vector4 directly, this binding writes its
    // result through the pointer.
    DataUtility_Internal_GetMinSize(sprite, &value);
    return value;
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Sprite, "TavixEngine.dll", "TavixEngine", "Sprite")
{
    using T = TavixEngine::Sprite;
    b.Parent<TavixEngine::Object>();
    b.Method("GetRect", &T::GetRect);
    b.Method("get_pixelsPerUnit", &T::get_pixelsPerUnit);
    b.Method("get_texture", &T::get_texture);
    b.Method("GetTextureRect", &T::GetTextureRect);
    b.Method("GetBorder", &T::GetBorder);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Sprites::DataUtility, "TavixEngine.dll", "TavixEngine.Sprites", "DataUtility")
{
    using T = TavixEngine::Sprites::DataUtility;
    b.Method("GetInnerUV", &T::GetInnerUV);
    b.Method("GetOuterUV", &T::GetOuterUV);
    b.Method("GetPadding", &T::GetPadding);
    b.Method("GetMinSize", &T::GetMinSize);
}
