// BuiltinTextures: per-pixel generators, creation order, and the slot bindings.
#include "textures/BuiltinTextures.h"

#include <cmath>
#include <cstring>

#include "core/InitCleanupRegistrar.h"
#include "core/TextureFormat.h"
#include "gfx/BuiltinShaderParams.h"
#include "gfx/GraphicsCaps.h"
#include "object/Object.h"
#include "object/PPtr.h"
#include "shaders/ShaderRunTime.h"
#include "shaders/TextureSlot.h"
#include "textures/Cubemap.h"
#include "textures/Texture2D.h"
#include "textures/Texture3D.h"

namespace
{
// Engine-made objects: not saved, not unloaded, not shown.
constexpr int32_t kBuiltinHideFlags = 13;
constexpr int32_t kSlotCount = kBuiltinTextureParamCount;
// Position of the dither masks in the slot table, and the point where the parameter numbers jump.
constexpr int32_t kDitherSlot = 12;

// The objects by instance ID; 0 for one not made.
struct BuiltinTextureIDs
{
    // Guards InitBuiltinTextures against a second run and tells the exit handler whether there is
    // anything to delete.
    bool made = false;
    InstanceID white = 0;
    InstanceID black = 0;
    InstanceID red = 0;
    InstanceID grey = 0;
    InstanceID greyRamp = 0;
    InstanceID flatNormal = 0;
    InstanceID ditherMasks = 0;
    InstanceID randomRotations = 0;
    InstanceID haloFalloff = 0;
    InstanceID attenuation = 0;
    InstanceID default2D = 0;
    InstanceID default3D = 0;
    InstanceID defaultCube = 0;
    // GPU IDs noted at creation, so a lookup by dimension needs no object. A dimension without a
    // texture keeps the empty ID.
    GpuTextureId defaultForDimension[kTexDimCount] = {};
};

// Main thread only, during graphics start-up and teardown.
BuiltinTextureIDs gBuiltins;

// The generator the random-rotation texture draws from, in its start-up state.
struct XorShift128
{
    // The start state is fixed, so the texture comes out the same in each run. The four words must
    // not all be 0, or Next would give 0 for ever.
    uint32_t x = 0, y = 1, z = 1812433254u, w = 1900727103u;
    uint32_t Next()
    {
        const uint32_t t = x ^ (x << 11);
        x = y;
        y = z;
        z = w;
        w = w ^ (w >> 19) ^ t ^ (t >> 8);
        return w;
    }
};

// Maps -1 to 1 onto 0 to 255: -1 gives 0, 0 gives 127.5 + 0.5 = 128, 1 gives 255. Values outside
// are clamped.
uint8_t UnitToByte(float s)
{
    const float v = 0.5f * s + 0.5f;
    if (v > 1.0f)
        return 255;
    return static_cast<uint8_t>(static_cast<int32_t>(std::max(v, 0.0f) * 255.0f + 0.5f));
}

void SetRGBA(uint8_t* pixel, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    pixel[0] = r;
    pixel[1] = g;
    pixel[2] = b;
    pixel[3] = a;
}

// The light attenuation at distance t (0 at the light, 1 at its range).
float AttenuationAt(float t)
{
    if (t > 1.0f)
        return 0.0f;
    float a = 1.0f / (1.0f + 25.0f * t);
    // From 0.64 on, a linear fade runs to 0 at t 1; without it the curve would end in a step of
    // 1/26. At t 0.82 the value is 1/21.5, about 0.0465, times 0.5, so about 0.023.
    const float fadeStart = 0.8f * 0.8f;
    if (t >= fadeStart)
        a *= 1.0f - (t - fadeStart) / (1.0f - fadeStart);
    return a;
}

// The class ID comes from T itself, which is what makes the static cast right. Null when the
// object cannot be made.
template <class T>
T* NewBuiltinObject()
{
    Object* object = Object::CreateFromClassID(T::kClassID, 0, kMemTexture, kCreateObjectDefault);
    if (object == nullptr)
        return nullptr;
    object->SetHideFlags(kBuiltinHideFlags);
    return static_cast<T*>(object);
}

// Pixels in row order (y outer, x inner); the function gets the pixel address, x, y, width and height.
template <class PixelFunction>
Texture2D* CreateGeneratedTexture2D(int32_t width, int32_t height, int32_t format, bool mipmaps,
                                    PixelFunction pixelFunction)
{
    Texture2D* texture = NewBuiltinObject<Texture2D>();
    if (texture == nullptr)
        return nullptr;
    // On failure the texture object is returned without pixels rather than as null, so its ID is
    // still recorded and the exit handler can delete it.
    if (!texture->Reinitialize(width, height, format, mipmaps ? kTextureMipChain : 0, 1, 0))
        return texture;
    texture->GetSettingsForLoad().m_Aniso = 0;
    // 16-bit values step by the pixel size rounded down to whole words.
    const int32_t step = format == kTexFormatLuminanceAlpha16 ? GetBytesPerPixel(format) & ~1
                                                               : GetBytesPerPixel(format);
    uint8_t* pixel = texture->GetRawImageData();
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x, pixel += step)
            pixelFunction(pixel, x, y, width, height);
    // The loop filled the top level; the smaller ones are derived from it here.
    if (mipmaps)
        texture->RegenerateMipsAndUpload();
    else
        texture->UploadWithoutMipRegeneration();
    return texture;
}

Texture2D* CreateSolidTexture2D(int32_t width, int32_t height, bool mipmaps, uint8_t r, uint8_t g, uint8_t b,
                                uint8_t a)
{
    return CreateGeneratedTexture2D(width, height, kTexFormatRGBA32, mipmaps,
                                    [=](uint8_t* p, int32_t, int32_t, int32_t, int32_t) { SetRGBA(p, r, g, b, a); });
}

// Voxels z outer, then y, then x.
template <class VoxelFunction>
Texture3D* CreateGeneratedTexture3D(int32_t width, int32_t height, int32_t depth, int32_t format,
                                    VoxelFunction voxelFunction)
{
    Texture3D* texture = NewBuiltinObject<Texture3D>();
    if (texture == nullptr)
        return nullptr;
    // As with the 2D textures, a failed Init still hands the object back.
    if (!texture->Init(width, height, depth, format, false))
        return texture;
    const int32_t step = GetBytesPerPixel(format);
    uint8_t* voxel = texture->GetVoxels();
    for (int32_t z = 0; z < depth; ++z)
        for (int32_t y = 0; y < height; ++y)
            for (int32_t x = 0; x < width; ++x, voxel += step)
                voxelFunction(voxel, x, y, z);
    texture->ApplyPixels(false);
    return texture;
}

// Each texel of face f (+X, -X, +Y, -Y, +Z, -Z), row j and column k gets the direction through its corner.
template <class DirectionFunction>
void FillCubemapByDirection(Cubemap& cubemap, int32_t size, DirectionFunction directionFunction)
{
    const int32_t step = GetBytesPerPixel(cubemap.GetTextureFormat());
    for (int32_t face = 0; face < Cubemap::kFaceCount; ++face)
    {
        // Faces lie one complete image apart, and the start is worked out anew for each.
        uint8_t* texel = cubemap.GetRawImageData() + size_t(face) * size_t(cubemap.GetCompleteImageSize());
        for (int32_t j = 0; j < size; ++j)
            for (int32_t k = 0; k < size; ++k, texel += step)
            {
                // With size 4, k from 0 to 3 gives -1, -0.5, 0, 0.5, so 1 is not reached. The
                // float factor comes first to keep the division from being an integer one.
                const float u = 2.0f * k / size - 1.0f;
                const float v = 2.0f * j / size - 1.0f;
                // One component is 1 or -1 and picks the face; the vector is not normalised.
                float d[3] = {};
                switch (face)
                {
                case 0: d[0] = 1.0f; d[2] = -u; d[1] = -v; break;
                case 1: d[0] = -1.0f; d[2] = u; d[1] = -v; break;
                case 2: d[1] = 1.0f; d[0] = u; d[2] = v; break;
                case 3: d[1] = -1.0f; d[0] = u; d[2] = -v; break;
                case 4: d[2] = 1.0f; d[0] = u; d[1] = -v; break;
                default: d[2] = -1.0f; d[0] = -u; d[1] = -v; break;
                }
                directionFunction(texel, d[0], d[1], d[2]);
            }
    }
}

template <class DirectionFunction>
Cubemap* CreateGeneratedCubemap(int32_t size, int32_t format, DirectionFunction directionFunction)
{
    Cubemap* cubemap = NewBuiltinObject<Cubemap>();
    if (cubemap == nullptr)
        return nullptr;
    if (!cubemap->Reinitialize(size, size, format, 0, Cubemap::kFaceCount, 0))
        return cubemap;
    FillCubemapByDirection(*cubemap, size, directionFunction);
    cubemap->UploadWithoutMipRegeneration();
    cubemap->GetSettingsForLoad().m_WrapMode = 1;
    cubemap->ApplySamplerSettings();
    return cubemap;
}

// A texture that could not be made becomes ID 0, which Resolve and the exit handler take as none.
InstanceID IDOf(const Object* object)
{
    return object != nullptr ? object->GetInstanceID() : 0;
}

GpuTextureId TextureIDOf(const Texture* texture)
{
    return texture != nullptr ? texture->GetTextureID() : GpuTextureId{};
}

// Goes through the ID on each call, so no pointer to a destroyed texture is kept.
template <class T>
T* Resolve(InstanceID id)
{
    return id != 0 ? static_cast<T*>(PPtr<T>(id)) : nullptr;
}

// Clamping keeps a lookup at one end of a ramp from blending in the texel at the other end.
void ClampAndApply(Texture2D* texture)
{
    if (texture == nullptr)
        return;
    texture->GetSettingsForLoad().m_WrapMode = 1;
    texture->ApplySamplerSettings();
}

// 4 x 4 order of the dither pattern, row by row.
constexpr uint8_t kDitherOrder[16] = {0, 9, 3, 9, 9, 4, 9, 7, 2, 9, 1, 9, 9, 6, 9, 5};

// The pattern has the orders 0 to 7 once each and eight cells of 9. Below slice 8, slice s sets
// the s lowest orders: 0 sets none, 7 sets seven. From 8 on the cells of 9 are set and the orders
// join from 7 downwards: slice 8 sets nine texels, slice 15 all 16.
uint8_t DitherMaskValue(int32_t x, int32_t y, int32_t slice)
{
    const uint8_t order = kDitherOrder[y * 4 + x];
    if (slice < 8)
        return order < slice ? 255 : 0;
    return order >= 15 - slice ? 255 : 0;
}

// A process that ends without the engine's teardown (a failed start-up exits at once) still owns the built-in
// textures: they go before the object table does, which would otherwise forget them with their pixels.
void DestroyBuiltinTexturesAtExit()
{
    const BuiltinTextureIDs ids = gBuiltins;
    // Cleared before the deletes, so a second call or a getter in between finds nothing.
    gBuiltins = BuiltinTextureIDs{};
    if (!ids.made)
        return;
    // A texture that is already gone is not found by its ID and is skipped.
    for (InstanceID id : {ids.white, ids.black, ids.red, ids.grey, ids.greyRamp, ids.flatNormal, ids.ditherMasks,
                          ids.randomRotations, ids.haloFalloff, ids.attenuation, ids.default2D, ids.default3D,
                          ids.defaultCube})
        if (Object* object = id != 0 ? FindLoadedObject(id) : nullptr)
            DeleteObjectNow(object);
}

// Order 1: after the object system's start-up entries, so its clean-up runs before theirs.
InitCleanupRegistrar gBuiltinTexturesRegistrar(nullptr, &DestroyBuiltinTexturesAtExit, 1);
} // namespace

// Creates the textures, notes their IDs, then binds the slots. A second call returns at once until
// CleanupBuiltinTextures or the exit handler resets the record.
void InitBuiltinTextures()
{
    if (gBuiltins.made)
        return;
    gBuiltins.made = true;
    const GraphicsCaps& caps = GetGraphicsCaps();
    BuiltinTextureIDs& ids = gBuiltins;

    // Read as 2c - 1, 127 is about 0 and 255 is 1: a normal pointing straight out of the surface.
    ids.flatNormal = IDOf(CreateSolidTexture2D(4, 4, false, 127, 127, 255, 127));
    ids.white = IDOf(CreateSolidTexture2D(4, 4, false, 255, 255, 255, 255));
    ids.black = IDOf(CreateSolidTexture2D(4, 4, false, 0, 0, 0, 0));

    XorShift128 random;
    // The one generator is shared by reference, so the contents depend on the row order in which
    // CreateGeneratedTexture2D visits the pixels.
    ids.randomRotations = IDOf(CreateGeneratedTexture2D(
        16, 16, kTexFormatRGBA32, false, [&random](uint8_t* p, int32_t, int32_t, int32_t, int32_t) {
            // 23 random bits scaled by 2^-23 give 0 up to but not including 1, then a full turn in
            // radians.
            const float angle = static_cast<float>(random.Next() & 0x7FFFFFu) * 0x1p-23f * 6.2831853f;
            const float c = std::cos(angle);
            const float s = std::sin(angle);
            // The four channels are the rotation matrix c, -s, s, c; angle 0 gives 255, 128, 128,
            // 255.
            SetRGBA(p, UnitToByte(c), UnitToByte(-s), UnitToByte(s), UnitToByte(c));
        }));

    ids.red = IDOf(CreateSolidTexture2D(4, 4, true, 255, 0, 0, 0));
    ids.grey = IDOf(CreateSolidTexture2D(4, 4, false, 127, 127, 127, 127));

    Texture2D* ramp = CreateGeneratedTexture2D(256, 2, kTexFormatRGBA32, false,
                                               [](uint8_t* p, int32_t x, int32_t, int32_t, int32_t) {
                                                   // The width of 256 makes the column number the byte
                                                   // value.
                                                   const uint8_t v = static_cast<uint8_t>(x);
                                                   SetRGBA(p, v, v, v, v);
                                               });
    ClampAndApply(ramp);
    ids.greyRamp = IDOf(ramp);

    Texture2D* halo = CreateGeneratedTexture2D(
        64, 64, kTexFormatAlpha8, false, [](uint8_t* p, int32_t x, int32_t y, int32_t, int32_t) {
            const float dx = (x - 32) / 32.0f;
            const float dy = (y - 32) / 32.0f;
            // The squared distance from texel 32, 32, where the value is 255. At x 48 on that row
            // it is 0.25, which gives 191. Past 1 the result would be negative, so it is set to 0.
            const float r = dx * dx + dy * dy;
            *p = r > 1.0f ? 0 : static_cast<uint8_t>(std::floor((1.0f - r) * 255.0f + 0.5f));
        });
    ClampAndApply(halo);
    ids.haloFalloff = IDOf(halo);

    Texture2D* attenuation = nullptr;
    // 16 bits keep the dim tail: the last texel comes to 7 of 65535, while the 8-bit fallback
    // rounds it to 0.
    if (caps.textureFormatSupported[kTexFormatLuminanceAlpha16])
        attenuation = CreateGeneratedTexture2D(1024, 1, kTexFormatLuminanceAlpha16, false,
                                               [](uint8_t* p, int32_t x, int32_t, int32_t, int32_t) {
                                                   const float a = AttenuationAt(x / 1024.0f);
                                                   const uint16_t v =
                                                       static_cast<uint16_t>(std::floor(a * 65535.0f + 0.5f));
                                                   memcpy(p, &v, 2);
                                               });
    else
        attenuation = CreateGeneratedTexture2D(
            1024, 1, kTexFormatAlpha8, false, [](uint8_t* p, int32_t x, int32_t, int32_t, int32_t) {
                *p = static_cast<uint8_t>(std::floor(AttenuationAt(x / 1024.0f) * 255.0f + 0.5f));
            });
    ClampAndApply(attenuation);
    ids.attenuation = IDOf(attenuation);

    Texture2D* default2D = CreateSolidTexture2D(16, 16, false, 128, 128, 128, 128);
    ids.default2D = IDOf(default2D);
    ids.defaultForDimension[kTexDim2D] = TextureIDOf(default2D);

    // Without 3D support both IDs stay empty, and callers get an empty ID for that dimension.
    if (caps.has3DTextures)
    {
        Texture3D* default3D = CreateGeneratedTexture3D(
            1, 1, 1, kTexFormatRGBA32, [](uint8_t* p, int32_t, int32_t, int32_t) { SetRGBA(p, 128, 128, 128, 128); });
        ids.default3D = IDOf(default3D);
        ids.defaultForDimension[kTexDim3D] = TextureIDOf(default3D);
    }

    Cubemap* defaultCube = CreateGeneratedCubemap(
        1, kTexFormatRGBA32, [](uint8_t* p, float, float, float) { SetRGBA(p, 128, 128, 128, 128); });
    ids.defaultCube = IDOf(defaultCube);
    ids.defaultForDimension[kTexDimCube] = TextureIDOf(defaultCube);

    if (caps.has3DTextures)
    {
        Texture3D* dither = NewBuiltinObject<Texture3D>();
        if (dither != nullptr && dither->Init(4, 4, 16, kTexFormatAlpha8, false))
        {
            uint8_t* voxel = dither->GetVoxels();
            for (int32_t z = 0; z < 16; ++z)
                for (int32_t y = 0; y < 4; ++y)
                    for (int32_t x = 0; x < 4; ++x)
                        *voxel++ = DitherMaskValue(x, y, z);
            dither->GetSettingsForLoad().m_FilterMode = 0;
            dither->GetSettingsForLoad().m_Aniso = 0;
            dither->ApplyPixels(false);
        }
        ids.ditherMasks = IDOf(dither);
    }

    ids.defaultForDimension[kTexDimAny] = ids.defaultForDimension[kTexDim2D];
    // Last, since binding resolves the IDs recorded above.
    BindBuiltinTextureSlots();
}

Texture* GetBuiltinSlotTexture(int32_t slot)
{
    const BuiltinTextureIDs& ids = gBuiltins;
    // Pointers to members, so the IDs are read at call time. Some textures serve several slots:
    // black fills 1 and 8 to 11, grey 3 and 4, the ramp 5 and 6. The order must agree with
    // kDitherSlot and GetBuiltinTextureParamNumber.
    static constexpr InstanceID BuiltinTextureIDs::*kSlotTextures[kSlotCount] = {
        &BuiltinTextureIDs::white,      &BuiltinTextureIDs::black,       &BuiltinTextureIDs::red,
        &BuiltinTextureIDs::grey,       &BuiltinTextureIDs::grey,        &BuiltinTextureIDs::greyRamp,
        &BuiltinTextureIDs::greyRamp,   &BuiltinTextureIDs::flatNormal,  &BuiltinTextureIDs::black,
        &BuiltinTextureIDs::black,      &BuiltinTextureIDs::black,       &BuiltinTextureIDs::black,
        &BuiltinTextureIDs::ditherMasks, &BuiltinTextureIDs::randomRotations,
    };
    if (slot < 0 || slot >= kSlotCount)
        return nullptr;
    return Resolve<Texture>(ids.*kSlotTextures[slot]);
}

// Slots 0 to 11 give 85 to 96; 97 and 98 are skipped, the dither slot gives 99 and the last slot
// 100.
int32_t GetBuiltinTextureParamNumber(int32_t slot)
{
    if (slot < kDitherSlot)
        return 85 + slot;
    return slot == kDitherSlot ? 99 : 100;
}

void BindBuiltinTextureSlots()
{
    // The slots belong to the shader run-time, which graphics start-up may not have reached yet.
    Shadekiln::InitializeRunTime();
    // Without 3D support the dither slot is bound to a null texture.
    for (int32_t slot = 0; slot < kSlotCount; ++slot)
        if (Shadekiln::TextureSlot* textureSlot = Shadekiln::GetBuiltinTextureSlot(slot))
            textureSlot->BindBuiltinTexture(GetBuiltinSlotTexture(slot), nullptr, GetBuiltinTextureParamNumber(slot));
}

// Forgets the IDs without deleting the textures; afterwards the getters give null and
// InitBuiltinTextures runs in full again.
void CleanupBuiltinTextures()
{
    gBuiltins = BuiltinTextureIDs{};
}

Texture2D* GetBuiltinWhiteTexture()
{
    return Resolve<Texture2D>(gBuiltins.white);
}

Texture2D* GetBuiltinBlackTexture()
{
    return Resolve<Texture2D>(gBuiltins.black);
}

GpuTextureId GetBuiltinBlackTextureID()
{
    return TextureIDOf(GetBuiltinBlackTexture());
}

Texture2D* GetBuiltinAttenuationTexture()
{
    return Resolve<Texture2D>(gBuiltins.attenuation);
}

Texture2D* GetBuiltinHaloFalloffTexture()
{
    return Resolve<Texture2D>(gBuiltins.haloFalloff);
}

GpuTextureId GetDefaultTextureIDForDimension(int32_t dimension)
{
    if (dimension < 0 || dimension >= kTexDimCount)
        return {};
    return gBuiltins.defaultForDimension[dimension];
}
