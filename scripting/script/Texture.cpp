// Texture: registration in the engine's managed library and the members over the Texture bindings file.
#include "scripting/script/Texture.h"

#include "scripting/script/TextureBindings.h"

#include <algorithm>

namespace TavixEngine {

namespace {
// Forwards the script texture members to the engine's internal calls and registers the three
// texture classes. Creation, pixel access, image decoding and upload go straight through to the
// wrappers made here. The only arithmetic is in SetAllPixelsOfMip, which works out a mip level's
// size from the virtual size getters and then uses SetPixels for the whole level.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_TEXTURE_CALLS)
} // namespace

int32_t Texture::get_width() { return Texture_Internal_GetWidth(this); }
int32_t Texture::get_height() { return Texture_Internal_GetHeight(this); }

void Texture2D::ConstructWithSize(int32_t width, int32_t height)
{
    Texture2D_Internal_Create(this, width, height, kFormatARGB32, true, false, 0);
}

// The format crosses as a plain integer and is not checked on this side.
void Texture2D::ConstructWithFormat(int32_t width, int32_t height, int32_t format, bool mipmap)
{
    Texture2D_Internal_Create(this, width, height, format, mipmap, false, 0);
}

Texture2D* Texture2D::get_whiteTexture()
{
    return static_cast<Texture2D*>(Texture2D_get_whiteTexture());
}

Color Texture2D::GetPixelBilinear(float u, float v)
{
    return Texture2D_GetPixelBilinear(this, u, v);
}

void Texture2D::SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, ravlex::ArrayOf<Color>* colors,
                          int32_t mipLevel)
{
    Texture2D_SetPixels(this, x, y, width, height, colors, mipLevel);
}

void Texture2D::SetAllPixels(ravlex::ArrayOf<Color>* colors)
{
    SetAllPixelsOfMip(colors, 0);
}

void Texture2D::SetAllPixelsOfMip(ravlex::ArrayOf<Color>* colors, int32_t mipLevel)
{
    // A shift by 32 or more, or by a negative count, is undefined in C++; the mask keeps the count
    // in 0..31. Level 32 therefore shifts by 0.
    const int32_t shift = mipLevel & 31;
    // Each level halves the side, but never below one pixel: a 256x64 texture has 32x8 at level 3,
    // and at level 7 it has 2x1, as 64 >> 7 gives 0.
    const int32_t width = std::max(get_width() >> shift, 1);
    const int32_t height = std::max(get_height() >> shift, 1);
    // The level is passed on unmasked, so the engine sees the caller's own number.
    SetPixels(0, 0, width, height, colors, mipLevel);
}

bool Texture2D::LoadImage(ravlex::ArrayOf<uint8_t>* data)
{
    return Texture2D_LoadImage(this, data);
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable)
{
    Texture2D_Apply(this, updateMipmaps, makeNoLongerReadable);
}

int32_t RenderTexture::get_width() { return RenderTexture_Internal_GetWidth(this); }
int32_t RenderTexture::get_height() { return RenderTexture_Internal_GetHeight(this); }

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::Texture, "TavixEngine.dll", "TavixEngine", "Texture")
{
    using T = TavixEngine::Texture;
    b.Parent<TavixEngine::Object>();
    // Registered as virtual so that a call through Texture reaches the overrides RenderTexture
    // registers under the same names.
    b.VirtualMethod("get_width", &T::get_width);
    b.VirtualMethod("get_height", &T::get_height);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Texture2D, "TavixEngine.dll", "TavixEngine", "Texture2D")
{
    using T = TavixEngine::Texture2D;
    b.Parent<TavixEngine::Texture>().Flags(ravlex::TypeAttributes::Sealed);
    b.Method("ConstructWithSize", &T::ConstructWithSize);
    b.Method("ConstructWithFormat", &T::ConstructWithFormat);
    b.Method("get_whiteTexture", &T::get_whiteTexture);
    b.Method("GetPixelBilinear", &T::GetPixelBilinear);
    b.Method("SetPixels", &T::SetPixels);
    b.Method("SetAllPixels", &T::SetAllPixels);
    b.Method("SetAllPixelsOfMip", &T::SetAllPixelsOfMip);
    b.Method("LoadImage", &T::LoadImage);
    b.Method("Apply", &T::Apply);
    b.Method("ApplyDefault", &T::ApplyDefault);
}

RAVLEX_DEFINE_CLASS(TavixEngine::RenderTexture, "TavixEngine.dll", "TavixEngine", "RenderTexture")
{
    using T = TavixEngine::RenderTexture;
    b.Parent<TavixEngine::Texture>().Flags(ravlex::TypeAttributes::Sealed);
    b.VirtualMethod("get_width", &T::get_width);
    b.VirtualMethod("get_height", &T::get_height);
}
