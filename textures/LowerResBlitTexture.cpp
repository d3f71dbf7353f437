// LowerResBlitTexture: the texture behind the off-screen target's way to the screen.
#include "textures/LowerResBlitTexture.h"

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/Object.h"

namespace
{
// Not saved, not shown, not unloaded with unused assets.
constexpr int32_t kBlitTextureHideFlags = 13;

// Keeping the ID instead of a pointer means a texture destroyed elsewhere shows up as a failed
// lookup, not as a dangling pointer. 0 means there is none.
InstanceID s_BlitTextureID = 0;
} // namespace

LowerResBlitTexture::LowerResBlitTexture(MemoryLabel label, ObjectCreationMode mode) : Texture(label, mode)
{
}

LowerResBlitTexture::~LowerResBlitTexture()
{
    // With no main device left there is no registration to drop.
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->ForgetNativeTexture(textureID);
    // Another instance, or one never given an ID, leaves the shared ID alone.
    if (GetInstanceID() != 0 && GetInstanceID() == s_BlitTextureID)
        s_BlitTextureID = 0;
}

GpuTextureId LowerResBlitTexture::SetSize(uint32_t targetWidth, uint32_t targetHeight, bool flipY)
{
    width = targetWidth;
    height = targetHeight;
    // A size of 0 gives 1 instead of dividing by zero; a width of 1280 gives 0.00078125.
    const float texelX = targetWidth > 0 ? 1.0f / static_cast<float>(targetWidth) : 1.0f;
    const float texelY = targetHeight > 0 ? 1.0f / static_cast<float>(targetHeight) : 1.0f;
    SetTexelSize(texelX, flipY ? -texelY : texelY);
    // The ID is made once and kept when the size changes.
    if (textureID.value == 0)
        textureID = CreateTextureIDOnDevice();
    return textureID;
}

void LowerResBlitTexture::SetTarget(uint32_t nativeTexture, uint32_t targetWidth, uint32_t targetHeight, bool flipY)
{
    // Must run first: it creates the textureID that the native texture is registered under.
    SetSize(targetWidth, targetHeight, flipY);
    if (GfxDevice* device = GetMainGfxDeviceNoCheck())
        device->RegisterNativeTexture(textureID, nativeTexture);
}

LowerResBlitTexture& GetLowerResBlitTexture()
{
    if (s_BlitTextureID != 0)
    {
        // A stale ID, or one of another type, fails here and a new texture is made.
        if (auto* existing = dynamic_cast<LowerResBlitTexture*>(FindLoadedObject(s_BlitTextureID)))
            return *existing;
    }
    // Through the engine's object memory, so that teardown frees it like every other object.
    auto* texture = static_cast<LowerResBlitTexture*>(
        ProduceObject<LowerResBlitTexture>(kMemTexture, kCreateObjectDefault));
    texture->AssignNewInstanceID();
    texture->Reset();
    texture->SetHideFlags(kBlitTextureHideFlags);
    s_BlitTextureID = texture->GetInstanceID();
    return *texture;
}
