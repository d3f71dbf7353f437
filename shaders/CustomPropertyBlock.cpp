// CustomPropertyBlock: appending, replacing and reading per-draw property values.
#include "shaders/CustomPropertyBlock.h"

#include <cstring>

#include "core/ColorRGBA.h"
#include "core/ColorSpace.h"
#include "core/Log.h"
#include "core/Vector4.h"
#include "shaders/ColorConversion.h"

namespace
{
// Stores per-draw property values as records that point by offset into one shared float array. The
// Add calls append the floats first and the record second, and roll the floats back if the record
// can't be stored. The Set calls overwrite the first record of a name in place, or append through
// the matching Add path when the name is new. Offsets are used rather than pointers because either
// array may move when it grows. In linear colour space AddColor converts red, green and blue on
// the way in, and GetColor converts them back on the way out.
const char kShapeMismatchMessage[] = "The material property is different from already stored property.";

bool IsLinearColorSpace()
{
    return CurrentColorSpace() == kLinearColorSpace;
}

// A texture's value slot holds its ID's bits, not a number.
float TextureIdAsValue(GpuTextureId texture)
{
    float value;
    // Copies the bit pattern because a numeric conversion would lose large IDs: 16777217 cast to
    // float becomes 16777216.
    memcpy(&value, &texture.value, sizeof(value));
    return value;
}
} // namespace

CustomPropertyBlock::CustomPropertyBlock() : records(kMemDynamicArray), values(kMemDynamicArray) {}

CustomPropertyBlock::CustomPropertyBlock(CustomPropertyRecord* externalRecords, int32_t recordCount,
                                         float* externalValues, int32_t valueCount)
    : records(kMemDynamicArray), values(kMemDynamicArray)
{
    // A negative count is taken as 0; cast straight to unsigned it would become a huge size.
    records.AssignExternal(externalRecords, static_cast<uint64_t>(recordCount > 0 ? recordCount : 0));
    values.AssignExternal(externalValues, static_cast<uint64_t>(valueCount > 0 ? valueCount : 0));
}

// Source is read only after the array has grown, so it must not point into this block's own
// values, such as a pointer from FindValues.
void CustomPropertyBlock::AddProperty(FastPropertyName name, const float* source, int32_t rows, int32_t columns,
                                      int32_t count)
{
    // Three 4 x 4 matrices take 4 * 4 * 3 = 48 floats.
    const int32_t floatCount = rows * columns * count;
    // Taken before the append, so it is the index of the first new float.
    const int32_t offset = static_cast<int32_t>(values.Size());
    float* destination = AppendValues(floatCount);
    // Null also covers a negative product; in both cases nothing was appended and there is nothing
    // to undo.
    if (destination == nullptr)
        return;
    if (floatCount > 0)
        memcpy(destination, source, static_cast<size_t>(floatCount) * sizeof(float));
    // Without the rollback the new floats would stay in the array with no record describing them,
    // yet GetView would still hand them out.
    if (!AppendRecord(name, rows, columns, 0, count, offset))
        values.ResizeDown(static_cast<uint64_t>(offset));
}

void CustomPropertyBlock::AddFloat(FastPropertyName name, float value)
{
    AddProperty(name, &value, 1, 1, 1);
}

void CustomPropertyBlock::AddVector(FastPropertyName name, const Vector4f& value)
{
    const float components[4] = {value.x, value.y, value.z, value.w};
    AddProperty(name, components, 1, 4, 1);
}

void CustomPropertyBlock::AddColor(FastPropertyName name, const ColorRGBAf& color)
{
    float components[4] = {color.r, color.g, color.b, color.a};
    if (IsLinearColorSpace())
        for (int32_t i = 0; i < 3; ++i)
            components[i] = GammaToLinear(components[i]);
    AddProperty(name, components, 1, 4, 1);
}

void CustomPropertyBlock::AddMatrix(FastPropertyName name, const float matrix[16])
{
    AddProperty(name, matrix, 4, 4, 1);
}

void CustomPropertyBlock::AddTexture(FastPropertyName name, int32_t dimension, GpuTextureId texture)
{
    // Appends by itself instead of calling AddProperty, which stores 0 as the texture dimension.
    const int32_t offset = static_cast<int32_t>(values.Size());
    float* slot = AppendValues(1);
    if (slot == nullptr)
        return;
    *slot = TextureIdAsValue(texture);
    if (!AppendRecord(name, 1, 1, dimension, 1, offset))
        values.ResizeDown(static_cast<uint64_t>(offset));
}

void CustomPropertyBlock::SetTexture(FastPropertyName name, int32_t dimension, GpuTextureId texture)
{
    CustomPropertyRecord* record = FindRecord(name);
    if (record == nullptr)
    {
        AddTexture(name, dimension, texture);
        return;
    }
    // FindRecord matches by name alone, so the shape has to be checked before the single slot is
    // overwritten.
    if (record->rows != 1 || record->columns != 1 || record->count != 1)
    {
        ErrorString(kShapeMismatchMessage);
        return;
    }
    values[static_cast<uint64_t>(record->valueOffset)] = TextureIdAsValue(texture);
    // Updated along with the ID, since the new texture may have another dimension. The field is
    // one byte, so only 0 to 255 survive the cast.
    record->textureDimension = static_cast<uint8_t>(dimension);
}

void CustomPropertyBlock::SetVector(FastPropertyName name, const Vector4f& value)
{
    CustomPropertyRecord* record = FindRecord(name);
    if (record == nullptr)
    {
        AddVector(name, value);
        return;
    }
    // A write of four floats into a smaller record would run into the values of the next property.
    if (record->rows != 1 || record->columns != 4 || record->count != 1)
    {
        ErrorString(kShapeMismatchMessage);
        return;
    }
    // The pointer holds for the four writes because nothing below grows the array.
    float* destination = &values[static_cast<uint64_t>(record->valueOffset)];
    destination[0] = value.x;
    destination[1] = value.y;
    destination[2] = value.z;
    destination[3] = value.w;
}

void CustomPropertyBlock::SetFloat(FastPropertyName name, float value)
{
    // A float is a record with one column, so component 0 is its whole value.
    SetComponent(name, 1, 0, value);
}

void CustomPropertyBlock::SetComponent(FastPropertyName name, int32_t columns, int32_t component, float value)
{
    // A component outside the record would write past its values.
    if (columns < 1 || columns > 4 || component < 0 || component >= columns)
        return;
    CustomPropertyRecord* record = FindRecord(name);
    if (record == nullptr)
    {
        float components[4] = {};
        components[component] = value;
        AddProperty(name, components, 1, columns, 1);
        return;
    }
    // The column count must match exactly: component 1 of 2 is refused on a record of 4 columns,
    // although the slot exists there.
    if (record->rows != 1 || record->columns != columns || record->count != 1)
    {
        ErrorString(kShapeMismatchMessage);
        return;
    }
    // With a valueOffset of 12, component 2 is written to values[14].
    values[static_cast<uint64_t>(record->valueOffset + component)] = value;
}

void CustomPropertyBlock::SetColorComponent(FastPropertyName name, int32_t columns, int32_t component, float value)
{
    SetComponent(name, columns, component, IsLinearColorSpace() ? GammaToLinear(value) : value);
}

// Unlike FindRecord, this passes over records of the name that have another shape. After AddFloat
// and then AddVector under one name, FindVector returns the vector, while SetVector stops at the
// float and logs the mismatch. Count is not compared, so an array yields its first element. The
// pointer may go stale once the block grows.
const float* CustomPropertyBlock::FindValues(FastPropertyName name, int32_t rows, int32_t columns) const
{
    for (const CustomPropertyRecord& record : records)
        if (record.nameIndex == name.index && record.rows == rows && record.columns == columns)
            return &values[static_cast<uint64_t>(record.valueOffset)];
    return nullptr;
}

bool CustomPropertyBlock::GetColor(FastPropertyName name, ColorRGBAf& outColor) const
{
    const float* found = FindVector(name);
    // The caller's colour is left untouched when nothing is found.
    if (found == nullptr)
        return false;
    outColor = ColorRGBAf(found[0], found[1], found[2], found[3]);
    if (IsLinearColorSpace())
    {
        outColor.r = LinearToGamma(outColor.r);
        outColor.g = LinearToGamma(outColor.g);
        outColor.b = LinearToGamma(outColor.b);
    }
    return true;
}

void CustomPropertyBlock::Clear()
{
    records.ResizeDown(0);
    values.ResizeDown(0);
}

MaterialPropertyBlockView CustomPropertyBlock::GetView() const
{
    return MaterialPropertyBlockView{records.Data(), static_cast<int32_t>(records.Size()), values.Data(),
                                     static_cast<int32_t>(values.Size())};
}

CustomPropertyRecord* CustomPropertyBlock::FindRecord(FastPropertyName name)
{
    // The scan is linear and stops at the earliest match. The pointer is good only until another
    // record is appended, which is why the Set calls append only when they got null.
    for (CustomPropertyRecord& record : records)
        if (record.nameIndex == name.index)
            return &record;
    return nullptr;
}

float* CustomPropertyBlock::AppendValues(int32_t count)
{
    if (count < 0)
        return nullptr;
    // With 5 floats stored and a count of 4, needed is 9 and the result points at the sixth float.
    const uint64_t offset = values.Size();
    const uint64_t needed = offset + static_cast<uint64_t>(count);
    values.Reserve(needed);
    // Capacity is the test for a failed Reserve, made before any push, so a failure leaves the
    // size as it was.
    if (values.Capacity() < needed)
        return nullptr;
    // Reserved above, so the pushes do not grow it further.
    for (int32_t i = 0; i < count; ++i)
        values.PushBack(0.0f);
    // Data is read after Reserve, which may have moved the storage.
    return values.Data() + offset;
}

bool CustomPropertyBlock::AppendRecord(FastPropertyName name, int32_t rows, int32_t columns, int32_t textureDimension,
                                       int32_t count, int32_t valueOffset)
{
    CustomPropertyRecord record;
    record.nameIndex = name.index;
    // Rows, columns and dimension are narrowed to one byte each, so callers must keep them within
    // 0 to 255; count and valueOffset keep 32 bits.
    record.rows = static_cast<uint8_t>(rows);
    record.columns = static_cast<uint8_t>(columns);
    record.textureDimension = static_cast<uint8_t>(textureDimension);
    record.count = count;
    record.valueOffset = valueOffset;
    return records.PushBack(record);
}
