// MathValueTypes: registration of the script API's small value types that have no file of their own.
#include "scripting/script/MathValueTypes.h"

#include "scripting/script/MathValueConventions.h"

#include "kits/ravlex/String.h"

ravlex::String* TavixEngine::Quaternion::Format() const
{
    return MathValue::FormatComponents(MathValue::kFourComponentText, {x, y, z, w});
}

RAVLEX_DEFINE_CLASS(TavixEngine::Quaternion, "TavixEngine.dll", "TavixEngine", "Quaternion")
{
    using T = TavixEngine::Quaternion;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("x", &T::x);
    b.Field("y", &T::y);
    b.Field("z", &T::z);
    b.Field("w", &T::w);
    b.Method("Format", &T::Format);
    b.VirtualMethod("ToString", &T::Format);
}

RAVLEX_DEFINE_CLASS(TavixEngine::Matrix4x4, "TavixEngine.dll", "TavixEngine", "Matrix4x4")
{
    using T = TavixEngine::Matrix4x4;
    b.Flags(TavixEngine::MathValue::TypeFlags());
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
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_Center", &T::m_Center, ravlex::FieldAttributes::Private);
    b.Field("m_Extents", &T::m_Extents, ravlex::FieldAttributes::Private);
}

RAVLEX_DEFINE_CLASS(TavixEngine::LayerMask, "TavixEngine.dll", "TavixEngine", "LayerMask")
{
    using T = TavixEngine::LayerMask;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_Mask", &T::m_Mask, ravlex::FieldAttributes::Private);
}
