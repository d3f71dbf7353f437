// MonoBehaviourPropertyBinding: the curve's target is the script component itself.
#include "scripting/MonoBehaviourPropertyBinding.h"

#include "core/MemoryManager.h"
#include "object/Behaviour.h"

namespace {

// Drives a script component's enabled flag from a float curve and reads it back as a float.
// GenerateBinding decides which curves are accepted; the get and set methods then cast the bound
// target to Behaviour unchecked, so it must be one. A single object serves the process and is
// taken out of the animation binding cache before it is deleted.
constexpr float kPropertyBindingEnabledThreshold = 0.001f;

MonoBehaviourPropertyBinding* gMonoBehaviourPropertyBinding = nullptr;

} // namespace

float MonoBehaviourPropertyBinding::GetFloatValue(const BoundProperty& bound) const
{
    return static_cast<Behaviour*>(bound.target)->GetEnabled() ? 1.0f : 0.0f;
}

void MonoBehaviourPropertyBinding::SetFloatValue(const BoundProperty& bound, float value) const
{
    // Both comparisons are strict: 0.001 itself disables, 0.002 and -0.5 enable, and NaN disables
    // because it fails both tests.
    const bool enabled = value > kPropertyBindingEnabledThreshold || value < -kPropertyBindingEnabledThreshold;
    static_cast<Behaviour*>(bound.target)->SetEnabled(enabled);
}

bool MonoBehaviourPropertyBinding::GenerateBinding(const std::string& attribute, bool isPPtrCurve,
                                                   GenericBinding& outBinding) const
{
    if (isPPtrCurve || attribute != "m_Enabled")
        return false;
    outBinding.attribute = 0;
    return true;
}

void CreateMonoBehaviourPropertyBinding()
{
    // Made once: a second start-up of the class registers the binding it has again.
    if (gMonoBehaviourPropertyBinding == nullptr)
        gMonoBehaviourPropertyBinding = TAVIX_NEW(MonoBehaviourPropertyBinding, kMemAnimation)();
    GetAnimationBindingCache().RegisterBinding(ClassIDs::MonoBehaviour, MonoBehaviourPropertyBinding::kBindingTypeIndex,
                                               gMonoBehaviourPropertyBinding);
}

void DestroyMonoBehaviourPropertyBinding()
{
    // Clears the cache entry before the delete so that no dangling pointer stays behind, but
    // leaves an entry that another binding has taken over.
    if (GetAnimationBindingCache().GetBinding(MonoBehaviourPropertyBinding::kBindingTypeIndex) ==
        gMonoBehaviourPropertyBinding)
        GetAnimationBindingCache().RegisterBinding(ClassIDs::MonoBehaviour,
                                                   MonoBehaviourPropertyBinding::kBindingTypeIndex, nullptr);
    TAVIX_DELETE(gMonoBehaviourPropertyBinding, kMemAnimation);
    // A later create call builds a new object only when it finds null here.
    gMonoBehaviourPropertyBinding = nullptr;
}

MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding()
{
    return gMonoBehaviourPropertyBinding;
}
