// GraphicsHelper: binds a shader pass's programs on a device: the fog variant of each stage is built on first
// use, its values written from the property sheet, and the device gets programs and values together.
#pragma once

#include "gfx/GfxDevice.h"

struct GpuProgramVariantSet;

namespace Shadekiln
{
class PropertySheet;
struct ParserValue;
struct ParserColorValue;
}

namespace GraphicsHelper
{
// sets: one per stage (index 1 vertex, 2 fragment), none for an unused stage.
void SetShaders(GfxDevice& device, GpuProgramVariantSet* const sets[kShaderStageCount],
                const Shadekiln::PropertySheet* sheet);

// A value or colour of a pass against the sheet: its constant without a property, else the sheet's value (then
// the global sheet, the device's built-in values, the defaults).
float ResolveValue(const Shadekiln::ParserValue& value, const Shadekiln::PropertySheet* sheet);
ColorRGBAf ResolveColor(const Shadekiln::ParserColorValue& color, const Shadekiln::PropertySheet* sheet);

// The fixed-function and state operations of a pass. Each resolves its values against the sheet, or, while the
// device records a display list, hands the property names to the device's recording form.
void EnableFog(GfxDevice& device, int32_t fogMode, const Shadekiln::ParserValue& start, const Shadekiln::ParserValue& end,
               const Shadekiln::ParserValue& density, const Shadekiln::ParserColorValue& color, const Shadekiln::PropertySheet* sheet);
void SetMaterial(GfxDevice& device, const Shadekiln::ParserColorValue& ambient, const Shadekiln::ParserColorValue& diffuse,
                 const Shadekiln::ParserColorValue& specular, const Shadekiln::ParserColorValue& emission, const Shadekiln::ParserValue& shininess,
                 const Shadekiln::PropertySheet* sheet);
void SetColor(GfxDevice& device, const Shadekiln::ParserColorValue& color, const Shadekiln::PropertySheet* sheet);
void SetBlendState(GfxDevice& device, const DeviceBlendState* state, const Shadekiln::ParserValue& alphaReference,
                   const Shadekiln::PropertySheet* sheet);
} // namespace GraphicsHelper
