// OnlineProbe: the online manager's flow in the player, each call and answer logged from what the engine holds.
#include "tests/e2e/scripts/OnlineProbe.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfigStore.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/ContentUpdater.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonWriter.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/RecordMapper.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"

#include <string>

namespace e2e_scripts {

namespace names = game::names;

namespace online_probe {

// Indexed by step, so the order must match the cases in Send and OnReply and the two constants
// below. Valid indices are 0 to 7; the end value 99 must not reach this table.
const char* const kStepNames[] = {"sign-in", "profile-load", "profile-save", "entry", "report", "balance",
                                  "stats", "content"};
// Also the last step there is: Update finishes the flow as soon as step goes past it.
constexpr int32_t kContentStep = 7;
constexpr int32_t kBalanceStep = 5;

// The catalogue's purchase callbacks, heard by the probe's next update: 1 bought, -1 failed, 0 none yet.
int32_t s_PremiumOutcome = 0;

void OnlineLog(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Online: " + line).c_str()));
}

// Null becomes a visible mark and not a crash. Where only a length is logged, a null string
// therefore counts as 6, the length of "<null>".
std::string OnlineUtf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : std::string("<null>");
}

// Goes through the game's own mapper and writer, so the log shows a record as the game would
// serialize it.
std::string OnlineJson(ravlex::Object* value)
{
    return OnlineUtf8(game::JsonWriter::Serialize(game::RecordMapper::ToJsonValue(value)));
}

// The first call creates the manager, later ones get the same one; Awake makes that first call
// once the services are initialized.
game::OnlineManager* OnlineManagerOf()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>();
}

// True only when the object is found and its renderer is alive and enabled. A missing object or
// renderer counts as not drawn.
bool IconDrawn(const char* name)
{
    TavixEngine::GameObject* icon = TavixEngine::GameObject::Find(ravlex::StringNew(name));
    if (!TavixEngine::Alive(icon))
        return false;
    auto* renderer = static_cast<TavixEngine::Renderer*>(icon->get_renderer());
    return TavixEngine::Alive(renderer) && renderer->get_enabled();
}

// "overlay shown icon first" or "overlay hidden".
std::string OverlayState()
{
    TavixEngine::GameObject* overlay = OnlineManagerOf()->busyOverlay;
    if (!TavixEngine::Alive(overlay) || !overlay->get_activeSelf())
        return "overlay hidden";
    const bool first = IconDrawn(names::kBusyIconFirstName);
    const bool second = IconDrawn(names::kBusyIconSecondName);
    return std::string("overlay shown icon ") + (first && !second ? "first" : !first && second ? "second" : "both");
}

std::string PopupTextOf(TavixEngine::GameObject* holder)
{
    if (!TavixEngine::Alive(holder))
        return "<none>";
    auto* mesh = game::AsClass<game::sp2dTextMesh>(holder->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
    return TavixEngine::Alive(mesh) ? OnlineUtf8(mesh->settings->text) : "<none>";
}

std::string CachedEntryText()
{
    return OnlineUtf8(TavixEngine::PlayerPrefs::GetString(ravlex::StringNew(names::kEntryCachePrefKey),
                                                    ravlex::StringNew("<none>")));
}

} // namespace online_probe

using namespace online_probe;

void OnlineProbe::Awake()
{
    // The services are set up before the manager is asked for, since it is reached through them.
    game::GameServices::Instance()->Initialize();
    OnlineManagerOf();
    // The same rule as for later steps, (step + 1) * m_StepFrames with step 0. With 60 frames a
    // step, sign-in goes at frame 60 or later and the profile load at 120 or later.
    readyFrame = m_StepFrames;
}

// One state machine step per frame: first look for the end of a step that does not answer through
// OnReply, then wait for the reply, the frame and the backend, then send the next call or finish.
void OnlineProbe::Update()
{
    if (done)
        return;
    // The frames the probe has seen; the first is the player's first.
    ++frame;
    if (waiting && step == kContentStep)
    {
        // A check that started no download (nothing newer, a failed call) ends with no callback.
        auto* updater = game::GameServices::Instance()->GetOrCreateManager<game::ContentUpdater>();
        // An idle updater without a request has nothing under way, so no callback can be expected.
        // Without this check the probe would wait forever after an update check that found
        // nothing.
        if (updater->idle && updater->request == nullptr)
        {
            OnlineLog("content check ended without a download");
            waiting = false;
            // Any value above kContentStep ends the flow; the next update then reaches Finish.
            step = 99;
        }
        return;
    }
    // The purchase callbacks only set a flag, so the stores are read and the step advanced here,
    // from the probe's own update. Once handled, waiting is false and the checks below go on with
    // step 6.
    if (waiting && step == kBalanceStep && !ravlex::StringIsNullOrEmpty(m_PremiumItem) && s_PremiumOutcome != 0)
        OnPremiumOutcome();
    // Also holds back the end of the flow: "done" is not logged until the backend is ready.
    if (waiting || frame < readyFrame || !game::OnlineManager::IsBackendReady())
        return;
    // With m_Steps 3, steps 0, 1 and 2 are sent and step 3 finishes. The default 99 leaves only
    // the second condition.
    if (step >= m_Steps || step > kContentStep)
    {
        Finish();
        return;
    }
    Send();
}

void OnlineProbe::Send()
{
    game::OnlineManager* manager = OnlineManagerOf();
    // OnReply is static, so the probe travels along as the target and is cast back there. The
    // premium and content steps leave this callback unused and end by their own routes.
    game::BackendCallback* callback = game::BackendCallback::Create(this, &OnlineProbe::OnReply);
    // Set before the call goes out, so that a callback running inside the call could clear it
    // without being overwritten afterwards.
    waiting = true;
    switch (step)
    {
    case 0: manager->SignIn(m_PlayerName, ravlex::StringNew("player"), callback); break;
    case 1: manager->LoadProfile(callback); break;
    case 2:
    {
        auto* profile = ravlex::New<game::PlayerProfileData>();
        profile->level2 = 12;
        profile->level3 = 13;
        // Does not fit into 32 bits, so a narrowing on the way to the backend and back would show
        // in the profile that OnReply logs.
        profile->level4 = 5000000014;
        manager->SaveProfile(profile, callback);
        break;
    }
    case 3: manager->RequestEntry(callback); break;
    case 4:
    {
        auto* results = ravlex::New<ravlex::List<ravlex::String*>>();
        results->Add(ravlex::StringNew("won"));
        results->Add(ravlex::StringNew("second"));
        results->Add(ravlex::StringNew("third"));
        // Uses the ID that the entry step stored. If that step failed there is none, and an empty
        // string goes out in place of null.
        manager->ReportEntryResult(entryId != nullptr ? entryId : ravlex::StringEmpty(), results, 1, callback);
        break;
    }
    case 5:
        // A premium purchase is answered through s_PremiumOutcome, a plain balance change through
        // OnReply.
        if (!ravlex::StringIsNullOrEmpty(m_PremiumItem))
            BuyPremium();
        else
            manager->ChangeBalance(275, callback);
        break;
    case 6: manager->FetchD(callback); break;
    // Only step 7 gets here, because Update lets no higher step through.
    default:
    {
        auto* updater = game::GameServices::Instance()->GetOrCreateManager<game::ContentUpdater>();
        updater->CheckForUpdate();
        // Registered while the check waits for its reply: the download it starts calls back at its end.
        const bool registered = updater->SetOnFinished(
            game::ContentUpdater::FinishedCallback::Create(this, &OnlineProbe::OnContentFinished));
        OnlineLog(std::string("content check registered ") + (registered ? "true" : "false"));
        break;
    }
    }
    // Logged after the call was made, so the overlay state is the one the call left behind.
    OnlineLog("send " + std::string(kStepNames[step]) + " frame " + std::to_string(frame) + " " + OverlayState());
    // The content step's end is heard from the updater's callback, which its download's end calls.
}

// Logs the answer first, whatever its status, then reads the data of a successful one and moves
// on. A failed call does not stop the flow: the next step is sent all the same.
void OnlineProbe::OnReply(ravlex::Object* target, int32_t status, game::BackendReply* reply)
{
    auto* self = static_cast<OnlineProbe*>(target);
    // Taken before step is advanced at the end, so every line of this reply carries the name of
    // the call it answers.
    const std::string name = kStepNames[self->step];
    game::OnlineManager* manager = OnlineManagerOf();
    // The active state is asked for only if the popup is alive, so a manager without one logs
    // "hidden".
    const bool popupShown = TavixEngine::Alive(manager->popup) &&
                       static_cast<TavixEngine::GameObject*>(manager->popup->GetGameObject())->get_activeSelf();
    OnlineLog("reply " + name + " status " + std::to_string(status) + " " + OverlayState() + " popup " +
        (popupShown ? "shown" : "hidden"));
    OnlineLog("answer " + name + " frame " + std::to_string(self->frame));
    if (popupShown)
    {
        // The texts are read before the popup may be hidden.
        OnlineLog("popup " + PopupTextOf(manager->popup->titleText) + " | " + PopupTextOf(manager->popup->messageText));
        if (!self->m_KeepPopup)
            manager->HidePopup();
    }
    if (status == 1)
    {
        // Reading the data can raise a script exception. Catching it here lets the lines after the
        // block run; otherwise waiting would stay true and no further call would be sent.
        try
        {
            switch (self->step)
            {
            case 0:
            case 4:
            {
                auto* account = reply->GetData<game::UserAccountData*>();
                // Sign-in and report both answer with an account, but only the sign-in's is stored
                // here. It is stored before the session length is read for the log.
                if (self->step == 0)
                    game::OnlineManager::StoreAccount(account);
                OnlineLog("account " + OnlineUtf8(account->textA) + " balance " + std::to_string(account->balance) +
                    " session " + std::to_string(OnlineUtf8(game::BackendApi::GetSession()).size()) + " units");
                break;
            }
            case 1:
            case 2:
            {
                auto* profile = reply->GetData<game::PlayerProfileData*>();
                game::OnlineManager::SetAccountProfile(profile);
                OnlineLog("profile " + OnlineJson(profile));
                break;
            }
            case 3:
            {
                auto* entry = reply->GetData<game::UserEntryData*>();
                // Kept for the report step, which has to name the entry it reports on.
                self->entryId = entry->id;
                // Compares the cached preference with the raw reply and logs "the reply" if they
                // match; otherwise it logs the cached text itself, which shows what differs.
                OnlineLog("entry " + OnlineUtf8(entry->id) + " rival " + OnlineUtf8(entry->textB) + " cached " +
                    (CachedEntryText() == OnlineUtf8(reply->GetRaw()) ? "the reply" : CachedEntryText()));
                break;
            }
            case 5: OnlineLog("balance " + std::to_string(reply->GetData<int64_t>())); break;
            // Only the statistics step is left: the content step passes no backend callback, so it
            // does not answer here.
            default:
            {
                game::PlayerStatsData* stats = game::OnlineManager::ParseStats(reply->GetRaw());
                OnlineLog("stats " + OnlineJson(stats));
                break;
            }
            }
        }
        catch (const ravlex::ScriptException& error)
        {
            OnlineLog("reply " + name + " data fails " + OnlineUtf8(error.Get()->m_message));
        }
    }
    self->waiting = false;
    // With m_ResumeEntry the path is 0, 3, 99: sign-in, entry request, end. Otherwise the steps
    // follow one another.
    self->step = self->m_ResumeEntry && self->step == 0 ? 3 : self->m_ResumeEntry ? 99 : self->step + 1;
    // For step 3 and 60 frames a step this gives (3 + 1) * 60 = 240. Past the last step it is 0,
    // so the end has no frame to wait for.
    self->readyFrame = self->step <= kContentStep ? (self->step + 1) * self->m_StepFrames : 0;
}

// The catalogue's premium purchase of an ordinary item: its balance change goes to the backend, and the purchase
// is applied when the reply confirms it.
void OnlineProbe::BuyPremium()
{
    // The outcome is static and outlives a purchase, so an old value is cleared before the
    // callbacks can set a new one.
    s_PremiumOutcome = 0;
    // The signed-in account's balance in the store, as the menus' sign-in leaves it.
    game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>()->SetValue(
        ravlex::StringNew(names::kPrefPremiumCurrency),
        ravlex::BoxValue(ravlex::NullCheck(game::OnlineManager::GetAccount())->balance));
    auto* catalog = game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
    const bool sent =
        catalog->TryBuyWithCallbacks(m_PremiumItem, game::CatalogCallback::Bind([] { s_PremiumOutcome = 1; }),
                                     game::CatalogCallback::Bind([] { s_PremiumOutcome = -1; }));
    OnlineLog("premium try " + OnlineUtf8(m_PremiumItem) + " " + (sent ? "true" : "false"));
    // A purchase that was refused at once is treated as failed, so Update gets an outcome to act
    // on even if no callback comes.
    if (!sent)
        s_PremiumOutcome = -1;
}

// Logs both currencies and the two counters after the purchase, bought or failed, so a test can
// compare what was taken with what was granted.
void OnlineProbe::OnPremiumOutcome()
{
    game::PrefsStore* prefs = game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
    auto stored = [prefs](const char* key) { return std::to_string(prefs->GetInt(ravlex::StringNew(key))); };
    OnlineLog(std::string("premium ") + (s_PremiumOutcome > 0 ? "bought" : "failed") + " frame " +
              std::to_string(frame) + " " + names::kPrefPremiumCurrency + " " + stored(names::kPrefPremiumCurrency) +
              " " + names::kPrefCommonCurrency + " " + stored(names::kPrefCommonCurrency) + " spent " +
              stored(names::kStatSpentPremium) + " granted " + stored(names::kStatGrantedCommon));
    // Must go back to 0 once logged, as Update takes any other value for a new outcome.
    s_PremiumOutcome = 0;
    waiting = false;
    // Does for this step what the end of OnReply does for the others. With 60 frames a step, step
    // 6 is ready at (6 + 1) * 60 = 420.
    step = kBalanceStep + 1;
    readyFrame = (step + 1) * m_StepFrames;
}

// Called when a download has ended; a check that starts none is noticed in Update instead. Both
// ways clear waiting and set 99, so the flow ends whichever comes.
void OnlineProbe::OnContentFinished(ravlex::Object* target)
{
    auto* self = static_cast<OnlineProbe*>(target);
    game::PrefsStore* prefs = game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
    ravlex::String* document =
        game::GameServices::Instance()->GetConfigStore()->GetText(ravlex::StringNew(names::kContentName));
    // The version and the document come from two different stores, so the line shows whether both
    // were updated. The size counts UTF-8 bytes.
    OnlineLog("content finished version " + OnlineUtf8(prefs->GetString(ravlex::StringNew(names::kPrefContentVersion))) +
        " document " + std::to_string(OnlineUtf8(document).size()) + " bytes");
    self->waiting = false;
    self->step = 99;
}

void OnlineProbe::Finish()
{
    // From here on Update returns at once, so these closing lines appear only once.
    done = true;
    OnlineLog(std::string("network available ") + (game::OnlineManager::IsNetworkAvailable() ? "true" : "false"));
    OnlineLog("done");
}

} // namespace e2e_scripts

// OnReply and OnContentFinished are registered next to the engine's entry points Awake and Update;
// the private helpers are called directly from C++ and need no entry.
RAVLEX_DEFINE_CLASS(e2e_scripts::OnlineProbe, "Assembly-CSharp.dll", "E2E", "OnlineProbe")
{
    using Probe = e2e_scripts::OnlineProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Steps, m_StepFrames, m_ResumeEntry, m_KeepPopup, m_PlayerName, m_PremiumItem, entryId, step,
                  waiting, done, readyFrame, frame);
    b.Method("Awake", &Probe::Awake);
    b.Method("Update", &Probe::Update);
    b.Method("OnReply", &Probe::OnReply);
    b.Method("OnContentFinished", &Probe::OnContentFinished);
}
