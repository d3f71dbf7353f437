// BlendshapePropertyBinding: animation curves named "blendShape." plus a channel name drive the weights of a
// skinned mesh renderer's blend-shape channels.
#pragma once

#include <cstdint>
#include <string>

#include "object/AnimationBinding.h"

class BlendshapePropertyBinding : public IAnimationBinding
{
public:
    static constexpr int32_t kBindingTypeIndex = 20;

    float GetFloatValue(const BoundProperty& bound) const override;
    void SetFloatValue(const BoundProperty& bound, float value) const override;
    void SetObjectReferenceValue(const BoundProperty&, InstanceID) const override {}
    InstanceID GetObjectReferenceValue(const BoundProperty&) const override { return 0; }
    // The attribute is the CRC-32 of the channel name.
    bool GenerateBinding(const std::string& attribute, bool isPPtrCurve, GenericBinding& outBinding) const override;
    // The channel whose name hash is the attribute; -1 without mesh or channel.
    int32_t BindValue(Object& target, const GenericBinding& binding, BoundProperty& outBound) const override;
    std::string PropertyPathToAttributeName(Object* target, const std::string& path) const override;
    std::string BoundIndexToPropertyPath(int32_t index) const override;
};

// The one instance lives between the skinned renderer class's initialisation and cleanup.
void CreateBlendshapePropertyBinding();
void DestroyBlendshapePropertyBinding();
BlendshapePropertyBinding* GetBlendshapePropertyBinding();
