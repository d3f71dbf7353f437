// OverlayProbe: a test script component of the shared overlays' fixture scene. At start it starts the services and
// activates the screen (its UI camera binder needs the services' scene loader, as a screen after the boot finds
// it), stores the player's name, copies the info popup from the resources and shows its page 3 at depth 2.0; each
// frame it reports the UI manager's camera once, the frame the popup starts closing, its scale while it closes and
// the frame it is gone. Later it shows the loading overlay through the services, loads the next scene and, there,
// reports the overlay kept under the services' root and hides it. One "Overlay: ..." line a step with the frame's
// game time; it outlives the scene load.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {
struct InfoPopup;
struct sp2dUIManager;
}

namespace e2e_scripts {

struct OverlayProbe : TavixEngine::MonoBehaviour {
    // Set in the scene.
    TavixEngine::GameObject* m_Screen = nullptr;  // inactive, with the UI camera binder
    game::sp2dUIManager* m_Manager = nullptr;     // below the binder
    ravlex::String* m_PlayerName = nullptr;
    // What the probe makes; script fields, so the collector sees them.
    TavixEngine::GameObject* m_Popup = nullptr;
    game::InfoPopup* m_PopupBehaviour = nullptr;
    int32_t m_Frame = 0;
    bool m_Closing = false;
    bool m_Gone = false;
    bool m_Loaded = false;

    void Start();
    void Update();
    void OnLevelWasLoaded(int32_t level);

private:
    void WatchPopup();
    void ReportOverlay(const char* when);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::OverlayProbe)
