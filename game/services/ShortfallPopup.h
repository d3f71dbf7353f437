// ShortfallPopup: the message that a purchase's currency is short, shown through the popup's confirm dialog; its
// confirm button takes the player to the shop.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ShortfallPopup : TavixEngine::MonoBehaviour {
    ShortfallPopup() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ShortfallPopup, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* root = nullptr;  // the popup's own object, set by Setup

    // The seam the menus' shop screen plugs into: told to open when its object is already loaded. Unset, nothing
    // opens it.
    using ShopOpener = void (*)(TavixEngine::GameObject* shop);
    static void SetShopOpener(ShopOpener opener);

    // The title by the currency text (the common currency's or the premium one's), the body, confirm to the shop.
    void Setup(ravlex::String* currency);
    void SetDepth(float z);
    // Below z 0 the shop opens 60 in front of the popup, else at depth 0; an already loaded shop is not loaded again.
    void OpenShop();
    void Dismiss() {}

    // The catalogue's shortfall: an instance of the popup's prefab, set up for the currency.
    static void Open(ravlex::String* currency);
};

}  // namespace game

RAVLEX_DECLARE_CLASS(game::ShortfallPopup)
