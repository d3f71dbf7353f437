// SelectionPanel: the lobby's grid of slot value cards, eight rows of values by three kinds, in which the player
// picks the value of the slot being edited in one roster entry. It keeps a points text and bar in step with the
// budget, shows which entry it edits, and on closing makes the lobby re-select that entry.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct LoadoutBudget;

struct SelectionPanel : TavixEngine::MonoBehaviour {
    SelectionPanel();
    RAVLEX_STAMP_CONSTRUCTOR(SelectionPanel, TavixEngine::MonoBehaviour)

    // The cards' places: column i at x kFirstColumnX + kColumnStep i, row r at y kFirstRowY - kRowStep r, kCardLift
    // nearer the camera than the panel.
    static constexpr float kFirstColumnX = 97;
    static constexpr float kColumnStep = 143;
    static constexpr float kFirstRowY = 150;
    static constexpr float kRowStep = 107;
    static constexpr float kCardLift = 3;
    static constexpr float kBarWidth = 57;
    static constexpr float kBarHeight = 9;
    static constexpr int32_t kKinds = 3;
    static constexpr int32_t kInfoPage = 5;

    TavixEngine::GameObject* cardPrefab = nullptr;
    TavixEngine::GameObject* pointsText = nullptr;
    TavixEngine::GameObject* pointsBar = nullptr;
    TavixEngine::GameObject* infoPopupPrefab = nullptr;
    TavixEngine::GameObject* grid = nullptr;      // the cards' parent; its y is the scroll position
    TavixEngine::GameObject* backdrop = nullptr;  // shown and hidden with the panel, destroyed with it
    TavixEngine::GameObject* scrollArea = nullptr;
    LoadoutBudget* pointsPool = nullptr;
    int32_t rowCount = 0;
    int32_t entryIndex = 0;
    bool inputEnabled = true;
    float gridTopY = 0;
    ravlex::List<TavixEngine::GameObject*>* cards = nullptr;

    // Builds the grid once, for the roster entry being edited.
    void Setup(int32_t index);
    void BuildRow(ravlex::String* valueName);
    void Open(int32_t index);
    void Close();
    void RefreshAll();
    void OnPointsChanged(ravlex::String* text, float ratio);
    // The close button's message: acts only while input is enabled.
    void CloseButton();
    void SetInputEnabled(bool flag);
    void OpenInfo();
    void OnDestroy();

    static void PointsOnEvent(ravlex::Object* target, ravlex::String* text, float ratio);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SelectionPanel)
