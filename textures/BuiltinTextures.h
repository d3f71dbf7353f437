// BuiltinTextures: the generated textures shaders name ("white", "bump", ...), the pipeline's lookup textures
// (attenuation, halo falloff, dither masks, random rotations) and a neutral texture per texture dimension, made
// once at graphics start-up and bound to the device's built-in texture slots.
#pragma once

#include <cstdint>

#include "gfx/RenderSurface.h"

class Texture2D;
class Texture;

// Makes everything once (a second call changes nothing), then binds the slots.
void InitBuiltinTextures();
// Binds the 14 built-in slots to their textures; a missing dither-mask texture binds nothing.
void BindBuiltinTextureSlots();
// Forgets the textures (their objects go with the world) so the next start makes them again.
void CleanupBuiltinTextures();

Texture2D* GetBuiltinWhiteTexture();
Texture2D* GetBuiltinBlackTexture();
GpuTextureId GetBuiltinBlackTextureID();
Texture2D* GetBuiltinAttenuationTexture();
Texture2D* GetBuiltinHaloFalloffTexture();
// The device texture a slot of that dimension falls back to; 0 for none (dimensions 0 and 1, or 3 without
// volume textures).
GpuTextureId GetDefaultTextureIDForDimension(int32_t dimension);

// The built-in texture of slot k (0 to 13, in the device's built-in texture order); none out of range or unmade.
Texture* GetBuiltinSlotTexture(int32_t slot);
// The built-in parameter number slot k is bound with: 85 to 96 for slots 0 to 11, 99 and 100 for 12 and 13.
int32_t GetBuiltinTextureParamNumber(int32_t slot);
