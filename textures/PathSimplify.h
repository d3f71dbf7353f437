// PathSimplify: traced outline polygons and their reduction, removing the cheapest point first without ever taking
// area away from the solid side.
#pragma once

#include <cstdint>

#include "core/LabeledArray.h"

// All fields of a new point are 0 except x and y.
struct OutlinePoint
{
    float x = 0.0f;             // lattice units of the pixel region; (i, j) is the lower-left corner of pixel i, j
    float y = 0.0f;
    float normalX = 0.0f;       // unit vertex normal, away from the solid side
    float normalY = 0.0f;
    int32_t convexity = 0;      // +1: bends into the solid side (its chord only adds solid), -1: bends out of it
    float accumulatedCost = 0.0f;   // costs of the neighbours removed next to this point
    float removalCost = 0.0f;       // -1: cannot be removed now
    float moveDistance = 0.0f;      // -1 points: how far the neighbours move along their normals on removal
};

enum OutlinePathSign : int32_t
{
    kOutlineOuter = '+',
    kOutlineHole = '-',
};

// Outer paths run counterclockwise (x right, y up), holes clockwise.
struct OutlinePath
{
    LabeledArray<OutlinePoint> points;
    int32_t width = 0;          // pixel region size
    int32_t height = 0;
    int32_t sign = kOutlineOuter;
    float area = 0.0f;          // absolute area enclosed by the traced boundary, lattice units squared
    float bounds[4] = {};       // min x, min y, max x, max y of the smoothed points, clamped into the region
    LabeledArray<OutlinePoint> smoothedPoints;  // every simplification starts again from these
    LabeledArray<int32_t> updateList;           // indices whose normal, convexity and cost must be recomputed
};

// Replaces the path's points by a simplified copy of its smoothed points. Mode 1 removes points by cost down to
// max(trunc(N * (1 - tolerance)), 5) - 1 (fewer removals when a removal would make the path cross itself);
// other modes only copy. Outer paths are then clipped to their bounds.
void SimplifyPath(OutlinePath& path, int32_t mode, float tolerance);

// The operations SimplifyPath is made of. Indices are cyclic; paths must have at least 3 points.
void ComputeVertexNormal(LabeledArray<OutlinePoint>& points, uint64_t index);
void ComputeConvexity(LabeledArray<OutlinePoint>& points, uint64_t index);
void ComputeChordCost(LabeledArray<OutlinePoint>& points, uint64_t index);
void ComputeMoveCost(LabeledArray<OutlinePoint>& points, uint64_t index);
// False when nothing could be removed (no removable point, or every candidate would make the path cross itself).
bool RemoveCheapestPoint(OutlinePath& path);
bool SegmentCrossesPath(const LabeledArray<OutlinePoint>& points, float ax, float ay, float bx, float by);
void ClipPathToBounds(OutlinePath& path);
// Copies source into destination, replacing what it held.
bool CopyOutlinePoints(LabeledArray<OutlinePoint>& destination, const LabeledArray<OutlinePoint>& source);
