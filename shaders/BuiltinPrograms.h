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
} // namespace Shadekiln
