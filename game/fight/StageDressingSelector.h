// StageDressingSelector: which of the three stage dressings shows, rotated by a weighted bag that widens as the
// player's best progress unlocks the others. Declared with its stored fields; the behaviour is still to come.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct String;
} // namespace ravlex

namespace TavixEngine {
struct GameObject;
} // namespace TavixEngine

namespace game {

struct PrefsStore;

struct StageDressing : ravlex::Object {
    StageDressing() = default;
    RAVLEX_STAMP_CONSTRUCTOR(StageDressing, ravlex::Object)

    ravlex::String* name = nullptr;
    bool unlocked = false;
};

// The rotation of the dressings: each drawn once per cycle as often as it was added.
struct WeightedBag : ravlex::Object {
    WeightedBag() = default;
    RAVLEX_STAMP_CONSTRUCTOR(WeightedBag, ravlex::Object)

    ravlex::List<StageDressing*>* items = nullptr;
    StageDressing* current = nullptr;
    int32_t cursor = -1;  // until the first Add

    void Add(StageDressing* item, int32_t amount);
    StageDressing* Next();
};

struct StageDressingSelector : TavixEngine::MonoBehaviour {
    StageDressingSelector() = default;
    RAVLEX_STAMP_CONSTRUCTOR(StageDressingSelector, TavixEngine::MonoBehaviour)

    PrefsStore* prefs = nullptr;
    StageDressing* current = nullptr;
    TavixEngine::GameObject* extraPrefab = nullptr;  // the second dressing's extra object
    TavixEngine::GameObject* extraInstance = nullptr;
    TavixEngine::GameObject* player = nullptr;
    ravlex::List<StageDressing*>* dressings = nullptr;
    TavixEngine::GameObject* changeEffect = nullptr;
    WeightedBag* bag = nullptr;

    void Start();
    void ShowNext(bool announce);
    void ShowNamed(ravlex::String* dressingName, bool announce);
    void Select(ravlex::String* dressingName, ravlex::String* previous, bool announce);
    void ApplyDressing();
    ravlex::String* GetCurrentName();
    void ApplyProgressUnlocks();
    void RebuildBag(int32_t stage);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::StageDressing)
RAVLEX_DECLARE_CLASS(game::WeightedBag)
RAVLEX_DECLARE_CLASS(game::StageDressingSelector)
