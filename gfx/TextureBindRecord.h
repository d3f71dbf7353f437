// TextureBindRecord: the 88-byte record a device binds one texture from, as the program value buffers and the
// texture-combiner commands carry it.
#pragma once

#include <cstddef>
#include <cstdint>

//   bytes  0- 7  effective texture ID
//   bytes  8-11  property name index
//   bytes 12-15  mip bias
//   bytes 16-17  bits 0-3 dimension code, bits 4-7 texture-generation mode, bit 8 identity matrix
//   bytes 18-19  zero
//   bytes 20-83  texture matrix, 16 floats, column-major
//   bytes 84-87  zero
struct TextureBindRecord
{
    uint64_t textureID = 0;
    int32_t nameIndex = 0;
    float mipBias = 0.0f;
    uint16_t bits = 0;
    uint16_t reserved0 = 0;
    float matrix[16] = {};
    uint32_t reserved1 = 0;
};
static_assert(sizeof(TextureBindRecord) == 88);
static_assert(offsetof(TextureBindRecord, textureID) == 0 && offsetof(TextureBindRecord, nameIndex) == 8 &&
              offsetof(TextureBindRecord, mipBias) == 12 && offsetof(TextureBindRecord, bits) == 16 &&
              offsetof(TextureBindRecord, reserved0) == 18 && offsetof(TextureBindRecord, matrix) == 20 &&
              offsetof(TextureBindRecord, reserved1) == 84);

constexpr uint16_t kBindRecordDimensionMask = 0x000F;
constexpr uint16_t kBindRecordTexGenShift = 4;
constexpr uint16_t kBindRecordIdentityBit = 0x0100;
// A binding refresh writes the ID, name, bias and the low byte of the bits; the identity bit stays as recorded.
constexpr uint32_t kBindRecordMatrixOffset = 20;

struct TextureBinding;

// The device-side binding a record stands for, and back (the record's name is the caller's).
TextureBinding BindingFromRecord(const TextureBindRecord& record);
TextureBindRecord RecordFromBinding(const TextureBinding& binding, int32_t nameIndex);
