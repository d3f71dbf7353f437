// OfferCard: one offer of the wallet's offer list: its icon, the amount it gives and its price in one of the two
// currencies. A tap buys it through the item catalogue, but only when the list stood still, so a drag of the list
// that ends on a card buys nothing.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ItemCatalog;

struct OfferCard : TavixEngine::MonoBehaviour {
    OfferCard() = default;
    RAVLEX_STAMP_CONSTRUCTOR(OfferCard, TavixEngine::MonoBehaviour)

    // Above this amount the card shows whole millions with the suffix.
    static constexpr int32_t kMillion = 1000000;

    ravlex::String* itemName = nullptr;              // the offer's item in the catalogue
    ravlex::String* currencyKind = nullptr;          // the soft or the premium currency's key
    ravlex::String* priceText = nullptr;             // the price as shown
    TavixEngine::GameObject* premiumMark = nullptr;
    TavixEngine::GameObject* premiumPriceText = nullptr;  // carries the premium price's text mesh
    TavixEngine::GameObject* softMark = nullptr;
    TavixEngine::GameObject* softPriceText = nullptr;     // carries the soft price's text mesh
    TavixEngine::GameObject* spareLookA = nullptr;
    TavixEngine::GameObject* spareLookB = nullptr;
    TavixEngine::GameObject* amountText = nullptr;        // carries the amount's text mesh
    TavixEngine::GameObject* iconA = nullptr;             // each carries a sprite of the offer collection
    TavixEngine::GameObject* iconB = nullptr;
    TavixEngine::GameObject* buttonObject = nullptr;      // carries the UI item that reports presses and releases
    TavixEngine::GameObject* listRoot = nullptr;          // the scrolling list two parents up, set by Start
    ItemCatalog* itemCatalog = nullptr;                   // set by Start

    void Start();
    // description, text and price are not read.
    void Setup(ravlex::String* kind, ravlex::String* name, ravlex::String* description, ravlex::String* text,
               int32_t amount, ravlex::String* shownPrice, float price);
    void OnPress();
    void OnRelease();
    void OnBought();
    static void OnBuyFailed();
    // A decimal 32-bit integer, 0 for a text that is none.
    static int32_t ParseCount(ravlex::String* text);

    // The icon's sprite name for an item name: one of the ten known offers' sprites, else the empty name.
    static const char* IconFor(ravlex::String* name);
    // The amount as the card shows it.
    static ravlex::String* AmountText(int32_t amount);

    static void BoughtThunk(ravlex::Object* target);
    static void BuyFailedThunk(ravlex::Object* target);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::OfferCard)
