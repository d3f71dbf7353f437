// GraphicsHelper: binds a shader pass's programs on a device: the fog variant of each stage is built on first
// use, its values written from the property sheet, and the device gets programs and values together.
#pragma once

#include "gfx/GfxDevice.h"

struct GpuProgramVariantSet;

namespace Shadekiln
{
class PropertySheet;
}

namespace GraphicsHelper
{
// sets: one per stage (index 1 vertex, 2 fragment), none for an unused stage.
void SetShaders(GfxDevice& device, GpuProgramVariantSet* const sets[kShaderStageCount],
                const Shadekiln::PropertySheet* sheet);
} // namespace GraphicsHelper
