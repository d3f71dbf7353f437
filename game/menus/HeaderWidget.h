// HeaderWidget: the currency header the menu screens place at the top of the screen: the soft balance (8 digits)
// and the premium balance (4 digits), optionally two gained amounts, and a button that opens the wallet. It redraws
// its balances whenever a purchase is announced on the event hub.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
struct Component;
struct GameObject;
}

namespace game {

struct ItemCatalog;
struct PrefsStore;
struct sp2dCameraAnchor;

struct HeaderWidget : TavixEngine::MonoBehaviour {
    HeaderWidget() = default;
    RAVLEX_STAMP_CONSTRUCTOR(HeaderWidget, TavixEngine::MonoBehaviour)

    static constexpr int32_t kSoftDigits = 8;
    static constexpr int32_t kPremiumDigits = 4;
    static constexpr int32_t kFirstAmountDigits = 2;
    static constexpr int32_t kSecondAmountDigits = 4;
    // A widget behind the screen (negative z) places the wallet this much further back.
    static constexpr float kWalletDepthBehind = 60.0f;

    ItemCatalog* itemCatalog = nullptr;                 // set by Awake
    PrefsStore* prefs = nullptr;                        // set by Awake
    TavixEngine::GameObject* softText = nullptr;        // carries the soft balance's text mesh
    TavixEngine::GameObject* premiumText = nullptr;     // carries the premium balance's text mesh
    bool useCatalogBalance = false;                     // premium from the catalogue's cache, else the preferences
    TavixEngine::GameObject* secondAmount = nullptr;    // HeaderSecondAmountName, found by Awake
    TavixEngine::GameObject* firstAmount = nullptr;     // HeaderFirstAmountName, found by Awake

    void Awake();
    void OnDestroy();
    void Setup(bool useCatalog, float anchorX, float anchorY);
    // The third argument is not read.
    void SetupWithAmounts(int32_t firstValue, int32_t secondValue, int32_t ignored, float anchorX, float anchorY);
    void RefreshTexts();
    // The wallet button's message: the wallet over the screen when the network and the store are ready, else the
    // connection-error popup.
    void OpenWallet();
    void SetBuyButtonEnabled(bool flag);
    static ravlex::String* PadLeft(ravlex::String* text, int32_t width);
    // The component's camera anchor bound to the scene's first toolkit camera; the anchor is answered.
    static sp2dCameraAnchor* BindAnchorCamera(TavixEngine::Component* component);

    static void RefreshOnEvent(ravlex::Object* target);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::HeaderWidget)
