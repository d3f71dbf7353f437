// SharedOverlays: the components the menus and screens reuse: InfoPopup, a popup of twelve alternative pages;
// LoadingOverlay, the services' manager that keeps the busy overlay across scenes; UICameraBinder, which points the
// toolkit's UI managers below it at the active camera.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct InfoPopup : TavixEngine::MonoBehaviour {
    InfoPopup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(InfoPopup, TavixEngine::MonoBehaviour)

    // One object a page, set in the prefab.
    TavixEngine::GameObject* page0 = nullptr;
    TavixEngine::GameObject* page1 = nullptr;
    TavixEngine::GameObject* page2 = nullptr;
    TavixEngine::GameObject* page3 = nullptr;
    TavixEngine::GameObject* page4 = nullptr;
    TavixEngine::GameObject* page5 = nullptr;
    TavixEngine::GameObject* page6 = nullptr;
    TavixEngine::GameObject* page7 = nullptr;
    TavixEngine::GameObject* page8 = nullptr;
    TavixEngine::GameObject* page9 = nullptr;
    TavixEngine::GameObject* page10 = nullptr;
    TavixEngine::GameObject* page11 = nullptr;

    // Holds the popup's animation at its current frame (a popup without one has none to hold).
    void Start();
    // Moves the popup to z = depth, keeping its x and y, and activates the page's object; a page outside 0 to 11
    // activates none.
    void ShowPage(int32_t page, float depth);
    // The button's click, the animation running on, and the destroy 0.5 s later; a second close schedules a
    // second destroy that finds the popup gone.
    void Close();
    // The delayed destroy, invoked by the name InfoPopupDestroyMethod.
    void DestroySelf();
    // Opens the profile page setting's address followed by the stored player name, percent-encoded as one
    // component.
    void OpenProfilePage();
};

struct LoadingOverlay : TavixEngine::MonoBehaviour {
    LoadingOverlay() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LoadingOverlay, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* overlay = nullptr;  // the clone of LoadingOverlayResource

    // At once when the services add the manager, so a screen can show it in the same frame: the clone of the
    // resource under the manager's object. A resource that is missing or no game object is logged and no clone is
    // made; Show and Hide then change nothing.
    void Awake();
    void Show();
    void Hide();
};

struct UICameraBinder : TavixEngine::MonoBehaviour {
    UICameraBinder() = default;
    RAVLEX_STAMP_CONSTRUCTOR(UICameraBinder, TavixEngine::MonoBehaviour)

    void Awake() { Bind(); }
    void Start() { Bind(); }
    // Every UI manager on its object and its active children gets the scene loader's active camera; needs the
    // services' scene loader.
    void Bind();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::InfoPopup)
RAVLEX_DECLARE_CLASS(game::LoadingOverlay)
RAVLEX_DECLARE_CLASS(game::UICameraBinder)
