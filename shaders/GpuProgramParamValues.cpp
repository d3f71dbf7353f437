// GpuProgramParamValues: the property lookups behind a program's value buffer, and their patch entries.
#include "shaders/GpuProgramParamValues.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "core/Vector4.h"
#include "gfx/threaded/DisplayListPatch.h"
#include "gfx/GpuProgramParamSet.h"
#include "shaders/PropertySheet.h"
#include "shaders/TextureSlot.h"

namespace Shadekiln
{
namespace
{
// A matrix entry is sized for 16 floats, so no sheet array can write past it.
constexpr int32_t kMaxMatrixFloats = 16;

// Where the buffer starts and where its patch entries go; none outside a recording.
struct PatchTarget
{
    DisplayListPatchTables* tables = nullptr;
    const uint8_t* start = nullptr;

    uint64_t OffsetOf(const uint8_t* at) const { return static_cast<uint64_t>(at - start); }
};

uint8_t* WriteValueParam(const GpuProgramValueParam& param, const PropertySheet* sheet, uint8_t* out,
                         const PatchTarget& target)
{
    const FastPropertyName name(param.nameIndex);
    int32_t source = 0;
    if (param.rows == 1 && param.arraySize == 1)
    {
        float values[4] = {};
        if (param.columns == 1)
        {
            const float* value = PropertySheet::LookupFloatValue(sheet, name, source);
            values[0] = *value;
            if (target.tables != nullptr)
                AddDisplayListPatch(target.tables->floats, param.nameIndex, source, value, target.OffsetOf(out));
        }
        else
        {
            const Vector4f* value = PropertySheet::LookupVectorValue(sheet, name, source);
            memcpy(values, value, sizeof(values));
            if (target.tables != nullptr)
                AddDisplayListPatch(target.tables->vectors, param.nameIndex, source, value, target.OffsetOf(out));
        }
        memcpy(out, values, sizeof(values));
        return out + sizeof(values);
    }
    const int32_t wanted = std::max(param.arraySize * param.rows * param.columns, kMaxMatrixFloats);
    int32_t count = 0;
    const float* values = PropertySheet::LookupArrayValue(sheet, name, wanted, count, source);
    count = values == nullptr ? 0 : std::clamp(count, 0, kMaxMatrixFloats);
    memcpy(out, &count, sizeof(count));
    out += sizeof(count);
    // Only a whole matrix has a fixed place for a later value. A global array is looked up again by name at each
    // call: its storage moves when the sheet's arrays grow.
    if (target.tables != nullptr && count == kMaxMatrixFloats)
        AddDisplayListPatch(target.tables->matrices, param.nameIndex, source,
                            source == kPropertySourceBuiltin ? values : nullptr, target.OffsetOf(out));
    if (count > 0)
        memcpy(out, values, static_cast<size_t>(count) * sizeof(float));
    return out + static_cast<size_t>(count) * sizeof(float);
}

bool IsShared(int32_t source)
{
    return source == kPropertySourceGlobal || source == kPropertySourceBuiltin;
}

// Whether the texture's "_TexelSize" companion comes from the global sheet or the device's built-in values: the
// binding then follows the texture that value describes at each call.
bool TexelSizeIsShared(FastPropertyName texture, const PropertySheet* sheet)
{
    const char* text = texture.GetName();
    if (text == nullptr)
        return false;
    const FastPropertyName texelSize((std::string(text) + "_TexelSize").c_str());
    int32_t source = 0;
    PropertySheet::LookupVectorValue(sheet, texelSize, source);
    return IsShared(source);
}
} // namespace

uint8_t* WriteParamValues(GpuProgramParamSet& params, const PropertySheet* sheet, uint8_t* out,
                          DisplayListPatchTables* patches, bool* failed)
{
    const PatchTarget target{patches, out};
    params.FinalizeIfChanged();
    for (const GpuProgramValueParam& param : params.GetValueParams())
        out = WriteValueParam(param, sheet, out, target);
    for (const GpuProgramConstantBuffer& buffer : params.GetConstantBuffers())
    {
        for (const GpuProgramValueParam& param : buffer.params)
            out = WriteValueParam(param, sheet, out, target);
    }
    for (const GpuProgramTextureParam& texture : params.GetTextureParams())
    {
        TextureBindRecord record;
        int32_t source = 0;
        const FastPropertyName name(texture.nameIndex);
        TextureSlot* slot = PropertySheet::LookupTextureSlot(sheet, name, texture.dimension, source);
        if (slot != nullptr)
            TextureSlot::PrepareBindData(*slot, name, FastPropertyName(), sheet, record);
        if (patches != nullptr)
        {
            if (source == kPropertySourceDefault || slot == nullptr)
            {
                if (failed != nullptr)
                    *failed = true;
            }
            else
            {
                DisplayListBindingPatch patch;
                patch.textureName = texture.nameIndex;
                patch.slot = slot;
                patch.dimension = texture.dimension;
                patch.offset = target.OffsetOf(out);
                if (IsShared(source) || TexelSizeIsShared(name, sheet))
                    patch.flags |= kDisplayListRefreshBinding;
                const FastPropertyName matrixName = slot->GetMatrixProperty();
                if (matrixName.IsValid())
                {
                    int32_t count = 0;
                    int32_t matrixSource = 0;
                    PropertySheet::LookupArrayValue(sheet, matrixName, 16, count, matrixSource);
                    if (IsShared(matrixSource) || matrixSource == kPropertySourceDefault)
                        patch.flags |= kDisplayListRefreshMatrix;
                }
                if (patch.flags != 0)
                    patches->bindings.PushBack(patch);
            }
        }
        memcpy(out, &record, sizeof(record));
        out += sizeof(record);
    }
    for (const GpuProgramBufferParam& buffer : params.GetBufferParams())
    {
        int32_t source = 0;
        const uint64_t* value = PropertySheet::LookupBufferValue(sheet, FastPropertyName(buffer.nameIndex), source);
        const uint64_t bytes = value != nullptr ? *value : 0;
        // A shared buffer is read again at each call; an absent one stays 0.
        if (patches != nullptr && value != nullptr && IsShared(source))
            AddDisplayListPatch(patches->textures, buffer.nameIndex, source, value, target.OffsetOf(out));
        memcpy(out, &bytes, sizeof(bytes));
        out += sizeof(bytes);
    }
    return out;
}
} // namespace Shadekiln
