// MenuProbe: the catalogue, the store and the online manager are reached as the menus reach them, as managers of the
// services' root; the catalogue sees the signed-in account's profile because the scene holds the menus' root object.
#include "tests/e2e/menu_probe/MenuProbe.h"

#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/RatePrompt.h"
#include "game/services/ShortfallPopup.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/SystemMath.h"

#include <string>

namespace e2e_scripts {

namespace {

namespace names = game::names;

void MenuLog(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Menu: " + line).c_str()));
}

std::string MenuText(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : std::string("<null>");
}

game::PrefsStore* Store()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
}

game::ItemCatalog* Catalog()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
}

game::OnlineManager* Online()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>();
}

// The runtime's UTC clock in whole Unix seconds and ticks, which the catalogue's boosts read.
std::string ClockNow()
{
    const int64_t ticks = ravlex::DateTime::UtcNow().Ticks() - ravlex::DateTime::kUnixEpochTicks;
    return std::to_string(ticks / ravlex::TimeSpan::kTicksPerSecond) + " ticks " + std::to_string(ticks);
}

// The progress tree as the store keeps it in the player preferences, which the preference file holds.
std::string StoredTree()
{
    return MenuText(TavixEngine::PlayerPrefs::GetString(Store()->PreferenceKey(), ravlex::StringEmpty()));
}

// The stored progress tree, the premium cache and the account profile's timed items.
void LogState(const std::string& what)
{
    MenuLog(what + " tree " + StoredTree());
    std::string timed;
    game::PlayerProfileData* profile = game::OnlineManager::GetAccountProfile();
    if (profile != nullptr)  // raw null test: a plain record
        for (int32_t i = 0; i < profile->timedItems->Count(); ++i) {
            game::NameEntryData* entry = profile->timedItems->get_Item(i);
            timed += " " + MenuText(entry->name) + "@" + std::to_string(entry->expiry);
        }
    MenuLog(what + " cache " + std::to_string(Catalog()->GetPremiumBalance()) + " timed" + timed);
}

void Bought(const char* button, ravlex::String* item, bool bought)
{
    MenuLog(std::string(button) + " " + MenuText(item) + " " + (bought ? "true" : "false") + " at " + ClockNow());
    LogState(button);
}

} // namespace

void MenuProbe::Awake()
{
    game::GameServices::Instance()->Initialize();
    Online();
    // Every applied purchase, the rating prompt's reward among them, shows the store it leaves.
    game::EventHub::AddHandler(ravlex::StringNew(names::kEventPurchaseApplied),
                               game::EventCallback::Bind([] { MenuLog("applied tree " + StoredTree()); }));
    MenuLog("documents " + MenuText(TavixEngine::Application::get_persistentDataPath()));
}

void MenuProbe::Update()
{
    ++frame;
    if (waiting || step >= 2 || !game::OnlineManager::IsBackendReady())
        return;
    waiting = true;
    MenuProbe* probe = this;
    game::BackendCallback* reply = game::BackendCallback::Bind([probe](int32_t status, game::BackendReply* answer) {
        if (!TavixEngine::Alive(probe))
            return;
        probe->waiting = false;
        if (status != 1) {
            MenuLog("step " + std::to_string(probe->step) + " failed, status " + std::to_string(status));
            probe->step = 99;
            return;
        }
        if (probe->step == 0) {
            auto* account = answer->GetData<game::UserAccountData*>();
            game::OnlineManager::StoreAccount(account);
            MenuLog("signed in " + MenuText(account->textA) + " balance " + std::to_string(account->balance));
        } else {
            game::OnlineManager::SetAccountProfile(answer->GetData<game::PlayerProfileData*>());
            // The menus' sign-in leaves the account's balance in the store, and a shop session starts from it.
            Store()->SetValue(ravlex::StringNew(names::kPrefPremiumCurrency),
                              ravlex::BoxValue(ravlex::NullCheck(game::OnlineManager::GetAccount())->balance));
            Catalog()->LoadPremiumBalance();
            LogState("ready frame " + std::to_string(probe->frame));
        }
        ++probe->step;
    });
    if (step == 0)
        Online()->SignIn(m_PlayerName, ravlex::StringNew("player"), reply);
    else
        Online()->LoadProfile(reply);
}

void MenuProbe::BuyUpgrade()
{
    const bool bought = Catalog()->TryBuy(m_UpgradeItem);
    Bought("upgrade", m_UpgradeItem, bought);
    // A refusal the balance gave opened the shortfall popup: each one's dialog title.
    auto* popups = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        TavixEngine::Object::FindObjectsOfType(game::TypeOf<game::ShortfallPopup>()));
    for (ravlex::Object* found : *popups) {
        auto* popup = static_cast<game::ShortfallPopup*>(found);
        auto* dialog =
            game::AsClass<game::ConfirmDialog>(popup->root->GetComponent(game::TypeOf<game::ConfirmDialog>()));
        auto* title = game::AsClass<game::sp2dTextMesh>(
            dialog->titleText->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
        MenuLog("shortfall title " + MenuText(title->settings->text));
    }
}

void MenuProbe::BuyPremium()
{
    MenuProbe* probe = this;
    auto outcome = [probe](const char* what) {
        return game::CatalogCallback::Bind([probe, what] {
            if (TavixEngine::Alive(probe))
                Bought(what, probe->m_PremiumItem, true);
        });
    };
    Bought("premium", m_PremiumItem,
           Catalog()->TryBuyWithCallbacks(m_PremiumItem, outcome("premium confirmed"), outcome("premium refused")));
}

void MenuProbe::BuyBoost()
{
    // A shop session of profile items: the premium cache from the store, paid from, and stored at the end.
    game::ItemCatalog* catalog = Catalog();
    catalog->LoadPremiumBalance();
    const bool bought = catalog->TryBuy(m_BoostItem);
    catalog->StorePremiumBalance();
    Bought("boost", m_BoostItem, bought);
}

void MenuProbe::AskRating()
{
    TavixEngine::GameObject* holder = TavixEngine::GameObject::New(ravlex::StringNew("RatePromptHolder"));
    holder->AddComponentOfType(game::TypeOf<game::RatePrompt>());
    MenuLog("rating asked at " + ClockNow());
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::MenuProbe, "Assembly-CSharp.dll", "E2E", "MenuProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_PlayerName, m_UpgradeItem, m_PremiumItem, m_BoostItem, frame, step, waiting);
    RAVLEX_METHODS(Awake, Update, BuyUpgrade, BuyPremium, BuyBoost, AskRating);
}
