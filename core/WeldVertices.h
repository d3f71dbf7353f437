// WeldVertices: merges vertices with equal positions and rewrites the 16-bit index buffer (collision meshes).
#pragma once

#include "core/Vector3.h"

#include <cstdint>
#include <vector>

// False (vertices and indices unchanged) when no vertex was merged. Otherwise the vertices shrink to the kept
// ones, outRemap[i] is the new position of old vertex i, and every index is rewritten through it.
bool WeldVertices(std::vector<Vector3f>& vertices, std::vector<uint16_t>& indices, std::vector<int32_t>& outRemap);
