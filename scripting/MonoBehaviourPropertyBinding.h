// MonoBehaviourPropertyBinding: lets animation curves drive a script component's enabled state ("m_Enabled")
// as a float value.
#pragma once

#include "object/AnimationBinding.h"

class MonoBehaviourPropertyBinding : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingTypeIndex = 24;

    // 1 when the component is enabled, else 0.
    float GetFloatValue(const BoundProperty& bound) const override;
    // Enabled when the value is farther than 0.001 from zero.
    void SetFloatValue(const BoundProperty& bound, float value) const override;
    void SetObjectReferenceValue(const BoundProperty&, InstanceID) const override {}
    InstanceID GetObjectReferenceValue(const BoundProperty&) const override { return 0; }
    // Only "m_Enabled" on a float curve.
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    int32_t BindValue(Object&, const GenericBinding&, BoundProperty&) const override { return kAnimationBoolValue; }
};

// The one binding of the process, registered for class 114 under binding type 24; run at the script
// component class's init and cleanup.
void CreateMonoBehaviourPropertyBinding();
void DestroyMonoBehaviourPropertyBinding();
MonoBehaviourPropertyBinding* GetMonoBehaviourPropertyBinding();
