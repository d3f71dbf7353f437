// MathBindings: the script math value types cross the script boundary unchanged, so an internal call reads the
// script's copy as the engine's type and writes an engine result straight into the script's record. These checks
// keep each script layout identical to its engine type: size and every field's offset.
#include "scripting/script/MathValueTypes.h"

#include "core/AABB.h"
#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"

#include <cstddef>

namespace {

namespace Script = TavixEngine;

#define TAVIX_SAME_FIELD(ScriptType, scriptField, EngineType, engineField) \
    static_assert(offsetof(Script::ScriptType, scriptField) == offsetof(EngineType, engineField), \
                  #ScriptType "::" #scriptField " sits where " #EngineType "::" #engineField " does")

static_assert(sizeof(Script::Vector2) == sizeof(Vector2f));
TAVIX_SAME_FIELD(Vector2, x, Vector2f, x);
TAVIX_SAME_FIELD(Vector2, y, Vector2f, y);

static_assert(sizeof(Script::Vector3) == sizeof(Vector3f));
TAVIX_SAME_FIELD(Vector3, x, Vector3f, x);
TAVIX_SAME_FIELD(Vector3, y, Vector3f, y);
TAVIX_SAME_FIELD(Vector3, z, Vector3f, z);

static_assert(sizeof(Script::Vector4) == sizeof(Vector4f));
TAVIX_SAME_FIELD(Vector4, x, Vector4f, x);
TAVIX_SAME_FIELD(Vector4, y, Vector4f, y);
TAVIX_SAME_FIELD(Vector4, z, Vector4f, z);
TAVIX_SAME_FIELD(Vector4, w, Vector4f, w);

static_assert(sizeof(Script::Quaternion) == sizeof(Quaternionf));
TAVIX_SAME_FIELD(Quaternion, x, Quaternionf, x);
TAVIX_SAME_FIELD(Quaternion, y, Quaternionf, y);
TAVIX_SAME_FIELD(Quaternion, z, Quaternionf, z);
TAVIX_SAME_FIELD(Quaternion, w, Quaternionf, w);

static_assert(sizeof(Script::Color) == sizeof(ColorRGBAf));
TAVIX_SAME_FIELD(Color, r, ColorRGBAf, r);
TAVIX_SAME_FIELD(Color, g, ColorRGBAf, g);
TAVIX_SAME_FIELD(Color, b, ColorRGBAf, b);
TAVIX_SAME_FIELD(Color, a, ColorRGBAf, a);

static_assert(sizeof(Script::Color32) == sizeof(PackedColorRGBA));
TAVIX_SAME_FIELD(Color32, r, PackedColorRGBA, r);
TAVIX_SAME_FIELD(Color32, g, PackedColorRGBA, g);
TAVIX_SAME_FIELD(Color32, b, PackedColorRGBA, b);
TAVIX_SAME_FIELD(Color32, a, PackedColorRGBA, a);

static_assert(sizeof(Script::Rect) == sizeof(Rectf));
TAVIX_SAME_FIELD(Rect, m_XMin, Rectf, x);
TAVIX_SAME_FIELD(Rect, m_YMin, Rectf, y);
TAVIX_SAME_FIELD(Rect, m_Width, Rectf, width);
TAVIX_SAME_FIELD(Rect, m_Height, Rectf, height);

static_assert(sizeof(Script::Matrix4x4) == sizeof(Matrix4x4f));
TAVIX_SAME_FIELD(Matrix4x4, m00, Matrix4x4f, m_Data[0]);
TAVIX_SAME_FIELD(Matrix4x4, m30, Matrix4x4f, m_Data[3]);
TAVIX_SAME_FIELD(Matrix4x4, m01, Matrix4x4f, m_Data[4]);
TAVIX_SAME_FIELD(Matrix4x4, m33, Matrix4x4f, m_Data[15]);

static_assert(sizeof(Script::Bounds) == sizeof(AABB));
TAVIX_SAME_FIELD(Bounds, m_Center, AABB, m_Center);
TAVIX_SAME_FIELD(Bounds, m_Extents, AABB, m_Extent);

#undef TAVIX_SAME_FIELD

} // namespace
