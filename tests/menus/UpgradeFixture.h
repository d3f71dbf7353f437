// UpgradeFixture: the upgrade screen's world from code over the loadout's: an items document of levelled items
// with rank caps, a rank table of eleven records, a profile and a premium backend stand-in for the catalogue, the
// upgrade card with its nine children, its effect and the pip prefab.
#pragma once

#include "tests/menus/LoadoutFixture.h"

#include "game/menus/UpgradeCard.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfirmDialog.h"
#include "scripting/script/Time.h"
#include "tests/tween/ScriptRaised.h"

#include <functional>
#include <string>
#include <vector>

namespace upgrade_test {

using game::UpgradeCard;
namespace names = game::names;
using loadout_test::Padded;

// One levelled item: its currency and, per level entry i, the price and the rank that allows it (level i + 1).
struct LevelledItem {
    std::string name;
    std::string currency;
    std::function<int(int)> price;
    std::function<int(int)> rank;
    int entries = 20;
    int itemRank = 0;  // the rank the item needs at all
};

// The title the detail panel shows.
inline std::string TitleOf(const std::string& item)
{
    return item + " title";
}

// A: caps 5 at rank 0, 6 at rank 1, 20 at rank 2, priced 50 (i + 1). B: premium, caps 20 at rank 0 only, priced
// 7 + 3 i. The profile's strike follows A; its defence caps 20 at rank 1; its budget 20 at rank 0. The first boost has no
// table.
inline std::vector<LevelledItem> Items()
{
    auto rankOfA = [](int i) { return i < 5 ? 0 : (i == 5 ? 1 : 2); };
    return {
        {names::kItemUpgradeA, names::kPrefCommonCurrency, [](int i) { return 50 * (i + 1); }, rankOfA},
        {names::kItemUpgradeB, names::kPrefPremiumCurrency, [](int i) { return 7 + 3 * i; }, [](int) { return 0; }},
        {names::kItemStrike, names::kPrefPremiumCurrency, [](int i) { return 11 * (i + 1); }, rankOfA},
        {names::kItemDefence, names::kPrefPremiumCurrency, [](int i) { return 4 + i; }, [](int) { return 1; }},
        {names::kCfgBudget, names::kPrefPremiumCurrency, [](int i) { return 9 + i; }, [](int) { return 0; }},
        {names::BoostItemA, names::kPrefCommonCurrency, nullptr, nullptr, 0},
        {names::kItemCapacity, names::kPrefCommonCurrency, [](int i) { return 13 + i; }, [](int) { return 1; }},
        // The gear items, priced in the premium currency, five levels each; the second needs rank 4.
        {names::GearItemA, names::kPrefPremiumCurrency, [](int i) { return 20 + 5 * i; }, [](int) { return 0; }, 6},
        {names::GearItemB, names::kPrefPremiumCurrency, [](int i) { return 40 + 7 * i; }, [](int) { return 0; }, 6, 4},
        {names::GearItemC, names::kPrefPremiumCurrency, [](int i) { return 60 + 9 * i; }, [](int) { return 0; }, 6},
    };
}
inline int PriceOf(const std::string& item, int level)
{
    for (const LevelledItem& entry : Items())
        if (entry.name == item)
            return level >= 0 && level < entry.entries ? entry.price(level) : 0;
    return 0;
}
inline std::string LabelOf(const std::string& item)
{
    return item + " label";
}

inline std::string ItemsDocument()
{
    std::string text = "{";
    for (const LevelledItem& item : Items())
    {
        std::string levels;
        for (int i = 0; i < item.entries; ++i)
            levels += std::string(i == 0 ? "" : ",") + "{\"" + names::kLevelPrice + "\":" +
                      std::to_string(item.price(i)) + ",\"" + names::kLevelNumber + "\":" + std::to_string(i + 1) +
                      ",\"" + names::kRequiredRank + "\":" + std::to_string(item.rank(i)) + "}";
        text += std::string(text.size() > 1 ? "," : "") + "\"" + item.name + "\":{\"" + names::kItemCurrency +
                "\":\"" + item.currency + "\",\"" + names::kItemLevelled + "\":true,\"" + names::kItemEffects +
                "\":\"\",\"" + names::ItemLockedTextField + "\":\"" + LabelOf(item.name) + "\",\"" +
                names::ItemDisplayNameField + "\":\"" + TitleOf(item.name) + "\",\"" + names::kRequiredRank +
                "\":" + std::to_string(item.itemRank) +
                (item.entries > 0 ? ",\"" + std::string(names::kCfgLevels) + "\":[" + levels + "]" : "") + "}";
    }
    return text + "}";
}

inline std::vector<std::string> g_upgraded;
inline game::PlayerProfileData* g_profile = nullptr;
inline game::BackendCallback* g_reply = nullptr;
inline std::vector<int32_t> g_balances;

inline void HearUpgraded(ravlex::Object*, ravlex::String* item)
{
    g_upgraded.push_back(ravlex::StringToUtf8(item));
}

class UpgradeCardTest : public LoadoutTest
{
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        g_upgraded.clear();
        g_balances.clear();
        g_reply = nullptr;
        g_profile = ravlex::New<game::PlayerProfileData>();
        game::ItemCatalog::SetProfileSource([] { return g_profile; });
        game::ItemCatalog::SetBalanceChanger([](int32_t balance, game::BackendCallback* reply) {
            g_balances.push_back(balance);
            g_reply = reply;
        });
        UseDocuments(ItemsDocument());
        // Ranks 0-10, so the stored rank may be set.
        std::string ranks = "[";
        for (int rank = 0; rank <= 10; ++rank)
            ranks += std::string(rank == 0 ? "" : ",") + "{\"" + names::kRankPointsNeeded + "\":" +
                     std::to_string(100 * (rank + 1)) + ",\"" + names::kRankValue + "\":" + std::to_string(7 * rank + 1) + "}";
        ranks += "]";
        const std::string rankPath = std::string(names::kConfigFolder) + "/" + names::kConfigRankTable;
        std::string lowered = rankPath;
        for (char& ch : lowered)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        resources->m_Container.erase(lowered);
        ListText(rankPath, ranks);
        Prefs()->Load(T(DefaultPrefs().c_str()), T(ranks.c_str()));
        Catalog()->Load(T(ItemsDocument().c_str()), T(ranks.c_str()), Prefs());
        game::EventHub::AddHandler(T(names::ItemUpgradedEvent),
                                   game::EventCallbackOf<ravlex::String*>::Create(nullptr, &HearUpgraded));
        reveal = NewClip("Reveal3Sound", 4410);
        Store(std::string(names::SoundPathPrefix) + names::RevealSoundPrefix + "3" + names::RevealSoundSuffix,
              Wrap<TavixEngine::AudioClip>(reveal));
        pipPrefab = ScriptObject(names::UpgradePipRootName);
        ScriptObject(names::PipFilledName, pipPrefab);
        ScriptObject(names::PipOpenName, pipPrefab);
    }
    void TearDown() override
    {
        game::ItemCatalog::SetProfileSource(nullptr);
        game::ItemCatalog::SetBalanceChanger(nullptr);
        LoadoutTest::TearDown();
    }

    // A card at the place with its nine children and its effect below an inactive parent; woken once its prefabs
    // are set, as a copy of the scene's prefab is.
    UpgradeCard* NewCard(TavixEngine::Vector3 at = {40, 70, 3})
    {
        cardObject = ScriptObject(names::UpgradeCardRootName, nullptr, false);
        TransformOf(cardObject)->SetPosition(at);
        TextChild(names::CardTitleName, cardObject);
        TextChild(names::CardPriceTextName, cardObject);
        for (const char* child : {names::HiddenChildName, names::CardPriceIconName, names::CardBuyButtonName,
                                  names::LockMarkName, names::CardMaxMarkName, names::CardAltViewAName,
                                  names::CardAltViewBName})
            ScriptObject(child, cardObject);
        effectParent = ScriptObject("EffectParent", cardObject, false);
        effect = ScriptObject("Effect", effectParent, false);
        AddScriptOf<game::NumberedSoundPlayer>(effect);
        effectAnimation = AddAnimation(effect, {MakeClip("Reveal", 0.5f)});
        auto* card = AddScriptOf<UpgradeCard>(cardObject);
        card->pipPrefab = pipPrefab;
        card->effectObject = effect;
        cardObject->SetActive(true);
        return card;
    }
    bool Active(const char* child) { return Part(cardObject, child)->get_activeSelf(); }
    // The pips' looks, one letter each: F filled, O open, - neither (both on would be B).
    static std::string PipLooks(UpgradeCard* card)
    {
        std::string looks;
        for (int32_t i = 0; i < UpgradeCard::kPipCount; ++i)
        {
            TavixEngine::GameObject* pip = (*card->pips)[i];
            const bool filled = Part(pip, names::PipFilledName)->get_activeSelf();
            const bool open = Part(pip, names::PipOpenName)->get_activeSelf();
            looks += filled ? (open ? 'B' : 'F') : (open ? 'O' : '-');
        }
        return looks;
    }
    // The pip rule: filled below the level, open from it up to the cap, neither beyond.
    static std::string ExpectedPips(int level, int cap)
    {
        std::string looks;
        for (int i = 0; i < UpgradeCard::kPipCount; ++i)
            looks += i < level ? 'F' : (i < cap ? 'O' : '-');
        return looks;
    }

    ::AudioClip* reveal = nullptr;
    TavixEngine::GameObject* pipPrefab = nullptr;
    TavixEngine::GameObject* cardObject = nullptr;
    TavixEngine::GameObject* effectParent = nullptr;
    TavixEngine::GameObject* effect = nullptr;
    TavixEngine::Animation* effectAnimation = nullptr;
};

} // namespace upgrade_test
