// SpriteBindings: the engine's implementations of the internal calls of TavixEngine.Sprite and
// Sprites.DataUtility; they only read the sprite.
#include "render/RenderScriptBindings.h"

#include "render/RenderScriptValues.h"
#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/SpriteBindings.h"
#include "textures/Sprite.h"
#include "textures/Texture2D.h"

#include "object/ClassRegistry.h"

namespace {

// Settings bits of the render data: packed into an atlas, and packed as a whole rectangle.
constexpr uint32_t kSpritePacked = 1u << 0;
// This bit matters only when kSpritePacked is set as well: settings of 1 mean packed by outline, 3
// packed as a rectangle, and 0 or 2 not packed at all.
constexpr uint32_t kSpritePackedAsRectangle = 1u << 1;

// The first call turns the script object into an engine object or throws; the class test then
// guards the static_cast, which checks nothing itself. The code relies on the raise not returning,
// since the cast follows it directly.
Sprite& ScriptingObjectToSpriteOrThrow(ravlex::Object* self)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    if (!IsDerivedFrom(object.GetClassID(), ClassIDs::Sprite))
        RaiseNullReferenceForMissingObject(self);
    return static_cast<Sprite&>(object);
}

TavixEngine::Vector4 ToScript(const Vector4f& value)
{
    return TavixEngine::Vector4{value.x, value.y, value.z, value.w};
}

} // namespace

namespace SpriteBindings {

void Sprite_INTERNAL_get_rect(ravlex::Object* self, TavixEngine::Rect* out)
{
    *out = ToScript(ScriptingObjectToSpriteOrThrow(self).GetRect());
}

float Sprite_get_pixelsPerUnit(ravlex::Object* self)
{
    return ScriptingObjectToSpriteOrThrow(self).GetPixelsToUnits();
}

// A texture reference that does not resolve gives script a null, not an exception; only a missing
// sprite throws.
ravlex::Object* Sprite_get_texture(ravlex::Object* self)
{
    Texture2D* texture = ScriptingObjectToSpriteOrThrow(self).GetRenderData().texture.Resolve();
    return texture != nullptr ? GetOrCreateScriptingObject(texture) : nullptr;
}

// The packing test comes before the write, so out keeps its old contents when the exception is
// raised. Settings of 1 raise it; 0 and 3 yield the rectangle.
void Sprite_INTERNAL_get_textureRect(ravlex::Object* self, TavixEngine::Rect* out)
{
    const SpriteRenderData& renderData = ScriptingObjectToSpriteOrThrow(self).GetRenderData();
    // A tightly packed sprite's pixels follow its outline: no rectangle of the texture holds them alone.
    if ((renderData.settingsRaw & kSpritePacked) != 0 && (renderData.settingsRaw & kSpritePackedAsRectangle) == 0)
        RaiseTavixException("Sprite is not rectangle-packed. TextureRect is invalid.");
    *out = ToScript(renderData.textureRect);
}

void Sprite_INTERNAL_get_border(ravlex::Object* self, TavixEngine::Vector4* out)
{
    *out = ToScript(ScriptingObjectToSpriteOrThrow(self).GetBorder());
}

// The three UV and padding calls return their vector by value, whereas the rect, border and
// minimum size calls write through an out pointer; a script-side declaration has to match the form
// used here.
TavixEngine::Vector4 DataUtility_GetInnerUV(ravlex::Object* sprite)
{
    return ToScript(ScriptingObjectToSpriteOrThrow(sprite).GetInnerUV());
}

TavixEngine::Vector4 DataUtility_GetOuterUV(ravlex::Object* sprite)
{
    return ToScript(ScriptingObjectToSpriteOrThrow(sprite).GetOuterUV());
}

TavixEngine::Vector4 DataUtility_GetPadding(ravlex::Object* sprite)
{
    return ToScript(ScriptingObjectToSpriteOrThrow(sprite).GetPadding());
}

// Adds the opposite borders on each axis: a border of (4, 6, 8, 10) gives (4 + 8, 6 + 10) = (12,
// 16), and a sprite without borders gives (0, 0).
void DataUtility_Internal_GetMinSize(ravlex::Object* sprite, TavixEngine::Vector2* out)
{
    const Vector4f& border = ScriptingObjectToSpriteOrThrow(sprite).GetBorder();
    *out = TavixEngine::Vector2{border.x + border.z, border.y + border.w};
}

} // namespace SpriteBindings

RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_SPRITE_CALLS, SpriteBindings, RegisterSpriteBindings)
