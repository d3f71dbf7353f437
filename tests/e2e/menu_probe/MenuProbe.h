// MenuProbe: a menu scene's stand-in for the item catalogue. Once the backend is ready it signs in and loads the
// account's profile through the online manager, takes the account's balance into the store and the catalogue's
// premium cache as the menus do, and then its buttons (the toolkit's buttons of the fixture scene, each naming one
// of the Buy messages) buy the items its fields name or open the rating prompt; each step is logged as a
// "Menu: ..." line with the stored progress tree and the profile's timed items.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts {

struct MenuProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_PlayerName = nullptr;
    ravlex::String* m_UpgradeItem = nullptr;  // paid in the common currency, level by level
    ravlex::String* m_PremiumItem = nullptr;  // an ordinary item of the premium currency, paid at the backend
    ravlex::String* m_BoostItem = nullptr;    // a timed boost of the profile, from the premium cache
    int32_t frame = 0;
    int32_t step = 0;  // 0 sign in, 1 load the profile, 2 signed in
    bool waiting = false;

    void Awake();
    void Update();

    void BuyUpgrade();
    void BuyPremium();
    void BuyBoost();
    void AskRating();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::MenuProbe)
