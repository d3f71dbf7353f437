// The menus' shared overlays on the engine's game objects in the player loop: the info popup's pages and depth, its
// held and released animation, its one destroy half a second after a close (a second close inside that time
// included) and its profile address with the stored name encoded as one component; the loading overlay's one clone
// under the services' kept root, shown and hidden, and a missing or wrong resource named in the log; the UI camera
// binder handing the active camera to the UI managers below it from both of its start-up messages.
#include "tests/services/FrameFixture.h"
#include "tests/services/LegacyAnimationScene.h"

#include "game/fight/SharedOverlays.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dUIManager.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Camera.h"

#include "scripting/TextAsset.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace {

namespace names = game::names;

std::vector<std::string> g_opened;

class SharedOverlaysTest : public LegacyAnimationScene<FrameServicesTest>
{
protected:
    void SetUp() override
    {
        LegacyAnimationScene<FrameServicesTest>::SetUp();
        game::sp2dUIManager::s_current = nullptr;
        g_opened.clear();
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        hooks.openURL = [](const std::string& url) {
            g_opened.push_back(url);
            return true;
        };
        SetApplicationScriptHooks(hooks);
        ListText(std::string(names::kConfigFolder) + "/" + names::kConfigDefaultPrefs, "{}");
        ListText(std::string(names::kConfigFolder) + "/" + names::kConfigRankTable, "[]");
        game::GameServices::Instance()->Initialize();
    }
    void TearDown() override
    {
        ApplicationScriptHooks hooks = GetApplicationScriptHooks();
        hooks.openURL = nullptr;
        SetApplicationScriptHooks(hooks);
        game::sp2dUIManager::s_current = nullptr;
        LegacyAnimationScene<FrameServicesTest>::TearDown();
    }

    void ListText(const std::string& path, const std::string& text)
    {
        auto* asset = Create<::TextAsset>(ClassIDs::TextAsset);
        asset->SetScriptTextDefault(text);
        ListResource(*resources, path, asset->GetInstanceID());
    }

    // The popup at (30, -40, 7) with its twelve inactive pages and an animation of one clip.
    game::InfoPopup* NewPopup()
    {
        popupObject = ScriptObject("InfoPopup");
        TransformOf(popupObject)->SetPosition({30, -40, 7});
        animation = AddAnimation(popupObject, {MakeClip(kClipName, 1.0f)});
        auto* popup = AddScriptOf<game::InfoPopup>(popupObject);
        TavixEngine::GameObject** slots[] = {&popup->page0, &popup->page1, &popup->page2,  &popup->page3,
                                             &popup->page4, &popup->page5, &popup->page6,  &popup->page7,
                                             &popup->page8, &popup->page9, &popup->page10, &popup->page11};
        pages.clear();
        for (int32_t i = 0; i < 12; ++i)
        {
            *slots[i] = ScriptObject(("Page" + std::to_string(i)).c_str(), popupObject, false);
            pages.push_back(*slots[i]);
        }
        RunFrame();  // its start-up
        return popup;
    }
    float ClipSpeed() { return animation->GetState(ravlex::StringNew(kClipName))->get_speed(); }
    static int Clicks(const LogCapture& log)
    {
        return log.Count(std::string(names::SoundObjectPrefix) + names::ClickSoundName + names::SoundMissSuffix);
    }

    static constexpr const char* kClipName = "InfoPopupClose";
    TavixEngine::GameObject* popupObject = nullptr;
    TavixEngine::Animation* animation = nullptr;
    std::vector<TavixEngine::GameObject*> pages;
};

TEST_F(SharedOverlaysTest, ThePopupHoldsItsAnimationFromItsStart)
{
    NewPopup();
    EXPECT_FLOAT_EQ(ClipSpeed(), 0.0f);
}

TEST_F(SharedOverlaysTest, ShowPageMovesThePopupToTheDepthAndActivatesThatPageOnly)
{
    struct Case {
        int32_t page;
        float depth;
        int32_t shown;  // -1 for none
    };
    const Case cases[] = {{3, 2.0f, 3}, {12, 2.0f, -1}, {5, 1.0f, 5}, {0, -3.5f, 0},
                          {11, 2.0f, 11}, {-1, 1.0f, -1}, {INT_MIN, 4.0f, -1}, {INT_MAX, 2.0f, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        game::InfoPopup* popup = NewPopup();
        popup->ShowPage(c.page, c.depth);
        const TavixEngine::Vector3 at = TransformOf(popupObject)->GetPosition();
        EXPECT_FLOAT_EQ(at.x, 30);
        EXPECT_FLOAT_EQ(at.y, -40);
        EXPECT_FLOAT_EQ(at.z, c.depth);
        for (int32_t i = 0; i < 12; ++i)
            EXPECT_EQ(pages[i]->get_activeSelf(), i == c.shown) << "page " << i;
        TavixEngine::Object::DestroyWithoutDelay(popupObject);
        RunFrame();
    }
}

TEST_F(SharedOverlaysTest, CloseClicksRunsTheAnimationOnAndDestroysThePopupOnceHalfASecondLater)
{
    game::InfoPopup* popup = NewPopup();
    LogCapture log;
    popup->Close();
    EXPECT_EQ(Clicks(log), 1) << log.All();
    EXPECT_FLOAT_EQ(ClipSpeed(), 1.0f);
    EXPECT_TRUE(popup->IsInvoking(ravlex::StringNew(names::InfoPopupDestroyMethod)));
    // A second close 4 frames (0.125 s) later schedules a second destroy.
    RunFrames(4);
    popup->Close();
    EXPECT_EQ(Clicks(log), 2);
    // Frames are 1/32 s: 15 frames after the first close are 0.47 s, 17 are 0.53 s.
    RunFrames(11);
    EXPECT_TRUE(TavixEngine::Alive(popupObject)) << "0.47 s after the first close";
    RunFrames(2);
    EXPECT_FALSE(TavixEngine::Alive(popupObject)) << "0.53 s after the first close";
    // The second destroy's time passes with nothing left to destroy and nothing reported.
    log.Clear();
    RunFrames(8);
    EXPECT_EQ(log.Count("rror"), 0) << log.All();
    EXPECT_EQ(log.Count("xception"), 0) << log.All();
}

TEST_F(SharedOverlaysTest, APopupWithoutAnAnimationStartsAndStillCloses)
{
    TavixEngine::GameObject* bare = ScriptObject("BareInfoPopup");
    LogCapture log;
    auto* popup = AddScriptOf<game::InfoPopup>(bare);
    RunFrame();  // its start-up
    popup->Close();
    RunFrames(17);
    EXPECT_FALSE(TavixEngine::Alive(bare));
    EXPECT_EQ(log.Count("xception"), 0) << log.All();
}

TEST_F(SharedOverlaysTest, TheProfilePageIsTheSettingsAddressFollowedByTheEncodedName)
{
    struct Case {
        const char* what;
        const char* name;
        const char* setting;  // the address setting, null for none
        std::string opened;
    };
    const std::string prefix = names::ProfileUrlPrefixDefault;
    const Case cases[] = {
        // 'í' is U+00ED, C3 AD in UTF-8; a space and a slash are escaped, not turned into '+' or a path step.
        {"a space, a slash and a letter outside ASCII", "Ana María/ x", nullptr, prefix + "Ana%20Mar%C3%ADa%2F%20x"},
        {"letters, digits and the unreserved marks stay", "tvx-0a_1.b~2", nullptr, prefix + "tvx-0a_1.b~2"},
        {"a query and a fragment stay inside the name", "a?b=c#d&e%", nullptr, prefix + "a%3Fb%3Dc%23d%26e%25"},
        {"the setting's address", "Bo", "http://127.0.0.1:8123/p/", "http://127.0.0.1:8123/p/Bo"},
    };
    game::InfoPopup* popup = NewPopup();
    game::PrefsStore* store = game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.setting != nullptr)
            services_test::g_prefs[names::ProfileUrlPrefix] = c.setting;
        store->SetValue(ravlex::StringNew(names::PlayerNameKey), ravlex::StringNew(c.name));
        g_opened.clear();
        LogCapture log;
        popup->OpenProfilePage();
        EXPECT_EQ(g_opened, std::vector<std::string>{c.opened});
        EXPECT_EQ(log.Count(names::ProfileLinkLogText), 1) << log.All();
        EXPECT_EQ(Clicks(log), 1);
    }
    EXPECT_TRUE(TavixEngine::Alive(popupObject)) << "the link leaves the popup open";
}

TEST_F(SharedOverlaysTest, TheLoadingOverlayIsOneCloneUnderTheServicesKeptRoot)
{
    TavixEngine::GameObject* prefab = ScriptObject("LoadingOverlay");
    ScriptObject("Spinner", prefab);
    Store(names::LoadingOverlayResource, prefab);
    game::GameServices* services = game::GameServices::Instance();
    LogCapture log;
    auto* manager = services->GetOrCreateManager<game::LoadingOverlay>();
    ASSERT_TRUE(TavixEngine::Alive(manager));
    TavixEngine::GameObject* overlay = manager->overlay;
    ASSERT_TRUE(TavixEngine::Alive(overlay));
    EXPECT_NE(overlay, prefab);
    EXPECT_EQ(TransformOf(overlay)->GetParent(), manager->GetTransform());
    EXPECT_EQ(TransformOf(game::AsClass<TavixEngine::GameObject>(manager->GetGameObject()))->GetParent(),
              TransformOf(services->GetRoot()));
    EXPECT_TRUE(Kept(services->GetRoot())) << "the root outlives scene loads, and the overlay with it";
    EXPECT_TRUE(TavixEngine::Alive(TransformOf(overlay)->Find(ravlex::StringNew("Spinner"))));

    manager->Hide();
    EXPECT_FALSE(overlay->get_activeSelf());
    manager->Show();
    EXPECT_TRUE(overlay->get_activeSelf());
    manager->Hide();
    EXPECT_FALSE(overlay->get_activeSelf());

    // A second screen asking gets the same manager and the same single overlay.
    EXPECT_EQ(services->GetOrCreateManager<game::LoadingOverlay>(), manager);
    EXPECT_EQ(TransformOf(game::AsClass<TavixEngine::GameObject>(manager->GetGameObject()))->get_childCount(), 1);
    EXPECT_EQ(log.Count(names::LoadingOverlayMissingLogPrefix), 0) << log.All();
}

TEST_F(SharedOverlaysTest, AMissingOrWrongOverlayResourceIsNamedAndShowAndHideChangeNothing)
{
    struct Case {
        const char* what;
        bool listText;
    };
    const Case cases[] = {{"missing", false}, {"a text asset", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.listText)
            ListText(names::LoadingOverlayResource, "not an overlay");
        TavixEngine::GameObject* holder = ScriptObject("Holder");
        LogCapture log;
        auto* manager = AddScriptOf<game::LoadingOverlay>(holder);
        EXPECT_EQ(log.Count(std::string(names::LoadingOverlayMissingLogPrefix) + names::LoadingOverlayResource), 1)
            << log.All();
        EXPECT_EQ(manager->overlay, nullptr);
        EXPECT_EQ(TransformOf(holder)->get_childCount(), 0) << "no clone kept";
        EXPECT_EQ(RaisedKind([&] { manager->Show(); }), "none");
        EXPECT_EQ(RaisedKind([&] { manager->Hide(); }), "none");
        TavixEngine::Object::DestroyWithoutDelay(holder);
        RunFrame();
    }
}

TEST_F(SharedOverlaysTest, TheBinderGivesTheActiveCameraToTheUiManagersBelowItFromAwakeAndStart)
{
    TavixEngine::Camera* camera = NewEngineCamera(names::UiCameraName);
    ASSERT_EQ(game::SceneLoader::FindActiveCamera(), camera);
    // A scene keeps one live UI manager (a second one removes itself), here two levels down; the one of an inactive
    // child stays asleep.
    TavixEngine::GameObject* holder = ScriptObject("Screen", nullptr, false);
    TavixEngine::GameObject* child = ScriptObject("Panel", holder);
    auto* manager = AddScriptOf<game::sp2dUIManager>(ScriptObject("Buttons", child));
    auto* asleepManager = AddScriptOf<game::sp2dUIManager>(ScriptObject("Asleep", holder, false));
    AddScriptOf<game::UICameraBinder>(holder);

    holder->SetActive(true);  // Awake binds at once
    EXPECT_EQ(manager->pickCamera, camera);
    EXPECT_EQ(asleepManager->pickCamera, nullptr) << "an inactive child is not below it";

    manager->pickCamera = nullptr;
    RunFrame();  // Start binds again
    EXPECT_EQ(manager->pickCamera, camera);
    EXPECT_EQ(asleepManager->pickCamera, nullptr);
}

TEST_F(SharedOverlaysTest, WithoutTheServicesSceneLoaderTheBinderRaisesAndBindsNothing)
{
    NewEngineCamera(names::UiCameraName);
    TavixEngine::GameObject* holder = ScriptObject("Screen", nullptr, false);
    auto* manager = AddScriptOf<game::sp2dUIManager>(ScriptObject("Buttons", holder));
    auto* binder = AddScriptOf<game::UICameraBinder>(holder);
    // A services object that never started: no scene loader.
    game::GameServices::s_instance = nullptr;
    EXPECT_EQ(RaisedKind([&] { binder->Bind(); }), "null");
    EXPECT_EQ(manager->pickCamera, nullptr);
}

} // namespace
