// SettingsScreen: the sound and music switches, the three control modes and the progress reset behind a dialog,
// each change saved at once through the settings manager and applied to the sound player. The same screen is the
// full menu screen (a link and the way back to the menu) or the pause panel that closes itself and says so on the
// event hub; a compact layout rearranges either form.
#pragma once

#include "game/services/SettingsManager.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct SettingsScreen : TavixEngine::MonoBehaviour {
    SettingsScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SettingsScreen, TavixEngine::MonoBehaviour)

    bool fullForm = true;  // false: the pause form
    TavixEngine::GameObject* fullOnlyA = nullptr;  // hidden by the full form's compact layout
    TavixEngine::GameObject* fullOnlyB = nullptr;
    TavixEngine::GameObject* pausePanelA = nullptr;  // pause form: A and C shown at start, B and D by the compact one
    TavixEngine::GameObject* pausePanelB = nullptr;
    TavixEngine::GameObject* pausePanelC = nullptr;
    TavixEngine::GameObject* pausePanelD = nullptr;
    TavixEngine::GameObject* resetDialog = nullptr;
    TavixEngine::GameObject* modeMarker0 = nullptr;  // the marker's renderer shows that mode 0 is chosen
    TavixEngine::GameObject* modeMarker1 = nullptr;
    TavixEngine::GameObject* modeMarker2 = nullptr;
    TavixEngine::GameObject* soundOnLook = nullptr;
    TavixEngine::GameObject* soundOffLook = nullptr;
    TavixEngine::GameObject* soundOnLookAlt = nullptr;
    TavixEngine::GameObject* soundOffLookAlt = nullptr;
    TavixEngine::GameObject* musicOnLook = nullptr;
    TavixEngine::GameObject* musicOffLook = nullptr;
    TavixEngine::GameObject* musicOnLookAlt = nullptr;
    TavixEngine::GameObject* musicOffLookAlt = nullptr;
    TavixEngine::GameObject* leftSwitchAnchor = nullptr;  // carry a camera anchor each, moved by the compact layout
    TavixEngine::GameObject* rightSwitchAnchor = nullptr;
    bool altLooks = false;  // the second look set
    SettingsManager* settingsManager = nullptr;
    SettingsRecord* settings = nullptr;  // the manager's own record, edited in place
    bool buttonsEnabled = true;          // false while the reset dialog is open

    static constexpr float kCompactSwitchX = 80.0f;
    static constexpr float kCompactAnchorY = 160.0f;

    void Awake();
    void Start();
    void ToggleSound();
    void ToggleMusic();
    void SelectControlMode0() { SelectControlMode(0); }
    void SelectControlMode1() { SelectControlMode(1); }
    void SelectControlMode2() { SelectControlMode(2); }
    void OpenResetDialog();
    // Level progress back to level 1, the store back to its defaults but the account and the balances, the option
    // mode cleared; acts whatever buttonsEnabled holds.
    void ConfirmReset();
    void CancelReset();
    void GoToMenu();
    void OpenLinkScene();
    void ClosePanel();
    // The switches' anchors at (-80, y) and (80, y), the control-mode row hidden, then the form's own changes.
    void UseCompactLayout(float y);

    void ShowSoundSwitch();
    void ShowMusicSwitch();
    // Only the given mode's marker renderer on; a mode other than 0, 1 or 2 changes nothing.
    void ShowControlMode(int32_t mode);

private:
    void SelectControlMode(int32_t mode);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SettingsScreen)
