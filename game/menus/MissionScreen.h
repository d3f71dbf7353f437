// MissionScreen: the three missions of the player's level as rows on the results screen, read from level progress:
// after a level was just reached, first the previous level's rows for two seconds, then the new level's, and the
// level-up popup; each row appears half a second after the one before, through a routine of its own. MissionRow:
// one row's text (with how far the player still is), number badge and done mark.
#pragma once

#include "scripting/script/Color.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/IEnumerator.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
struct Transform;
}

namespace game {

struct LevelProgress;

struct MissionScreen : TavixEngine::MonoBehaviour {
    // Rows animated.
    MissionScreen();
    RAVLEX_STAMP_CONSTRUCTOR(MissionScreen, TavixEngine::MonoBehaviour)

    LevelProgress* levelProgress = nullptr;
    TavixEngine::GameObject* rowPrefab = nullptr;  // a MissionRow with an Animation
    bool animateRows = true;
    bool showLevelNumber = false;

    void Start();
    ravlex::IEnumerator* ShowRowLater(int32_t index, bool current, bool animate, float delay);
    void ShowRow(int32_t index, bool current, bool animate);
    // Invoked by name two seconds after a level was reached: the results screen's popup with the new level.
    void ShowLevelUp();
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);
};

// The wait before one row: state 0 before it yields the wait, 1 after it, -1 when the row is shown.
struct MissionRowRoutine : ravlex::Object, ravlex::IEnumerator {
    MissionRowRoutine() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MissionRowRoutine, ravlex::Object)

    float delay = 0;
    int32_t index = 0;
    bool current = false;
    bool animate = false;
    int32_t state = 0;
    ravlex::Object* currentValue = nullptr;
    float delayArgument = 0;
    int32_t indexArgument = 0;
    bool currentArgument = false;
    bool animateArgument = false;
    MissionScreen* owner = nullptr;

    bool MoveNext() override;
    ravlex::Object* get_Current() override { return currentValue; }
    ravlex::Object* get_CurrentTyped() { return currentValue; }
    void Dispose() { state = -1; }
    // Raises NotSupportedException.
    void Reset() override;
};

struct MissionRow : TavixEngine::MonoBehaviour {
    MissionRow() = default;
    RAVLEX_STAMP_CONSTRUCTOR(MissionRow, TavixEngine::MonoBehaviour)

    TavixEngine::Transform* checkMark = nullptr;  // MissionCheckChild
    TavixEngine::Transform* textChild = nullptr;  // CurrentPriceTextChild, with the row's text mesh
    TavixEngine::Color textColor{};               // the text's colour as found at Awake

    void Awake();
    void Show(bool animate, ravlex::String* text, bool done, int32_t number, bool countsPerRun, int32_t target,
              int32_t levelStat, int32_t bestRunStat);
    void SetText(ravlex::String* text);
    void ShowDone();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::MissionScreen)
RAVLEX_DECLARE_CLASS(game::MissionRowRoutine)
RAVLEX_DECLARE_CLASS(game::MissionRow)
