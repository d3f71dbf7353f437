// AnimationBinding: one process-wide registry; classes register at init and clear their slot at cleanup.
#include "object/AnimationBinding.h"

#include "core/LabeledArray.h"

struct AnimationBindingCache::RegistrationList
{
    LabeledArray<Registration> entries{kMemDynamicArray};
};

AnimationBindingCache::AnimationBindingCache() = default;

AnimationBindingCache::~AnimationBindingCache()
{
    TAVIX_DELETE(m_Registrations, kMemAnimation);
}

void AnimationBindingCache::RegisterBinding(int32_t classID, int32_t customType, IAnimationBinding* binding)
{
    if (customType < 0 || customType >= kCustomTypeCount)
        return;
    m_ClassIDs[customType] = binding != nullptr ? classID : 0;
    m_Bindings[customType] = binding;
    if (binding == nullptr)
        return;
    if (m_Registrations == nullptr)
        m_Registrations = TAVIX_NEW(RegistrationList, kMemAnimation)();
    m_Registrations->entries.PushBack(Registration{classID, customType});
}

IAnimationBinding* AnimationBindingCache::GetBinding(int32_t customType) const
{
    if (customType < 0 || customType >= kCustomTypeCount)
        return nullptr;
    return m_Bindings[customType];
}

int32_t AnimationBindingCache::GetBindingClassID(int32_t customType) const
{
    if (customType < 0 || customType >= kCustomTypeCount)
        return 0;
    return m_ClassIDs[customType];
}

int32_t AnimationBindingCache::GetRegistrationCount() const
{
    return m_Registrations != nullptr ? static_cast<int32_t>(m_Registrations->entries.Size()) : 0;
}

AnimationBindingCache::Registration AnimationBindingCache::GetRegistration(int32_t index) const
{
    if (index < 0 || index >= GetRegistrationCount())
        return Registration{};
    return m_Registrations->entries[static_cast<size_t>(index)];
}

AnimationBindingCache& GetAnimationBindingCache()
{
    static AnimationBindingCache cache;
    return cache;
}
