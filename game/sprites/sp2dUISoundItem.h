// sp2dUISoundItem: plays a clip on each of its item's down, up, click and release events through the UI audio
// manager, while enabled.
#pragma once

#include "game/sprites/sp2dUIBaseItemControl.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {
struct AudioClip;
}

namespace game {

struct sp2dUISoundItem : sp2dUIBaseItemControl {
    sp2dUISoundItem() = default;
    RAVLEX_STAMP_CONSTRUCTOR(sp2dUISoundItem, sp2dUIBaseItemControl)

    TavixEngine::AudioClip* downSound = nullptr;     // none: that event plays nothing
    TavixEngine::AudioClip* upSound = nullptr;
    TavixEngine::AudioClip* clickSound = nullptr;
    TavixEngine::AudioClip* releaseSound = nullptr;

    // Only the clips set at that moment subscribe, and are removed again.
    void OnEnable();
    void OnDisable();
    static void PlaySound(TavixEngine::AudioClip* clip);

private:
    // Adds (or removes) the handler of each set clip to its item event.
    void Subscribe(bool add);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::sp2dUISoundItem)
