// TextureBindRecord: conversions between the carried record and the device's binding.
#include "gfx/TextureBindRecord.h"

#include "gfx/GfxDevice.h"

#include <cstring>

// Translates field by field between the record and the binding, copying the 16 matrix floats by
// value so that neither side points into the other.
TextureBinding BindingFromRecord(const TextureBindRecord& record)
{
    TextureBinding binding;
    binding.texture = GpuTextureId{static_cast<uint32_t>(record.textureID)};
    binding.flags = record.bits;
    binding.mipBias = record.mipBias;
    std::memcpy(binding.matrix, record.matrix, sizeof(binding.matrix));
    return binding;
}

TextureBindRecord RecordFromBinding(const TextureBinding& binding, int32_t nameIndex)
{
    TextureBindRecord record;
    record.textureID = binding.texture.value;
    record.nameIndex = nameIndex;
    record.mipBias = binding.mipBias;
    // Only bits 0 to 8 are carried: flags of 0x325 are stored as 0x125.
    record.bits = static_cast<uint16_t>(binding.flags & 0x1FFu);
    std::memcpy(record.matrix, binding.matrix, sizeof(record.matrix));
    return record;
}
