// AnalyticsProbe: the online manager, the catalogue and the analytics component are reached as the game reaches
// them, as managers of the services' root; the segments' counters differ per segment so a swapped report shows.
#include "tests/e2e/analytics_probe/AnalyticsProbe.h"

#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendReply.h"
#include "game/services/FightTracker.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"
#include "game/services/OnlineManager.h"
#include "scripting/script/Debug.h"
#include "scripting/script/PlayerPrefs.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"

#include <initializer_list>
#include <string>

namespace e2e_scripts {

namespace {

void ProbeLog(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Analytics: " + line).c_str()));
}

// The first call creates the manager and later ones get the same one, so callers need not keep the
// pointer.
game::OnlineManager* Online()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::OnlineManager>();
}

game::AnalyticsEvents* Analytics()
{
    return game::GameServices::Instance()->GetOrCreateManager<game::AnalyticsEvents>();
}

const char* const kPlayedKey = "AnalyticsProbe.played";

game::NamedValueData* Named(const char* name, int64_t value)
{
    auto* named = ravlex::New<game::NamedValueData>();
    named->name = ravlex::StringNew(name);
    named->value = value;
    return named;
}

game::ProfileEntryData* Entry(int64_t a, int64_t b, int64_t c, std::initializer_list<game::NamedValueData*> values)
{
    auto* entry = ravlex::New<game::ProfileEntryData>();
    entry->valueA = a;
    entry->valueB = b;
    entry->valueC = c;
    entry->values = ravlex::New<ravlex::List<game::NamedValueData*>>();
    for (game::NamedValueData* value : values)
        entry->values->Add(value);
    return entry;
}

// The profile's numbers and a loadout of two entries, each number different, logged for the test to compute from.
void GiveLoadout(game::PlayerProfileData* profile)
{
    // Fixed numbers, so the test can work out the expected report from the logged line.
    profile->level1 = 1;
    profile->level2 = 2;
    profile->level3 = 3;
    profile->level4 = 0;
    profile->value5 = 5;
    profile->value7 = 7;
    profile->entries = ravlex::New<ravlex::List<game::ProfileEntryData*>>();
    profile->entries->Add(Entry(2, 1, 4, {Named("ability_drop", 3)}));
    profile->entries->Add(Entry(0, 3, 0, {Named("ability_throw", 1), Named("ability_seeker", 2)}));
    // Taken from the list, so it must follow the additions; here it is 2.
    profile->value8 = profile->entries->Count();
    // The finished line reads "profile 1 2 3 0 5 7 2 entry 2 1 4 ability_drop:3 entry 0 3 0
    // ability_throw:1 ability_seeker:2", after the log's prefix.
    std::string line = "profile";
    for (int64_t number : {profile->level1, profile->level2, profile->level3, profile->level4, profile->value5,
                           profile->value7, profile->value8})
        line += " " + std::to_string(number);
    for (int32_t i = 0; i < profile->entries->Count(); ++i) {
        game::ProfileEntryData* entry = profile->entries->get_Item(i);
        line += " entry " + std::to_string(entry->valueA) + " " + std::to_string(entry->valueB) + " " +
                std::to_string(entry->valueC);
        for (int32_t v = 0; v < entry->values->Count(); ++v)
            line += " " + ravlex::StringToUtf8(entry->values->get_Item(v)->name) + ":" +
                    std::to_string(entry->values->get_Item(v)->value);
    }
    ProbeLog(line);
}

} // namespace

void AnalyticsProbe::Awake()
{
    game::GameServices::Instance()->Initialize();
    // Called for its effect alone: the online manager exists from here on, before Update asks
    // whether the backend is ready.
    Online();
}

void AnalyticsProbe::Update()
{
    // Counted on every update, also while a reply is awaited, as both delays are measured in it.
    ++frame;
    // With the profile arriving at frame 40 and the default of 10, the fights run at frame 50. The
    // step moves on before the call, so the fights are not started again if it raises.
    if (step == 2 && frame >= readyFrame + m_FightFrames) {
        step = 3;
        PlayFights();
    }
    // One request at a time: waiting holds back the next until the reply. Steps from 2 up, the
    // failure value 99 included, send nothing more.
    if (waiting || step >= 2 || frame < m_SignInFrames || !game::OnlineManager::IsBackendReady())
        return;
    // Set before the request goes out, so a reply delivered during the call itself is not undone
    // afterwards.
    waiting = true;
    AnalyticsProbe* probe = this;
    // Both requests share this callback, and the step tells it which answer it holds.
    game::BackendCallback* reply = game::BackendCallback::Bind([probe](int32_t status, game::BackendReply* answer) {
        // The reply may come after the scene has dropped the probe, so nothing of it is touched
        // before this check.
        if (!TavixEngine::Alive(probe))
            return;
        probe->waiting = false;
        if (status != 1) {
            ProbeLog("step " + std::to_string(probe->step) + " failed, status " + std::to_string(status));
            // 99 matches neither the request steps nor the fights' step, so the probe stays idle
            // for the rest of its life.
            probe->step = 99;
            return;
        }
        if (probe->step == 0) {
            // The step then becomes 1, and the next update that passes the checks asks for the
            // profile.
            game::OnlineManager::StoreAccount(answer->GetData<game::UserAccountData*>());
        } else {
            auto* profile = answer->GetData<game::PlayerProfileData*>();
            // The profile is filled before it is handed to the manager, so whatever reads it from
            // there finds the loadout's numbers and not the server's.
            GiveLoadout(ravlex::NullCheck(profile));
            game::OnlineManager::SetAccountProfile(profile);
            probe->readyFrame = probe->frame;
            ProbeLog("ready frame " + std::to_string(probe->frame));
        }
        // Reached on success only: 0 becomes 1 after the sign-in, and 1 becomes 2 after the
        // profile.
        ++probe->step;
    });
    // A later run on the same home signs up again under another name (the stand-in keeps the first).
    ravlex::String* name = m_PlayerName;
    // The key is written when the fights begin, so a run that ended before them does not count as
    // an earlier one.
    if (TavixEngine::PlayerPrefs::HasKey(ravlex::StringNew(kPlayedKey)))
        name = ravlex::StringConcat(name, ravlex::StringNew(" again"));
    if (step == 0)
        Online()->SignIn(name, ravlex::StringNew("player"), reply);
    else
        Online()->LoadProfile(reply);
}

void AnalyticsProbe::PlayFights()
{
    // A later run on the same home only starts: its sessions are what it reports.
    ravlex::String* played = ravlex::StringNew(kPlayedKey);
    if (TavixEngine::PlayerPrefs::HasKey(played)) {
        ProbeLog("played before");
        return;
    }
    // Written before the fights, so a run that breaks off midway still counts as played.
    TavixEngine::PlayerPrefs::SetIntOrThrow(played, 1);
    game::AnalyticsEvents* analytics = Analytics();
    // The first fight from fight data holding the signed-in account, so its profile is the tracker's.
    auto* data = ravlex::New<game::UserEntryData>();
    // A missing account raises here, before any tracking has started.
    data->account = ravlex::NullCheck(game::OnlineManager::GetAccount());
    analytics->StartFightTracking(data);
    // Three segments: damage 12.5, 25 and 37.5, number2 10, 20 and 30, number3 falling 3, 2, 1,
    // and number5 100 to 102. The middle one alone is not completed and is marked as continued.
    for (int32_t i = 0; i < 3; ++i) {
        game::FightItemRecord* segment = analytics->AddFightItem();
        segment->completed = i != 1;
        segment->damageTotal = 12.5f * static_cast<float>(i + 1);
        segment->continued = i == 1;
        segment->number1 = i + 1;
        segment->number2 = 10 * (i + 1);
        segment->number3 = 3 - i;
        segment->number4 = 7;
        segment->number5 = 100 + i;
    }
    analytics->FinishFightTracking();
    ProbeLog("first fight finished frame " + std::to_string(frame));
    // The second from the profile alone: no statistics events, and its end stays pending.
    analytics->StartFightTrackingFromProfile();
    ProbeLog("second fight started frame " + std::to_string(frame));
    game::ItemCatalog* catalog = game::GameServices::Instance()->GetOrCreateManager<game::ItemCatalog>();
    const bool bought = catalog->TryBuy(m_UpgradeItem);
    // Logged for a refused purchase too, so the test can tell a refusal from a purchase that was
    // never tried.
    ProbeLog(std::string("bought ") + ravlex::StringToUtf8(m_UpgradeItem) + " " + (bought ? "true" : "false") +
             " frame " + std::to_string(frame));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::AnalyticsProbe, "Assembly-CSharp.dll", "E2E", "AnalyticsProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // The probe's running state is registered along with the scene's settings; a new field has to
    // be added to this list as well.
    RAVLEX_FIELDS(m_PlayerName, m_UpgradeItem, m_SignInFrames, m_FightFrames, frame, step, readyFrame, waiting);
    RAVLEX_METHODS(Awake, Update, PlayFights);
}
