// MathValueTypes: the script API's small value types. Their layout is the engine's (Vector3f, Rectf, ...):
// stored script fields are read and written in place, so size and field order must never change.
#pragma once

#include "scripting/script/Bounds.h"
#include "scripting/script/Color.h"
#include "scripting/script/Color32.h"
#include "scripting/script/LayerMask.h"
#include "scripting/script/Matrix4x4.h"
#include "scripting/script/Plane.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Rect.h"
#include "scripting/script/Vector2.h"
#include "scripting/script/Vector3.h"
#include "scripting/script/Vector4.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Vector4) == 16 && sizeof(Quaternion) == 16);
static_assert(sizeof(Rect) == 16 && sizeof(Matrix4x4) == 64 && sizeof(Bounds) == 24);
static_assert(sizeof(Ray) == 24 && sizeof(Plane) == 16);
static_assert(sizeof(Color) == 16 && sizeof(Color32) == 4 && sizeof(LayerMask) == 4);

} // namespace TavixEngine
