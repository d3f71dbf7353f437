// OfferList: the wallet's horizontally scrolling list of offer cards, one per soft offer of the items document,
// with the scrollable area sized to the screen and to the number of cards.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct JsonValueNode;

struct OfferList : TavixEngine::MonoBehaviour {
    OfferList() = default;
    RAVLEX_STAMP_CONSTRUCTOR(OfferList, TavixEngine::MonoBehaviour)

    // The card layout: the first card's x and the step between cards, the cards' height above the parent and how
    // far in front of it they sit; the content length's margin and its step per card.
    static constexpr float kFirstCardX = 35.0f;
    static constexpr float kCardStepX = 105.0f;
    static constexpr float kCardRaise = 35.0f;
    static constexpr float kCardFront = 2.0f;
    static constexpr float kLengthMargin = 49.5f;
    static constexpr float kLengthPerCard = 99.0f;

    TavixEngine::GameObject* scrollObject = nullptr;     // carries the scrollable area
    TavixEngine::GameObject* cardParent = nullptr;       // parent and position reference of the cards
    TavixEngine::GameObject* offerCardPrefab = nullptr;  // an offer card
    JsonValueNode* offers = nullptr;                     // the items document, parsed by ShowOffers

    void Start() {}
    void OnDisable() { DetachScrollInput(); }
    void ShowOffers(ravlex::String* kind);
    void DetachScrollInput();

    // The screen's width the list lays out on: halved on the toolkit's second platform.
    static float LayoutWidth();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::OfferList)
