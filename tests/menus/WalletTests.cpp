// The wallet on code-built objects in the player loop: its counters and their event, its start-up, the page
// switches, the premium sync that closes it; the offer list's cards, lengths and selection from the items document;
// the offer card's looks, press, release, purchase and its two answers; and bad items documents.
#include "tests/menus/AccountFlowFixture.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/OfferCard.h"
#include "game/menus/OfferList.h"
#include "game/menus/WalletScreen.h"
#include "game/services/ContentUpdater.h"
#include "game/services/DisplayProfile.h"
#include "game/services/EventHub.h"
#include "game/services/ItemCatalog.h"
#include "game/services/MovementProbe.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/sp2dSprite.h"
#include "game/sprites/sp2dToolkitSettings.h"
#include "game/sprites/sp2dUIItem.h"
#include "game/sprites/sp2dUIScrollableArea.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <vector>

namespace wallet_test {

using account_flow_test::g_loads;
using account_flow_test::g_sent;
using game::OfferCard;
using game::OfferList;
using game::WalletScreen;
namespace names = game::names;

// Pads on the left until the text is at least as wide as asked. A text already that long is
// returned whole, so the counter case with 123456789 at width 8 stays uncut.
std::string WalletPadded(const std::string& digits, size_t width)
{
    std::string text = digits;
    while (text.size() < width)
        text = names::kPadText + text;
    return text;
}

// One entry of an items document: its key and its members' JSON text.
struct OfferEntry {
    std::string key;
    // Without the outer braces, which Document adds. The text goes in unchecked, so a test can
    // leave members out or give them values of the wrong type.
    std::string members;
};

// A soft offer as the game's document writes one: bought with the premium currency, granting soft currency.
OfferEntry SoftOffer(const std::string& name, int count, int price)
{
    // The name serves as both the entry's key and its item name. The count is written twice, as
    // the number shown on the card and as the amount granted, so buying an offer of 250 adds 250
    // soft currency.
    return {name, std::string("\"") + names::OfferTypeField + "\":\"" + names::SoftOfferTypeText + "\",\"" +
                      names::ItemNameField + "\":\"" + name + "\",\"" + names::ItemLockedTextField + "\":\"L " + name +
                      "\",\"" + names::ItemDisplayNameField + "\":\"D " + name + "\",\"" + names::OfferCountField +
                      "\":" + std::to_string(count) + ",\"" + names::kItemPrice + "\":" + std::to_string(price) +
                      ",\"" + names::kItemCurrency + "\":\"" + names::kPrefPremiumCurrency + "\",\"" +
                      names::kItemEffects + "\":\"" + names::kEffectGrantCommon + "\",\"" + names::kItemGrantAmount +
                      "\":" + std::to_string(count)};
}

// The entries keep the order of the vector, which the list tests rely on for the order of the
// cards. Nothing is escaped, so keys must be plain text, and an empty vector gives "{}".
std::string Document(const std::vector<OfferEntry>& entries)
{
    std::string text = "{";
    for (size_t i = 0; i < entries.size(); ++i)
        text += (i ? "," : "") + std::string("\"") + entries[i].key + "\":{" + entries[i].members + "}";
    return text + "}";
}

// The sprite names of the icon collection in its order: the empty name first, then the ten offers backwards, so
// an icon's index is not its offer's number.
std::vector<std::string> IconOrder()
{
    std::vector<std::string> order{""};
    const char* sprites[] = {names::OfferSprite1, names::OfferSprite2, names::OfferSprite3, names::OfferSprite4,
                             names::OfferSprite5, names::OfferSprite6, names::OfferSprite7, names::OfferSprite8,
                             names::OfferSprite9, names::OfferSprite10};
    // Running backwards puts the sprite of offer 10 at index 1 and that of offer 1 at index 10,
    // with the empty name at index 0.
    for (int i = 9; i >= 0; --i)
        order.push_back(sprites[i]);
    return order;
}

// SetUp provides a backend session, sounds, the icon collection, stored currencies and a fixed
// screen size. A test then lists an items document with ListItems and builds either the whole
// wallet with NewWallet or a single list with NewList. A frame must run before anything that needs
// a Start, and backend requests stay open until the test answers them with Reply.
class WalletTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        AccountFlowTest::SetUp();
        RecordedManager();
        // The backend counts as ready only with a session. The sync test takes it away again to
        // see the immediate refusal.
        game::BackendApi::SetSession(T("s-1"));
        // The hub is reached through static calls and so is shared between tests. It is cleaned
        // here so that no handler of an earlier test reacts to this one's events.
        game::EventHub::Cleanup();
        for (const char* sound : {names::ClickSoundName, names::PurchaseSoundName})
            Store(std::string(names::SoundPathPrefix) + sound, Wrap<TavixEngine::AudioClip>(NewClip(sound, 4096)));
        // The overlay's prefab is stored inactive, so the prefab itself is not on show. The
        // start-up test reads the manager's own overlay object.
        Store(names::LoadingOverlayResource, ScriptObject("LoadingPrefab", nullptr, false));
        std::vector<game::sp2dSpriteRecord*> records;
        // Kept as a member because each quad's name points into these strings, and because the
        // icon test compares indices with this order.
        iconNames = IconOrder();
        for (const std::string& name : iconNames)
        {
            sprite_test::QuadDesc quad;
            quad.name = name.c_str();
            records.push_back(Quad(quad));
        }
        icons = NewCollection(records);
        // The starting balances behind the expected sums: 1234 + 250 = 1484 soft after a purchase,
        // 56 - 5 = 51 premium for an offer priced 5.
        SetPref(names::kPrefCommonCurrency, 1234);
        SetPref(names::kPrefPremiumCurrency, 56);
        DeviceScreen(kScreenWidth, kScreenHeight);
    }
    // The expected visible and content lengths are calculated from this width, and ScreenWidth
    // checks that the engine reports it.
    static constexpr int32_t kScreenWidth = 960;
    static constexpr int32_t kScreenHeight = 640;
    void TearDown() override
    {
        // The current platform is static state which the list test changes. It is reset before the
        // base tear-down so that it does not reach the next test.
        game::sp2dToolkitSettings::ChangeCurrentPlatform(T(""));
        AccountFlowTest::TearDown();
    }

    // Writes the stored value only. The wallet's counters keep their old texts until the purchase
    // event is raised.
    void SetPref(const char* key, int32_t value) { Prefs()->SetValue(T(key), ravlex::BoxValue(value)); }
    // The items document in place of the one listed before: the container keeps every listing of a path and a
    // lookup finds the first.
    void ListItems(const std::string& text)
    {
        std::string path = std::string(names::kConfigFolder) + "/" + names::kConfigItems;
        // The container is keyed by lower-case paths, so the key must be lowered before the erase
        // as well as the listing. The unsigned char parameter keeps tolower within its defined
        // range.
        std::transform(path.begin(), path.end(), path.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        resources->m_Container.erase(path);
        ListText(path, text);
        // The catalogue works from the document it has loaded, so it has to reload before the new
        // entries count.
        game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>()->ReloadItems();
    }

    // The card prefab's shape: the card with its looks, three texts, two icons of the collection and the button
    // with its UI item. It sits two levels under a shelf, so its own start finds a list root as a card's does.
    TavixEngine::GameObject* CardPrefab()
    {
        TavixEngine::GameObject* shelf = ScriptObject("Shelf");
        TavixEngine::GameObject* prefab = ScriptObject("CardPrefab", ScriptObject("ShelfRow", shelf));
        auto* card = AddScriptOf<OfferCard>(prefab);
        card->premiumMark = ScriptObject("PremiumMark", prefab);
        card->premiumPriceText = TextChild("PremiumPrice", prefab);
        card->softMark = ScriptObject("SoftMark", prefab);
        card->softPriceText = TextChild("SoftPrice", prefab);
        card->spareLookA = ScriptObject("SpareA", prefab);
        card->spareLookB = ScriptObject("SpareB", prefab);
        card->amountText = TextChild("Amount", prefab);
        // Walks over the addresses of the two icon fields, so one body creates both sprites and
        // stores each in its own field. Comparing the address tells which name to use.
        for (TavixEngine::GameObject** icon : {&card->iconA, &card->iconB})
        {
            game::sp2dSprite* sprite = NewSprite(icons, 3, icon == &card->iconA ? "IconA" : "IconB");
            *icon = static_cast<TavixEngine::GameObject*>(sprite->GetGameObject());
            // The true keeps the icon's world position while it moves under the card.
            TransformOf(*icon)->SetParent(TransformOf(prefab), true);
        }
        card->buttonObject = ScriptObject("Button", prefab);
        // The UI item is left without a target and messages, because filling them in is the work
        // of the card's Start.
        AddScriptOf<game::sp2dUIItem>(card->buttonObject);
        return prefab;
    }

    // One list as the wallet's page holds it: the page with the list, the scroll area, its moving content with the
    // probe, and the card parent under it.
    struct ListParts {
        // Root of the list: destroying it takes the scroll area, the content and the built cards
        // along. The card prefab stands under its own shelf and stays.
        TavixEngine::GameObject* page = nullptr;
        OfferList* list = nullptr;
        TavixEngine::GameObject* content = nullptr;
        // Sits on the moving content. A card asks it on release whether the list has moved, and
        // without it the release raises a null reference.
        game::MovementProbe* probe = nullptr;
        // Lies directly under the content, so a card built here has the content two levels above
        // it, where its Start finds its list root.
        TavixEngine::GameObject* cards = nullptr;
    };
    // The list script is added first and gets its references afterwards, so ShowOffers may be
    // called only once this has returned. Of cardsAt only y and z show in the cards' places: they
    // stand 35 above and 2 in front of it, while their x starts at 35 whatever x is given.
    ListParts NewList(const char* pageName, TavixEngine::GameObject* parent, TavixEngine::Vector3 cardsAt)
    {
        ListParts parts;
        parts.page = ScriptObject(pageName, parent);
        parts.list = AddScriptOf<OfferList>(parts.page);
        TavixEngine::GameObject* scroll = ScriptObject("Scroll", parts.page);
        auto* area = AddScriptOf<game::sp2dUIScrollableArea>(scroll);
        area->axis = 0;
        parts.content = ScriptObject("ListContent", scroll);
        area->contentObject = parts.content;
        parts.probe = AddScriptOf<game::MovementProbe>(parts.content);
        parts.cards = ScriptObject("Cards", parts.content);
        TransformOf(parts.cards)->SetPosition(cardsAt);
        parts.list->scrollObject = scroll;
        parts.list->cardParent = parts.cards;
        parts.list->offerCardPrefab = CardPrefab();
        return parts;
    }
    static game::sp2dUIScrollableArea* Area(OfferList* list)
    {
        return game::AsClass<game::sp2dUIScrollableArea>(
            list->scrollObject->GetComponent(game::TypeOf<game::sp2dUIScrollableArea>()));
    }
    // The index follows the order of the children, which is the order the cards were built in.
    // After a second ShowOffers the first set comes before the second.
    static std::vector<OfferCard*> Cards(const ListParts& parts)
    {
        std::vector<OfferCard*> cards;
        TavixEngine::Transform* parent = TransformOf(parts.cards);
        for (int32_t i = 0; i < parent->GetChildCount(); ++i)
        {
            auto* child = static_cast<TavixEngine::GameObject*>(parent->GetChild(i)->GetGameObject());
            cards.push_back(game::AsClass<OfferCard>(child->GetComponent(game::TypeOf<OfferCard>())));
        }
        return cards;
    }
    static TavixEngine::Vector3 At(TavixEngine::Component* component)
    {
        return game::AsClass<TavixEngine::Transform>(component->GetTransform())->GetPosition();
    }
    static std::string Name(ravlex::String* text) { return text != nullptr ? ravlex::StringToUtf8(text) : "<none>"; }

    // The wallet as its scene lays it out, adopted under the holder by its name: the counters, the three pages and
    // a list on each offer page. Its Awake runs when the screen is added, its Start on the next frame.
    WalletScreen* NewWallet()
    {
        game::SceneLoader* loader = game::GameServices::Instance()->GetSceneLoader();
        // The scene is loaded through the loader before its objects exist, so that the loader
        // lists it. Without that entry the sync test could not check that closing the wallet
        // leaves no loaded scene.
        loader->LoadScene(T(names::WalletScreenName), static_cast<int32_t>(game::SceneLoadMode::Additive), nullptr, 0);
        wallet = ScriptObject(names::WalletScreenName, loader->holder);
        // The + 1 skips the first character of the path, so the child is named by what follows it.
        TavixEngine::GameObject* content = ScriptObject(names::kSceneContentPath + 1, wallet);
        softCounter = TextChild(names::SoftCounterName, content);
        premiumCounter = TextChild(names::PremiumCounterName, content);
        mainPage = ScriptObject("MainPage", content);
        soft = NewList("SoftPage", content, {-40, 60, 5});
        premium = NewList("PremiumPage", content, {-40, 160, 5});
        // The screen's object stays inactive until the three pages are assigned, because its Awake
        // runs at activation. The counters exist by then too, and Awake already writes their
        // texts.
        TavixEngine::GameObject* holder = ScriptObject("WalletScreen", content, false);
        auto* screen = AddScriptOf<WalletScreen>(holder);
        screen->mainPage = mainPage;
        screen->softOffersPage = soft.page;
        screen->premiumOffersPage = premium.page;
        holder->SetActive(true);
        return screen;
    }
    // Which of main, soft and premium pages are active, as a text of 0 and 1.
    std::string ActivePages()
    {
        // The digits stand for main, soft and premium in this order, so "010" is the soft page
        // alone. Reading all three also catches a page that was left open.
        std::string active;
        for (TavixEngine::GameObject* page : {mainPage, soft.page, premium.page})
            active += page->get_activeSelf() ? '1' : '0';
        return active;
    }
    static std::string PendingStep(const char* key)
    {
        auto* analytics = game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
        game::AnalyticsProperties* event = analytics->GetPendingEvent(game::AnalyticsEventType::Step);
        ravlex::Object* value = nullptr;
        if (event == nullptr || !event->TryGetValue(T(key), value))
            return "<none>";
        return ravlex::StringToUtf8(ravlex::ObjectToString(value));
    }
    static int SoundCount(const char* sound)
    {
        // Sounds are counted by their live objects, named by the prefix and the sound. Older ones
        // may still be around, so the tests compare the count before and after a call.
        const std::string name = std::string(names::SoundObjectPrefix) + sound;
        auto* objects = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(TavixEngine::Object::FindObjectsOfType(
            game::TypeOf<TavixEngine::GameObject>()));
        int count = 0;
        for (ravlex::Object* object : *objects)
            count += NameOf(static_cast<TavixEngine::GameObject*>(object)) == name;
        return count;
    }
    // The requests sent to the balance change, in order.
    static std::vector<std::string> BalanceRequests()
    {
        std::vector<std::string> found;
        // rfind with position 0 matches only at the start of the line, so this is a test for the
        // path as a prefix.
        for (const std::string& line : g_sent)
            if (line.rfind(names::kPathChangeBalance, 0) == 0)
                found.push_back(line);
        return found;
    }
    // The tests look for this field as a part of the request line, so the amount 5 would also be
    // found in one that sends 51.
    static std::string AmountField(int64_t amount)
    {
        return std::string(names::kFieldAmount) + "=" + std::to_string(amount);
    }
    // The device's width, as Screen answers it.
    float ScreenWidth()
    {
        // Checked at each use, so a different device size fails here by name and not only as an
        // odd length in the formulas below.
        EXPECT_EQ(TavixEngine::Screen::get_width(), kScreenWidth);
        return static_cast<float>(kScreenWidth);
    }

    game::sp2dSpriteCollectionData* icons = nullptr;
    std::vector<std::string> iconNames;
    // Set by NewWallet. After the wallet has closed the pointer remains, and only Alive may be
    // asked about it.
    TavixEngine::GameObject* wallet = nullptr;
    TavixEngine::GameObject* softCounter = nullptr;
    TavixEngine::GameObject* premiumCounter = nullptr;
    TavixEngine::GameObject* mainPage = nullptr;
    ListParts soft;
    ListParts premium;
};

// --- The wallet screen ---

TEST_F(WalletTest, TheCountersArePaddedToEightAndFourAndRedrawOnThePurchaseEventWhileTheWalletLives)
{
    // The cases cover a text that needs padding, one longer than its field and one that fits
    // exactly, such as 4321 in the premium field of four.
    struct Case {
        int32_t softCount;
        int32_t premiumCount;
        std::string softText;
        std::string premiumText;
    };
    const Case cases[] = {
        {1234, 56, WalletPadded("1234", 8), WalletPadded("56", 4)},
        // Longer than the width: whole and uncut.
        {123456789, 98765, "123456789", "98765"},
        {7, 4321, WalletPadded("7", 8), "4321"},
    };
    ListItems(Document({}));
    WalletScreen* screen = NewWallet();
    // No frame has run yet, so both the prefs reference and the first texts can only come from
    // Awake.
    EXPECT_EQ(screen->prefs, Prefs());
    // Awake drew the stored counts already.
    EXPECT_EQ(TextOf(softCounter), WalletPadded("1234", 8));
    EXPECT_EQ(TextOf(premiumCounter), WalletPadded("56", 4));
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.softText);
        SetPref(names::kPrefCommonCurrency, c.softCount);
        SetPref(names::kPrefPremiumCurrency, c.premiumCount);
        // A new capture for each case, so the event's log line has to come from this raise and not
        // from an earlier one.
        LogCapture log;
        game::EventHub::Raise(T(names::PurchaseMadeEvent));
        EXPECT_EQ(TextOf(softCounter), c.softText);
        EXPECT_EQ(TextOf(premiumCounter), c.premiumText);
        EXPECT_TRUE(log.Contains(names::PurchaseMadeEvent));
    }
    // Gone, the wallet hears nothing: the counters' objects outlive it here and keep their texts.
    TavixEngine::GameObject* kept = ScriptObject("Kept");
    // The counters move to another root before the wallet is destroyed. Left under it they would
    // go too, and their texts could not be read afterwards.
    TransformOf(softCounter)->SetParent(TransformOf(kept), true);
    TransformOf(premiumCounter)->SetParent(TransformOf(kept), true);
    TavixEngine::Object::Destroy(wallet, 0);
    // Destroy only queues the wallet, so the queue must run before the event is raised again.
    RunDelayedDestroys();
    SetPref(names::kPrefCommonCurrency, 99);
    LogCapture log;
    game::EventHub::Raise(T(names::PurchaseMadeEvent));
    // The stored count is 99 by now, but the text is still the 7 of the last case, which shows
    // that the handler went with the wallet.
    EXPECT_EQ(TextOf(softCounter), WalletPadded("7", 8));
    EXPECT_FALSE(log.Contains(names::PurchaseMadeEvent));
}

TEST_F(WalletTest, StartRearmsHidesTheOverlayBuildsBothListsShowsTheMainPageAndReportsTheScreen)
{
    ListItems(Document({SoftOffer(names::OfferName2, 500, 3), SoftOffer(names::OfferName1, 100, 1)}));
    auto* loading = game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>();
    // The overlay is shown beforehand, so finding it hidden afterwards is the work of the wallet's
    // start.
    loading->Show();
    ASSERT_TRUE(loading->overlay->get_activeSelf());
    auto* updater = game::GameServices::Instance()->GetOrCreateManager<game::ContentUpdater>();
    // Set to the opposite of what the start must leave, so that the cleared flag below proves the
    // change.
    updater->checkArmed = true;
    NewWallet();
    RunFrame();
    EXPECT_FALSE(updater->checkArmed);
    EXPECT_FALSE(loading->overlay->get_activeSelf());
    EXPECT_EQ(Cards(soft).size(), 2u);
    // Both documented offers are of the soft type, so the premium list builds no card and has a
    // content length of 0.
    EXPECT_EQ(Cards(premium).size(), 0u);
    EXPECT_FLOAT_EQ(Area(premium.list)->GetContentLength(), 0.0f);
    // For two cards on a width of 960 this is (960 - 198) / 2 + 49.5 + 198 = 628.5: half the free
    // width, half a card and 99 for each card.
    EXPECT_FLOAT_EQ(Area(soft.list)->GetContentLength(), (ScreenWidth() - 99 * 2) * 0.5f + 49.5f + 99 * 2);
    EXPECT_EQ(ActivePages(), "100");
    EXPECT_EQ(TextOf(softCounter), WalletPadded("1234", 8));
    EXPECT_EQ(PendingStep(names::AnalyticsActionKey), names::WalletScreenName);
    // The main page is reported without a value. The action checked just before shows that the
    // step itself exists.
    EXPECT_EQ(PendingStep(names::AnalyticsValueKey), "<none>");
}

TEST_F(WalletTest, EachSwitchLeavesOnePageActiveReportsItsValueAndClicks)
{
    ListItems(Document({}));
    NewToolkitCamera();
    WalletScreen* screen = NewWallet();
    RunFrame();
    struct Step {
        const char* what;
        // A pointer to the wallet's method, so one loop can run all four switches on the same
        // screen.
        void (WalletScreen::*operation)();
        std::string pages;
        std::string value;  // of the screen report, none for the main page's
        int clicks;         // added by the step
    };
    // The steps build on each other: Back starts from the soft page and ShowMain from the premium
    // page. Both end on the main page, but only Back clicks.
    const Step steps[] = {
        {"soft", &WalletScreen::OpenSoftPage, "010", names::WalletSoftPageValue, 1},
        {"back", &WalletScreen::Back, "100", "<none>", 1},
        {"premium", &WalletScreen::OpenPremiumPage, "001", names::WalletPremiumPageValue, 1},
        {"main", &WalletScreen::ShowMain, "100", "<none>", 0},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.what);
        const int before = SoundCount(names::ClickSoundName);
        (screen->*step.operation)();
        EXPECT_EQ(ActivePages(), step.pages);
        EXPECT_EQ(PendingStep(names::AnalyticsActionKey), names::WalletScreenName);
        EXPECT_EQ(PendingStep(names::AnalyticsValueKey), step.value);
        EXPECT_EQ(SoundCount(names::ClickSoundName) - before, step.clicks);
    }
}

TEST_F(WalletTest, WithoutASceneLoaderAPageSwitchesAndNothingElse)
{
    ListItems(Document({}));
    WalletScreen* screen = NewWallet();
    RunFrame();
    game::GameServices* services = game::GameServices::Instance();
    game::SceneLoader* loader = services->sceneLoader;
    // The loader is taken away for this one call and put back at once, because the services and
    // the tear-down use it afterwards.
    services->sceneLoader = nullptr;
    const int before = SoundCount(names::ClickSoundName);
    screen->OpenPremiumPage();
    services->sceneLoader = loader;
    // The page has changed although neither a report nor a click followed, so the switch itself
    // does not depend on the loader.
    EXPECT_EQ(ActivePages(), "001");
    EXPECT_EQ(PendingStep(names::AnalyticsValueKey), "<none>");
    EXPECT_EQ(SoundCount(names::ClickSoundName), before);
}

TEST_F(WalletTest, TheSyncSendsThePremiumCountAndEitherReplyClosesTheWallet)
{
    struct Case {
        const char* what;
        bool backend;
        // Used only where a request is sent. In the case without a backend the wallet gets its
        // refusal without any Reply.
        int32_t status;
        std::string reply;
        int64_t stored;  // the premium count after the reply
        bool failedLog;
    };
    const Case cases[] = {
        // Lower than the 56 shown: stored all the same.
        {"stored", true, 1, "{\"error\":false,\"data\":40}", 40, false},
        {"failed", true, 0, "", 56, true},
        // The backend not ready: refused at once with status 0.
        {"no backend", false, -1, "", 56, true},
    };
    // Each case builds a new wallet, because every outcome closes it.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ListItems(Document({}));
        // Set again for each case, since the first one leaves 40 in the prefs.
        SetPref(names::kPrefPremiumCurrency, 56);
        game::BackendApi::SetSession(c.backend ? T("s-1") : nullptr);
        WalletScreen* screen = NewWallet();
        RunFrame();
        auto* updater = game::GameServices::Instance()->GetOrCreateManager<game::ContentUpdater>();
        // The start has cleared the latch, so finding it set after the reply means that the
        // updater's check ran in between.
        ASSERT_FALSE(updater->checkArmed);
        g_sent.clear();
        LogCapture log;
        const int clicks = SoundCount(names::ClickSoundName);
        screen->SyncPremium();
        EXPECT_EQ(SoundCount(names::ClickSoundName) - clicks, 1);
        if (c.backend)
        {
            ASSERT_EQ(BalanceRequests().size(), 1u);
            // The sync sends the stored premium count unchanged.
            EXPECT_NE(BalanceRequests()[0].find(AmountField(56)), std::string::npos) << BalanceRequests()[0];
            // Sending alone closes nothing; the wallet waits for the answer.
            EXPECT_TRUE(TavixEngine::Alive(wallet));
            // The sync's request was the last one made, so its callback is the last in the
            // recorder's list.
            Reply(recorder->callbacks->Count() - 1, c.status, c.reply);
        }
        else
        {
            EXPECT_TRUE(BalanceRequests().empty());
        }
        EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), c.stored);
        EXPECT_EQ(log.Contains(names::WalletSyncFailedLog), c.failedLog);
        // The counters are not redrawn by the reply.
        EXPECT_EQ(TextOf(premiumCounter), WalletPadded("56", 4));
        // The updater's check ran (its latch is set again), then the wallet was unloaded.
        EXPECT_TRUE(updater->checkArmed);
        // The wallet is destroyed through the queue, so it counts as gone only after this.
        RunDelayedDestroys();
        EXPECT_FALSE(TavixEngine::Alive(wallet));
        EXPECT_EQ(game::GameServices::Instance()->GetSceneLoader()->loadedScenes->Count(), 0);
        game::BackendApi::SetSession(T("s-1"));
    }
}

// --- The offer list ---

TEST_F(WalletTest, TheSoftListPlacesOneCardPerOfferInDocumentOrderAndSizesTheArea)
{
    // Four of the six entries become cards. The one without an offer type and the one with the
    // excluded name are passed over, and neither leaves a gap between the cards around it.
    const std::vector<OfferEntry> entries = {
        SoftOffer(names::OfferName3, 300, 2),
        {"loadout_things", "\"title\":\"not an offer\""},
        SoftOffer(names::OfferName1, 100, 1),
        SoftOffer(names::ExcludedItemName, 5000, 9),
        // The offer type is matched as a part of the text.
        {names::OfferName7, std::string("\"") + names::OfferTypeField + "\":\"x" + names::SoftOfferTypeText +
                                "x\",\"" + names::ItemNameField + "\":\"" + names::OfferName7 + "\",\"" +
                                names::OfferCountField + "\":70,\"" + names::kItemPrice + "\":4"},
        SoftOffer(names::OfferName2, 200, 3),
    };
    struct Case {
        const char* what;
        std::string platform;
        // Divides the visible length alone. The content length is expected to stay free of it.
        float divisor;
        std::vector<OfferEntry> document;
        std::vector<std::string> names;  // of the cards, in order
    };
    const Case cases[] = {
        {"four offers", "", 1, entries, {names::OfferName3, names::OfferName1, names::OfferName7, names::OfferName2}},
        {"second platform, divisor 2", names::SecondPlatformName, 2, entries,
         {names::OfferName3, names::OfferName1, names::OfferName7, names::OfferName2}},
        {"no matching item", "", 1, {entries[1], entries[3]}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ListItems(Document(c.document));
        game::sp2dToolkitSettings::ChangeCurrentPlatform(T(c.platform.c_str()));
        game::GameServices::Instance()->GetDisplayProfile()->uiSizeDivisor = c.divisor;
        ListParts parts = NewList("Page", nullptr, {-40, 60, 5});
        parts.list->ShowOffers(T(names::kPrefCommonCurrency));
        // The second platform halves the width from 960 to 480. With the divisor 2 the visible
        // length is then 240.
        const float w = ScreenWidth() * (c.platform.empty() ? 1.0f : 0.5f);
        const float n = static_cast<float>(c.names.size());
        EXPECT_FLOAT_EQ(Area(parts.list)->GetVisibleLength(), w / c.divisor);
        // For four cards this gives 282 + 49.5 + 396 = 727.5 at width 960 and 42 + 49.5 + 396 =
        // 487.5 at 480. Without a card it is still 480 + 49.5 = 529.5.
        EXPECT_FLOAT_EQ(Area(parts.list)->GetContentLength(), (w - 99 * n) * 0.5f + 49.5f + 99 * n);
        const std::vector<OfferCard*> cards = Cards(parts);
        ASSERT_EQ(cards.size(), c.names.size());
        for (size_t k = 0; k < cards.size(); ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(Name(cards[k]->itemName), c.names[k]);
            EXPECT_EQ(Name(cards[k]->currencyKind), names::kPrefCommonCurrency);
            // The cards stand 105 apart from 35 on, so the four are at 35, 140, 245 and 350,
            // although the content length counts only 99 for each.
            EXPECT_FLOAT_EQ(At(cards[k]).x, 35 + 105 * static_cast<float>(k));
            EXPECT_FLOAT_EQ(At(cards[k]).y, 60 + 35);
            EXPECT_FLOAT_EQ(At(cards[k]).z, 5 - 2);
        }
        // Each case makes its own page, so the old one is removed before the next is built.
        TavixEngine::Object::Destroy(parts.page, 0);
        RunDelayedDestroys();
    }
}

TEST_F(WalletTest, TheCardsGetTheirEntrysTextsAndASecondShowAddsASecondSet)
{
    // The millions are cut and not rounded, so 2500000 shows as 2 with the suffix. The second
    // offer stays below the limit and shows its number whole.
    ListItems(Document({SoftOffer(names::OfferName4, 2500000, 12), SoftOffer(names::OfferName9, 40, 2)}));
    ListParts parts = NewList("Page", nullptr, {10, 20, 30});
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    std::vector<OfferCard*> cards = Cards(parts);
    ASSERT_EQ(cards.size(), 2u);
    EXPECT_EQ(TextOf(cards[0]->amountText), std::string("2") + names::MillionSuffix);
    EXPECT_EQ(TextOf(cards[0]->softPriceText), "12");
    EXPECT_EQ(Name(cards[0]->priceText), "12");
    EXPECT_EQ(TextOf(cards[1]->amountText), "40");
    EXPECT_EQ(TextOf(cards[1]->softPriceText), "2");
    // ShowOffers does not clear what is there. A second call puts another full set in the same
    // places, so a caller that wants one set must call it once.
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    cards = Cards(parts);
    ASSERT_EQ(cards.size(), 4u);
    EXPECT_EQ(Name(cards[2]->itemName), names::OfferName4);
    EXPECT_EQ(Name(cards[3]->itemName), names::OfferName9);
    EXPECT_FLOAT_EQ(At(cards[2]).x, At(cards[0]).x);
    EXPECT_FLOAT_EQ(At(cards[3]).y, 20 + 35);
    // The premium kind builds none and empties the content length.
    parts.list->ShowOffers(T(names::kPrefPremiumCurrency));
    // The four soft cards stay although the premium kind matched nothing. Only the content length
    // is set anew.
    EXPECT_EQ(Cards(parts).size(), 4u);
    EXPECT_FLOAT_EQ(Area(parts.list)->GetContentLength(), 0.0f);
}

// --- The offer card ---

TEST_F(WalletTest, TheCardShowsTheAmountTheIconAndTheLooksOfItsCurrency)
{
    ListItems(Document({}));
    // The prefab itself serves as the card and no frame runs, so these checks cover Setup without
    // the card's Start.
    TavixEngine::GameObject* prefab = CardPrefab();
    auto* card = game::AsClass<OfferCard>(prefab->GetComponent(game::TypeOf<OfferCard>()));
    struct AmountCase {
        int32_t amount;
        std::string shown;
    };
    // The limit is strict: 1000000 is still written out, and 1000001 is the first to be shortened.
    // Zero and negative amounts are written as they are.
    const AmountCase amounts[] = {
        {999999, "999999"}, {1000000, "1000000"}, {1000001, "1" + std::string(names::MillionSuffix)},
        {2500000, "2" + std::string(names::MillionSuffix)}, {0, "0"}, {-5, "-5"},
    };
    for (const AmountCase& c : amounts)
    {
        SCOPED_TRACE(c.amount);
        card->Setup(T(names::kPrefCommonCurrency), T(names::OfferName1), nullptr, nullptr, c.amount, T("9"), 9);
        EXPECT_EQ(TextOf(card->amountText), c.shown);
    }
    const char* offerNames[] = {names::OfferName1, names::OfferName2, names::OfferName3, names::OfferName4,
                                names::OfferName5, names::OfferName6, names::OfferName7, names::OfferName8,
                                names::OfferName9, names::OfferName10};
    const char* sprites[] = {names::OfferSprite1, names::OfferSprite2, names::OfferSprite3, names::OfferSprite4,
                             names::OfferSprite5, names::OfferSprite6, names::OfferSprite7, names::OfferSprite8,
                             names::OfferSprite9, names::OfferSprite10};
    auto spriteOf = [](TavixEngine::GameObject* icon) {
        return game::AsClass<game::sp2dBaseSprite>(icon->GetComponent(game::TypeOf<game::sp2dBaseSprite>()))
            ->CurrentSpriteIndex();
    };
    for (int i = 0; i < 10; ++i)
    {
        SCOPED_TRACE(offerNames[i]);
        card->Setup(T(names::kPrefCommonCurrency), T(offerNames[i]), nullptr, nullptr, 1, T("1"), 1);
        // Offer 1 expects index 10 and offer 10 index 1, so an icon picked by the offer's own
        // number would fail.
        const int32_t expected = 10 - i;  // the collection lists the ten backwards after the empty name
        EXPECT_EQ(iconNames[static_cast<size_t>(expected)], sprites[i]);
        EXPECT_EQ(spriteOf(card->iconA), expected);
        EXPECT_EQ(spriteOf(card->iconB), expected);
    }
    // Names that match no offer, two of them close to real ones in form.
    for (const char* other : {"offer_11", "Offer_1", ""})
    {
        SCOPED_TRACE(other);
        // The first Setup puts both icons on index 6. The 0 found afterwards must then come from
        // the second Setup falling back to the first sprite, not from an icon left untouched.
        card->Setup(T(names::kPrefCommonCurrency), T(names::OfferName5), nullptr, nullptr, 1, T("1"), 1);
        card->Setup(T(names::kPrefCommonCurrency), T(other), nullptr, nullptr, 1, T("1"), 1);
        EXPECT_EQ(spriteOf(card->iconA), 0);
        EXPECT_EQ(spriteOf(card->iconB), 0);
    }

    // premium mark, premium price, soft mark, soft price, spare A, spare B
    auto looks = [&] {
        // One digit for each look in the order given above, read from the object's own active
        // flag.
        std::string active;
        for (TavixEngine::GameObject* look : {card->premiumMark, card->premiumPriceText, card->softMark,
                                              card->softPriceText, card->spareLookA, card->spareLookB})
            active += look->get_activeSelf() ? '1' : '0';
        return active;
    };
    card->Setup(T(names::kPrefCommonCurrency), T(names::OfferName1), nullptr, nullptr, 1, T("15"), 15);
    EXPECT_EQ(looks(), "001100");
    EXPECT_EQ(TextOf(card->softPriceText), "15");
    card->Setup(T(names::kPrefPremiumCurrency), T(names::OfferName1), nullptr, nullptr, 1, T("27"), 27);
    EXPECT_EQ(looks(), "110000");
    EXPECT_EQ(TextOf(card->premiumPriceText), "27");
    // The soft price is hidden now but keeps its text, as a Setup writes only the price of its own
    // currency.
    EXPECT_EQ(TextOf(card->softPriceText), "15");
    // Another kind changes no look and no price text.
    card->spareLookA->SetActive(true);
    // Spare A was switched on by hand, and the premium looks are left from the call before. An
    // unknown currency leaves all six alone but still stores its kind and price text on the card.
    card->Setup(T("tickets"), T(names::OfferName1), nullptr, nullptr, 1, T("31"), 31);
    EXPECT_EQ(looks(), "110010");
    EXPECT_EQ(TextOf(card->premiumPriceText), "27");
    EXPECT_EQ(Name(card->currencyKind), "tickets");
    EXPECT_EQ(Name(card->priceText), "31");
}

TEST_F(WalletTest, StartAimsTheButtonAtTheCardAndTheReleaseBuysOnlyWhenTheListStoodStill)
{
    ListItems(Document({SoftOffer(names::OfferName1, 100, 5)}));
    ListParts parts = NewList("Page", nullptr, {0, 0, 0});
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    // The card's Start runs in this frame. It finds the list root and the catalogue and points the
    // button at the card.
    RunFrame();
    OfferCard* card = Cards(parts).at(0);
    EXPECT_EQ(card->listRoot, parts.content);
    EXPECT_EQ(card->itemCatalog, game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>());
    auto* item = game::AsClass<game::sp2dUIItem>(card->buttonObject->GetComponent(game::TypeOf<game::sp2dUIItem>()));
    EXPECT_EQ(item->messageTarget, card->GetGameObject());
    // The messages are method names sent to the target object, so they must match the card's
    // OnPress and OnRelease letter for letter.
    EXPECT_EQ(Name(item->downMessage), "OnPress");
    EXPECT_EQ(Name(item->releaseMessage), "OnRelease");

    {
        LogCapture log;
        card->OnPress();
        EXPECT_TRUE(log.Contains(names::OfferPressLog));
        EXPECT_TRUE(parts.probe->logged);
    }
    struct Case {
        float move;  // of the list's content along x in the frame before the release
        bool still;
    };
    // The limit lies between 0.4 and 0.6 in either direction: 0.75 and -0.6 count as scrolling and
    // stop the purchase, 0.4 still passes as a tap.
    const Case cases[] = {{0.75f, false}, {0.4f, true}, {0.0f, true}, {-0.6f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.move);
        TavixEngine::Vector3 at = At(parts.probe);
        // Moved from the current place and not from zero, because the cases before have already
        // shifted the content.
        TransformOf(parts.content)->SetPosition({at.x + c.move, at.y, at.z});
        // The probe needs a frame to notice the move, so the release comes after it.
        RunFrame();
        g_sent.clear();
        LogCapture log;
        card->OnRelease();
        EXPECT_TRUE(log.Contains(c.still ? "True" : "False"));
        // 56 premium less the price of 5.
        EXPECT_EQ(BalanceRequests().size(), c.still ? 1u : 0u);
        if (c.still)
        {
            // The backend is never answered here, so the stored count stays at 56 and each still
            // case sends 56 - 5 = 51 again.
            EXPECT_NE(BalanceRequests()[0].find(AmountField(51)), std::string::npos) << BalanceRequests()[0];
        }
    }
}

TEST_F(WalletTest, ABoughtOfferShowsAFreshDialogInFrontOfTheCardRaisesTheEventAndPlaysThePurchase)
{
    ListItems(Document({SoftOffer(names::OfferName2, 250, 6)}));
    // The depth 12 carries through to the dialog: the card stands at 12 - 2 = 10 and the dialog
    // one in front of it at 9.
    ListParts parts = NewList("Page", nullptr, {0, 40, 12});
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    RunFrame();
    OfferCard* card = Cards(parts).at(0);
    // The game's prefab is active, so its copies are; the fixture's is kept hidden until here.
    popupPrefab->SetActive(true);
    int raised = 0;
    game::EventHub::AddHandler(T(names::PurchaseMadeEvent),
                               game::EventCallback::Bind([&raised] { ++raised; }));
    const int sounds = SoundCount(names::PurchaseSoundName);
    card->OnRelease();
    ASSERT_EQ(BalanceRequests().size(), 1u);
    // The request holds what is left after the purchase, 56 - 6 = 50.
    EXPECT_NE(BalanceRequests()[0].find(AmountField(50)), std::string::npos);
    // The backend's confirmed balance; the catalogue then grants the offer's amount.
    Reply(recorder->callbacks->Count() - 1, 1, "{\"error\":false,\"data\":50}");
    // The premium count takes the balance of the reply, while the soft currency grows by the
    // offer's amount from 1234 to 1484.
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefPremiumCurrency)), 50);
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefCommonCurrency)), 1234 + 250);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(SoundCount(names::PurchaseSoundName) - sounds, 1);
    // The fresh dialog: an active copy of the popup prefab with its texts and its OK, one unit in front of the card.
    std::vector<game::ConfirmDialog*> shown;
    auto* dialogs = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        TavixEngine::Object::FindObjectsOfType(game::TypeOf<game::ConfirmDialog>()));
    for (ravlex::Object* object : *dialogs)
    {
        auto* dialog = static_cast<game::ConfirmDialog*>(object);
        // The prefab was activated above and has a dialog component as well, so the search can
        // return it too. The title tells the new copy from it.
        if (static_cast<TavixEngine::GameObject*>(dialog->GetGameObject())->get_activeInHierarchy() &&
            TextOf(dialog->titleText) == names::PurchaseDoneTitle)
            shown.push_back(dialog);
    }
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(TextOf(shown[0]->messageText), names::OfferBoughtText);
    // Measured against the card, so the dialog lies in front of it wherever the list stands.
    EXPECT_FLOAT_EQ(At(shown[0]).z, At(card).z - 1);
    EXPECT_FLOAT_EQ(At(card).z, 12 - 2);
    EXPECT_NE(shown[0]->GetGameObject(), popupPrefab);
    EXPECT_TRUE(shown[0]->okButton->get_activeSelf());
    EXPECT_FALSE(shown[0]->cancelButton->get_activeSelf());
}

TEST_F(WalletTest, AFailedPurchaseShowsTheSharedPopupWhichHidesAfterOk)
{
    ListItems(Document({SoftOffer(names::OfferName2, 250, 6)}));
    ListParts parts = NewList("Page", nullptr, {0, 40, 12});
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    RunFrame();
    OfferCard* card = Cards(parts).at(0);
    card->OnRelease();
    // Status 0 with an empty body stands for a request that failed without any answer to read.
    Reply(recorder->callbacks->Count() - 1, 0, "");
    // Nothing is granted on a failure.
    EXPECT_EQ(Prefs()->GetInt(T(names::kPrefCommonCurrency)), 1234);
    // The message appears in the popup the online manager keeps, not in a new copy as after a
    // successful purchase.
    game::ConfirmDialog* popup = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->GetPopup();
    ASSERT_TRUE(TavixEngine::Alive(popup));
    auto* popupObject = static_cast<TavixEngine::GameObject*>(popup->GetGameObject());
    EXPECT_TRUE(popupObject->get_activeSelf());
    EXPECT_EQ(TextOf(popup->titleText), names::ErrorTitleText);
    EXPECT_EQ(TextOf(popup->messageText), names::kPopupDefaultText);
    EXPECT_FALSE(popup->destroyOnClose);
    popup->OnOk();
    // The queue runs before the check, so a destroy requested by OnOk would show. The popup must
    // live on, since the manager hands out the same one again.
    RunDelayedDestroys();
    ASSERT_TRUE(TavixEngine::Alive(popup));
    EXPECT_FALSE(popupObject->get_activeSelf());
}

TEST_F(WalletTest, ParseCountReadsADecimalInt32AndZeroOtherwise)
{
    // 2147483647 is the largest value accepted. One more gives 0, neither wrapped round nor held
    // at the limit, just like text that is no number.
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"42", 42}, {"-7", -7}, {"2147483647", INT_MAX}, {"2147483648", 0}, {"abc", 0}, {"", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(OfferCard::ParseCount(T(c.text)), c.value) << c.text;
    // Null counts as 0 too, which matters for offers whose entry lacks a price.
    EXPECT_EQ(OfferCard::ParseCount(nullptr), 0);
}

// --- Bad items documents ---

TEST_F(WalletTest, OffersWithMissingOrBadMembersStillGetCardsWithNeutralValues)
{
    // The offer type alone is enough for an entry to get a card, so each broken entry starts with
    // it.
    const std::string type = std::string("\"") + names::OfferTypeField + "\":\"" + names::SoftOfferTypeText + "\"";
    ListItems(Document({
        {"bare", type},
        {"bad_price", type + ",\"" + names::ItemNameField + "\":\"" + names::OfferName6 + "\",\"" + names::kItemPrice +
                          "\":\"cheap\",\"" + names::OfferCountField + "\":\"many\""},
        {"huge", type + ",\"" + names::OfferCountField + "\":99999999999,\"" + names::kItemPrice + "\":0"},
        {"array", "\"x\":[1,2]"},
    }));
    ListParts parts = NewList("Page", nullptr, {0, 0, 0});
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    const std::vector<OfferCard*> cards = Cards(parts);
    // Three cards for four entries: the last has no offer type and is passed over without
    // disturbing the others.
    ASSERT_EQ(cards.size(), 3u);
    EXPECT_EQ(Name(cards[0]->itemName), "<none>");
    EXPECT_EQ(Name(cards[0]->priceText), "<none>");
    EXPECT_EQ(TextOf(cards[0]->amountText), "0");
    // The price keeps the text of the document even if it is no number.
    EXPECT_EQ(Name(cards[1]->priceText), "cheap");
    EXPECT_EQ(TextOf(cards[1]->amountText), "0");
    // 99999999999 does not fit into 32 bits and therefore shows as 0.
    EXPECT_EQ(TextOf(cards[2]->amountText), "0");
    EXPECT_EQ(Name(cards[2]->priceText), "0");
}

TEST_F(WalletTest, ADocumentOfATextOrANumberListsNothing)
{
    // A text, a number, an empty document and one that breaks off after its first brace. Each must
    // come through the reload and the listing without raising.
    for (const char* text : {"\"offers\"", "42", "", "{"})
    {
        SCOPED_TRACE(text);
        ListItems(text);
        ListParts parts = NewList("Page", nullptr, {0, 0, 0});
        parts.list->ShowOffers(T(names::kPrefCommonCurrency));
        EXPECT_TRUE(Cards(parts).empty());
        // The soft kind sizes the area even with no cards: 480 + 49.5 = 529.5, unlike the premium
        // kind, which gives 0.
        EXPECT_FLOAT_EQ(Area(parts.list)->GetContentLength(), ScreenWidth() * 0.5f + 49.5f);
        TavixEngine::Object::Destroy(parts.page, 0);
        RunDelayedDestroys();
    }
}

TEST_F(WalletTest, TenThousandOffersGiveTenThousandCardsAndTheFormulasLength)
{
    constexpr int kOffers = 10000;
    std::vector<OfferEntry> entries;
    // Each name and count carries the entry's number, so the last card tells whether the order
    // held to the end.
    for (int i = 0; i < kOffers; ++i)
        entries.push_back(SoftOffer("bulk_" + std::to_string(i), i, 1));
    ListItems(Document(entries));
    ListParts parts = NewList("Page", nullptr, {0, 0, 0});
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    const std::vector<OfferCard*> cards = Cards(parts);
    ASSERT_EQ(cards.size(), static_cast<size_t>(kOffers));
    // (w - 99 n) / 2 + 49.5 + 99 n, in floats as the list adds them.
    float expected = (ScreenWidth() - 99.0f * kOffers) * 0.5f + 49.5f;
    // The additions are repeated one by one because each rounds in float. Multiplying 99 by 10000
    // could give a slightly different sum from the list's own.
    for (int i = 0; i < kOffers; ++i)
        expected += 99.0f;
    EXPECT_FLOAT_EQ(Area(parts.list)->GetContentLength(), expected);
    // Guards the loop above with the closed form: 480 + 495000 + 49.5 = 495529.5. The sum may
    // stray from it by at most 1.
    EXPECT_NEAR(expected, ScreenWidth() * 0.5f + 49.5f * kOffers + 49.5f, 1.0f);
    // The last card stands at 35 + 105 * 9999 = 1049930.
    EXPECT_FLOAT_EQ(At(cards.back()).x, 35 + 105.0f * (kOffers - 1));
    EXPECT_EQ(Name(cards.back()->itemName), "bulk_9999");
}

TEST_F(WalletTest, AReleaseOnACardWhoseListRootHasNoProbeRaisesTheNullReference)
{
    ListItems(Document({SoftOffer(names::OfferName1, 100, 5)}));
    ListParts parts = NewList("Page", nullptr, {0, 0, 0});
    parts.list->ShowOffers(T(names::kPrefCommonCurrency));
    // Only the probe component goes; the content object stays. The card still finds its list root
    // in the next frame, but no probe on it.
    TavixEngine::Object::DestroyImmediate(parts.probe, false);
    RunFrame();
    OfferCard* card = Cards(parts).at(0);
    g_sent.clear();
    // The release raises at the missing probe before it comes to the purchase, which is why no
    // balance request is found below.
    EXPECT_EQ(RaisedKind([&] { card->OnRelease(); }), "null");
    EXPECT_EQ(RaisedKind([&] { card->OnPress(); }), "null");
    EXPECT_TRUE(BalanceRequests().empty());
}

} // namespace wallet_test
