// PrefsProbe: the store and the catalogue are reached the way the game reaches them, as managers of the services'
// root; the budget is a component of the probe's own object.
#include "tests/e2e/prefs_probe/PrefsProbe.h"

#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/ConfirmDialog.h"
#include "game/services/EventHub.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/JsonValueNode.h"
#include "game/services/LoadoutBudget.h"
#include "game/services/PrefsStore.h"
#include "game/services/RegenTracker.h"
#include "game/services/ShortfallPopup.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dTextMesh.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Input.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/SystemMath.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace e2e_scripts {

namespace {

// Three buttons across the screen (the test's is 160 wide): the left third resets the progress, the middle one
// buys items through the catalogue, the right one edits the loadout.
constexpr float kResetButtonEndX = 53;
constexpr float kShopButtonEndX = 107;
// What the shop button buys, in order: levels, a slot boost, the consumable, the rating's grant, and levels until
// the balance no longer pays.
const char* const kPurchases[] = {game::names::kItemUpgradeA, game::names::kItemUpgradeA, game::names::kSlotName0,
                                  game::names::kItemConsumable, game::names::kRateRewardItem,
                                  game::names::kItemUpgradeA,   game::names::kItemUpgradeA};

void Log(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Prefs: " + line).c_str()));
}

ravlex::String* Name(const char* text)
{
    return ravlex::StringNew(text);
}

game::PrefsStore* Store()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>();
}

void LogTree(const char* what)
{
    Log(std::string(what) + " " + ravlex::StringToUtf8(Store()->GetData()->ToString()));
}

// The profile the test computes from: three entries with stat levels and slots of both tiers' items, on the
// second item tier and the third budget level.
struct EntrySetup {
    int64_t a, b, c;
    std::vector<std::pair<const char*, int64_t>> slots;
};

game::PlayerProfileData* Profile()
{
    const EntrySetup entries[] = {
        {1, 2, 0, {{game::names::kAbilityThrow, 1}, {game::names::kEmptyItemName, 0},
                   {game::names::kEmptyItemName, 0}, {game::names::kEmptyItemName, 0}}},
        {0, 1, 3, {{game::names::kAbilityKindSix, 2}, {game::names::kAbilityRenameA, 1},
                   {game::names::kEmptyItemName, 0}, {game::names::kEmptyItemName, 0}}},
        {4, 0, 1, {{game::names::kAbilityKindSeven, 3}, {game::names::kEmptyItemName, 0},
                   {game::names::kAbilityRenameB, 2}, {game::names::kEmptyItemName, 0}}},
    };
    auto* profile = ravlex::New<game::PlayerProfileData>();
    profile->level1 = 1;
    profile->level4 = 2;
    for (const EntrySetup& setup : entries)
    {
        auto* entry = ravlex::New<game::ProfileEntryData>();
        entry->valueA = setup.a;
        entry->valueB = setup.b;
        entry->valueC = setup.c;
        for (const auto& [item, level] : setup.slots)
        {
            auto* slot = ravlex::New<game::NamedValueData>();
            slot->name = Name(item);
            slot->value = level;
            entry->values->Add(slot);
        }
        profile->entries->Add(entry);
    }
    return profile;
}

// The regenerating value the shop button sets, and how many frames later it is read again.
const char* const kRegenValue = game::names::kSlotName1;
constexpr int32_t kRegenReadFrames = 4;

// The runtime's UTC clock in its ticks, which the tracker reads.
std::string TicksNow()
{
    return std::to_string(ravlex::DateTime::UtcNow().Ticks());
}

game::RegenTracker* Tracker(TavixEngine::MonoBehaviour* probe)
{
    auto* object = game::AsClass<TavixEngine::GameObject>(probe->GetGameObject());
    return game::AsClass<game::RegenTracker>(object->GetComponent(game::TypeOf<game::RegenTracker>()));
}

std::string Describe(game::PlayerProfileData* profile)
{
    std::string text;
    for (int32_t i = 0; i < profile->entries->Count(); ++i)
    {
        game::ProfileEntryData* entry = profile->entries->get_Item(i);
        text += (i > 0 ? " | " : "") + std::to_string(entry->valueA) + " " + std::to_string(entry->valueB) + " " +
                std::to_string(entry->valueC);
        for (int32_t s = 0; s < entry->values->Count(); ++s)
        {
            game::NamedValueData* slot = entry->values->get_Item(s);
            text += " " + ravlex::StringToUtf8(slot->name) + ":" + std::to_string(slot->value);
        }
    }
    return text;
}

} // namespace

void PrefsProbe::Start()
{
    game::GameServices* services = game::GameServices::Instance();
    services->Initialize();
    game::EventHub::AddHandler(
        Name(game::names::kEvtPointsChanged),
        game::EventCallbackOf<ravlex::String*, float>::Bind([](ravlex::String* text, float ratio) {
            Log("points " + ravlex::StringToUtf8(text) + " " + ravlex::StringToUtf8(ravlex::SingleToString(ratio)));
        }));
    game::EventHub::AddHandler(Name(game::names::kEvtEntryChanged),
                               game::EventCallbackOf<int32_t>::Bind(
                                   [](int32_t number) { Log("entry changed " + std::to_string(number)); }));
    game::PrefsStore* store = Store();
    // A stored text the store refused leaves it without a tree: the engine logged the parser's error from Awake.
    if (store->GetData() == nullptr)  // raw null test: a plain object
    {
        Log("no tree");
        return;
    }
    LogTree("loaded");
    Log("rank value " + std::to_string(store->GetRankValue()) + " coins " +
        std::to_string(store->GetInt(Name(game::names::kPrefCommonCurrency))));
}

void PrefsProbe::Update()
{
    ++m_Frame;
    if (m_Frame == m_RegenReadFrame)
    {
        game::RegenTracker* tracker = Tracker(this);
        const float amount = tracker->GetAmount(Name(kRegenValue));
        Log("regen read " + ravlex::StringToUtf8(ravlex::SingleToString(amount)) + " at " + TicksNow());
        ravlex::String* saved = TavixEngine::PlayerPrefs::GetString(Name(game::names::kRegenPrefKey),
                                                                    ravlex::StringEmpty());
        Log("regen saved " + ravlex::StringToUtf8(game::JsonValueNode::LoadFromBase64(saved)->ToString()));
    }
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        TavixEngine::TouchPoint touch = TavixEngine::Input::GetTouch(i);
        if (touch.m_Phase != TavixEngine::Began)
            continue;
        if (touch.m_Position.x < kResetButtonEndX)
        {
            Store()->ResetProgress();
            LogTree("reset");
            continue;
        }
        if (touch.m_Position.x < kShopButtonEndX)
        {
            game::ItemCatalog* catalog = game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
            for (const char* item : kPurchases)
                Log(std::string("bought ") + item + " " + (catalog->TryBuy(Name(item)) ? "True" : "False"));
            LogTree("shopped");
            // The purchase the balance did not pay opened the shortfall popup: each one's dialog title.
            auto* popups = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
                TavixEngine::Object::FindObjectsOfType(game::TypeOf<game::ShortfallPopup>()));
            for (ravlex::Object* found : *popups)
            {
                auto* popup = static_cast<game::ShortfallPopup*>(found);
                auto* dialog = game::AsClass<game::ConfirmDialog>(
                    popup->root->GetComponent(game::TypeOf<game::ConfirmDialog>()));
                auto* title = game::AsClass<game::sp2dTextMesh>(
                    dialog->titleText->GetComponent(game::TypeOf<game::sp2dTextMesh>()));
                Log("shortfall popup " + ravlex::StringToUtf8(title->settings->text));
            }
            // A regenerating value capped by the catalogue: set now, read again a few frames later.
            auto* object = game::AsClass<TavixEngine::GameObject>(GetGameObject());
            auto* tracker =
                game::AsClass<game::RegenTracker>(object->AddComponentOfType(game::TypeOf<game::RegenTracker>()));
            tracker->catalog = catalog;
            tracker->records = ravlex::New<ravlex::List<game::RegenRecord*>>();
            auto* record = ravlex::New<game::RegenRecord>();
            record->name = Name(kRegenValue);
            tracker->records->Add(record);
            tracker->SetAmount(Name(kRegenValue), 2.0f);
            Log("regen set 2 at " + TicksNow());
            m_RegenReadFrame = m_Frame + kRegenReadFrames;
            continue;
        }
        auto* object = game::AsClass<TavixEngine::GameObject>(GetGameObject());
        auto* budget =
            game::AsClass<game::LoadoutBudget>(object->AddComponentOfType(game::TypeOf<game::LoadoutBudget>()));
        game::PlayerProfileData* profile = Profile();
        Log("profile " + Describe(profile));
        budget->Init(profile);
        ravlex::String* pause = Name(game::names::kItemGroupPause);
        ravlex::String* phase = Name(game::names::kItemPhaseParam);
        budget->UpgradeStat(0, pause);
        budget->UpgradeStat(2, pause);
        budget->DowngradeStat(1, pause);
        budget->DowngradeStat(1, phase);
        // The first entry's first slot trades its item for the third level of another.
        ravlex::String* placed = Name(game::names::kAbilityRenameC);
        budget->SetPendingItem(Name(game::names::kAbilityThrow), 1, 5, 0);
        budget->PlacePendingItem(placed, 3, budget->ItemCost(placed, 3), 0);
        budget->ClearEntry(2);
        Log("profile " + Describe(profile));
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::PrefsProbe, "Assembly-CSharp.dll", "E2E", "PrefsProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame, m_RegenReadFrame);
    RAVLEX_METHODS(Start, Update);
}
