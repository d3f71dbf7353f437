// RankingPanel: a sub-screen of the profile panel. Opened, it asks the backend for its ranking (the standings or
// the rivals, per instance) and shows the player's own value, one row per listed player in a dragged list and the
// ladder of tiers from the ladder document with the player's tier and position marked.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include <cstdint>
#include <vector>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct BackendReply;
struct JsonValueNode;
struct PageItemData;
struct RecordPageData;

struct RankingPanel : TavixEngine::MonoBehaviour {
    // rows starts as a new empty list.
    RankingPanel();
    RAVLEX_STAMP_CONSTRUCTOR(RankingPanel, TavixEngine::MonoBehaviour)

    // The rows' spacing and the first row's offset, per mode.
    static constexpr float kStandingsSpacing = 80.0f;
    static constexpr float kStandingsOffset = 125.0f;
    static constexpr float kRivalsSpacing = 116.0f;
    static constexpr float kRivalsOffset = 95.0f;
    // The ladder: its content per tier, the step between tiers (twice below the own one), the rows left of the
    // scroll object, the first row's height above the area and the marker's lift for an own tier low in the array.
    static constexpr float kTierContentLength = 39.0f;
    static constexpr float kTierStep = 35.0f;
    static constexpr float kTierLeftShift = 22.0f;
    static constexpr float kTierTopOffset = 175.0f;
    static constexpr float kMarkerLift = 180.0f;
    static constexpr int32_t kMarkerLiftLastIndex = 3;
    // The information popup's pages and depth.
    static constexpr int32_t kStandingsInfoPage = 8;
    static constexpr int32_t kRivalsInfoPage = 7;
    static constexpr float kInfoDepth = 2.0f;

    TavixEngine::GameObject* listArea = nullptr;            // the rows' parent, with a DragScroller
    TavixEngine::GameObject* listScrollObject = nullptr;    // the list's sp2dUIScrollableArea
    TavixEngine::GameObject* ladderArea = nullptr;          // the tier rows' parent, with a DragScroller
    TavixEngine::GameObject* ladderScrollObject = nullptr;  // the ladder's scrollable area; the marker is its child
    TavixEngine::GameObject* rowPrefab = nullptr;           // a StandingRow or a RivalRow
    TavixEngine::GameObject* valueText = nullptr;           // the player's own value
    TavixEngine::GameObject* tierRowPrefab = nullptr;       // a LeagueTierRow
    bool standingsMode = true;
    ravlex::String* ladderKey = nullptr;                    // the ladder shown
    TavixEngine::GameObject* infoPopupPrefab = nullptr;     // an InfoPopup
    ravlex::List<TavixEngine::GameObject*>* rows = nullptr; // the rows and tier rows of the last answer
    JsonValueNode* ladderConfig = nullptr;                  // the ladder document, parsed at every Show
    // The list's visible length as the scene set it, taken at the first build, so each answer divides the same
    // length by the size divisor; negative until then.
    float listVisibleLength = -1.0f;

    void Show();
    static void OnStandingsLoaded(ravlex::Object* target, int32_t status, BackendReply* reply);
    static void OnRivalsLoaded(ravlex::Object* target, int32_t status, BackendReply* reply);
    // The reply's ranking; missing members read 0, none and an empty kinds list; text that is no JSON reads as an
    // empty ranking.
    static RecordPageData* ParseRanking(ravlex::String* text);
    void BuildRows(ravlex::List<PageItemData*>* entries);
    void BuildTierLadder(int64_t tierId, int64_t position);
    // One tier row of the ladder: the tier's index in its array, whether it is the player's, its height.
    struct TierPlace {
        int32_t index;
        bool own;
        float y;
    };
    // The ladder's tier array in the document (a bare node when the document, the ladder or the array is missing).
    static JsonValueNode* LadderTiers(JsonValueNode* config, ravlex::String* ladderKey);
    // The tier rows from the last tier down, 35 apart and twice that below the own one, and the marker's lift.
    static std::vector<TierPlace> PlaceTiers(JsonValueNode* tiers, int64_t tierId, float& markerShift);
    // A tier's label text; none when it has none.
    static ravlex::String* TierName(JsonValueNode* tiers, int32_t index);
    void Close();
    void OpenInfo();
    static ravlex::String* StripQuotes(ravlex::String* text);
    void Update() {}

private:
    void OnLoaded(int32_t status, BackendReply* reply);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::RankingPanel)
