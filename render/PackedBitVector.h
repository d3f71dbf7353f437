// PackedBitVector: fixed-width integers packed back to back in a bit stream: quantised floats, integers and
// 32-bit quaternions, for compressed meshes and rotation curves.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/MeshStoredTypes.h"

struct Quaternionf;

namespace PackedBitVector
{
// Item k takes bits [k * bitSize, (k + 1) * bitSize) of the stream, least significant bit first; stream bit b is
// bit b % 8 of byte b / 8.

// chunkCount chunks of itemsPerChunk floats, chunk j starting chunkStrideBytes * j bytes after source. With
// adjustBitSize the bit size grows by ceil(log2(range)) (never below 0, never above 32).
void PackFloats(PackedFloatVector& vector, const float* source, uint32_t itemsPerChunk, uint32_t chunkStrideBytes,
                uint32_t chunkCount, int32_t bitSize, bool adjustBitSize);
// chunkCount -1 reads every whole chunk the vector holds from firstItem on. The caller checks HoldsItems first.
void UnpackFloats(const PackedFloatVector& vector, float* destination, uint32_t itemsPerChunk,
                  uint32_t chunkStrideBytes, uint32_t firstItem, int32_t chunkCount);

// The bit size is what the largest value needs.
void PackInts(PackedIntVector& vector, const uint32_t* values, size_t count);
void PackShorts(PackedIntVector& vector, const uint16_t* values, size_t count);
// m_NumItems values, each masked to the bit size.
void UnpackInts(const PackedIntVector& vector, uint32_t* destination);
void UnpackShorts(const PackedIntVector& vector, uint16_t* destination);

// 32 bits each: the largest component's index and sign in 3 bits, the other three in 9, 10 and 10 bits.
void PackQuaternions(PackedIntVector& vector, const Quaternionf* quaternions, size_t count);
void UnpackQuaternions(const PackedIntVector& vector, Quaternionf* destination);

// Whether a stored vector's bytes hold all of its items at its bit size (at most 32 bits).
bool HoldsItems(const PackedFloatVector& vector);
bool HoldsItems(const PackedIntVector& vector);
// The same for a quaternion vector (32 bits per item, whatever its bit size field says).
bool HoldsQuaternions(const PackedIntVector& vector);
} // namespace PackedBitVector
