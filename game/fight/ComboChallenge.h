// ComboChallenge: the row of icons a prompted attack group shows, one per attack, ticked as the player destroys
// them and failed by the first that gets through; ComboIcon: one icon of the row.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace TavixEngine {
struct Animation;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct GameFlowManager;
struct SoundPlayer;
struct sp2dSprite;

struct ComboChallenge : TavixEngine::MonoBehaviour {
    ComboChallenge() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ComboChallenge, TavixEngine::MonoBehaviour)

    SoundPlayer* soundPlayer = nullptr;
    TavixEngine::GameObject* panelPrefab = nullptr;
    TavixEngine::GameObject* iconPrefab = nullptr;
    TavixEngine::GameObject* panel = nullptr;
    int32_t key = 0;  // only reports with this group key count
    ravlex::List<TavixEngine::GameObject*>* icons = nullptr;
    int32_t remaining = 0;
    bool active = false;
    int32_t markersToPlace = 0;
    GameFlowManager* gameFlow = nullptr;
    bool done = false;

    void Start();
    void Show(int32_t groupKey, ravlex::List<int32_t>* kinds, int32_t firstSerial);
    void RegisterHit(int32_t groupKey, int32_t serial);
    void RegisterMiss(int32_t groupKey, int32_t serial);
    bool Contains(int32_t serial);
    void Close();
    void DestroyIcons();
    bool IsActive();
    int32_t GetMarkersToPlace();
    void CountDownMarkers();
};

struct ComboIcon : TavixEngine::MonoBehaviour {
    ComboIcon() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ComboIcon, TavixEngine::MonoBehaviour)

    sp2dSprite* iconKind8 = nullptr;
    sp2dSprite* iconKinds0to2 = nullptr;
    sp2dSprite* iconKind6 = nullptr;
    sp2dSprite* iconKinds20to22 = nullptr;
    sp2dSprite* iconKinds11to13 = nullptr;
    sp2dSprite* iconKinds14to16 = nullptr;
    sp2dSprite* iconKinds17to19 = nullptr;
    sp2dSprite* hitMark = nullptr;
    sp2dSprite* missMark = nullptr;
    TavixEngine::Animation* animation = nullptr;
    int32_t state = 0;  // 0 pending, 1 ticked, 2 missed
    int32_t kind = 0;   // an AttackKind
    int32_t serial = 0;

    void Setup(int32_t attackKind, int32_t unitSerial);
    void FindParts();
    void MarkHit();
    void MarkMissed();
    int32_t GetSerial();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::ComboChallenge)
RAVLEX_DECLARE_CLASS(game::ComboIcon)
