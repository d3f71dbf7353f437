// DialogProbe: a test script component of the dialog fixture scene. At start it shows the game's confirm dialog
// from the resources as a two-button question, shows a reward icon copied from its prefab and sets up the bar row;
// each frame it ticks the countdown for its first frames, resumes the counting pause a while after each of its
// pauses (as a tap would), spawns a pooled sprite effect twice and reports what the pauses, the counting pause, the
// pooled effect and the self-destroying effect did, one "Dialog: ..." line a step with the frame's game time. Once
// the tapped answer is seen it runs the dialog's answer cases on the same copy, pressing each as its button would.
// It outlives the scene, so it also reports the scene the counting pause leaves for. In its damaged run it shows
// dialogs that lack a part and gives the dialog, the reward icon and the countdown values they must survive.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct GameObject;
}

namespace game {
struct AnimationWatcher;
struct ConfirmDialog;
struct CountdownLabel;
struct CountedAnimationPause;
struct LabelledBarRow;
}

namespace e2e_scripts {

struct DialogProbe : TavixEngine::MonoBehaviour {
    // Set in the scene.
    game::CountdownLabel* m_Countdown = nullptr;
    game::LabelledBarRow* m_BarRow = nullptr;
    game::CountedAnimationPause* m_Counted = nullptr;
    TavixEngine::Animation* m_Paused = nullptr;   // the clip whose event calls PauseAnimation
    TavixEngine::GameObject* m_Effect = nullptr;  // an effect with only a legacy animation
    game::AnimationWatcher* m_Watcher = nullptr;  // on an object whose clip does not play
    ravlex::String* m_EffectPool = nullptr;       // the pool of an animated-sprite effect
    // The damaged run: dialogs lacking a part, each shown in a frame of its own, then the bad values.
    game::ConfirmDialog* m_NoOk = nullptr;
    game::ConfirmDialog* m_NoTitle = nullptr;
    bool m_BadInput = false;
    // The copies the probe makes; script fields, so the collector sees them.
    TavixEngine::GameObject* m_Dialog = nullptr;
    TavixEngine::GameObject* m_Reward = nullptr;
    TavixEngine::GameObject* m_Burst = nullptr;  // the pooled effect's last spawn
    int32_t m_Frame = 0;
    int32_t m_LastCount = 0;
    int32_t m_CountFrame = 0;  // the frame the count last changed in
    float m_LastSpeed = 1.0f;
    bool m_EffectGone = false;
    bool m_Left = false;
    bool m_BurstOut = false;  // spawned and not yet seen back

    void Start();
    void Update();
    // After the frame's animation events, so the count that leaves the scene is still seen.
    void LateUpdate();

    static void Confirmed(ravlex::Object* target);
    static void Cancelled(ravlex::Object* target);

private:
    void TickCountdown();
    // One tick, then the text and the siblings' renderers it left.
    void TickAndReport();
    void ReportPauses();
    void SpawnBurst();
    void FeedBadInput();
    // The dialog's answers on the prefab's copy, each case shown and pressed as its button would.
    void RunAnswerCases();
    void ReportBurst();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::DialogProbe)
