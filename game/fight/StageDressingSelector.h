// StageDressingSelector: which of the three stage dressings shows, rotated by a weighted bag that widens as the
// player's best progress unlocks the others; the second dressing's extra object with its three variants and the
// zones of it that slow the player down.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"

#include <cstdint>

namespace ravlex {
struct Random;
struct String;
} // namespace ravlex

namespace TavixEngine {
struct Animation;
struct Collider;
struct GameObject;
} // namespace TavixEngine

namespace game {

struct PlayerMover;
struct PrefsStore;

struct StageDressing : ravlex::Object {
    StageDressing() = default;
    RAVLEX_STAMP_CONSTRUCTOR(StageDressing, ravlex::Object)

    ravlex::String* name = nullptr;
    bool unlocked = false;
};

// The rotation of the dressings: each drawn once per cycle as often as it was added.
struct WeightedBag : ravlex::Object {
    WeightedBag() : WeightedBag(0) {}
    // Empty, room for capacity copies; its generator seeded from the runtime's source (repeatable under a seed).
    explicit WeightedBag(int32_t capacity);
    RAVLEX_STAMP_CONSTRUCTOR(WeightedBag, ravlex::Object)

    ravlex::Random* random = nullptr;
    ravlex::List<StageDressing*>* items = nullptr;
    StageDressing* current = nullptr;
    int32_t cursor = -1;  // until the first Add

    void Add(StageDressing* item, int32_t amount);
    // A draw without repeats within a cycle; the last of a cycle is the copy then at position 0. Raises the list's
    // index error on an empty bag.
    StageDressing* Next();
    int32_t Count();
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

    // Once: also from the first ShowNext or ShowNamed, which the boss's start may call before this one's.
    void Start();
    void ShowNext(bool announce);
    void ShowNamed(ravlex::String* dressingName, bool announce);
    void Select(ravlex::String* dressingName, ravlex::String* previous, bool announce);
    void ApplyDressing();
    ravlex::String* GetCurrentName();
    void ApplyProgressUnlocks();
    void RebuildBag(int32_t stage);
};

// The second dressing's extra object: shows one of its three forms.
struct DressingVariantSwitch : TavixEngine::MonoBehaviour {
    DressingVariantSwitch() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DressingVariantSwitch, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* variantA = nullptr;
    TavixEngine::GameObject* variantB = nullptr;
    TavixEngine::GameObject* variantC = nullptr;

    // 0, 1 or 2 shows that form only; any other index changes nothing.
    void Show(int32_t index);
};

// A zone of the extra object: the player's trigger inside it moves at the slow speeds.
struct DressingSlowZone : TavixEngine::MonoBehaviour {
    DressingSlowZone() = default;
    RAVLEX_STAMP_CONSTRUCTOR(DressingSlowZone, TavixEngine::MonoBehaviour)

    PlayerMover* playerControls = nullptr;
    TavixEngine::Animation* animation = nullptr;

    void Start();
    void OnTriggerEnter(TavixEngine::Collider* other);
    void OnTriggerExit(TavixEngine::Collider* other);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::StageDressing)
RAVLEX_DECLARE_CLASS(game::WeightedBag)
RAVLEX_DECLARE_CLASS(game::StageDressingSelector)
RAVLEX_DECLARE_CLASS(game::DressingVariantSwitch)
RAVLEX_DECLARE_CLASS(game::DressingSlowZone)
