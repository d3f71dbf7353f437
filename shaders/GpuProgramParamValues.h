// GpuProgramParamValues: writes a GPU program's parameter values from a property sheet into the flat buffer the
// device reads: each value parameter in the set's order, then one texture bind record per texture parameter,
// then each buffer parameter.
#pragma once

#include <cstdint>

class GpuProgramParamSet;

namespace Shadekiln
{
class PropertySheet;

// out holds at least params.GetValueBytes() bytes; the sheet may be none (global values and defaults answer).
// Returns the position after the last byte written.
uint8_t* WriteParamValues(GpuProgramParamSet& params, const PropertySheet* sheet, uint8_t* out);
} // namespace Shadekiln
