// LayerMask: registration and the layer-name members over the engine's tag manager.
#include "scripting/script/LayerMask.h"

#include "scripting/script/LayerMaskBindings.h"
#include "scripting/script/MathValueConventions.h"

#include "kits/ravlex/Exception.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_LAYERMASK_CALLS)
constexpr int32_t kLayerCount = 32;
} // namespace

ravlex::String* LayerMask::LayerToName(int32_t layer)
{
    return LayerMask_LayerToName(layer);
}

int32_t LayerMask::NameToLayer(ravlex::String* name)
{
    return LayerMask_NameToLayer(name);
}

int32_t LayerMask::GetMaskOfNames(ravlex::ArrayOf<ravlex::String*>* names)
{
    ravlex::NullCheck(names);
    uint32_t mask = 0;
    for (int32_t index = 0; index < names->Length(); ++index)
    {
        const int32_t layer = NameToLayer((*names)[index]);
        // Layer 0 is a layer like any other; a name that names none stands for no bit at all.
        if (layer >= 0 && layer < kLayerCount)
            mask |= 1u << layer;
    }
    return static_cast<int32_t>(mask);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::LayerMask, "TavixEngine.dll", "TavixEngine", "LayerMask")
{
    using T = TavixEngine::LayerMask;
    b.Flags(TavixEngine::MathValue::TypeFlags());
    b.Field("m_Mask", &T::m_Mask, ravlex::FieldAttributes::Private);
    b.Method("get_value", &T::get_value);
    b.Method("set_value", &T::set_value);
    b.Method("ToInt", &T::ToInt);
    b.Method("FromInt", &T::FromInt);
    b.Method("LayerToName", &T::LayerToName);
    b.Method("NameToLayer", &T::NameToLayer);
    b.Method("GetMaskOfNames", &T::GetMaskOfNames);
}
