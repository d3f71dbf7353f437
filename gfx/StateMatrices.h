// StateMatrices: the built-in state matrices both device families work out the same way for their programs.
#pragma once

#include <cstdint>

#include "core/Matrix4x4.h"

// The upper-left 3 x 3 multiplied by the factor when scale is set (normalisation mode 1 undoes a uniform scale so).
Matrix4x4f ScaledUpper3x3(const Matrix4x4f& matrix, bool scale, float factor);
// A texture unit's matrix by its coordinate generation: mode 3 (eye linear) the unit's matrix times the model-view,
// modes 4 and 5 (cube reflect, cube normal) the model-view scaled by 1 / the length of the world's x axis without
// its translation, -1 (never set) and 0 to 2 the unit's matrix unless it is the identity; any other mode reports
// "Unknown TexGen mode %d" and gives the identity.
Matrix4x4f FixedFunctionTextureMatrix(int32_t texGen, bool identity, const Matrix4x4f& unitMatrix,
                                      const Matrix4x4f& modelView, const Matrix4x4f& world);
