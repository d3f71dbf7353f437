// ShaderRunTime: start and clean-up of the shader-language run-time and the process-wide state it holds.
//
// The run-time holds the global property sheet, one default texture slot per dimension code (what a texture
// lookup answers when nothing is bound anywhere) and the slots of the device's built-in textures ("white",
// "bump", ...), which the texture subsystem fills.
#pragma once

#include <cstdint>

struct Vector4f;

namespace Shadekiln
{
class PropertySheet;
class TextureSlot;

// Starts the run-time; calls while it runs return at once.
void InitializeRunTime();
// Releases the global sheet, destroys the slots and runs CleanupRegistries; a later start begins afresh.
void CleanupRunTime();
// Frees the property-name and keyword registries and empties the tag registry. Also runs in the process-wide
// clean-up pass.
void CleanupRegistries();
bool IsRunTimeInitialized();

// None while the run-time is not started.
PropertySheet* GetGlobalProperties();
// Dimension codes 0 to 5; none out of range or while the run-time is not started.
TextureSlot* GetDefaultTextureSlot(int32_t dimension);
// Built-in texture indices 0 to 13; none out of range or while the run-time is not started.
TextureSlot* GetBuiltinTextureSlot(int32_t index);

// The main device's built-in vector (4 floats) and matrix (16 floats); none without a device or out of range.
Vector4f* GetDeviceBuiltinVector(int32_t index);
const float* GetDeviceBuiltinMatrix(int32_t index);
} // namespace Shadekiln

// Subshaders above it are skipped when a shader has no maximum of its own; 2147483647 at start.
int32_t GetGlobalMaximumShaderLOD();
void SetGlobalMaximumShaderLOD(int32_t lod);

// The shader system as the player's graphics start-up and teardown run it.
void PrepareShaderSystem();
void CleanupShaderSystem();
