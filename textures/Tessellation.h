// Tessellation: triangles covering closed 2D contours under the non-zero winding rule, by libtess2 or, when the
// build did not find it, by the GLU tessellator.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/LabeledArray.h"
#include "core/Vector2.h"

enum class Tessellator
{
    Libtess2,
    GLU,
};

struct TessellationContour
{
    const Vector2f* points = nullptr;   // borrowed for the call
    uint32_t count = 0;
};

// Whether the build linked that tessellator.
bool IsTessellatorAvailable(Tessellator tessellator);
// The one choice of tessellator: libtess2 when linked, else GLU.
Tessellator DefaultTessellator();

// outCorners receives three corner positions per triangle (replacing what it held); the corners are contour points
// or intersections of contour edges. False when the tessellator is not linked, reports an error or runs out of
// memory; outCorners is then empty.
bool TessellateNonZero(Tessellator tessellator, const TessellationContour* contours, size_t contourCount,
                       LabeledArray<Vector2f>& outCorners);

// The back ends, each in its own file.
bool TessellateWithLibtess2(const TessellationContour* contours, size_t contourCount,
                            LabeledArray<Vector2f>& outCorners);
bool TessellateWithGLU(const TessellationContour* contours, size_t contourCount, LabeledArray<Vector2f>& outCorners);
