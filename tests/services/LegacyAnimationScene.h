// LegacyAnimationScene: a scene fixture with the animation module's classes handed over, making legacy clips of a
// known length and the legacy animation components that play them.
#pragma once

#include "tests/services/LegacyClip.h"

#include "animation/AnimationModule.h"
#include "animation/clips/AnimationClip.h"
#include "animation/legacy/Animation.h"
#include "object/GameObject.h"
#include "object/ModuleRegistration.h"
#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"

#include <algorithm>
#include <vector>

template <class Base>
class LegacyAnimationScene : public Base
{
protected:
    std::vector<int32_t> HandOverExtraClasses() override
    {
        std::vector<int32_t> classes = Base::HandOverExtraClasses();
        SetModuleRegistrar(kAnimationModule, &RegisterAnimationModule);
        for (int32_t id : {ClassIDs::Motion, ClassIDs::AnimationClip, ClassIDs::Animation})
            if (std::find(classes.begin(), classes.end(), id) == classes.end())
                classes.push_back(id);
        return classes;
    }

    // A legacy clip of one float curve from 0 to its length, played once.
    ::AnimationClip* MakeClip(const char* name, float length)
    {
        auto* clip = this->template Create<::AnimationClip>(ClassIDs::AnimationClip);
        FillLegacyClip(clip, name, length);
        return clip;
    }
    // The object's animation with the clips, the first the default one; it does not play by itself.
    TavixEngine::Animation* AddAnimation(TavixEngine::GameObject* object, const std::vector<::AnimationClip*>& clips)
    {
        auto* animation = this->template Create<::Animation>(ClassIDs::Animation);
        std::vector<PPtr<::AnimationClip>> references;
        for (::AnimationClip* clip : clips)
            references.emplace_back(clip);
        animation->SetClips(references);
        if (!clips.empty())
            animation->SetDefaultClip(clips.front());
        animation->SetPlayAutomatically(false);
        animation->SetEnabledFromStorage(true);
        static_cast<::GameObject*>(object->m_CachedPtr)->AddComponentInternal(animation);
        return this->template Wrap<TavixEngine::Animation>(animation);
    }
};
