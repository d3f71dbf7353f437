// TextureBindings: the engine's implementations of the internal calls of TavixEngine.Texture, Texture2D and
// RenderTexture. The pixel calls refuse a texture whose CPU copy scripts may not use; the rest is the texture's.
#include "render/RenderScriptBindings.h"

#include "scripting/ScriptingExceptions.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/ScriptingObjectWrapper.h"
#include "scripting/script/TextureBindings.h"
#include "textures/BuiltinTextures.h"
#include "textures/ImageDecoding.h"
#include "textures/RenderTexture.h"
#include "textures/Texture2D.h"

#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"

namespace {

// Carries script calls on textures over to the engine's objects. Most calls first resolve the
// script object to its native texture and check the class, raising a script exception on a
// mismatch, and then forward to the texture. Reading, writing and applying pixels also pass the
// readability check, while loading an image does not. Creation runs the other way: it builds a
// native texture and binds it to the script object once the texture is set up.
constexpr int32_t kFinishCreatedFromCode = 4;
constexpr int32_t kColorSpaceLinear = 0;
constexpr int32_t kColorSpaceGamma = 1;

// Resolves the script object and checks its class before the cast, since static_cast itself would
// accept an object of the wrong class. A wrong class is reported in the same way as a missing
// object, and derived classes pass.
template <class T>
T& ScriptingObjectToClassOrThrow(ravlex::Object* self, int32_t classID)
{
    Object& object = ScriptingObjectToObjectOrThrow(self);
    if (!IsDerivedFrom(object.GetClassID(), classID))
        RaiseNullReferenceForMissingObject(self);
    return static_cast<T&>(object);
}

Texture2D& ScriptingObjectToTexture2DOrThrow(ravlex::Object* self)
{
    return ScriptingObjectToClassOrThrow<Texture2D>(self, ClassIDs::Texture2D);
}

// The texture when its CPU pixels may be used by scripts; otherwise raises.
Texture2D& ReadableTexture2D(ravlex::Object* self)
{
    Texture2D& texture = ScriptingObjectToTexture2DOrThrow(self);
    if (!texture.IsReadable())
        RaiseTavixException("Texture '%s' is not readable, the texture memory can not be accessed from scripts. You "
                            "can make the texture readable in the Texture Import Settings.",
                            texture.GetName());
    return texture;
}

// Both ends are included: 10, 11 and 12 give true, 9 and 13 give false.
bool IsDXTFormat(int32_t format)
{
    return format >= 10 && format <= 12;
}

} // namespace

namespace TextureBindings {

int32_t Texture_Internal_GetWidth(ravlex::Object* texture)
{
    return ScriptingObjectToClassOrThrow<Texture>(texture, ClassIDs::Texture).GetDataWidth();
}

int32_t Texture_Internal_GetHeight(ravlex::Object* texture)
{
    return ScriptingObjectToClassOrThrow<Texture>(texture, ClassIDs::Texture).GetDataHeight();
}

void Texture2D_Internal_Create(ravlex::Object* self, int32_t width, int32_t height, int32_t format, bool mipmap,
                               bool linear, intptr_t nativeTexture)
{
    // Checked before anything is created, so a script object that is already constructed leaves no
    // stray native texture behind.
    RaiseIfScriptingObjectConstructed(self);
    auto* texture = static_cast<Texture2D*>(
        Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    if (texture == nullptr)
        RaiseTavixException("Failed to create texture because of invalid parameters.");
    texture->Reset();
    // Mipmap picks between the mip chain flag and 0; the native handle is passed on as a 64-bit
    // value.
    if (!texture->Reinitialize(width, height, format, mipmap ? kTextureMipChain : 0, 1,
                               static_cast<uint64_t>(nativeTexture)))
    {
        // No half-made texture stays behind the exception.
        DestroyObjectWithChecks(texture, true);
        RaiseTavixException("Failed to create texture because of invalid parameters.");
    }
    texture->SetColorSpace(linear ? kColorSpaceLinear : kColorSpaceGamma);
    // Binding waits until Reinitialize has succeeded, so a failed creation never ties the script
    // object to a destroyed texture. The colour space is set earlier, so it is in place when
    // OnAfterLoad finishes the setup.
    BindScriptingObject(self, texture);
    texture->OnAfterLoad(kFinishCreatedFromCode);
}

ravlex::Object* Texture2D_get_whiteTexture()
{
    // A script object that already exists for the built-in texture is reused.
    return GetOrCreateScriptingObject(GetBuiltinWhiteTexture());
}

TavixEngine::Color Texture2D_GetPixelBilinear(ravlex::Object* self, float u, float v)
{
    const ColorRGBAf color = ReadableTexture2D(self).GetPixelBilinear(0, u, v);
    return TavixEngine::Color{color.r, color.g, color.b, color.a};
}

void Texture2D_SetPixels(ravlex::Object* self, int32_t x, int32_t y, int32_t width, int32_t height,
                         ravlex::Array* colors, int32_t mipLevel)
{
    Texture2D& texture = ReadableTexture2D(self);
    // A null array is passed on as zero elements and a null pointer, leaving the decision to
    // SetPixels.
    const int32_t count = colors != nullptr ? colors->Length() : 0;
    // The array's memory is read in place, so script colours must have the layout of ColorRGBAf:
    // four floats in the order r, g, b, a.
    const auto* elements = colors != nullptr ? reinterpret_cast<const ColorRGBAf*>(colors->Data()) : nullptr;
    texture.SetPixels(x, y, width, height, count, elements, mipLevel, 0);
}

bool Texture2D_LoadImage(ravlex::Object* self, ravlex::Array* data)
{
    // Uses the plain class check, so a texture that scripts may not read is accepted here.
    Texture2D& texture = ScriptingObjectToTexture2DOrThrow(self);
    const size_t size = data != nullptr ? static_cast<size_t>(data->Length()) : 0;
    const uint8_t* bytes = data != nullptr ? data->Data() : nullptr;
    // The format is read before the load starts, so the compression flag follows the texture's
    // format at the time of the call. Null data arrives as a null pointer with size 0.
    return LoadImageFromMemory(texture, bytes, size, IsDXTFormat(texture.GetTextureFormat()), false);
}

void Texture2D_Apply(ravlex::Object* self, bool updateMipmaps, bool makeNoLongerReadable)
{
    // A texture that is already unreadable raises here, before any upload.
    ReadableTexture2D(self).ApplyPixels(updateMipmaps, makeNoLongerReadable);
}

int32_t RenderTexture_Internal_GetWidth(ravlex::Object* renderTexture)
{
    // Requires a RenderTexture, so a Texture2D passed here raises, although the general size calls
    // above accept it.
    return ScriptingObjectToClassOrThrow<RenderTexture>(renderTexture, ClassIDs::RenderTexture).GetWidth();
}

int32_t RenderTexture_Internal_GetHeight(ravlex::Object* renderTexture)
{
    return ScriptingObjectToClassOrThrow<RenderTexture>(renderTexture, ClassIDs::RenderTexture).GetHeight();
}

} // namespace TextureBindings

// Ties the list of texture calls to the functions in the namespace above, so a function renamed
// here must still match its entry in the list.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_TEXTURE_CALLS, TextureBindings, RegisterTextureBindings)
