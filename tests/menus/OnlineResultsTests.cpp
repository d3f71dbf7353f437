// The two online result screens and the prize overlay on code-built objects in the player loop, with the recording
// transport: the reward results' report, reply, bonus, badge, analytics, failure dialog and rematch; the prize pick's
// buttons, pick, reveal and finish; the reveals of both screens; the rank results' report, marks and ways on.
#include "tests/menus/LoadoutFixture.h"

#include "game/fight/FightResults.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/MenuScreen.h"
#include "game/menus/MenuWidgets.h"
#include "game/menus/PrizePickPopup.h"
#include "game/menus/RankResultsScreen.h"
#include "game/menus/ResultsRewards.h"
#include "game/menus/RewardResultsScreen.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/ContentUpdater.h"
#include "game/services/FightTracker.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dUIItem.h"

#include "scripting/script/Camera.h"
#include "scripting/script/Random.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

namespace online_results_test {

namespace names = game::names;
using loadout_test::Padded;

struct Fight {
    std::vector<int32_t> kinds = {4, 0, 2};
    const char* entry = "entry-31";
    const char* opponent = "Rival Nine";
    int64_t score = 1234;
    int32_t collected = 40;
    int32_t startCoins = 480;
};

// The kinds' texts as the backend is sent them: the member names in the enum's order.
const char* const kKindTexts[] = {names::RewardKindNone, names::RewardKindCleared, names::RewardKindTimeUp,
                                  names::RewardKindDefeated, names::RewardKindFlawless};

int g_purchaseEvents = 0;
void CountPurchase(ravlex::Object*)
{
    ++g_purchaseEvents;
}

std::string AccountJson(int64_t points, int64_t premium, int32_t level1 = 0)
{
    return "{\"session\":\"s-9\",\"text_a\":\"Ada\",\"number_a\":" + std::to_string(points) +
           ",\"number_b\":0,\"balance\":" + std::to_string(premium) +
           ",\"profile\":{\"level1\":" + std::to_string(level1) +
           ",\"level2\":0,\"level3\":0,\"level4\":0,\"value5\":0,\"value6\":0,\"value7\":0,\"value8\":0,"
           "\"entries\":[],\"timed_items\":[]},\"text_c\":null}";
}
std::string Ok(const std::string& data)
{
    return "{\"error\":false,\"data\":" + data + "}";
}
const std::string kEntry = "{\"number\":4,\"id\":\"entry-77\",\"text_b\":\"b\",\"text_c\":null,\"account\":null}";

// The report line the recording transport writes for an entry, its kinds and the number.
std::string ReportLine(const Fight& fight, int32_t number)
{
    std::string kinds = "[";
    for (size_t i = 0; i < fight.kinds.size(); ++i)
        kinds += std::string(i ? "," : "") + "\"" + kKindTexts[fight.kinds[i]] + "\"";
    return std::string(names::kPathReportEntry) + " " + names::kFieldSession + "= " + names::kFieldEntryId + "=" +
           fight.entry + " " + names::kFieldResults + "=" + kinds + "] " + names::kFieldReportNumber + "=" +
           std::to_string(number);
}

class OnlineResultsTest : public LoadoutTest
{
protected:
    void SetUp() override
    {
        LoadoutTest::SetUp();
        g_purchaseEvents = 0;
        for (const char* sound : {names::ResultsClickSoundName, names::EffectSoundName1, names::EffectSoundName2})
            StoreSound(sound);
        for (int n = 1; n <= 3; ++n)
            StoreSound((std::string(names::RevealSoundPrefix) + std::to_string(n) + names::RevealSoundSuffix).c_str());
        Store(std::string(names::MusicPathPrefix) + names::ResultsMusicName,
              Wrap<TavixEngine::AudioClip>(NewClip(names::ResultsMusicName, 4096)));
        iconPrefab = IconPrefab();
        Analytics()->fightTracker = ravlex::New<game::FightTracker>();
        Analytics()->fightTracker->analytics = Analytics();
        Analytics()->BeginEvent(game::AnalyticsEventType::FightEnd);
        game::EventHub::AddHandler(T(names::PurchaseMadeEvent),
                                   game::EventCallback::Create(ScriptObject("Ear"), &CountPurchase));
    }
    void StoreSound(const char* name)
    {
        Store(std::string(names::SoundPathPrefix) + name, Wrap<TavixEngine::AudioClip>(NewClip(name, 4410)));
    }

    // The reward icon's prefab: the icon with its five looks and the pop child with both reveal clips.
    TavixEngine::GameObject* IconPrefab()
    {
        // Active, as a prefab asset's root is: its copies are made active.
        TavixEngine::GameObject* object = ScriptObject("IconPrefab", nullptr, false);
        auto* icon = AddScriptOf<game::RewardIcon>(object);
        TavixEngine::GameObject** looks[] = {&icon->kind0Look, &icon->kind1Look, &icon->kind2Look, &icon->kind3Look,
                                             &icon->kind4Look};
        for (int kind = 0; kind < 5; ++kind)
            *looks[kind] = ScriptObject(("Kind" + std::to_string(kind)).c_str(), object);
        TavixEngine::GameObject* pop = ScriptObject(names::RewardIconAnimChildName, object);
        AddAnimation(pop, {MakeClip("Pop", 0.2f), MakeClip(names::RewardRevealAnimName, 0.4f),
                           MakeClip(names::RewardRevealAnimBName, 0.6f)});
        object->SetActive(true);
        return object;
    }

    game::FightResultsCarrier* Carrier(const Fight& fight)
    {
        carrierObject = ScriptObject(names::kResultsCarrierObjectName);
        auto* carrier = AddScriptOf<game::FightResultsCarrier>(carrierObject);
        carrier->stepResults = ravlex::New<ravlex::List<int32_t>>();
        for (int32_t kind : fight.kinds)
            carrier->stepResults->Add(kind);
        carrier->opponentEntryId = T(fight.entry);
        carrier->opponentName = T(fight.opponent);
        carrier->score = fight.score;
        carrier->collected = fight.collected;
        carrier->startCoins = fight.startCoins;
        return carrier;
    }
    static game::UserAccountData* StoreAccount(int64_t points, int64_t premium, int32_t level1 = 0)
    {
        auto* account = ravlex::New<game::UserAccountData>();
        account->numberA = points;
        account->balance = premium;
        account->profile = ravlex::New<game::PlayerProfileData>();
        account->profile->level1 = level1;
        game::OnlineManager::StoreAccount(account);
        return account;
    }
    game::SceneLoader* Loader() { return game::GameServices::Instance()->GetSceneLoader(); }

    // The reward results scene: the controller with its clip, marks, texts, group, message text, badge, slots and
    // buttons; the screen wakes when the controller is activated.
    game::RewardResultsScreen* VictoryScene(const Fight& fight)
    {
        Carrier(fight);
        controller = ScriptObject(names::ResultsControllerObjectName, nullptr, false);
        victoryClip = AddAnimation(controller, {MakeClip(names::VictoryName, 1.0f)});
        upMark = ScriptObject("PointsUp", controller);
        keptMark = ScriptObject("PointsKept", controller);
        pointsText = TextChild("PointsText", controller);
        gainText = TextChild("GainText", controller);
        gainGroup = ScriptObject("GainGroup", controller);
        resultText = TextChild(names::ResultTextName, controller);
        badge = ScriptObject(names::RewardBadgeName, controller);
        AddScriptOf<game::sp2dCameraAnchor>(badge);
        TextChild(names::HeaderFirstAmountName, badge);
        TextChild(names::HeaderSecondAmountName, badge);
        auto* widget = AddScriptOf<game::HeaderWidget>(badge);
        widget->softText = TextChild("Soft", badge);
        widget->premiumText = TextChild("Premium", badge);
        slots = ScriptObject(names::RewardSlotParentName, controller);
        buttonsRoot = ScriptObject(names::ResultsButtonsRootName, controller);
        for (const char* name : {"Rematch", "MenuButton"})
            buttons.push_back(AddScriptOf<game::sp2dButton>(ScriptObject(name, buttonsRoot)));
        screen = AddScriptOf<game::RewardResultsScreen>(controller);
        screen->rewardIconPrefab = iconPrefab;
        screen->pointsUpMark = upMark;
        screen->pointsKeptMark = keptMark;
        screen->pointsText = pointsText;
        screen->premiumGainText = gainText;
        screen->premiumGainGroup = gainGroup;
        controller->SetActive(true);
        return screen;
    }

    // The prize overlay as the scene loader adopts it: under the holder, the scene's root with the popup, its clips
    // and three boxes, each with its looks, lid clip, prize text and UI item.
    game::PrizePickPopup* Overlay()
    {
        overlay = ScriptObject(names::ResultsOverlaySceneName, Loader()->holder);
        std::string content = names::kSceneContentPath;
        popupRoot = ScriptObject(content.substr(1).c_str(), overlay, false);
        popupClips = AddAnimation(popupRoot, {MakeClip(names::PrizeIntroAnimationName, 0.5f),
                                              MakeClip(names::PickAnimation1, 0.3f),
                                              MakeClip(names::PickAnimation2, 0.3f),
                                              MakeClip(names::PickAnimation3, 0.3f)});
        for (const char* box : {names::UpgradeAchievementId, names::SlotTwoText, names::SlotThreeText})
        {
            const std::string start = std::string(names::SlotNamePrefix) + box + names::SlotNameSuffix;
            TavixEngine::GameObject* holder = ScriptObject(("Box " + std::string(box)).c_str(), popupRoot);
            items.push_back(AddScriptOf<game::sp2dUIItem>(holder));
            for (const char* part : {names::ClosedLookSuffix, names::OpenedLookSuffix, names::PrizeKind0Suffix,
                                     names::PrizeKind1Suffix, names::PrizeKind2Suffix})
            {
                TavixEngine::GameObject* look = Look((start + part).c_str(), holder);
                auto* renderer = game::AsClass<TavixEngine::Renderer>(look->get_renderer());
                renderer->set_enabled(part == names::ClosedLookSuffix);
            }
            TavixEngine::GameObject* lid = ScriptObject((start + names::SlotAnimationSuffix).c_str(), holder);
            lids.push_back(AddAnimation(lid, {MakeClip(names::RevealAnimationName, 0.25f)}));
            TavixEngine::GameObject* prize = TextChild((start + names::PrizeTextSuffix).c_str(), holder);
            game::AsClass<TavixEngine::Renderer>(prize->get_renderer())->set_enabled(false);
        }
        popup = AddScriptOf<game::PrizePickPopup>(popupRoot);
        popupRoot->SetActive(true);
        return popup;
    }
    // The scene's named objects renamed, so the next case's scene is the one found by name; a new fight report
    // begun, as the next fight would.
    void RetireScene()
    {
        for (TavixEngine::GameObject* old : {controller, resultText, slots, badge, buttonsRoot, overlay})
            if (TavixEngine::Alive(old))  // the overlay may be gone already
                old->set_name(T("Old"));
        controller = resultText = slots = badge = buttonsRoot = overlay = nullptr;
        buttons.clear();
        items.clear();
        lids.clear();
        Analytics()->BeginEvent(game::AnalyticsEventType::FightEnd);
    }
    static TavixEngine::GameObject* Named(const std::string& name)
    {
        return TavixEngine::GameObject::Find(T(name.c_str()));
    }
    static std::string BoxPart(const char* box, const char* part)
    {
        return std::string(names::SlotNamePrefix) + box + names::SlotNameSuffix + part;
    }
    std::vector<std::string> Reports()
    {
        std::vector<std::string> reports;
        for (const std::string& line : account_flow_test::g_sent)
            if (line.rfind(names::kPathReportEntry, 0) == 0)
                reports.push_back(line);
        return reports;
    }
    int32_t LastIndex() { return recorder->callbacks->Count() - 1; }
    bool ItemsEnabled()
    {
        bool all = true, any = false;
        for (game::sp2dUIItem* item : items)
        {
            all = all && item->get_enabled();
            any = any || item->get_enabled();
        }
        EXPECT_EQ(all, any) << "the items go together";
        return all;
    }
    // The fight report's sent properties among the keys, in their order, with their JSON texts.
    std::vector<std::pair<std::string, std::string>> ReportFields(const std::vector<std::string>& keys)
    {
        std::vector<std::pair<std::string, std::string>> fields;
        const std::string event =
            ravlex::StringToUtf8(game::AnalyticsEvents::EventName(game::AnalyticsEventType::FightEnd));
        for (const loadout_test::Send& send : loadout_test::g_sends)
            if (send.name == event)
                for (const auto& field : send.fields)
                    for (const std::string& k : keys)
                        if (field.first == k)
                            fields.push_back(field);
        return fields;
    }

    // The bonus the engine's generator draws after the seed: a unit float, then the units or the coins' step.
    struct Draw {
        bool units;
        int32_t amount;
    };
    static Draw Predict(int32_t seed, bool belowCapacity)
    {
        TavixEngine::Random::set_seed(seed);
        const bool units = TavixEngine::Random::get_value() < 0.5f && belowCapacity;
        if (units)
            return {true, TavixEngine::Random::RandomRangeInt(1, 3)};
        return {false, TavixEngine::Random::RandomRangeInt(0, 81) * 5 + 100};
    }
    // The first seed from 1 whose first unit float is below one half, or not.
    static int32_t SeedDrawing(bool below)
    {
        for (int32_t seed = 1;; ++seed)
        {
            TavixEngine::Random::set_seed(seed);
            if ((TavixEngine::Random::get_value() < 0.5f) == below)
                return seed;
        }
    }

    TavixEngine::GameObject* iconPrefab = nullptr;
    TavixEngine::GameObject* carrierObject = nullptr;
    TavixEngine::GameObject* controller = nullptr;
    TavixEngine::Animation* victoryClip = nullptr;
    TavixEngine::GameObject* upMark = nullptr;
    TavixEngine::GameObject* keptMark = nullptr;
    TavixEngine::GameObject* pointsText = nullptr;
    TavixEngine::GameObject* gainText = nullptr;
    TavixEngine::GameObject* gainGroup = nullptr;
    TavixEngine::GameObject* resultText = nullptr;
    TavixEngine::GameObject* badge = nullptr;
    TavixEngine::GameObject* slots = nullptr;
    TavixEngine::GameObject* buttonsRoot = nullptr;
    std::vector<game::sp2dButton*> buttons;
    game::RewardResultsScreen* screen = nullptr;
    TavixEngine::GameObject* overlay = nullptr;
    TavixEngine::GameObject* popupRoot = nullptr;
    TavixEngine::Animation* popupClips = nullptr;
    std::vector<game::sp2dUIItem*> items;
    std::vector<TavixEngine::Animation*> lids;
    game::PrizePickPopup* popup = nullptr;
};

// The start-up: the report only while the recorded-fight flag holds a boolean true, with the entry, the kinds'
// member names and the score's low 32 bits; the overlay loaded on top at z -20; the opponent's name shown; the
// carrier's object gone from the next frame while the screen keeps its values.
TEST_F(OnlineResultsTest, TheRewardResultsReportOnlyARecordedFightAndLoadTheOverlay)
{
    struct Case {
        const char* what;
        ravlex::Object* flag;  // null: the key absent
        bool reported;
    };
    const Case cases[] = {{"recorded", ravlex::BoxValue(true), true},
                          {"not recorded", ravlex::BoxValue(false), false},
                          {"absent", nullptr, false},
                          {"no boolean", T("True"), false}};
    const Fight fight{.kinds = {4, 0, 2}, .score = 5000000123LL};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        account_flow_test::g_sent.clear();
        account_flow_test::g_loads.clear();
        if (c.flag != nullptr)
            Sessions()->SetValue(T(names::kFlowRecordedFight), c.flag);
        else
            Sessions()->Remove(T(names::kFlowRecordedFight));
        game::RewardResultsScreen* shown = VictoryScene(fight);
        const std::vector<std::string> expected =
            c.reported ? std::vector<std::string>{ReportLine(fight, static_cast<int32_t>(fight.score))}
                       : std::vector<std::string>{};
        EXPECT_EQ(Reports(), expected);
        EXPECT_EQ(account_flow_test::g_loads,
                  std::vector<std::string>{std::string(names::ResultsOverlaySceneName) + " (additive)"});
        EXPECT_EQ(Loader()->sceneDepth, -20.0f);
        EXPECT_EQ(TextOf(resultText), fight.opponent);
        EXPECT_EQ(ravlex::StringToUtf8(game::MenuScreen::s_returnScene), names::ResultsSceneName);
        RunFrame();
        EXPECT_FALSE(TavixEngine::Alive(carrierObject));
        EXPECT_EQ(shown->score, fight.score);
        EXPECT_EQ(ravlex::StringToUtf8(shown->carrier->opponentEntryId), fight.entry);
        RetireScene();
    }
}

// A reply with points and premium before and after: the marks, the counter, the padded texts, the group, the stored
// premium, a premium prize of the gain and the badge's two amounts (the gain, the coins earned).
TEST_F(OnlineResultsTest, TheReplyShowsPointsAndPremiumAndAGainIsThePrize)
{
    struct Case {
        const char* what;
        int64_t pointsBefore, pointsAfter;
        int32_t premiumBefore;
        int64_t premiumAfter;
    };
    const Case cases[] = {{"points up, gain 3", 10, 12, 10, 13},
                          {"equal points, gain 250", 12, 12, 4, 254},
                          {"fewer points, gain 1", 90, 7, 0, 1}};
    const Fight fight{.collected = 37};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreAccount(c.pointsBefore, 999);
        SetPrefInt(names::kPrefPremiumCurrency, c.premiumBefore);
        Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(true));
        Overlay();
        VictoryScene(fight);
        RunFrame();
        const int32_t counterBefore = Analytics()->GetCommonInt(T(names::PointsUpCounterName));
        Reply(LastIndex(), 1, Ok(AccountJson(c.pointsAfter, c.premiumAfter)));
        const bool rose = c.pointsBefore < c.pointsAfter;
        EXPECT_EQ(upMark->get_activeSelf(), rose);
        EXPECT_EQ(keptMark->get_activeSelf(), !rose);
        EXPECT_EQ(Analytics()->GetCommonInt(T(names::PointsUpCounterName)), counterBefore + (rose ? 1 : 0));
        EXPECT_EQ(TextOf(pointsText), Padded(std::to_string(c.pointsAfter), 4));
        const int64_t gain = c.premiumAfter - c.premiumBefore;
        EXPECT_EQ(TextOf(gainText), names::AmountPrefixText + Padded(std::to_string(gain), 4));
        EXPECT_TRUE(gainGroup->get_activeSelf());
        EXPECT_EQ(PrefText(names::kPrefPremiumCurrency), std::to_string(c.premiumAfter));
        EXPECT_EQ(game::OnlineManager::GetAccount()->numberA, c.pointsAfter) << "the reply's account is kept";
        EXPECT_EQ(popup->prizeKind, 0);
        EXPECT_EQ(ravlex::StringToUtf8(popup->prizeText), std::to_string(gain));
        EXPECT_TRUE(popupClips->IsPlaying(T(names::PrizeIntroAnimationName)));
        EXPECT_EQ(TextOf(Part(badge, names::HeaderFirstAmountName)),
                  names::AmountPrefixText + Padded(std::to_string(gain), game::HeaderWidget::kFirstAmountDigits));
        EXPECT_EQ(TextOf(Part(badge, names::HeaderSecondAmountName)),
                  names::AmountPrefixText +
                      Padded(std::to_string(fight.collected), game::HeaderWidget::kSecondAmountDigits));
        EXPECT_EQ(g_purchaseEvents, 0) << "no bonus beside a gain";
        RetireScene();
    }
}

// Nothing gained: the engine's generator decides, seeded; units while below the capacity (stored, kind 2, the
// resource event), otherwise coins of 100 + 5 k (stored, kind 1, the purchase event); at capacity or without a
// capacity entry in the items document always coins. The badge shows the coins plus the fight's.
TEST_F(OnlineResultsTest, NothingGainedGrantsUnitsOrCoinsAsTheGeneratorDraws)
{
    struct Case {
        const char* what;
        bool drawBelowHalf;
        int32_t owned;
        bool capacityEntry;  // the items document's capacity levels 3 and 6, or none
    };
    const Case cases[] = {{"units", true, 2, true},
                          {"at capacity", true, 3, true},
                          {"coins drawn", false, 0, true},
                          {"no capacity entry", true, 0, false}};
    const Fight fight{.collected = 21, .startCoins = 400};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::string items = loadout_test::ItemsDocument(loadout_test::DefaultItems());
        if (!c.capacityEntry)
        {
            const std::string member = std::string("\"") + names::kItemCapacity + "\":";
            const size_t from = items.find(member);
            items.erase(from, items.find("]},", from) + 3 - from);
        }
        UseDocuments(items);
        SetPrefInt(names::kPrefPowerCharges, c.owned);
        SetPrefInt(names::kPrefPremiumCurrency, 10);
        const int32_t coins = PrefInt(names::kPrefCommonCurrency);
        StoreAccount(5, 10);
        Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(true));
        Overlay();
        VictoryScene(fight);
        RunFrame();
        loadout_test::g_sends.clear();
        g_purchaseEvents = 0;
        const int32_t seed = SeedDrawing(c.drawBelowHalf);
        const Draw draw = Predict(seed, c.capacityEntry && c.owned < 3);
        TavixEngine::Random::set_seed(seed);
        Reply(LastIndex(), 1, Ok(AccountJson(5, 10)));
        EXPECT_FALSE(gainGroup->get_activeSelf());
        EXPECT_EQ(TextOf(gainText), names::AmountPrefixText + Padded("0", 4));
        EXPECT_EQ(popup->prizeKind, draw.units ? 2 : 1);
        EXPECT_EQ(ravlex::StringToUtf8(popup->prizeText), std::to_string(draw.amount));
        EXPECT_EQ(PrefInt(names::kPrefPowerCharges), c.owned + (draw.units ? draw.amount : 0));
        EXPECT_EQ(PrefInt(names::kPrefCommonCurrency), coins + (draw.units ? 0 : draw.amount));
        EXPECT_EQ(screen->coinBonus, draw.units ? 0 : draw.amount);
        EXPECT_EQ(g_purchaseEvents, draw.units ? 0 : 1);
        const std::string resource = ravlex::StringToUtf8(
            game::AnalyticsEvents::EventName(game::AnalyticsEventType::ResourceChange));
        int resourceEvents = 0;
        for (const loadout_test::Send& send : loadout_test::g_sends)
            if (send.name == resource)
            {
                ++resourceEvents;
                EXPECT_NE(send.fields.end(),
                          std::find_if(send.fields.begin(), send.fields.end(), [&](const auto& field) {
                              return field.second.find(std::string("\"") + names::kItemConsumable + "\"") !=
                                         std::string::npos &&
                                     field.second.find(":" + std::to_string(draw.amount) + "}") != std::string::npos;
                          }));
            }
        EXPECT_EQ(resourceEvents, draw.units ? 1 : 0);
        const int32_t second = (draw.units ? 0 : draw.amount) + fight.collected;
        EXPECT_EQ(TextOf(Part(badge, names::HeaderSecondAmountName)),
                  names::AmountPrefixText + Padded(std::to_string(second), game::HeaderWidget::kSecondAmountDigits));
        EXPECT_FALSE(Part(badge, names::HeaderFirstAmountName)->get_activeSelf()) << "a gain of 0 is hidden";
        // The soft gain the report carries: the balance now less the fight's start.
        EXPECT_EQ(ReportFields({names::SoftGainProp}),
                  (std::vector<std::pair<std::string, std::string>>{
                      {names::SoftGainProp, std::to_string(PrefInt(names::kPrefCommonCurrency) - fight.startCoins)}}));
        RetireScene();
    }
}

// The fight's report: its properties in their order (gains against the account before, zeros, the score), then
// sent as the tracked event.
TEST_F(OnlineResultsTest, TheReportCarriesItsPropertiesInOrder)
{
    StoreAccount(100, 50);
    SetPrefInt(names::kPrefPremiumCurrency, 40);
    Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(true));
    Overlay();
    const Fight fight{.score = 7777, .startCoins = 450};
    VictoryScene(fight);
    RunFrame();
    loadout_test::g_sends.clear();
    Reply(LastIndex(), 1, Ok(AccountJson(130, 46)));
    const std::vector<std::string> keys = {names::PointsGainProp,  names::RewardZeroPropA, names::PremiumGainProp,
                                           names::SoftGainProp,    names::RewardZeroPropB, names::RewardZeroPropC,
                                           names::RewardZeroPropD, names::RewardZeroPropE, names::RewardZeroPropF,
                                           names::RewardZeroPropG, names::XpGainedProp,    names::ScoreProp};
    const std::string soft = std::to_string(PrefInt(names::kPrefCommonCurrency) - fight.startCoins);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {names::PointsGainProp, "30"}, {names::RewardZeroPropA, "0"}, {names::PremiumGainProp, "-4"},
        {names::SoftGainProp, soft},   {names::RewardZeroPropB, "0"}, {names::RewardZeroPropC, "0"},
        {names::RewardZeroPropD, "0"}, {names::RewardZeroPropE, "0"}, {names::RewardZeroPropF, "0"},
        {names::RewardZeroPropG, "0"}, {names::XpGainedProp, "0"},    {names::ScoreProp, "7777"}};
    EXPECT_EQ(ReportFields(keys), expected);
}

// Values near the 64-bit limits: the marks compare whole values, the texts show them whole, and a gain past 32
// bits reaches the prize and the badge as its low 32 bits.
TEST_F(OnlineResultsTest, ValuesNearTheLimitsAndAGainPast32Bits)
{
    struct Case {
        const char* what;
        int64_t pointsBefore, pointsAfter, premiumAfter;
    };
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    const Case cases[] = {{"the largest", kMax - 1, kMax, kMax},
                          {"from the smallest", kMin, kMin + 1, 10 + (int64_t{1} << 32) + 7},
                          {"a gain of 2^32", kMax, kMin, 10 + (int64_t{1} << 32)}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreAccount(c.pointsBefore, 0);
        SetPrefInt(names::kPrefPremiumCurrency, 10);
        Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(true));
        Overlay();
        VictoryScene({});
        RunFrame();
        TavixEngine::Random::set_seed(SeedDrawing(false));
        Reply(LastIndex(), 1, Ok(AccountJson(c.pointsAfter, c.premiumAfter)));
        EXPECT_EQ(upMark->get_activeSelf(), c.pointsBefore < c.pointsAfter);
        EXPECT_EQ(TextOf(pointsText), std::to_string(c.pointsAfter));
        const int64_t gain = c.premiumAfter - 10;
        EXPECT_EQ(TextOf(gainText), names::AmountPrefixText + std::to_string(gain));
        EXPECT_EQ(PrefText(names::kPrefPremiumCurrency), std::to_string(c.premiumAfter));
        const int32_t low = static_cast<int32_t>(static_cast<uint64_t>(gain) & 0xffffffffu);
        EXPECT_EQ(popup->prizeKind, 0);
        EXPECT_EQ(ravlex::StringToUtf8(popup->prizeText), std::to_string(low));
        TavixEngine::GameObject* first = Part(badge, names::HeaderFirstAmountName);
        EXPECT_EQ(first->get_activeSelf(), low > 0);
        if (low > 0)
            EXPECT_EQ(TextOf(first), names::AmountPrefixText + Padded(std::to_string(low), 2));
        RetireScene();
    }
}

// A failed report: the two-button dialog kept on close, nothing stored; retry sends the report again; give up
// closes the overlay and loads the menu.
TEST_F(OnlineResultsTest, AFailedReportOffersARetryAndAWayBack)
{
    StoreAccount(5, 10);
    SetPrefInt(names::kPrefPremiumCurrency, 10);
    Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(true));
    Overlay();
    const Fight fight;
    VictoryScene(fight);
    RunFrame();
    Reply(LastIndex(), 2, "{\"error\":true,\"data\":\"500: Internal Server Error\"}");
    game::ConfirmDialog* dialog = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
    ASSERT_TRUE(TavixEngine::Alive(dialog));
    EXPECT_TRUE(dialog->confirmButton->get_activeSelf());
    EXPECT_TRUE(dialog->cancelButton->get_activeSelf());
    EXPECT_FALSE(dialog->okButton->get_activeSelf());
    EXPECT_EQ(TextOf(dialog->messageText), names::RetryPromptText);
    EXPECT_FALSE(dialog->destroyOnClose);
    // In front of the overlay and the touch shield its holder carries (10 behind the overlay's depth of -20).
    EXPECT_EQ(game::AsClass<TavixEngine::Transform>(dialog->GetTransform())->GetPosition().z, -25.0f);
    EXPECT_EQ(PrefInt(names::kPrefPremiumCurrency), 10);
    EXPECT_EQ(game::OnlineManager::GetAccount()->numberA, 5);
    EXPECT_EQ(ravlex::StringToUtf8(popup->prizeText), names::DefaultPrizeText);
    EXPECT_TRUE(upMark->get_activeSelf() && keptMark->get_activeSelf()) << "the marks are the scene's until a reply";

    game::RewardResultsScreen::RetryChosen(screen);
    EXPECT_EQ(Reports(), (std::vector<std::string>{ReportLine(fight, 1234), ReportLine(fight, 1234)}));
    account_flow_test::g_loads.clear();
    game::RewardResultsScreen::GiveUpChosen(screen);
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(overlay));
    EXPECT_EQ(account_flow_test::g_loads, std::vector<std::string>{names::MenuSceneName});
}

// Bad replies and a missing overlay: data that is no account logs the reader's error and stores nothing; without the
// overlay's root the reply is shown without a prize; the menu button works in both.
TEST_F(OnlineResultsTest, ABadReplyOrAMissingOverlaySetsNoPrize)
{
    struct Case {
        const char* what;
        bool overlayBuilt;
        std::string reply;
        bool shown;
    };
    const Case cases[] = {{"a list for an account", true, Ok("[1,2]"), false},
                          {"a number for an account", true, Ok("17"), false},
                          {"no overlay", false, Ok(AccountJson(9, 12)), true}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        StoreAccount(5, 10);
        SetPrefInt(names::kPrefPremiumCurrency, 10);
        Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(true));
        if (c.overlayBuilt)
            Overlay();
        VictoryScene({});
        RunFrame();
        LogCapture log;
        Reply(LastIndex(), 1, c.reply);
        EXPECT_EQ(log.Contains("Exception"), !c.shown) << log.All();
        EXPECT_EQ(PrefInt(names::kPrefPremiumCurrency), c.shown ? 12 : 10);
        EXPECT_EQ(game::OnlineManager::GetAccount()->numberA, c.shown ? 9 : 5);
        if (c.overlayBuilt)
            EXPECT_EQ(ravlex::StringToUtf8(popup->prizeText), names::DefaultPrizeText);
        EXPECT_EQ(screen->prizePopup, nullptr);
        // A bad answer takes the overlay away (its touch shield would cover the buttons); a good one leaves none.
        RunDelayedDestroys();
        if (c.overlayBuilt)
            EXPECT_FALSE(TavixEngine::Alive(overlay));
        account_flow_test::g_loads.clear();
        const int clicks = SoundCount(names::ClickSoundName);
        screen->GoToMenu();
        EXPECT_EQ(account_flow_test::g_loads, std::vector<std::string>{names::MenuSceneName});
        EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
        RetireScene();
    }
}

// The rematch: in a recorded-opponent session it asks for the next match, keeps it (replacing a stored one) and
// loads the loadout; a failure shows the message and logs; outside such a session only the click.
TEST_F(OnlineResultsTest, TheRematchFetchesTheNextMatchOnlyInARecordedSession)
{
    struct Case {
        const char* what;
        bool recorded;
        int32_t code;  // the transport's answer; 0: none asked
        std::string reply;
        bool loaded;
    };
    const Case cases[] = {{"found", true, 1, Ok(kEntry), true},
                          {"failed", true, 2, "{\"error\":true,\"data\":\"500: Internal Server Error\"}", false},
                          {"no entry in the reply", true, 1, Ok("[3]"), false},
                          {"not recorded", false, 0, "", false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(c.recorded));
        game::OnlineManager::DeleteCachedEntry();
        VictoryScene({});
        RunFrame();
        auto* stale = ravlex::New<game::UserEntryData>();
        Sessions()->SetValue(T(names::kFlowOpponentRecord), stale);
        account_flow_test::g_sent.clear();
        account_flow_test::g_loads.clear();
        const int32_t requests = recorder->callbacks->Count();
        const int clicks = SoundCount(names::ClickSoundName);
        screen->RequestRematch();
        EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
        EXPECT_EQ(recorder->callbacks->Count(), requests + (c.recorded ? 1 : 0));
        LogCapture log;
        if (c.code != 0)
            Reply(LastIndex(), c.code, c.reply);
        ravlex::Object* stored = Sessions()->GetValue(T(names::kFlowOpponentRecord));
        EXPECT_EQ(account_flow_test::g_loads,
                  c.loaded ? std::vector<std::string>{names::ScoreResultsNextScene} : std::vector<std::string>{});
        if (c.loaded)
            EXPECT_EQ(ravlex::StringToUtf8(static_cast<game::UserEntryData*>(stored)->id), "entry-77");
        else
            EXPECT_EQ(stored, stale);
        const bool failed = c.recorded && !c.loaded;
        EXPECT_EQ(log.Contains(names::MatchFailedLog), failed);
        game::ConfirmDialog* dialog =
            game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
        if (failed)
        {
            EXPECT_EQ(TextOf(dialog->messageText), names::kPopupDefaultText);
            EXPECT_TRUE(dialog->okButton->get_activeSelf());
            EXPECT_FALSE(dialog->destroyOnClose);
        }
        RetireScene();
    }
}

// The prize pick: every item off after the start; the prize plays the intro and its event turns the items on; a pick
// plays its clip, binds the box's parts, turns the items off and clicks once; the reveal opens the box; the first
// frame its clip has stopped closes the overlay and resumes the screen once.
TEST_F(OnlineResultsTest, APickRevealsThePrizeAndTheFinishResumesTheScreen)
{
    Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(false));
    Overlay();
    VictoryScene({});
    RunFrame();
    EXPECT_FALSE(ItemsEnabled());
    popup->PickBox1();  // before the prize: as a tap, which the switched-off items do not pass on
    popup->boxAnimation = nullptr;
    popup->SetPrizeAmount(1, 345);
    EXPECT_TRUE(popupClips->IsPlaying(T(names::PrizeIntroAnimationName)));
    EXPECT_EQ(popup->prizeKind, 1);
    popup->EnableButtons();
    EXPECT_TRUE(ItemsEnabled());

    const int clicks = SoundCount(names::ClickSoundName);
    popup->PickBox2();
    EXPECT_TRUE(popupClips->IsPlaying(T(names::PickAnimation2)));
    EXPECT_FALSE(ItemsEnabled());
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
    const char* box = names::SlotTwoText;
    EXPECT_EQ(popup->closedLook, Named(BoxPart(box, names::ClosedLookSuffix)));
    EXPECT_EQ(popup->openedLook, Named(BoxPart(box, names::OpenedLookSuffix)));
    EXPECT_EQ(popup->prizeLook, Named(BoxPart(box, names::PrizeKind1Suffix)));
    EXPECT_EQ(popup->boxAnimation, lids[1]);
    EXPECT_EQ(popup->prizeTextMesh->GetGameObject(), Named(BoxPart(box, names::PrizeTextSuffix)));

    popup->RecordOpened();
    const int purchases = SoundCount(names::PurchaseSoundName);
    popup->Reveal();
    EXPECT_TRUE(lids[1]->IsPlaying(T(names::RevealAnimationName)));
    EXPECT_FALSE(Shown(popup->closedLook));
    EXPECT_TRUE(Shown(popup->prizeLook));
    EXPECT_TRUE(Shown(popup->openedLook));
    EXPECT_TRUE(Shown(Named(BoxPart(box, names::PrizeTextSuffix))));
    EXPECT_FALSE(Shown(Named(BoxPart(box, names::PrizeKind0Suffix))));
    EXPECT_FALSE(Shown(Named(BoxPart(names::UpgradeAchievementId, names::OpenedLookSuffix)))) << "other boxes stay";
    EXPECT_EQ(TextOf(Named(BoxPart(box, names::PrizeTextSuffix))), "345");
    EXPECT_EQ(SoundCount(names::PurchaseSoundName), purchases + 1);

    auto* updater = game::GameServices::Instance()->GetOrCreateManager<game::ContentUpdater>();
    updater->checkArmed = false;  // re-armed: the next CheckOnce checks
    RunFrame();
    EXPECT_TRUE(TavixEngine::Alive(overlay)) << "the lid's clip still plays";
    EXPECT_FALSE(victoryClip->get_isPlaying());
    // The fixture's clips do not advance by themselves: the lid's clip ends when it is stopped.
    lids[1]->Stop();
    RunFrame();
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(overlay));
    EXPECT_TRUE(victoryClip->IsPlaying(T(names::VictoryName)));
    TavixEngine::Camera* camera = game::SceneLoader::FindActiveCamera();
    for (game::sp2dButton* button : buttons)
        EXPECT_EQ(button->viewCamera, camera);
    EXPECT_TRUE(updater->checkArmed) << "the content check ran";
    victoryClip->Stop();
    RunFrame();
    EXPECT_FALSE(victoryClip->get_isPlaying()) << "the screen resumes once";
}

// A kind without a prize look binds none; the popup closes on the first frame after the reveal in which the lid's
// clip has stopped, and not before the reveal.
TEST_F(OnlineResultsTest, AKindWithoutALookClosesAfterTheReveal)
{
    Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(false));
    Overlay();
    VictoryScene({});
    RunFrame();
    popup->SetPrizeAmount(3, 9);
    popup->EnableButtons();
    popup->PickBox3();
    EXPECT_EQ(popup->prizeLook, nullptr);
    lids[2]->Stop();
    RunFrames(3);
    EXPECT_TRUE(TavixEngine::Alive(overlay)) << "no reveal yet";
    popup->Reveal();
    for (const char* kind : {names::PrizeKind0Suffix, names::PrizeKind1Suffix, names::PrizeKind2Suffix})
        EXPECT_FALSE(Shown(Named(BoxPart(names::SlotThreeText, kind))));
    RunFrame();
    EXPECT_TRUE(TavixEngine::Alive(overlay)) << "the lid's clip still plays";
    lids[2]->Stop();
    RunFrame();
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(overlay));
    EXPECT_TRUE(victoryClip->IsPlaying(T(names::VictoryName)));
}

// The popup's effects and the screen's own click: each plays its sound once.
TEST_F(OnlineResultsTest, TheEffectsAndTheClickPlayTheirSounds)
{
    Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(false));
    Overlay();
    VictoryScene({});
    RunFrame();
    struct Case {
        const char* sound;
        std::function<void()> play;
    };
    const Case cases[] = {{names::EffectSoundName1, [this] { popup->PlayEffect1(); }},
                          {names::EffectSoundName2, [this] { popup->PlayEffect2(); }},
                          {names::ResultsClickSoundName, [this] { screen->PlayClick(); }}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.sound);
        const int before = SoundCount(c.sound);
        c.play();
        EXPECT_EQ(SoundCount(c.sound), before + 1);
    }
    EXPECT_EQ(SoundCount(names::ResultsClickSoundName, controller), 1) << "at the screen's own transform";
}

// The reveals of both screens: a copy of the icon under the slots at the screen's place for the slot, its kind's
// look, its clip and its numbered sound; a kind outside the five shows no look and still plays.
TEST_F(OnlineResultsTest, TheRevealsPlaceEachIconAndPlayItsClipAndSound)
{
    struct Case {
        bool rank;
        int32_t slot;
        int32_t kind;
    };
    const Case cases[] = {{false, 0, 4}, {false, 1, 0}, {false, 2, 7}, {true, 0, 3}, {true, 2, -1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.rank) + " slot " + std::to_string(c.slot));
        Fight fight{.kinds = {1, 1, 1}};
        fight.kinds[c.slot] = c.kind;
        TavixEngine::GameObject* owner = nullptr;
        TavixEngine::GameObject* slotParent = nullptr;
        if (c.rank)
        {
            Carrier(fight);
            owner = ScriptObject("RankCamera", nullptr, false);
            slotParent = ScriptObject(names::RewardSlotParentName, owner);
            ScriptObject(names::RankUpMarkName, owner);
            ScriptObject(names::RankKeptMarkName, owner);
            AddScriptOf<game::RankResultsScreen>(owner)->rewardIconPrefab = iconPrefab;
            owner->SetActive(true);
            RunFrame();  // the start reveals all three
        }
        else
        {
            Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(false));
            VictoryScene(fight);
            RunFrame();
            owner = controller;
            slotParent = slots;
            screen->RevealReward(c.slot);
        }
        TavixEngine::Transform* parent = TransformOf(slotParent);
        ASSERT_EQ(parent->GetChildCount(), c.rank ? 3 : 1);
        auto* icon = static_cast<TavixEngine::GameObject*>(parent->GetChild(c.rank ? c.slot : 0)->GetGameObject());
        const TavixEngine::Vector3 at = TransformOf(icon)->GetLocalPosition();
        EXPECT_EQ(at.x, c.rank ? 537.0f : 400.0f);
        EXPECT_EQ(at.y, (c.rank ? 108.0f : 160.0f) - 30.0f * static_cast<float>(c.slot));
        EXPECT_EQ(at.z, 0.0f);
        auto* shown = ScriptOf<game::RewardIcon>(icon);
        for (int32_t kind = 0; kind < 5; ++kind)
            EXPECT_EQ(shown->LookOf(kind)->get_activeSelf(), kind == c.kind) << kind;
        auto* clips =
            game::AsClass<TavixEngine::Animation>(Part(icon, names::RewardIconAnimChildName)->get_animation());
        EXPECT_TRUE(clips->IsPlaying(T(c.rank ? names::RewardRevealAnimBName : names::RewardRevealAnimName)));
        const std::string sound =
            std::string(names::RevealSoundPrefix) + std::to_string(c.slot + 1) + names::RevealSoundSuffix;
        EXPECT_EQ(SoundCount(sound.c_str(), owner), 1);
        for (const char* part : {names::RankUpMarkName, names::RankKeptMarkName})
            if (TavixEngine::GameObject* found = Named(part))
                found->set_name(T("OldMark"));
        owner->set_name(T("Old"));
        slotParent->set_name(T("OldSlots"));
        RetireScene();
    }
}

class RankResultsTest : public OnlineResultsTest
{
protected:
    game::RankResultsScreen* RankScene(const Fight& fight)
    {
        Carrier(fight);
        rankCamera = ScriptObject("RankCamera", nullptr, false);
        ScriptObject(names::RewardSlotParentName, rankCamera);
        up = ScriptObject(names::RankUpMarkName, rankCamera);
        kept = ScriptObject(names::RankKeptMarkName, rankCamera);
        hint = ScriptObject(names::RankHintName, rankCamera);
        rank = AddScriptOf<game::RankResultsScreen>(rankCamera);
        rank->rewardIconPrefab = iconPrefab;
        rankCamera->SetActive(true);
        RunFrame();
        return rank;
    }
    TavixEngine::GameObject* rankCamera = nullptr;
    TavixEngine::GameObject* up = nullptr;
    TavixEngine::GameObject* kept = nullptr;
    TavixEngine::GameObject* hint = nullptr;
    game::RankResultsScreen* rank = nullptr;
};

// The start: the report with the number 0 whatever the flags, both marks hidden, the carrier gone. The reply: a
// higher first level shows the up mark and hides the hint; equal or lower levels and failures the kept mark; the
// reply's account is not stored.
TEST_F(RankResultsTest, TheReportCarriesNoScoreAndTheReplyShowsWhetherTheLevelRose)
{
    struct Case {
        const char* what;
        bool recordedFlag;
        int32_t before, after;
        int32_t code;
        bool rose;
    };
    const Case cases[] = {{"rose", false, 3, 4, 1, true},
                          {"equal", true, 4, 4, 1, false},
                          {"fell", false, 5, 2, 1, false},
                          {"failed", true, 3, 9, 2, false}};
    const Fight fight{.kinds = {2, 3, 1}, .score = 99999};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sessions()->SetValue(T(names::kFlowRecordedFight), ravlex::BoxValue(c.recordedFlag));
        game::UserAccountData* account = StoreAccount(5, 10, c.before);
        account_flow_test::g_sent.clear();
        RankScene(fight);
        EXPECT_EQ(Reports(), std::vector<std::string>{ReportLine(fight, 0)});
        EXPECT_FALSE(up->get_activeSelf());
        EXPECT_FALSE(kept->get_activeSelf());
        EXPECT_FALSE(TavixEngine::Alive(carrierObject));
        EXPECT_EQ(ravlex::StringToUtf8(game::MenuScreen::s_returnScene), names::ResultsSceneName);
        Reply(LastIndex(), c.code,
              c.code == 1 ? Ok(AccountJson(50, 60, c.after))
                          : "{\"error\":true,\"data\":\"500: Internal Server Error\"}");
        EXPECT_EQ(up->get_activeSelf(), c.rose);
        EXPECT_EQ(kept->get_activeSelf(), !c.rose);
        EXPECT_EQ(hint->get_activeSelf(), !c.rose);
        EXPECT_EQ(game::OnlineManager::GetAccount(), account);
        EXPECT_EQ(game::OnlineManager::GetAccountProfile()->level1, c.before);
        rankCamera->set_name(T("Old"));
        for (TavixEngine::GameObject* old : {up, kept, hint, Named(names::RewardSlotParentName)})
            old->set_name(T("OldPart"));
    }
}

// A backend that is not ready answers the report at once, inside the start: the kept mark that answer shows stays
// (the marks are hidden before the report goes out), and nothing is sent.
TEST_F(RankResultsTest, AnAnswerWithinTheStartKeepsItsMark)
{
    StoreAccount(5, 10, 3);
    game::BackendApi::SetSession(nullptr);
    account_flow_test::g_sent.clear();
    RankScene({});
    EXPECT_TRUE(Reports().empty());
    EXPECT_TRUE(kept->get_activeSelf());
    EXPECT_FALSE(up->get_activeSelf());
    EXPECT_TRUE(hint->get_activeSelf());
}

// The ways on: a found match is stored (replacing one) with the challenge flag and the fight loaded, a failed one
// changes nothing; continue sets the rank-up flag false whether it was there or not and loads the level results;
// the next scene is the lobby, with a click.
TEST_F(RankResultsTest, TheWaysOnStoreTheMatchOrLoadTheirScenes)
{
    RankScene({});
    Reply(LastIndex(), 1, Ok(AccountJson(5, 10)));
    struct MatchCase {
        const char* what;
        int32_t code;
        std::string reply;
        bool found;
    };
    const MatchCase matches[] = {{"found", 1, Ok(kEntry), true},
                                 {"failed", 2, "{\"error\":true,\"data\":\"500: Internal Server Error\"}", false},
                                 {"no entry", 1, Ok("\"x\""), false}};
    for (const MatchCase& c : matches)
    {
        SCOPED_TRACE(c.what);
        game::OnlineManager::DeleteCachedEntry();
        auto* stale = ravlex::New<game::UserEntryData>();
        Sessions()->SetValue(T(names::kFlowOpponentRecord), stale);
        Sessions()->SetValue(T(names::kFlowChallengeFight), ravlex::BoxValue(false));
        account_flow_test::g_loads.clear();
        const int32_t requests = recorder->callbacks->Count();
        rank->RequestMatch();
        ASSERT_EQ(recorder->callbacks->Count(), requests + 1);
        Reply(LastIndex(), c.code, c.reply);
        ravlex::Object* stored = Sessions()->GetValue(T(names::kFlowOpponentRecord));
        if (c.found)
            EXPECT_EQ(ravlex::StringToUtf8(static_cast<game::UserEntryData*>(stored)->id), "entry-77");
        else
            EXPECT_EQ(stored, stale);
        EXPECT_EQ(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::kFlowChallengeFight))), c.found);
        EXPECT_EQ(account_flow_test::g_loads,
                  c.found ? std::vector<std::string>{names::FightSceneName} : std::vector<std::string>{});
    }

    for (bool present : {false, true})
    {
        SCOPED_TRACE(present);
        if (present)
            Sessions()->SetValue(T(names::kFlowRankUp), ravlex::BoxValue(true));
        else
            Sessions()->Remove(T(names::kFlowRankUp));
        account_flow_test::g_loads.clear();
        rank->Continue();
        EXPECT_FALSE(ravlex::UnboxValue<bool>(Sessions()->GetValue(T(names::kFlowRankUp))));
        EXPECT_EQ(account_flow_test::g_loads, std::vector<std::string>{names::ContinueSceneName});
    }

    account_flow_test::g_loads.clear();
    const int clicks = SoundCount(names::ClickSoundName);
    rank->GoToNextScene();
    EXPECT_EQ(account_flow_test::g_loads, std::vector<std::string>{names::RankResultsNextScene});
    EXPECT_EQ(SoundCount(names::ClickSoundName), clicks + 1);
}

// The kinds' texts: the members' names, and the number for a value outside them.
TEST(RewardKindTexts, AKindIsItsMembersNameOrItsNumber)
{
    const std::vector<std::pair<int32_t, std::string>> cases = {
        {0, names::RewardKindNone}, {1, names::RewardKindCleared}, {2, names::RewardKindTimeUp},
        {3, names::RewardKindDefeated}, {4, names::RewardKindFlawless}, {5, "5"}, {-1, "-1"}};
    for (const auto& [kind, text] : cases)
        EXPECT_EQ(ravlex::StringToUtf8(game::results_rewards::KindText(kind)), text) << kind;
}

} // namespace online_results_test
