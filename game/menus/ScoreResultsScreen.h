// ScoreResultsScreen: the results screen after an ordinary fight: the carrier's score and experience reported to the
// publisher's statistics and to analytics, the stored best score kept (a new best reported to the leaderboard and,
// every third one reached online up to the ninth, the rating prompt), the score, rank, experience bar and gained
// experience shown, a header with the fight's two amounts, and the three ways on.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct FightResultsCarrier;
struct JsonValueNode;
struct PrefsStore;
struct sp2dTextMesh;

struct ScoreResultsScreen : TavixEngine::MonoBehaviour {
    ScoreResultsScreen() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ScoreResultsScreen, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* headerWidgetPrefab = nullptr;  // carries a HeaderWidget
    TavixEngine::GameObject* levelUpPopup = nullptr;        // with a legacy Animation
    TavixEngine::GameObject* levelUpNewText = nullptr;
    TavixEngine::GameObject* levelUpOldText = nullptr;
    PrefsStore* prefs = nullptr;
    JsonValueNode* playerLevels = nullptr;  // the rank table
    sp2dTextMesh* scoreText = nullptr;
    int64_t score = 0;
    TavixEngine::GameObject* hiddenOnStart = nullptr;
    FightResultsCarrier* carrier = nullptr;  // its object destroyed in Awake, its values read on

    // The carrier read and its object destroyed, the music, the statistics.
    void Awake();
    // The content check, the pools cleared, the analytics report, the score and best score, the header, the rank,
    // experience bar and texts, the screen's event begun.
    void Start();
    void OnDestroy() {}
    void GoToNextScene();
    void GoToMenu();
    void GoToAltScene();
    // The level-up popup shown with the level reached and the one before.
    void ShowLevelUp(int32_t level);
    // The text with PadText put in front up to the width; a longer text stays whole.
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);
    // The stored best score, read whole as the 64-bit value it is stored as; 0 when absent or unreadable.
    int64_t StoredBest();
    void CreateHeaderWidget(float x, float y);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ScoreResultsScreen)
