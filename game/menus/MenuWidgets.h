// MenuWidgets: the menus' small fixed-layout widgets: the labelled bar row and the reward icon with one look per
// reward kind.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

// A sliced bar, a label and a number, laid out at a fixed size and x.
struct LabelledBarRow : TavixEngine::MonoBehaviour {
    LabelledBarRow() = default;
    RAVLEX_STAMP_CONSTRUCTOR(LabelledBarRow, TavixEngine::MonoBehaviour)

    static constexpr float kBarWidth = 185;
    static constexpr float kBarHeight = 40;
    static constexpr float kNumberX = 180;

    TavixEngine::GameObject* bar = nullptr;         // carries the sliced sprite
    TavixEngine::GameObject* labelText = nullptr;   // carries the label's text mesh
    TavixEngine::GameObject* numberText = nullptr;  // carries the number's text mesh

    void Start() {}
    void Setup(ravlex::String* label, int32_t value);
};

// The result screens' icon of one reward slot: one child look per reward kind and a pop clip on a child.
struct RewardIcon : TavixEngine::MonoBehaviour {
    RewardIcon() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RewardIcon, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* kind3Look = nullptr;
    TavixEngine::GameObject* kind0Look = nullptr;
    TavixEngine::GameObject* kind2Look = nullptr;
    TavixEngine::GameObject* kind1Look = nullptr;
    TavixEngine::GameObject* kind4Look = nullptr;

    void Awake();
    // The look of the kind (none for another kind) on, the others as they are; then the pop clip.
    void Show(int32_t kind);
    TavixEngine::GameObject* LookOf(int32_t kind) const;
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::LabelledBarRow)
RAVLEX_DECLARE_CLASS(game::RewardIcon)
