// GpuProgramParamValues: writes a GPU program's parameter values from a property sheet into the flat buffer the
// device reads: each value parameter in the set's order, then one texture bind record per texture parameter,
// then each buffer parameter.
#pragma once

#include <cstdint>

class GpuProgramParamSet;
struct DisplayListPatchTables;

namespace Shadekiln
{
class PropertySheet;

// out holds at least params.GetValueBytes() bytes; the sheet may be none (global values and defaults answer).
// Returns the position after the last byte written.
//
// With patch tables (the buffer goes into a display list), every value taken from the global sheet, a built-in
// or a default gets an entry, its offset relative to out; failed is set when a texture is absent, so the
// recording would keep the default texture for good.
uint8_t* WriteParamValues(GpuProgramParamSet& params, const PropertySheet* sheet, uint8_t* out,
                          DisplayListPatchTables* patches = nullptr, bool* failed = nullptr);
} // namespace Shadekiln
