// Texture: the script API's textures: sizes of any texture, 2D textures made, filled, decoded and uploaded by
// script code, and render textures' sizes.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

#include "scripting/script/Color.h"
#include "scripting/script/Object.h"

#include <cstdint>

namespace TavixEngine {

// TextureFormat values scripts name most.
enum TextureFormatValue : int32_t { kFormatAlpha8 = 1, kFormatRGB24 = 3, kFormatRGBA32 = 4, kFormatARGB32 = 5 };

struct Texture : Object {
    Texture() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Texture, Object)

    virtual int32_t get_width();
    virtual int32_t get_height();
};

// The pixel members raise TavixException when the texture is not readable (after Apply(_, true) for one).
struct Texture2D : Texture {
    Texture2D() = default;
    RAVLEX_STAMP_CONSTRUCTOR(Texture2D, Texture)

    // ARGB32 with mipmaps; TavixException "Failed to create texture because of invalid parameters." after the
    // engine's reason for sides outside 0..10000 or an unknown format.
    void ConstructWithSize(int32_t width, int32_t height);
    void ConstructWithFormat(int32_t width, int32_t height, int32_t format, bool mipmap);
    static Texture2D* get_whiteTexture();
    Color GetPixelBilinear(float u, float v);
    // Writes the rectangle from the colours row by row; too few colours or a rectangle outside the level is
    // logged and writes nothing. Nothing reaches the device before Apply.
    void SetPixels(int32_t x, int32_t y, int32_t width, int32_t height, ravlex::ArrayOf<Color>* colors,
                   int32_t mipLevel);
    void SetAllPixels(ravlex::ArrayOf<Color>* colors);
    void SetAllPixelsOfMip(ravlex::ArrayOf<Color>* colors, int32_t mipLevel);
    // PNG or JPEG bytes into the texture; false (the texture then holds the 8x8 placeholder) for anything else.
    bool LoadImage(ravlex::ArrayOf<uint8_t>* data);
    void Apply(bool updateMipmaps, bool makeNoLongerReadable);
    void ApplyDefault() { Apply(true, false); }
};

struct RenderTexture : Texture {
    RenderTexture() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RenderTexture, Texture)

    int32_t get_width() override;
    int32_t get_height() override;
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Texture)
RAVLEX_DECLARE_CLASS(TavixEngine::Texture2D)
RAVLEX_DECLARE_CLASS(TavixEngine::RenderTexture)
