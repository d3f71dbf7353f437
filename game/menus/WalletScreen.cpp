// WalletScreen: the start-up, the counters, the page switches and the premium sync that closes the wallet.
#include "game/menus/WalletScreen.h"

#include "game/fight/SharedOverlays.h"
#include "game/menus/OfferList.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendReply.h"
#include "game/services/ContentUpdater.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "game/services/SoundPlayer.h"
#include "game/services/TextFormatUtil.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

namespace game {

namespace {

ravlex::String* WalletText(const char* text)
{
    return ravlex::StringNew(text);
}

// Writes a number into the text mesh of a named object. The object is searched for at each call,
// so it must be active when the counters are refreshed.
void ShowCounter(const char* objectName, int64_t value, int32_t width)
{
    TavixEngine::GameObject* holder = TavixEngine::GameObject::Find(WalletText(objectName));
    auto* mesh = AsClass<sp2dTextMesh>(ravlex::NullCheck(holder)->GetComponent(TypeOf<sp2dTextMesh>()));
    ravlex::NullCheck(mesh)->ChangeText(TextFormatUtil::PadLeft(ravlex::Int64ToString(value), width));
    // The mesh is rebuilt after the text changes, since the new text has to be turned into
    // geometry before it can be drawn.
    mesh->RebuildMesh();
}

void PlayClick()
{
    GameServices::Instance()->GetSoundPlayer()->PlaySound(WalletText(names::ClickSoundName), false, 1.0f, 1.0f);
}

// Checks both the page and its list, so a page field left unset in the scene is caught here and
// not inside ShowOffers.
OfferList* ListOf(TavixEngine::GameObject* page)
{
    return ravlex::NullCheck(AsClass<OfferList>(ravlex::NullCheck(page)->GetComponent(TypeOf<OfferList>())));
}

} // namespace

// The preferences must be fetched first, because RefreshCounters reads them, and from the next
// line on a purchase event can call it as well.
void WalletScreen::Awake()
{
    prefs = GameServices::Instance()->GetOrCreateManager<PrefsStore>();
    EventHub::AddHandler(WalletText(names::PurchaseMadeEvent), EventCallback::Create(this, &WalletScreen::RefreshOnEvent));
    RefreshCounters();
}

// Fills both offer lists while ShowMain has not yet hidden their pages, then leaves the main page
// as the one in view. Each list is told its currency by the preference key of that currency.
void WalletScreen::Start()
{
    GameServices* services = GameServices::Instance();
    services->GetOrCreateManager<ContentUpdater>()->Rearm();
    services->GetOrCreateManager<LoadingOverlay>()->Hide();
    ListOf(softOffersPage)->ShowOffers(WalletText(names::kPrefCommonCurrency));
    ListOf(premiumOffersPage)->ShowOffers(WalletText(names::kPrefPremiumCurrency));
    ShowMain();
    RefreshCounters();
    ReportScreen();
}

// Draws both balances anew from the preferences, so it can be called at any time and any number of
// times. Awake, Start and the purchase event all use it.
void WalletScreen::RefreshCounters()
{
    TavixEngine::Debug::LogInfo(WalletText(names::PurchaseMadeEvent));
    ShowCounter(names::SoftCounterName, ravlex::NullCheck(prefs)->GetInt(WalletText(names::kPrefCommonCurrency)),
                kSoftDigits);
    ShowCounter(names::PremiumCounterName, prefs->GetInt(WalletText(names::kPrefPremiumCurrency)), kPremiumDigits);
}

void WalletScreen::OpenSoftPage()
{
    OpenPage(softOffersPage, names::WalletSoftPageValue);
}

void WalletScreen::OpenPremiumPage()
{
    OpenPage(premiumOffersPage, names::WalletPremiumPageValue);
}

// Replaces the main page with one offers page. The other offers page is not hidden here: the
// method relies on ShowMain having hidden both before.
void WalletScreen::OpenPage(TavixEngine::GameObject* page, const char* value)
{
    ravlex::NullCheck(mainPage)->SetActive(false);
    ravlex::NullCheck(page)->SetActive(true);
    GameServices* services = GameServices::Instance();
    // Without a live scene loader the page still opens, but the camera binding, the analytics step
    // and the click sound are all skipped.
    if (!TavixEngine::Alive(services->GetSceneLoader()))
        return;
    SceneLoader::BindToolkitCameras(WalletText(names::WalletScreenName));
    auto* analytics = services->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, WalletText(names::AnalyticsActionKey),
                           WalletText(names::WalletScreenName));
    // The value tells the two offer pages apart in the analytics. ReportScreen sends the same
    // action without a value, which stands for the main page.
    analytics->SetProperty(AnalyticsEventType::Step, WalletText(names::AnalyticsValueKey), WalletText(value));
    PlayClick();
}

// Shows the main page and hides both offer pages whichever was open, so it serves the start as
// well as Back. It reports the screen at each call.
void WalletScreen::ShowMain()
{
    ravlex::NullCheck(mainPage)->SetActive(true);
    ravlex::NullCheck(premiumOffersPage)->SetActive(false);
    ravlex::NullCheck(softOffersPage)->SetActive(false);
    ReportScreen();
}

void WalletScreen::ReportScreen()
{
    auto* analytics = GameServices::Instance()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, WalletText(names::AnalyticsActionKey),
                           WalletText(names::WalletScreenName));
}

void WalletScreen::Back()
{
    ShowMain();
    PlayClick();
}

// Sends the premium balance as the preferences hold it now. The wallet stays open until the reply
// comes, since OnSyncReply is what closes it.
void WalletScreen::SyncPremium()
{
    const int32_t premium = ravlex::NullCheck(prefs)->GetInt(WalletText(names::kPrefPremiumCurrency));
    GameServices::Instance()->GetOrCreateManager<OnlineManager>()->ChangeBalance(
        premium, BackendCallback::Create(this, &WalletScreen::SyncReplyThunk));
    PlayClick();
}

// Finishes the sync. Only status 1 overwrites the stored balance with the one in the reply; with
// any other status the local balance stays and a line is logged. The wallet's scene is unloaded in
// both cases, so a failed sync does not keep the player in the wallet.
void WalletScreen::OnSyncReply(int32_t status, BackendReply* reply)
{
    // The reply is read only on success, so a failure may come with a null reply.
    if (status == 1)
        ravlex::NullCheck(prefs)->SetValue(WalletText(names::kPrefPremiumCurrency),
                                           ravlex::BoxValue(ravlex::NullCheck(reply)->GetData<int64_t>()));
    else
        TavixEngine::Debug::LogInfo(WalletText(names::WalletSyncFailedLog));
    GameServices* services = GameServices::Instance();
    // The content check is started before the scene is unloaded, while this screen still exists.
    services->GetOrCreateManager<ContentUpdater>()->CheckOnce();
    ravlex::NullCheck(services->GetSceneLoader())->UnloadLastScene();
}

// Removes the handler that Awake added, built from the same target and method.
void WalletScreen::OnDestroy()
{
    // A scene load forgets the name before the wallet goes, and removing from a forgotten name raises.
    ravlex::String* event = WalletText(names::PurchaseMadeEvent);
    if (EventHub::Table()->ContainsKey(event))
        EventHub::RemoveHandler(event, EventCallback::Create(this, &WalletScreen::RefreshOnEvent));
}

// The hub calls a static method with the wallet as a plain object. The check keeps an event that
// arrives after the wallet's destruction from touching its counters.
void WalletScreen::RefreshOnEvent(ravlex::Object* target)
{
    auto* self = static_cast<WalletScreen*>(target);
    if (TavixEngine::Alive(self))
        self->RefreshCounters();
}

void WalletScreen::SyncReplyThunk(ravlex::Object* target, int32_t status, BackendReply* reply)
{
    // A reply that comes after the wallet went has nothing left to close.
    auto* self = static_cast<WalletScreen*>(target);
    if (TavixEngine::Alive(self))
        self->OnSyncReply(status, reply);
}

} // namespace game

// Registers the class under its name. OpenPage and ReportScreen are left out, so they are reached
// by direct calls only, while the two page openers are listed and can be called by name.
RAVLEX_DEFINE_CLASS(game::WalletScreen, "Assembly-CSharp.dll", "TavixGame", "WalletScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(mainPage, softOffersPage, premiumOffersPage, prefs);
    RAVLEX_METHODS(Awake, Start, RefreshCounters, OpenSoftPage, OpenPremiumPage, ShowMain, Back, SyncPremium,
                   OnSyncReply, OnDestroy, RefreshOnEvent, SyncReplyThunk);
}
