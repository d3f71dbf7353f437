// MathValueTypes: registration of the script API's small value types that have no file of their own.
#include "scripting/script/MathValueTypes.h"

#include "scripting/script/MathValueConventions.h"

RAVLEX_DEFINE_CLASS(TavixEngine::LayerMask, "TavixEngine.dll", "TavixEngine", "LayerMask")
{
    using T = TavixEngine::LayerMask;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_Mask", &T::m_Mask, ravlex::FieldAttributes::Private);
}
