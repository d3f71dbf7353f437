// CustomPropertyBlock: property values one renderer draws with instead of its material's, as a flat list of
// records and one float array, so the device takes the block in two copies and a renderer hashes it as words.
//
// Records stay in the order added, which is also the order the device applies them in. The appending
// operations never look for an existing entry; the replacing ones and the readers use a name's first record.
#pragma once

#include "core/LabeledArray.h"
#include "gfx/GfxDevice.h"
#include "gfx/RenderSurface.h"
#include "shaders/FastPropertyName.h"

#include <cstdint>

struct ColorRGBAf;
struct Vector4f;

// A property occupies rows x columns x count floats from its offset; a texture is a 1 x 1 record whose value
// holds the low 32 bits of its texture ID.
using CustomPropertyRecord = MaterialPropertyRecord;

class CustomPropertyBlock
{
public:
    CustomPropertyBlock();
    // Over memory it does not own (a replayed command's arrays): the first growth copies it into its own.
    CustomPropertyBlock(CustomPropertyRecord* records, int32_t recordCount, float* values, int32_t valueCount);
    CustomPropertyBlock(const CustomPropertyBlock&) = delete;
    CustomPropertyBlock& operator=(const CustomPropertyBlock&) = delete;

    void AddProperty(FastPropertyName name, const float* values, int32_t rows, int32_t columns, int32_t count);
    void AddFloat(FastPropertyName name, float value);
    void AddVector(FastPropertyName name, const Vector4f& value);
    // In linear colour space red, green and blue are stored linear; alpha as given.
    void AddColor(FastPropertyName name, const ColorRGBAf& color);
    void AddMatrix(FastPropertyName name, const float values[16]);
    void AddTexture(FastPropertyName name, int32_t dimension, GpuTextureId texture);

    // The replacing operations change a name's first record when it has the operation's shape, append when the
    // name is absent, and log "The material property is different from already stored property." otherwise.
    void SetTexture(FastPropertyName name, int32_t dimension, GpuTextureId texture);
    void SetVector(FastPropertyName name, const Vector4f& value);
    void SetFloat(FastPropertyName name, float value);
    // An appended record is 1 x columns, zero but for the component.
    void SetComponent(FastPropertyName name, int32_t columns, int32_t component, float value);
    // Converted to linear in linear colour space, whatever the component (alpha too).
    void SetColorComponent(FastPropertyName name, int32_t columns, int32_t component, float value);

    // The first value of the name's first record of that shape, or none.
    const float* FindValues(FastPropertyName name, int32_t rows, int32_t columns) const;
    const float* FindFloat(FastPropertyName name) const { return FindValues(name, 1, 1); }
    const float* FindVector(FastPropertyName name) const { return FindValues(name, 1, 4); }
    // False when the name holds no vector; red, green and blue come back to gamma in linear colour space.
    bool GetColor(FastPropertyName name, ColorRGBAf& outColor) const;

    // Empties the block, keeping its storage.
    void Clear();
    bool IsEmpty() const { return records.Empty(); }
    const LabeledArray<CustomPropertyRecord>& GetRecords() const { return records; }
    const LabeledArray<float>& GetValues() const { return values; }
    // What GfxDevice::SetMaterialProperties copies; valid until the block changes.
    MaterialPropertyBlockView GetView() const;

private:
    CustomPropertyRecord* FindRecord(FastPropertyName name);
    // Appends count floats (the array grows to exactly what it needs); none when memory ran out.
    float* AppendValues(int32_t count);
    bool AppendRecord(FastPropertyName name, int32_t rows, int32_t columns, int32_t textureDimension, int32_t count,
                      int32_t valueOffset);

    LabeledArray<CustomPropertyRecord> records;
    LabeledArray<float> values;
};
