// ParticleCellTable: one remembered result per spatial cell and direction, for the particle system.
#include "core/ParticleCellTable.h"

#include "core/MurmurHash.h"

#include <cmath>
#include <cstring>

namespace
{
const uint64_t kParticleCellSeed = 0xDEADBEEF186726FEull;

uint64_t CellDigest(int32_t x, int32_t y, int32_t z)
{
    const int32_t cell[3] = {x, y, z};
    return MurmurHash64A(cell, sizeof(cell), kParticleCellSeed);
}

// Floors to int32; values outside int32 (or NaN) saturate so the conversion stays defined.
int32_t CellCoordinate(float value)
{
    const double floored = std::floor(static_cast<double>(value));
    // The negated test is also true for NaN, which fails every ordered comparison, so NaN takes
    // this branch together with values below the range.
    if (!(floored >= -2147483648.0))
        return INT32_MIN;
    if (floored > 2147483647.0)
        return INT32_MAX;
    return static_cast<int32_t>(floored);
}

// Ties go to x first and then to y: (0.5, -0.5, 0.1) gives 0. A zero vector passes the first test
// and gives 1, because 0 is not above 0.
uint64_t DirectionCode(const float (&d)[3])
{
    const float ax = std::fabs(d[0]);
    const float ay = std::fabs(d[1]);
    const float az = std::fabs(d[2]);
    if (ay <= ax && az <= ax)
        return d[0] > 0.0f ? 0 : 1;
    if (ay >= az)
        return d[1] > 0.0f ? 2 : 3;
    return d[2] > 0.0f ? 4 : 5;
}
}

ParticleCellTable::ParticleCellTable()
{
    m_Table.SetEmptyKey(CellDigest(2147483647, 2147483647, 2147483647));
    m_Table.SetDeletedKey(CellDigest(0, 0, 0));
}

uint64_t ParticleCellTable::MakeKey(const float (&position)[3], const float (&direction)[3], float cellSize)
{
    // Cells are four times as tall in y as they are wide. With cellSize 2, position (3, 9, -1)
    // falls in cell (1, 1, -1); flooring puts -0.5 in cell -1 instead of merging it into cell 0.
    const uint64_t digest = CellDigest(CellCoordinate(position[0] / cellSize),
                                       CellCoordinate(position[1] / (4.0f * cellSize)),
                                       CellCoordinate(position[2] / cellSize));
    // The code alters only the low three bits, so the six directions of a cell get distinct keys
    // but share the upper 32 bits, and with them the home bucket.
    return digest ^ DirectionCode(direction);
}

bool ParticleCellTable::Insert(const float (&position)[3], const float (&direction)[3], const float (&payload)[4],
                               int32_t value1, int32_t value2, float cellSize)
{
    ParticleCellValue value;
    memcpy(value.payload, payload, sizeof(value.payload));
    value.value1 = value1;
    value.value2 = value2;
    const auto [it, inserted] = m_Table.Insert(MakeKey(position, direction, cellSize), value);
    if (it == m_Table.End())
        return false;
    if (!inserted)
        it->value = value;
    return true;
}

bool ParticleCellTable::Find(const float (&position)[3], const float (&direction)[3], float (&outPayload)[4],
                             int32_t& outValue1, int32_t& outValue2, float cellSize) const
{
    // cellSize must match the one given to Insert, or the same position maps to another cell. On a
    // miss the outputs keep what the caller had in them.
    const auto it = m_Table.Find(MakeKey(position, direction, cellSize));
    if (it == m_Table.End())
        return false;
    memcpy(outPayload, it->value.payload, sizeof(outPayload));
    outValue1 = it->value.value1;
    outValue2 = it->value.value2;
    return true;
}
