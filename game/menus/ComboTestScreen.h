// ComboTestScreen: a developer screen that scores twenty fixed combinations of three item kinds two ways, on their
// own kinds and on the kinds the map turns them into, and draws a row of display-only buttons per combination
// with both scores, their difference and a verdict.
#pragma once

#include "game/menus/DeveloperGui.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Dictionary.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

struct ComboTestScreen : TavixEngine::MonoBehaviour {
    using Kinds = ravlex::List<ravlex::String*>;
    using KindMap = ravlex::Dictionary<ravlex::String*, ravlex::String*>;

    ComboTestScreen();
    RAVLEX_STAMP_CONSTRUCTOR(ComboTestScreen, TavixEngine::MonoBehaviour)

    static constexpr int32_t kCombinationCount = 20;

    int32_t plainWeight = 1;     // points per plain kind in the raw score
    int32_t topWeight = 3;       // points per top kind in the raw score
    int32_t allTopBonus = 1;     // when every kind is the top kind
    int32_t mappedWeight = 2;    // points per scoring kind in the mapped score
    int32_t allMappedBonus = 1;  // when every mapped kind scores
    int32_t kindBBonus = 4;      // when a mapped kind is kind B
    ravlex::List<ravlex::ArrayOf<ravlex::String*>*>* combinations = nullptr;
    KindMap* kindMap = nullptr;

    // The map and the twenty combinations, in their order.
    void Init();
    void Update() {}
    void OnGUI() { Draw(DeveloperGui::Engine()); }
    void Draw(DeveloperGui& gui);

    int32_t ScoreRaw(Kinds* kinds);
    // Raises key-not-found for a kind outside the map.
    Kinds* MapKinds(Kinds* kinds);
    int32_t ScoreMapped(Kinds* mappedKinds);
    // The third button's caption: both scores, the difference and the verdict (below under 1).
    static ravlex::String* SummaryCaption(int32_t raw, int32_t second);

    static bool IsPlainKind(ravlex::String* kind);
    static bool IsTopKind(ravlex::String* kind);
    static bool IsMappedScoringKind(ravlex::String* kind);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ComboTestScreen)
