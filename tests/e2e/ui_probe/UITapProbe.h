// UITapProbe: receives the UI items' messages and logs each with the frame it came in; at chosen frames it switches
// the UI manager to multi-touch and sets the time scale to 0, and from then on logs the UI clock's step. On its
// second frame it asks for the current UI audio manager, then logs how many live and which object holds it; at a
// chosen frame it destroys the manager's pick camera. With a scrollbar it logs the bar's value and the real time
// on every frame.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {
struct sp2dUIManager;
struct sp2dUIScrollbar;
} // namespace game

namespace e2e_scripts {

struct UITapProbe : TavixEngine::MonoBehaviour {
    game::sp2dUIManager* m_Manager = nullptr;
    float m_FrameSeconds = 0.05f;      // the run's frame clock, to number frames from the unscaled time
    int32_t m_MultiTouchFrame = 0;     // 0: never
    int32_t m_PauseFrame = 0;          // 0: never
    int32_t m_DestroyCameraFrame = 0;  // destroys the manager's pick camera; 0: never
    game::sp2dUIScrollbar* m_Scrollbar = nullptr;  // none: nothing logged

    void Update();

    // One message method per item and event; the items are A, B, C (a child), P (its parent), M (masked),
    // N and F (the near and the far one of a stacked pair).
#define UI_TAP_PROBE_ITEM(item) void item##Down(); void item##Up(); void item##Click(); void item##Release();
    UI_TAP_PROBE_ITEM(A) UI_TAP_PROBE_ITEM(B) UI_TAP_PROBE_ITEM(C) UI_TAP_PROBE_ITEM(P) UI_TAP_PROBE_ITEM(M)
    UI_TAP_PROBE_ITEM(N) UI_TAP_PROBE_ITEM(F)
#undef UI_TAP_PROBE_ITEM

private:
    int32_t Frame();
    void Heard(const char* method);
    void ReportAudioManagers();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::UITapProbe)
