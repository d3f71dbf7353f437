// RewardPopup: one reward of the level results: its icon chosen by the reward's item name, its title and description,
// and the mark of its variant. Closing it announces the close to whoever shows the rewards.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct JsonValueNode;

struct RewardPopup : TavixEngine::MonoBehaviour {
    RewardPopup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(RewardPopup, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* iconSprite = nullptr;
    TavixEngine::GameObject* titleText = nullptr;
    TavixEngine::GameObject* descriptionText = nullptr;
    TavixEngine::GameObject* variantMark0 = nullptr;
    TavixEngine::GameObject* variantMark1 = nullptr;
    TavixEngine::GameObject* variantMark2 = nullptr;

    // The icon's sprite name for a reward's item name; the empty text for a name the table does not hold.
    static ravlex::String* IconFor(ravlex::String* itemName);
    // A node's text as the rewards are read: a container's compact text, a leaf's value, empty for a missing node
    // (a reward without a title shows none rather than refusing the text).
    static ravlex::String* TextForm(JsonValueNode* node);
    void Show(JsonValueNode* reward);
    // The close button's message.
    void Close();
    void Update() {}
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::RewardPopup)
