// MenuScreen: the shared state and operations, the start-up, the badges, the result record and the buttons.
#include "game/menus/MenuScreen.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/HeaderWidget.h"
#include "game/menus/ProfilePanel.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/sdk/PelladromeScriptApi.h"
#include "game/services/AchievementReporter.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/BackendTransport.h"
#include "game/services/ContentUpdater.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/ObjectHelpers.h"
#include "game/services/ObjectPool.h"
#include "game/services/OnlineManager.h"
#include "game/services/PelladromeBootstrap.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/services/SessionStore.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dUIItem.h"
#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/SystemMath.h"

#include <algorithm>

namespace game {

namespace menu_screen_parts {

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

GameServices* Services()
{
    return GameServices::Instance();
}

// Like the other manager helpers here, it asks the services at each call and keeps no pointer of
// its own.
SessionStore* Sessions()
{
    return Services()->GetOrCreateManager<SessionStore>();
}

PrefsStore* Prefs()
{
    return Services()->GetOrCreateManager<PrefsStore>();
}

OnlineManager* Online()
{
    return Services()->GetOrCreateManager<OnlineManager>();
}

ContentUpdater* Updater()
{
    return Services()->GetOrCreateManager<ContentUpdater>();
}

void PlayClick()
{
    Services()->GetSoundPlayer()->PlaySound(Text(names::ClickSoundName), false, 1.0f, 1.0f);
}

void LoadLevel(const char* name)
{
    TavixEngine::Application::LoadLevelByName(Text(name));
}

void ShowLoadingOverlay()
{
    Services()->GetOrCreateManager<LoadingOverlay>()->Show();
}

// A part of the menu by name: a child of the menu's UI camera object, found while inactive too, so the layout can
// keep what it shows later switched off; else any active object of that name.
TavixEngine::GameObject* FindObject(const char* name)
{
    TavixEngine::GameObject* menu = TavixEngine::GameObject::Find(Text(names::UiCameraName));
    if (!TavixEngine::Alive(menu))
        return TavixEngine::GameObject::Find(Text(name));
    // With a live UI camera object this result is final: a part missing below it is not searched
    // for in the whole scene.
    return FindOwnPart(menu->get_transform(), name);
}

// Takes the result of FindObject or an unassigned field as it comes; a null or destroyed object is
// skipped.
void SetActiveIfAlive(TavixEngine::GameObject* object, bool active)
{
    if (TavixEngine::Alive(object))
        object->SetActive(active);
}

// Hides the drawing only. The object stays active, so a later lookup by name, which in
// FindObject's fallback sees active objects only, still finds it. The object itself must be alive;
// an absent renderer is tolerated.
void SetRendererEnabled(TavixEngine::GameObject* object, bool enabled)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(object->get_renderer());
    if (TavixEngine::Alive(renderer))
        renderer->set_enabled(enabled);
}

// Every component of the class on the object itself, switched on or off.
template <class C>
void EnableComponentsOf(TavixEngine::GameObject* object, bool enabled)
{
    auto* components = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(object->GetComponentsOfType(TypeOf<C>()));
    for (ravlex::Object* component : *components)
        if (TavixEngine::Alive(static_cast<C*>(component)))
            static_cast<C*>(component)->set_enabled(enabled);
}

// The api is used unchecked, so the caller tests it first, as Start does.
void Submit(PelladromeScriptApi* api, const char* statistic, int64_t value)
{
    api->stats->Submit(Text(statistic), value);
}

// The first play's time is the neutral text until the first press of play; a store without the key (a home older
// than the key) has not played either.
bool NeverPlayed(PrefsStore* prefs)
{
    ravlex::String* stored = prefs->GetString(Text(names::FirstPlayTimeKey));
    return stored == nullptr || ravlex::StringEquals(stored, Text(names::NeutralItemText));
}

// A reply may arrive after the menu was left: the screen is looked at only while it is alive.
bool Live(ravlex::Object* target)
{
    return TavixEngine::Alive(static_cast<MenuScreen*>(target));
}

} // namespace menu_screen_parts

namespace parts = menu_screen_parts;


// Null until the static constructor has run, so outside code goes through the two accessors, which
// run it first.
ravlex::String* MenuScreen::s_returnScene = nullptr;

void MenuScreen::StaticConstructor()
{
    s_returnScene = parts::Text(names::MenuSceneName);
}

// Running the class constructor first makes a read that comes before any use of the menu give the
// menu scene's name instead of null.
ravlex::String* MenuScreen::GetReturnScene()
{
    ravlex::RunClassConstructor(ravlex::ClassOf<MenuScreen>());
    return s_returnScene;
}

void MenuScreen::SetReturnScene(ravlex::String* scene)
{
    // Needed before a write too: were the constructor to run for the first time afterwards, it
    // would replace the scene just set with the default.
    ravlex::RunClassConstructor(ravlex::ClassOf<MenuScreen>());
    s_returnScene = scene;
}

void MenuScreen::HideResultBadge()
{
    parts::SetActiveIfAlive(resultBadge, false);
}

// Switches the UI items and buttons on the menu's own object and sets the flag that Play,
// OpenProfile and other handlers test. Components on other objects keep their state, so for those
// handlers the flag alone stops a press.
void MenuScreen::SetButtonsEnabled(bool flag)
{
    inputEnabled = flag;
    TavixEngine::GameObject* own = OwnObject();
    parts::EnableComponentsOf<sp2dUIItem>(own, flag);
    parts::EnableComponentsOf<sp2dButton>(own, flag);
}

// Order matters in places: the prefs field is set before the first-play and tutorial tests read
// it, and the session's check time is created before it is unboxed. The notification badge is only
// hidden here; Update shows it once the intro animation is over.
void MenuScreen::Start()
{
    parts::Updater()->CheckOnce();
    ObjectPool::ClearPools();
    ravlex::String* markerKey = parts::Text(names::ProgressMarkerKey);
    // The default is the empty text, so an absent marker and an empty one are treated alike and
    // both get the pad text; a marker with content is kept.
    if (TavixEngine::PlayerPrefs::GetString(markerKey, ravlex::StringEmpty())->Length() == 0)
        TavixEngine::PlayerPrefs::SetStringOrThrow(markerKey, parts::Text(names::kPadText));
    itemCatalog = parts::Services()->GetOrCreateManager<ItemCatalog>();
    prefs = parts::Prefs();
    CreateHeaderWidget(kHeaderX, kHeaderY);
    parts::Services()->GetSoundPlayer()->PlayMusic(parts::Text(names::ResultsMusicName));
    // A count of zero switches the notice group off.
    ShowNoticeCount(0);
    SessionStore* sessions = parts::Sessions();
    sessions->SetValue(parts::Text(names::SessionModeFlagKey), ravlex::BoxValue(false));
    // The platform store is not here: its stand-in, a setting on by default, says whether the wallet may open.
    sessions->SetValue(parts::Text(names::StoreReadyFlagKey),
                       ravlex::BoxValue(TavixEngine::PlayerPrefs::GetInt(parts::Text(names::StoreStandInSetting), 1) != 0));
    // The first menu of a session finds no check time and adds 0.0, which dates the last check to
    // 1970. It has to be boxed as a double, because the unboxing below asks for exactly that type;
    // an integer zero would fail there.
    ravlex::String* checkKey = parts::Text(names::StatusCheckTimeKey);
    if (!sessions->Contains(checkKey))
        sessions->Add(checkKey, ravlex::BoxValue(0.0));
    const double lastCheck = ravlex::UnboxValue<double>(sessions->GetValue(checkKey));
    // Before the first press of play no record is requested and none is shown.
    if (!parts::NeverPlayed(prefs))
    {
        // A new request goes out only when more than kResultCheckSeconds have passed since the
        // noted time; within that interval the reply kept in the session is used, if there is one.
        if (SecondsSince1970() > lastCheck + kResultCheckSeconds)
        {
            // The time is noted when the request is sent, not when it is answered, so returning to
            // the menu with the reply still pending sends no second request, and a failed one also
            // waits out the interval.
            sessions->SetValue(checkKey, ravlex::BoxValue(SecondsSince1970()));
            parts::Online()->FetchD(BackendCallback::Create(this, &MenuScreen::OnResultRecordReply));
        }
        else if (sessions->Contains(parts::Text(names::StatusReplyKey)))
        {
            // This menu instance is new and its badge is not filled yet, so the kept reply is
            // parsed and shown again.
            ShowResultRecord();
        }
    }
    if (!prefs->GetBool(parts::Text(names::kPrefTutorialDone)))
    {
        // Until the tutorial is done the menu is reduced: one object is shown and four are hidden.
        // Objects the layout lacks are skipped.
        parts::SetActiveIfAlive(parts::FindObject(names::FirstRunShownName), true);
        for (const char* hidden : {names::FirstRunHiddenNameA, names::FirstRunHiddenNameB, names::FirstRunHiddenNameC,
                                   names::FirstRunHiddenNameD})
            parts::SetActiveIfAlive(parts::FindObject(hidden), false);
        // Runs at each start of the menu until the tutorial is done: a stored 4 becomes 5, and the
        // next opening makes it 6.
        ravlex::String* xpKey = parts::Text(names::PlayerXpKey);
        prefs->SetValue(xpKey, ravlex::BoxValue<int32_t>(prefs->GetInt(xpKey) + 1));
    }
    auto* analytics = parts::Services()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, parts::Text(names::AnalyticsActionKey),
                           parts::Text(names::MenuOpenedValue));
    parts::SetActiveIfAlive(parts::FindObject(names::MenuHiddenObjectName), false);
    // Start requires the script API instance, since three statistics may be submitted through it;
    // Update accepts its absence and counts zero notifications.
    PelladromeScriptApi* api = ravlex::NullCheck(PelladromeScriptApi::GetInstance());
    // The profile level is sent only when an account profile is present; the two values below come
    // from local stores and are sent regardless.
    if (PlayerProfileData* profile = OnlineManager::GetAccountProfile())
        parts::Submit(api, names::ProfileLevelStatName, profile->level1);
    parts::Submit(api, names::XpLevelStatName, prefs->GetInt(parts::Text(names::kPrefRank)));
    parts::Submit(api, names::LevelNumberStatName,
                  TavixEngine::PlayerPrefs::GetInt(parts::Text(names::LevelNumberKey), 0));
    TavixEngine::Debug::Log(parts::Text(names::MenuStartedLog));
    // Kept invisible through its renderer while the intro plays; Update decides later whether it
    // is drawn.
    TavixEngine::GameObject* badge = parts::FindObject(names::BadgeSpriteObjectName);
    if (TavixEngine::Alive(badge))
        parts::SetRendererEnabled(badge, false);
}

void MenuScreen::Update()
{
    TavixEngine::Animation* animation = MenuAnimation();
    // Holds the badge back for as long as the intro clip runs. A menu without a live animation
    // component does not wait and shows it on the first update.
    if (TavixEngine::Alive(animation) && animation->IsPlaying(parts::Text(names::MenuIntroAnimName)))
        return;
    if (badgeShown)
        return;
    // Set before the count is fetched, so the work is done once per menu instance and an error
    // raised below does not repeat on every frame.
    badgeShown = true;
    PelladromeScriptApi* api = PelladromeScriptApi::GetInstance();
    ShowNotificationBadge(api != nullptr ? api->userServices->GetNotificationCount() : 0);
}

void MenuScreen::Play()
{
    // Only the first press writes the time; later presses find it stored and leave it. From then
    // on Start is allowed to ask for the result record.
    if (parts::NeverPlayed(parts::Prefs()))
        parts::Prefs()->SetValue(parts::Text(names::FirstPlayTimeKey), ravlex::BoxValue(SecondsSince1970()));
    parts::Sessions()->SetValue(parts::Text(names::SessionModeFlagKey), ravlex::BoxValue(false));
    if (!inputEnabled)
        return;
    // A player with the tutorial done goes on behind the loading overlay; anyone else goes
    // directly to the fight scene, with the music stopped, fight tracking started and the match
    // counter raised.
    if (parts::Prefs()->GetBool(parts::Text(names::kPrefTutorialDone)))
    {
        parts::ShowLoadingOverlay();
        parts::Updater()->Rearm();
        parts::LoadLevel(names::ScoreResultsNextScene);
    }
    else
    {
        parts::LoadLevel(names::FightSceneName);
        parts::Services()->GetSoundPlayer()->StopMusic();
        parts::PlayClick();
        auto* analytics = parts::Services()->GetOrCreateManager<AnalyticsEvents>();
        analytics->StartFightTracking(nullptr);
        analytics->IncrementCommonCounter(parts::Text(names::MatchCounterKey));
    }
    parts::PlayClick();
}

// Shared by the button and the automatic opening. It sets the check time to
// kResultCheckRewindSeconds before now, so the next check falls due that much sooner: with an
// interval of 600 and a rewind of 500, a menu started 101 seconds later would ask again. The key
// must exist already; Start adds it.
void MenuScreen::LoadResultOverlay()
{
    parts::Sessions()->SetValue(parts::Text(names::StatusCheckTimeKey),
                         ravlex::BoxValue(SecondsSince1970() - kResultCheckRewindSeconds));
    // The additive mode loads the overlay's scene on top and leaves the menu's scene loaded.
    parts::Services()->GetSceneLoader()->LoadScene(parts::Text(names::StatusSceneName),
                                            static_cast<int32_t>(SceneLoadMode::Additive), nullptr);
}

void MenuScreen::OpenResultOverlay()
{
    if (!inputEnabled)
        return;
    LoadResultOverlay();
    parts::PlayClick();
}

// The opening without a press: it neither tests inputEnabled nor plays the click, unlike
// OpenResultOverlay.
void MenuScreen::ShowResultOverlay()
{
    LoadResultOverlay();
}

// Called by the content updater at a time the menu does not control, hence the test that the
// screen is still alive.
void MenuScreen::OnResultOverlayDue(ravlex::Object* target)
{
    if (parts::Live(target))
        static_cast<MenuScreen*>(target)->ShowResultOverlay();
}

// Static, with the screen passed as target, so its liveness can be tested before any member is
// touched. Status 1 stores the reply and shows it, 0 and 2 are logged as failures, and other
// values are dropped without a log line.
void MenuScreen::OnResultRecordReply(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (!parts::Live(target))
        return;
    auto* screen = static_cast<MenuScreen*>(target);
    if (status == 0 || status == 2)
    {
        TavixEngine::Debug::Log(parts::Text(names::ResultRecordFailedLog));
        return;
    }
    if (status != 1)
        return;
    // The reply goes to the session, not to the screen, so a menu opened again within the check
    // interval can show it without a request. It must be stored before ShowResultRecord, which
    // reads it from there.
    SessionStore* sessions = parts::Sessions();
    ravlex::String* replyKey = parts::Text(names::StatusReplyKey);
    if (sessions->Contains(replyKey))
        sessions->SetValue(replyKey, reply);
    else
        sessions->Add(replyKey, reply);
    screen->ShowResultRecord();
}

void MenuScreen::ShowResultRecord()
{
    // A stored value of another type, a null reply or a text that does not parse raises a script
    // exception. It is logged, resultRecord keeps its previous value, and the menu carries on
    // without touching the badge.
    try
    {
        auto* reply = static_cast<BackendReply*>(
            ravlex::CastClass(parts::Sessions()->GetValue(parts::Text(names::StatusReplyKey)),
                              ravlex::ClassOf<BackendReply>()));
        resultRecord = OnlineManager::ParseStats(ravlex::NullCheck(reply)->GetRaw());
    }
    catch (const ravlex::ScriptException& error)
    {
        TavixEngine::Debug::LogExceptionNoContext(error.Get());
        return;
    }
    const int64_t valueC = resultRecord->stat3;
    // The flag alone is enough: with stat3 at 0 and the flag set, the badge appears with the text
    // 0. This method only switches the badge on; HideResultBadge switches it off.
    if (valueC > 0 || resultRecord->flag)
    {
        parts::SetActiveIfAlive(resultBadge, true);
        if (TavixEngine::Alive(resultCountText))
        {
            auto* text = AsClass<sp2dTextMesh>(resultCountText->GetComponent(TypeOf<sp2dTextMesh>()));
            if (TavixEngine::Alive(text))
            {
                text->ChangeText(ravlex::Int64ToString(valueC));
                text->RebuildMesh();
            }
        }
        // Reaching the limit counts: with stat9 at 5, a stat3 of 5 shows the mark and 4 does not.
        if (valueC >= resultRecord->stat9)
            parts::SetActiveIfAlive(resultLimitMark, true);
    }
    // The flag also calls for the overlay, but its opening is left to the updater's finished
    // callback instead of being done here.
    if (resultRecord->flag)
        parts::Updater()->SetOnFinished(
            ContentUpdater::FinishedCallback::Create(this, &MenuScreen::OnResultOverlayDue));
}

void MenuScreen::ShowNotificationBadge(int32_t count)
{
    // Logged before the lookups, so the count is on record even when the layout has no badge.
    TavixEngine::Debug::Log(
        ravlex::StringConcat(parts::Text(names::NotificationBadgeLogPrefix), ravlex::Int32ToString(count)));
    TavixEngine::GameObject* badge = parts::FindObject(names::BadgeSpriteObjectName);
    if (!TavixEngine::Alive(badge))
        return;
    auto* sprite = AsClass<sp2dBaseSprite>(badge->GetComponent(TypeOf<sp2dBaseSprite>()));
    if (!TavixEngine::Alive(sprite))
        return;
    // Zero and negative counts hide the badge, so no sprite is ever requested for a number below
    // 1.
    if (count <= 0)
    {
        parts::SetRendererEnabled(badge, false);
        return;
    }
    parts::SetRendererEnabled(badge, true);
    // The sprite name is the prefix followed by the number. Counts above kBadgeMaxDigit all select
    // the sprite of that maximum, so the sprite collection needs names from 1 up to it and no
    // further.
    sprite->SelectSpriteByName(ravlex::StringConcat(parts::Text(names::BadgeSpritePrefix),
                                                    ravlex::Int32ToString(std::min(count, kBadgeMaxDigit))));
}

// Only zero hides the group; any other count is written out in full, without the cap the
// notification badge has.
void MenuScreen::ShowNoticeCount(int32_t count)
{
    TavixEngine::GameObject* group = parts::FindObject(names::NoticeGroupName);
    if (count == 0)
    {
        parts::SetActiveIfAlive(group, false);
        return;
    }
    // The group is activated before the count text is searched for, because FindObject's
    // scene-wide fallback would miss a text inside an inactive group.
    parts::SetActiveIfAlive(group, true);
    TavixEngine::GameObject* countObject = parts::FindObject(names::NoticeCountTextName);
    if (!TavixEngine::Alive(countObject))
        return;
    auto* text = AsClass<sp2dTextMesh>(countObject->GetComponent(TypeOf<sp2dTextMesh>()));
    if (!TavixEngine::Alive(text))
        return;
    text->ChangeText(ravlex::Int32ToString(count));
    text->RebuildMesh();
}

void MenuScreen::CreateHeaderWidget(float x, float y)
{
    auto* own = static_cast<TavixEngine::Transform*>(OwnObject()->get_transform());
    // x and y are used as given, while z is relative to the menu's own: with the menu at -10 and
    // kHeaderDepthAhead at 2, the header is made at -8.
    const TavixEngine::Vector3 position{x, y, own->GetPosition().z + kHeaderDepthAhead};
    auto* header = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateAtValues(
        RequireAlive(headerWidgetPrefab), position, TavixEngine::Quaternion::GetIdentity()));
    ravlex::NullCheck(header);
    // As a child of the menu's object, the header moves with it and is destroyed with it.
    static_cast<TavixEngine::Transform*>(header->get_transform())->AssignParent(own);
    auto* widget = AsClass<HeaderWidget>(header->GetComponent(TypeOf<HeaderWidget>()));
    // A prefab cannot name the scene's camera, so its anchor follows the menu's own toolkit camera; the offset
    // Setup gives is then measured from that camera's corner. Without one the header stays where it was made.
    auto* camera = AsClass<sp2dCamera>(OwnObject()->GetComponent(TypeOf<sp2dCamera>()));
    auto* anchor = AsClass<sp2dCameraAnchor>(header->GetComponent(TypeOf<sp2dCameraAnchor>()));
    if (TavixEngine::Alive(camera) && TavixEngine::Alive(anchor))
        anchor->toolkitCamera = camera;
    // Comes last, when the anchor already has its camera. A prefab without a HeaderWidget raises
    // here.
    ravlex::NullCheck(widget)->Setup(false, kHeaderAnchorX, kHeaderAnchorY);
}

// A tick is 100 nanoseconds, so 15,000,000 ticks past the epoch give 1.5. Both operands become
// doubles before the division, which keeps the fraction; UTC makes the result independent of the
// device's time zone.
double MenuScreen::SecondsSince1970()
{
    const int64_t ticks = ravlex::DateTime::UtcNow().Ticks() - ravlex::DateTime::kUnixEpochTicks;
    return static_cast<double>(ticks) / static_cast<double>(ravlex::TimeSpan::kTicksPerSecond);
}

void MenuScreen::OpenProfile()
{
    if (!inputEnabled)
        return;
    // The panel is opened only with a network; otherwise the press ends in the connection error.
    if (OnlineManager::IsNetworkAvailable())
        ShowProfile();
    else
        parts::Online()->ShowConnectionError();
}

void MenuScreen::ShowProfile()
{
    // The menu's buttons go off before the panel appears and stay off until SetButtonsEnabled is
    // called with true.
    SetButtonsEnabled(false);
    auto* panel = AsClass<ProfilePanel>(RequireAlive(profilePanelObject)->GetComponent(TypeOf<ProfilePanel>()));
    // The panel's badge is reset before it is shown.
    RequireAlive(panel)->SetBadge(0);
    panel->Show();
    parts::PlayClick();
}

// Sends the locally stored premium currency and leaves the menu only when the reply succeeds; the
// click sounds at once, without waiting for it.
void MenuScreen::SyncPremiumForRank()
{
    if (!inputEnabled)
        return;
    parts::Online()->ChangeBalance(parts::Prefs()->GetInt(parts::Text(names::kPrefPremiumCurrency)),
                            BackendCallback::Create(this, &MenuScreen::OnRankPremiumSynced));
    parts::PlayClick();
}

void MenuScreen::OnRankPremiumSynced(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    if (!parts::Live(target))
        return;
    // Any status but 1 leaves the stored amount as it is and the player in the menu, with a log
    // line as the only trace.
    if (status != 1)
    {
        TavixEngine::Debug::Log(parts::Text(names::RankSyncFailedLog));
        return;
    }
    // The amount in the reply replaces the local one, and does so before the next scene is loaded.
    parts::Prefs()->SetValue(parts::Text(names::kPrefPremiumCurrency),
                             ravlex::BoxValue<int64_t>(reply->GetData<int64_t>()));
    parts::LoadLevel(names::RankResultsNextScene);
}

// Changes the scene with neither the loading overlay nor the click, both of which OpenMenuLinkB
// has.
void MenuScreen::OpenMenuLinkA()
{
    if (!inputEnabled)
        return;
    parts::LoadLevel(names::MenuLinkSceneA);
}

void MenuScreen::OpenMenuLinkB()
{
    if (!inputEnabled)
        return;
    parts::ShowLoadingOverlay();
    parts::LoadLevel(names::MenuLinkSceneB);
    parts::PlayClick();
}

// Does not look at inputEnabled, and neither do the handlers below it down to OpenPortal.
void MenuScreen::OpenSummary()
{
    parts::ShowLoadingOverlay();
    parts::LoadLevel(names::LevelSummaryValue);
    parts::PlayClick();
}

void MenuScreen::OpenLinkScene()
{
    parts::LoadLevel(names::LinkSceneName);
    parts::PlayClick();
}

// Each call makes a new popup from the prefab and keeps no reference to it. A prefab without an
// InfoPopup component raises at the null check.
void MenuScreen::OpenHelp()
{
    auto* popup = AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(helpPopupPrefab));
    auto* info = AsClass<InfoPopup>(ravlex::NullCheck(popup)->GetComponent(TypeOf<InfoPopup>()));
    ravlex::NullCheck(info)->ShowPage(kHelpPage, kHelpDepth);
}

// When signed out, the press goes to the sign-in; this method does not open the list afterwards.
void MenuScreen::OpenAchievements()
{
    if (AchievementReporter::IsSignedIn())
        AchievementReporter::ShowAchievements();
    else
        parts::Services()->GetOrCreateManager<AchievementReporter>()->SignIn();
}

void MenuScreen::OpenPortal()
{
    TavixEngine::GameObject* bootstrap = parts::FindObject(names::kSdkObjectName);
    // OpenPortal is static and needs no instance; the component is looked up only as a condition.
    // Without a live one the press does nothing.
    if (TavixEngine::Alive(bootstrap) &&
        TavixEngine::Alive(AsClass<PelladromeBootstrap>(bootstrap->GetComponent(TypeOf<PelladromeBootstrap>()))))
        PelladromeBootstrap::OpenPortal();
}

// Requires the Animation component and the intro clip on it; either one missing raises before
// anything is changed.
void MenuScreen::PlayIntroReversed()
{
    TavixEngine::Animation* animation = ravlex::NullCheck(MenuAnimation());
    TavixEngine::AnimationState* intro = ravlex::NullCheck(animation->get_Item(parts::Text(names::MenuIntroAnimName)));
    intro->set_speed(kReversedIntroSpeed);
    // Playing backward has to start at the end: a clip of 2 seconds runs from 2 down to 0, while
    // from time 0 there would be nothing left to play.
    intro->set_time(intro->get_length());
    // Play without a name starts the component's default clip, so the intro must be that clip for
    // the speed and time set above to count.
    animation->Play();
}

TavixEngine::GameObject* MenuScreen::OwnObject()
{
    return static_cast<TavixEngine::GameObject*>(GetGameObject());
}

// Looked up anew at each call. The result may be null or no longer alive: Update treats that as no
// intro to wait for, PlayIntroReversed raises on null.
TavixEngine::Animation* MenuScreen::MenuAnimation()
{
    return AsClass<TavixEngine::Animation>(OwnObject()->GetComponent(TypeOf<TavixEngine::Animation>()));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MenuScreen, "Assembly-CSharp.dll", "TavixGame", "MenuScreen")
{
    using M = game::MenuScreen;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(profilePanelObject, resultBadge, resultLimitMark, resultCountText, headerWidgetPrefab, inputEnabled,
                  itemCatalog, prefs, resultRecord, helpPopupPrefab, badgeShown);
    // This registration is what the RunClassConstructor calls in the accessors rely on to set the
    // default return scene.
    b.StaticConstructor(&M::StaticConstructor);
    // The registered name differs from the C++ member's, so a lookup by name has to use
    // returnScene.
    b.StaticField("returnScene", &M::s_returnScene);
    // The engine finds its messages, such as Start and Update, by these names. OnResultOverlayDue
    // and LoadResultOverlay are not listed: the first is handed over as a function pointer, the
    // second is called directly.
    RAVLEX_METHODS(Awake, OnEnable, OnDisable, Start, Update, Play, OpenResultOverlay, ShowResultOverlay,
                   OnResultRecordReply, ShowResultRecord, ShowNotificationBadge, ShowNoticeCount, CreateHeaderWidget,
                   SecondsSince1970, SyncPremiumForRank, OnRankPremiumSynced, OpenMenuLinkA, OpenMenuLinkB,
                   OpenSummary, OpenLinkScene, OpenProfile, ShowProfile, OpenHelp, OpenAchievements, OpenPortal,
                   PlayIntroReversed, GetResultRecord, HideResultBadge, SetButtonsEnabled);
}
