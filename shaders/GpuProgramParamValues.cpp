// GpuProgramParamValues: the property lookups behind a program's value buffer.
#include "shaders/GpuProgramParamValues.h"

#include <algorithm>
#include <cstring>

#include "core/Vector4.h"
#include "gfx/GpuProgramParamSet.h"
#include "shaders/PropertySheet.h"
#include "shaders/TextureSlot.h"

namespace Shadekiln
{
namespace
{
// A matrix entry is sized for 16 floats, so no sheet array can write past it.
constexpr int32_t kMaxMatrixFloats = 16;

uint8_t* WriteValueParam(const GpuProgramValueParam& param, const PropertySheet* sheet, uint8_t* out)
{
    const FastPropertyName name(param.nameIndex);
    int32_t source = 0;
    if (param.rows == 1 && param.arraySize == 1)
    {
        float values[4] = {};
        if (param.columns == 1)
            values[0] = *PropertySheet::LookupFloatValue(sheet, name, source);
        else
            memcpy(values, PropertySheet::LookupVectorValue(sheet, name, source), sizeof(values));
        memcpy(out, values, sizeof(values));
        return out + sizeof(values);
    }
    const int32_t wanted = std::max(param.arraySize * param.rows * param.columns, kMaxMatrixFloats);
    int32_t count = 0;
    const float* values = PropertySheet::LookupArrayValue(sheet, name, wanted, count, source);
    count = values == nullptr ? 0 : std::clamp(count, 0, kMaxMatrixFloats);
    memcpy(out, &count, sizeof(count));
    out += sizeof(count);
    if (count > 0)
        memcpy(out, values, static_cast<size_t>(count) * sizeof(float));
    return out + static_cast<size_t>(count) * sizeof(float);
}
} // namespace

uint8_t* WriteParamValues(GpuProgramParamSet& params, const PropertySheet* sheet, uint8_t* out)
{
    params.FinalizeIfChanged();
    for (const GpuProgramValueParam& param : params.GetValueParams())
        out = WriteValueParam(param, sheet, out);
    for (const GpuProgramConstantBuffer& buffer : params.GetConstantBuffers())
    {
        for (const GpuProgramValueParam& param : buffer.params)
            out = WriteValueParam(param, sheet, out);
    }
    for (const GpuProgramTextureParam& texture : params.GetTextureParams())
    {
        TextureBindRecord record;
        int32_t source = 0;
        const FastPropertyName name(texture.nameIndex);
        TextureSlot* slot = PropertySheet::LookupTextureSlot(sheet, name, texture.dimension, source);
        if (slot != nullptr)
            TextureSlot::PrepareBindData(*slot, name, FastPropertyName(), sheet, record);
        memcpy(out, &record, sizeof(record));
        out += sizeof(record);
    }
    for (const GpuProgramBufferParam& buffer : params.GetBufferParams())
    {
        int32_t source = 0;
        const uint64_t* value = PropertySheet::LookupBufferValue(sheet, FastPropertyName(buffer.nameIndex), source);
        const uint64_t bytes = value != nullptr ? *value : 0;
        memcpy(out, &bytes, sizeof(bytes));
        out += sizeof(bytes);
    }
    return out;
}
} // namespace Shadekiln
