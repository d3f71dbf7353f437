// AnimationBinding: one process-wide registry; classes register at init and clear their slot at cleanup.
#include "object/AnimationBinding.h"

void AnimationBindingCache::RegisterBinding(int32_t classID, int32_t bindingTypeIndex, IAnimationBinding* binding)
{
    if (bindingTypeIndex < 0 || bindingTypeIndex >= kBindingTypeCount)
        return;
    m_ClassIDs[bindingTypeIndex] = binding != nullptr ? classID : 0;
    m_Bindings[bindingTypeIndex] = binding;
}

IAnimationBinding* AnimationBindingCache::GetBinding(int32_t bindingTypeIndex) const
{
    if (bindingTypeIndex < 0 || bindingTypeIndex >= kBindingTypeCount)
        return nullptr;
    return m_Bindings[bindingTypeIndex];
}

int32_t AnimationBindingCache::GetBindingClassID(int32_t bindingTypeIndex) const
{
    if (bindingTypeIndex < 0 || bindingTypeIndex >= kBindingTypeCount)
        return 0;
    return m_ClassIDs[bindingTypeIndex];
}

AnimationBindingCache& GetAnimationBindingCache()
{
    static AnimationBindingCache cache;
    return cache;
}
