// The currency header on code-built objects in the player loop: the padded balances, the premium balance from the
// preferences or the catalogue's cache, the gained amounts, the wallet button's depth and its refusals, the buy
// button switched, and the purchase event heard only while the widget lives.
#include "tests/menus/AccountFlowFixture.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/HeaderWidget.h"
#include "game/services/EventHub.h"
#include "game/services/ItemCatalog.h"
#include "game/services/SessionStore.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"

#include "kits/ravlex/Boxing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using account_flow_test::g_loads;
using game::HeaderWidget;
namespace names = game::names;

// Gives the expected text of a padded number without calling HeaderWidget::PadLeft, so the tests
// compare two separate results. Pads go in front, and only while the text is shorter than the
// width: "123456789" at width 8 comes back unchanged, and an empty string becomes nothing but
// pads. The loop ends only because kPadText is not empty.
std::string Padded(const std::string& digits, size_t width)
{
    std::string text = digits;
    while (text.size() < width)
        text = names::kPadText + text;
    return text;
}

class HeaderWidgetTest : public AccountFlowTest
{
protected:
    void SetUp() override
    {
        // The cleanup has to precede the test body: a handler left on the purchase event by
        // another test would keep that name in the hub's table, and the check that the name leaves
        // with the widget would fail.
        AccountFlowTest::SetUp();
        RecordedManager();
        // The hub's table is the process's: the names an earlier test's objects left go.
        game::EventHub::Cleanup();
    }

    // The prefab's shape: the widget with its anchor, two balance texts, the buy button child and the two amount
    // objects found by name, each with its text mesh.
    HeaderWidget* NewHeader(float z = 0)
    {
        // Each call overwrites the fixture's pointers, so they refer to the last header built. A
        // test that builds several has to destroy the former root before calling again.
        root = ScriptObject(names::HeaderWidgetRootName);
        TransformOf(root)->SetPosition({280, 290, z});
        AddScriptOf<game::sp2dCameraAnchor>(root);
        soft = TextChild("SoftText", root);
        premium = TextChild("PremiumText", root);
        buy = ScriptObject(names::HeaderBuyButtonChild, root);
        buyButton = AddScriptOf<game::sp2dButton>(buy);
        first = TextChild(names::HeaderFirstAmountName, root);
        second = TextChild(names::HeaderSecondAmountName, root);
        // The widget is added after its children, because it finds the two amount objects by name
        // and hides them as soon as it is added. The balance texts are not looked up; they are
        // assigned by hand below and must be set before a Setup draws into them.
        auto* header = AddScriptOf<HeaderWidget>(root);
        header->softText = soft;
        header->premiumText = premium;
        return header;
    }
    // Writes the preference and nothing else: the texts on screen keep their old value until a
    // setup, a refresh or the purchase event redraws them.
    void SetPref(const char* key, int32_t value) { Prefs()->SetValue(T(key), ravlex::BoxValue(value)); }
    game::SessionStore* Session()
    {
        return game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
    }
    bool PopupShown()
    {
        // The manager keeps its popup between uses, so a popup that exists may still be hidden.
        // One that is not alive counts as not shown, and the short circuit keeps GetGameObject
        // from being called on it.
        game::ConfirmDialog* popup = game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->popup;
        return TavixEngine::Alive(popup) &&
               static_cast<TavixEngine::GameObject*>(popup->GetGameObject())->get_activeSelf();
    }

    TavixEngine::GameObject* root = nullptr;
    TavixEngine::GameObject* soft = nullptr;
    TavixEngine::GameObject* premium = nullptr;
    TavixEngine::GameObject* buy = nullptr;
    // The component on the buy object. Setup switches the whole object active or inactive, while
    // SetBuyButtonEnabled switches only this component.
    game::sp2dButton* buyButton = nullptr;
    TavixEngine::GameObject* first = nullptr;
    TavixEngine::GameObject* second = nullptr;
};

TEST_F(HeaderWidgetTest, AwakeHidesTheAmountsAndSetupPlacesTheAnchorAndPadsTheBalances)
{
    struct Case {
        int32_t softBalance;
        int32_t premiumBalance;
        std::string softText;
        std::string premiumText;
    };
    const Case cases[] = {
        {1234, 56, Padded("1234", 8), Padded("56", 4)},
        // Longer than the width: shown whole.
        {123456789, 98765, "123456789", "98765"},
        {0, 7, Padded("0", 8), Padded("7", 4)},
    };
    HeaderWidget* header = NewHeader();
    EXPECT_FALSE(first->get_activeSelf());
    EXPECT_FALSE(second->get_activeSelf());
    EXPECT_EQ(header->firstAmount, first);
    EXPECT_EQ(header->secondAmount, second);
    // One header serves all the cases, so each setup must replace the text of the one before. The
    // last case goes from nine digits back to a padded "0": a zero balance is still shown, unlike
    // a zero gained amount.
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.softText);
        SetPref(names::kPrefCommonCurrency, c.softBalance);
        SetPref(names::kPrefPremiumCurrency, c.premiumBalance);
        // False reads the premium balance from the preferences and leaves the buy button showing;
        // the two numbers become the anchor's x and y offset.
        header->Setup(false, 29, -32);
        EXPECT_EQ(TextOf(soft), c.softText);
        EXPECT_EQ(TextOf(premium), c.premiumText);
    }
    auto* anchor = game::AsClass<game::sp2dCameraAnchor>(root->GetComponent(game::TypeOf<game::sp2dCameraAnchor>()));
    EXPECT_EQ(anchor->offset.x, 29);
    EXPECT_EQ(anchor->offset.y, -32);
    EXPECT_TRUE(buy->get_activeSelf());
    EXPECT_FALSE(header->useCatalogBalance);
}

TEST_F(HeaderWidgetTest, ThePremiumBalanceComesFromTheCatalogueCacheOnlyAfterACatalogueSetup)
{
    HeaderWidget* header = NewHeader();
    SetPref(names::kPrefPremiumCurrency, 31);
    // The 31 is stored before this call so that the catalogue's cache can hold it when the text is
    // drawn. The same setup hides the buy button.
    header->Setup(true, 4, -5);
    EXPECT_TRUE(header->useCatalogBalance);
    EXPECT_FALSE(buy->get_activeSelf());
    EXPECT_EQ(TextOf(premium), Padded("31", 4));
    // The preferences change without a reload of the cache: the catalogue's value stays on screen.
    SetPref(names::kPrefPremiumCurrency, 8);
    header->RefreshTexts();
    EXPECT_EQ(TextOf(premium), Padded("31", 4));
    // The source is chosen anew by each setup: after false the text takes the 8 that the refresh
    // above did not show.
    header->Setup(false, 4, -5);
    EXPECT_EQ(TextOf(premium), Padded("8", 4));
}

TEST_F(HeaderWidgetTest, TheGainedAmountsShowPrefixedAndPaddedOrHideAtZeroAndBelow)
{
    struct Case {
        int32_t firstValue;
        int32_t secondValue;
        bool firstShown;
        bool secondShown;
        std::string firstText;   // when shown
        std::string secondText;  // when shown
    };
    const std::string plus = names::AmountPrefixText;
    // The first amount is padded to 2 and the second to 4, with the prefix outside the width: 7
    // gives the prefix and then "7" padded to 2, while 123 is already too long and follows the
    // prefix whole.
    const Case cases[] = {
        {0, 5, false, true, "", plus + Padded("5", 4)},
        {7, -1, true, false, plus + Padded("7", 2), ""},
        {123, 45678, true, true, plus + "123", plus + "45678"},
    };
    HeaderWidget* header = NewHeader();
    SetPref(names::kPrefCommonCurrency, 42);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.firstValue);
        // The 999 must not reach the common balance, which is still drawn from the preference as
        // 42.
        header->SetupWithAmounts(c.firstValue, c.secondValue, 999, 10, -20);
        EXPECT_EQ(first->get_activeSelf(), c.firstShown);
        EXPECT_EQ(second->get_activeSelf(), c.secondShown);
        if (c.firstShown)
        {
            EXPECT_EQ(TextOf(first), c.firstText);
        }
        if (c.secondShown)
        {
            EXPECT_EQ(TextOf(second), c.secondText);
        }
        EXPECT_EQ(TextOf(soft), Padded("42", 8));
    }
    auto* anchor = game::AsClass<game::sp2dCameraAnchor>(root->GetComponent(game::TypeOf<game::sp2dCameraAnchor>()));
    EXPECT_EQ(anchor->offset.x, 10);
    EXPECT_EQ(anchor->offset.y, -20);
}

TEST_F(HeaderWidgetTest, TheWalletOpensAtItsDepthOnlyWithTheNetworkAndABooleanTrueStoreFlag)
{
    // The busy overlay the loading manager copies, so its showing can be seen.
    TavixEngine::GameObject* overlaySource = ScriptObject("LoadingOverlaySource", nullptr, false);
    Store(names::LoadingOverlayResource, overlaySource);
    // Text stores the string "true", which must be refused like a missing flag: only a boxed
    // boolean true opens the wallet.
    enum class Flag { Absent, False, True, Text };
    struct Case {
        const char* name;
        bool reachable;
        Flag flag;
        float z;
        bool opens;
        float depth;  // z - 60 behind the screen, else 0
        float parentZ = 0;  // of the widget's parent, none at 0
    };
    // A negative z is lowered by 60, so -10 gives -70; 0 and 25 both give 0. Under a parent at
    // -100, a widget at 20 has a world z of -80 and still gives 0, and one at -10 gives -70, not
    // -170.
    const Case cases[] = {
        {"behind the screen", true, Flag::True, -10, true, -10 - 60.0f},
        {"on the screen", true, Flag::True, 0, true, 0},
        {"in front", true, Flag::True, 25, true, 0},
        // Under a camera far behind: the widget's own depth among its parent's objects decides.
        {"20 in front of a camera at -100", true, Flag::True, 20, true, 0, -100},
        {"10 behind a camera at -100", true, Flag::True, -10, true, -10 - 60.0f, -100},
        {"unreachable", false, Flag::True, -10, false, 0},
        {"store flag false", true, Flag::False, -10, false, 0},
        {"store flag absent", true, Flag::Absent, -10, false, 0},
        {"store flag of another type", true, Flag::Text, -10, false, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The managers outlive each pass, so the recorded loads, the popup and the store flag are
        // put back first; otherwise a refusal could be judged by what the previous case left.
        g_loads.clear();
        game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>()->HidePopup();
        game::SessionStore* session = Session();
        ravlex::String* key = T(names::StoreReadyFlagKey);
        if (session->Contains(key))
            session->Remove(key);
        if (c.flag == Flag::True || c.flag == Flag::False)
            session->Add(key, ravlex::BoxValue(c.flag == Flag::True));
        else if (c.flag == Flag::Text)
            session->Add(key, T("true"));
        Reachable(c.reachable);
        HeaderWidget* header = NewHeader(c.z);
        TavixEngine::GameObject* parent = nullptr;
        if (c.parentZ != 0)
        {
            parent = ScriptObject("HeaderParent");
            TransformOf(parent)->SetPosition({0, 0, c.parentZ});
            // False keeps the widget's local position, so its world z becomes the sum of both. The
            // assertion below makes sure the two depths really differ before the wallet is opened.
            TransformOf(root)->SetParent(TransformOf(parent), false);
            ASSERT_FLOAT_EQ(TransformOf(root)->GetPosition().z, c.parentZ + c.z);
        }
        game::SceneLoader* loader = game::GameServices::Instance()->GetSceneLoader();
        // A value no case expects: a refusal must leave it alone, and an opening at depth 0 must
        // be seen to write the 0.
        loader->sceneDepth = 12345;
        header->OpenWallet();
        auto* loading = game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>();
        if (c.opens)
        {
            ASSERT_EQ(g_loads.size(), 1u);
            EXPECT_EQ(g_loads[0], std::string(names::WalletScreenName) + " (additive)");
            EXPECT_EQ(loader->sceneDepth, c.depth);
            EXPECT_TRUE(loading->overlay->get_activeSelf());
            EXPECT_FALSE(PopupShown());
        }
        else
        {
            EXPECT_TRUE(g_loads.empty());
            EXPECT_EQ(loader->sceneDepth, 12345);
            EXPECT_FALSE(loading->overlay->get_activeSelf());
            EXPECT_TRUE(PopupShown());
        }
        // The overlay is hidden again because a following refusal expects it inactive. Destroying
        // the parent takes the widget with it, and the delayed destroys run now so that the next
        // header does not share the scene with this one.
        loading->Hide();
        TavixEngine::Object::Destroy(parent != nullptr ? parent : root, 0);
        RunDelayedDestroys();
    }
}

TEST_F(HeaderWidgetTest, TheBuyButtonIsSwitchedAndThePadIsTheFormattersPad)
{
    HeaderWidget* header = NewHeader();
    header->SetBuyButtonEnabled(false);
    EXPECT_FALSE(buyButton->get_enabled());
    header->SetBuyButtonEnabled(true);
    EXPECT_TRUE(buyButton->get_enabled());
    // Covers the empty text, one below the width, one exactly at it, which gets no pad, and one
    // past it, which is not cut.
    for (const char* text : {"", "12", "12345678", "123456789"})
        EXPECT_EQ(ravlex::StringToUtf8(HeaderWidget::PadLeft(T(text), 8)), Padded(text, 8));
}

TEST_F(HeaderWidgetTest, BindAnchorCameraGivesTheAnchorTheScenesToolkitCamera)
{
    TavixEngine::GameObject* cameraObject = ScriptObject("ToolkitCamera");
    auto* camera = AddScriptOf<game::sp2dCamera>(cameraObject);
    HeaderWidget* header = NewHeader();
    // The camera is never handed over: the call has to find it in the scene, so the camera object
    // must exist by then. The anchor returned is the one on the header's own object.
    game::sp2dCameraAnchor* anchor = HeaderWidget::BindAnchorCamera(header);
    ASSERT_NE(anchor, nullptr);
    EXPECT_EQ(anchor->GetGameObject(), root);
    EXPECT_EQ(anchor->toolkitCamera, camera);
}

TEST_F(HeaderWidgetTest, APurchaseRedrawsBothTextsUntilTheWidgetIsDestroyed)
{
    HeaderWidget* header = NewHeader();
    SetPref(names::kPrefCommonCurrency, 10);
    SetPref(names::kPrefPremiumCurrency, 2);
    header->Setup(false, 0, 0);
    SetPref(names::kPrefCommonCurrency, 1500);
    SetPref(names::kPrefPremiumCurrency, 61);
    // Nothing is called on the header after the preferences change, so the new texts can only come
    // from its handler for this event.
    game::EventHub::Raise(T(names::PurchaseMadeEvent));
    EXPECT_EQ(TextOf(soft), Padded("1500", 8));
    EXPECT_EQ(TextOf(premium), Padded("61", 4));

    TavixEngine::Object::Destroy(root, 0);
    // The handler is removed when the object is really destroyed, so the delayed destroys must run
    // before the table is checked.
    RunDelayedDestroys();
    // The widget was the event's only handler: the name leaves the table and a raise reaches nothing.
    EXPECT_FALSE(game::EventHub::Table()->ContainsKey(T(names::PurchaseMadeEvent)));
    game::EventHub::Raise(T(names::PurchaseMadeEvent));
}

TEST_F(HeaderWidgetTest, ADestroyAfterTheLoadsCleanupRemovesNothingAndRaisesNothing)
{
    NewHeader();
    // A scene load forgets every name that is not permanent before the old scene's objects go.
    game::EventHub::Cleanup();
    // Capturing starts after the cleanup, so it covers just the destroy, in which the widget gives
    // up a handler whose name is already gone. The Alive check shows that the destroy did take
    // place.
    LogCapture log;
    TavixEngine::Object::Destroy(root, 0);
    RunDelayedDestroys();
    EXPECT_FALSE(TavixEngine::Alive(root));
    EXPECT_FALSE(log.Contains("EventHubListenerError"));
}

} // namespace
