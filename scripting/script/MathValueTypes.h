// MathValueTypes: the script API's small value types. Their layout is the engine's (Vector3f, Rectf, ...):
// stored script fields are read and written in place, so size and field order must never change.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

struct Quaternion {
    float x = 0, y = 0, z = 0, w = 0;

    // The composite text Vector4 uses.
    ravlex::String* Format() const;
};
// Column order: element (row r, column c) is at index 4c + r.
struct Matrix4x4 {
    float m00 = 0, m10 = 0, m20 = 0, m30 = 0;
    float m01 = 0, m11 = 0, m21 = 0, m31 = 0;
    float m02 = 0, m12 = 0, m22 = 0, m32 = 0;
    float m03 = 0, m13 = 0, m23 = 0, m33 = 0;
};
struct Bounds {
    Vector3 m_Center;
    Vector3 m_Extents;
};
struct LayerMask {
    int32_t m_Mask = 0;
};

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16 && sizeof(Quaternion) == 16);
static_assert(sizeof(Rect) == 16 && sizeof(Matrix4x4) == 64 && sizeof(Bounds) == 24);
static_assert(sizeof(Color) == 16 && sizeof(Color32) == 4 && sizeof(LayerMask) == 4);

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::Quaternion)
RAVLEX_DECLARE_CLASS(TavixEngine::Matrix4x4)
RAVLEX_DECLARE_CLASS(TavixEngine::Bounds)
RAVLEX_DECLARE_CLASS(TavixEngine::LayerMask)
