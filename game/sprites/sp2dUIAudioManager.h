// sp2dUIAudioManager: the one object that plays the UI's sounds, made on first use when the scene has none, and
// kept across scene loads.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct AudioClip;
struct AudioSource;
} // namespace TavixEngine

namespace game {

struct sp2dUIAudioManager : TavixEngine::MonoBehaviour {
    sp2dUIAudioManager() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUIAudioManager, TavixEngine::MonoBehaviour)

    TavixEngine::AudioSource* audioSource = nullptr;  // the object's own source, added at wake when missing

    static sp2dUIAudioManager* s_current;

    // The stored manager, else the first live one in the scene, else one on a new object.
    static sp2dUIAudioManager* Current();
    void Awake();
    // Once, at volume 1; sounds overlap.
    void Play(TavixEngine::AudioClip* clip);
    void EnsureSource();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUIAudioManager)
