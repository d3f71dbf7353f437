// ParticleCellTable: one remembered result per spatial cell and direction, for the particle system.
#pragma once

#include "core/OpenHashTable.h"

#include <cstdint>

struct ParticleCellValue
{
    float payload[4] = {};
    int32_t value1 = 0;
    int32_t value2 = 0;
};

// The home bucket comes from the key's upper 32 bits.
struct ParticleCellKeyHash
{
    uint64_t operator()(uint64_t key) const { return key >> 32; }
};

class ParticleCellTable
{
public:
    ParticleCellTable();

    // Inserts, or overwrites the entry of the same cell and direction. False only when memory ran out.
    bool Insert(const float (&position)[3], const float (&direction)[3], const float (&payload)[4], int32_t value1,
                int32_t value2, float cellSize);
    bool Find(const float (&position)[3], const float (&direction)[3], float (&outPayload)[4], int32_t& outValue1,
              int32_t& outValue2, float cellSize) const;

    // Cell digest xor direction code (0 to 5: +x, -x, +y, -y, +z, -z by the dominant axis).
    static uint64_t MakeKey(const float (&position)[3], const float (&direction)[3], float cellSize);

    uint64_t Size() const { return m_Table.LiveCount(); }

private:
    OpenHashTable<uint64_t, ParticleCellValue, ParticleCellKeyHash> m_Table;
};

static_assert(sizeof(OpenHashBucket<uint64_t, ParticleCellValue>) == 32, "cell buckets are 32 bytes");
