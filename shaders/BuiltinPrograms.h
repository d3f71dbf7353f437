// BuiltinPrograms: the GPU programs the engine draws its own geometry with, compiled on the main device when
// the shader system starts and bound once so that their values reach the device.
#pragma once

#include <cstdint>

struct GpuProgramVariantSet;

namespace Shadekiln
{
// Builds the programs the main device can use; nothing without a device.
void CompileBuiltinPrograms();
// Destroys them through the device that made them.
void ReleaseBuiltinPrograms();
// The solid-colour program's variant for the active keywords (vertex position, "_Color"); none before
// compiling or when the device has none.
GpuProgramVariantSet* GetBuiltinColoredProgram();
// The shader text of "Hidden/BlitCopy", for the engine's own blit material.
const char* GetBuiltinBlitShaderText();
// "Hidden/BlitCopy": copies "_MainTex" through a full-target quad; none before compiling.
GpuProgramVariantSet* GetBuiltinBlitProgram();
// Clears the current target's colour and draws the GL texture over all of it (width x height pixels) as one quad
// chunk of the main device's per-frame dynamic buffer, through the draw commit; the viewport, states and
// matrices are put back afterwards. False when there is no device, no dynamic buffer or no blit program.
bool BlitGLTextureToCurrentTarget(uint32_t glTexture, int32_t width, int32_t height);
} // namespace Shadekiln
