// StateMatrices: state matrices shared by the device families.
#include "gfx/StateMatrices.h"

#include <cmath>

#include "core/FormatString.h"
#include "core/Log.h"

// Builds matrices by value from the caller's inputs and keeps no state between calls. The
// texture-matrix switch reuses the 3 x 3 scaling for its cube modes.
Matrix4x4f ScaledUpper3x3(const Matrix4x4f& matrix, bool scale, float factor)
{
    Matrix4x4f scaled = matrix;
    if (!scale)
        return scaled;
    for (int32_t column = 0; column < 3; ++column)
        for (int32_t row = 0; row < 3; ++row)
            scaled.Get(row, column) *= factor;
    return scaled;
}

Matrix4x4f FixedFunctionTextureMatrix(int32_t texGen, bool identity, const Matrix4x4f& unitMatrix,
                                      const Matrix4x4f& modelView, const Matrix4x4f& world)
{
    Matrix4x4f texture;
    switch (texGen)
    {
    case 3:
        MultiplyMatrix4x4(unitMatrix, modelView, texture);
        break;
    case 4:
    case 5:
    {
        const Vector3f axis = world.GetAxisX();
        const float length = std::sqrt(axis.x * axis.x + axis.y * axis.y + axis.z * axis.z);
        // A world x axis of length 2 gives the factor 0.5. A zero-length axis falls back to 1,
        // which avoids a division by zero.
        texture = ScaledUpper3x3(modelView, true, length > 0.0f ? 1.0f / length : 1.0f);
        // The scaling above touches columns 0 to 2 only, so the translation is cleared separately.
        texture[12] = texture[13] = texture[14] = 0.0f;
        break;
    }
    case -1:
    case 0:
    case 1:
    case 2:
        if (!identity)
            texture = unitMatrix;
        break;
    default:
        ErrorString(FormatString("Unknown TexGen mode %d", texGen).c_str());
        break;
    }
    return texture;
}
