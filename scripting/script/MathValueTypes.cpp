// MathValueTypes: registration of the script API's small value types with their fields.
#include "scripting/script/MathValueTypes.h"

namespace {
constexpr uint32_t kMathValueTypeFlags = ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed |
                                         ravlex::TypeAttributes::Serializable;
}

RAVLEX_DEFINE_CLASS(TavixEngine::Vector2, "TavixEngine.dll", "TavixEngine", "Vector2")
{
    using T = TavixEngine::Vector2;
    b.Flags(kMathValueTypeFlags);
    b.Field("x", &T::x);
    b.Field("y", &T::y);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Vector3, "TavixEngine.dll", "TavixEngine", "Vector3")
{
    using T = TavixEngine::Vector3;
    b.Flags(kMathValueTypeFlags);
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Field("z", &T::z);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Vector4, "TavixEngine.dll", "TavixEngine", "Vector4")
{
    using T = TavixEngine::Vector4;
    b.Flags(kMathValueTypeFlags);
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Field("z", &T::z);
    b.Field("w", &T::w);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Quaternion, "TavixEngine.dll", "TavixEngine", "Quaternion")
{
    using T = TavixEngine::Quaternion;
    b.Flags(kMathValueTypeFlags);
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Field("z", &T::z);
    b.Field("w", &T::w);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Rect, "TavixEngine.dll", "TavixEngine", "Rect")
{
    using T = TavixEngine::Rect;
    b.Flags(kMathValueTypeFlags);
    b.Field("m_XMin", &T::m_XMin, ravlex::FieldAttributes::Private);
    b.Field("m_YMin", &T::m_YMin, ravlex::FieldAttributes::Private);
    b.Field("m_Width", &T::m_Width, ravlex::FieldAttributes::Private);
    b.Field("m_Height", &T::m_Height, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Matrix4x4, "TavixEngine.dll", "TavixEngine", "Matrix4x4")
{
    using T = TavixEngine::Matrix4x4;
    b.Flags(kMathValueTypeFlags);
    b.Field("m00", &T::m00);
    b.Field("m10", &T::m10);
    b.Field("m20", &T::m20);
    b.Field("m30", &T::m30);
    b.Field("m01", &T::m01);
    b.Field("m11", &T::m11);
    b.Field("m21", &T::m21);
    b.Field("m31", &T::m31);
    b.Field("m02", &T::m02);
    b.Field("m12", &T::m12);
    b.Field("m22", &T::m22);
    b.Field("m32", &T::m32);
    b.Field("m03", &T::m03);
    b.Field("m13", &T::m13);
    b.Field("m23", &T::m23);
    b.Field("m33", &T::m33);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Bounds, "TavixEngine.dll", "TavixEngine", "Bounds")
{
    using T = TavixEngine::Bounds;
    b.Flags(kMathValueTypeFlags);
    b.Field("m_Center", &T::m_Center, ravlex::FieldAttributes::Private);
    b.Field("m_Extents", &T::m_Extents, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Color, "TavixEngine.dll", "TavixEngine", "Color")
{
    using T = TavixEngine::Color;
    b.Flags(kMathValueTypeFlags);
    b.Field("r", &T::r);
    b.Field("g", &T::g);
    b.Field("b", &T::b);
    b.Field("a", &T::a);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Color32, "TavixEngine.dll", "TavixEngine", "Color32")
{
    using T = TavixEngine::Color32;
    b.Flags(kMathValueTypeFlags);
    b.Field("r", &T::r);
    b.Field("g", &T::g);
    b.Field("b", &T::b);
    b.Field("a", &T::a);
}

RAVLEX_DEFINE_CLASS(TavixEngine::LayerMask, "TavixEngine.dll", "TavixEngine", "LayerMask")
{
    using T = TavixEngine::LayerMask;
    b.Flags(kMathValueTypeFlags);
    b.Field("m_Mask", &T::m_Mask, ravlex::FieldAttributes::Private);
}
