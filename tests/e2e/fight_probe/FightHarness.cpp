// FightHarness: the harness's boot, results and stand-in scenes, through the services' stores and the scene flow.
#include "tests/e2e/fight_probe/FightHarness.h"

#include "tests/e2e/fight_probe/FightProbe.h"

#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/BackendApi.h"
#include "game/services/BackendRecords.h"
#include "game/services/BackendWebTransport.h"
#include "game/services/GameServices.h"
#include "game/services/JsonReader.h"
#include "game/services/OnlineManager.h"
#include "game/services/PrefsStore.h"
#include "game/services/RecordMapper.h"
#include "game/services/SceneLoader.h"
#include "game/services/SessionStore.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Time.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

namespace names = game::names;

// Takes a std::string so that literals and built lines both go through it. The text is passed as a
// C string and ends at the first null character.
ravlex::String* HarnessText(const std::string& utf8)
{
    return ravlex::StringNew(utf8.c_str());
}

// A null string reads as empty, so a text field left unset behaves like one set to "".
std::string HarnessUtf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : std::string();
}

void HarnessLog(const std::string& line)
{
    TavixEngine::Debug::Log(HarnessText("FightHarness: " + line));
}

// Lower case, unlike the "True" and "False" of the dialog probes' Flag, so expected log lines
// cannot be shared between the two.
std::string HarnessFlag(bool value)
{
    return value ? "true" : "false";
}

// A session flag as the store holds it: absent, or its boxed value.
std::string SessionFlag(game::SessionStore* session, const char* key)
{
    // Tested first so that a key never stored is told apart from one stored as false.
    if (!session->Contains(HarnessText(key)))
        return "absent";
    return HarnessFlag(ravlex::UnboxValue<bool>(session->GetValue(HarnessText(key))));
}

// Goes through the services each time, so the boot, the exit and the results scene all reach the
// store the services hold at that moment.
game::SessionStore* Session()
{
    return ravlex::NullCheck(game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>());
}

} // namespace

// Fills every store first and requests the fight scene last, so the scene starts with its
// preferences, session flags and probe in place. After each group of writes the values are read
// back and logged, so the log shows what the stores hold and not what was asked for.
void FightHarnessBoot::Start()
{
    // The time scale is global and is not reset by a scene load, so a pause left by an earlier
    // scene would otherwise carry into this one.
    TavixEngine::Time::set_timeScale(1.0f);
    game::GameServices* services = game::GameServices::Instance();
    services->Initialize();

    game::PrefsStore* prefs = ravlex::NullCheck(services->GetOrCreateManager<game::PrefsStore>());
    prefs->SetValue(HarnessText(names::kPrefTutorialDone), ravlex::BoxValue(m_TutorialDone));
    prefs->SetValue(HarnessText(names::kPrefPowerCharges), ravlex::BoxValue(m_PowerCharges));
    prefs->SetValue(HarnessText(names::kPrefCommonCurrency), ravlex::BoxValue(m_CommonBalance));
    prefs->SetValue(HarnessText(names::kPrefPremiumCurrency), ravlex::BoxValue(m_PremiumBalance));
    const char* const slots[] = {names::kSlotName0, names::kSlotName1, names::kSlotName2, names::kSlotName3,
                                 names::kSlotName4};
    const std::string boosts = HarnessUtf8(m_Boosts);
    std::string stored;
    for (int32_t i = 0; i < 5; ++i)
    {
        // Character i of m_Boosts sets slot i, and only '1' turns it on. "101" gives on, off, on,
        // then off for the last two slots, which logs as "10100" when read back. The length is
        // tested before the character is read, and characters after the fifth are ignored.
        const bool on = i < static_cast<int32_t>(boosts.size()) && boosts[i] == '1';
        // Off slots are written too, so a boost left on by an earlier run does not stay on.
        prefs->SetSlotValue(HarnessText(names::kPrefBoostSlots), HarnessText(slots[i]), ravlex::BoxValue(on));
        stored += prefs->GetSlotFlag(HarnessText(names::kPrefBoostSlots), HarnessText(slots[i])) ? '1' : '0';
    }
    HarnessLog(std::string("prefs ") + names::kPrefTutorialDone + " " +
               HarnessFlag(prefs->GetBool(HarnessText(names::kPrefTutorialDone))) + " " + names::kPrefPowerCharges + " " +
               std::to_string(prefs->GetInt(HarnessText(names::kPrefPowerCharges))) + " " + names::kPrefCommonCurrency +
               " " + std::to_string(prefs->GetInt(HarnessText(names::kPrefCommonCurrency))) + " " +
               names::kPrefPremiumCurrency + " " + std::to_string(prefs->GetInt(HarnessText(names::kPrefPremiumCurrency))) +
               " " + names::kPrefBoostSlots + " " + stored);

    const std::string pattern = HarnessUtf8(m_StartPattern);
    // Both keys are written even without a pattern, as 0 and an empty text. Player preferences
    // outlast the process, so skipping them would leave an earlier run's pattern in force.
    TavixEngine::PlayerPrefs::SetIntOrThrow(HarnessText(names::kPrefUseStartPattern), pattern.empty() ? 0 : 1);
    TavixEngine::PlayerPrefs::SetStringOrThrow(HarnessText(names::kPrefStartPattern), HarnessText(pattern));
    // Writes the preferences out now instead of leaving it to the player's normal exit.
    TavixEngine::PlayerPrefs::Save();
    HarnessLog(std::string("player prefs ") + names::kPrefUseStartPattern + " " +
               std::to_string(TavixEngine::PlayerPrefs::GetIntOrZero(HarnessText(names::kPrefUseStartPattern))) + " " +
               names::kPrefStartPattern + " '" +
               HarnessUtf8(TavixEngine::PlayerPrefs::GetStringOrEmpty(HarnessText(names::kPrefStartPattern))) + "'");

    // With no session given, neither the transport nor the backend session is touched here.
    if (!ravlex::StringIsNullOrEmpty(m_BackendSession))
    {
        // The web transport for the --backend address goes on the online manager's kept object now, as the manager's
        // start would put it there: installing it clears the session, so the session is set after it and the
        // manager's start keeps the transport it finds.
        game::OnlineManager* online = ravlex::NullCheck(services->GetOrCreateManager<game::OnlineManager>());
        // A transport already installed is kept, so no second component is added to the manager's
        // object.
        if (game::BackendApi::GetTransport() == nullptr)
        {
            auto* transport = static_cast<game::BackendWebTransport*>(
                static_cast<TavixEngine::GameObject*>(online->GetGameObject())
                    ->AddComponentOfType(game::TypeOf<game::BackendWebTransport>()));
            game::BackendApi::InstallTransport(transport);
        }
        game::BackendApi::SetSession(m_BackendSession);
        HarnessLog("backend session " + HarnessUtf8(game::BackendApi::GetSession()));
    }

    game::SessionStore* session = Session();
    // Only modes 1 and 2 have an opponent. Any other mode writes neither flag nor record and does
    // not need m_OpponentRecord to be set.
    if (m_Mode == 1 || m_Mode == 2)
    {
        ravlex::String* json = ravlex::NullCheck(m_OpponentRecord)->get_text();
        // The JSON text becomes a generic object tree first, and the mapper then builds the typed
        // entry that the fight reads from the session.
        auto* entry = game::RecordMapper::Convert<game::UserEntryData*>(game::JsonReader::Deserialize(json));
        // Exactly one flag is written: mode 1 sets the recorded fight and mode 2 the challenge.
        // The other key is left as it was, and SessionFlag shows it as "absent" if nothing has
        // stored it.
        session->SetValue(HarnessText(m_Mode == 1 ? names::kFlowRecordedFight : names::kFlowChallengeFight),
                          ravlex::BoxValue(true));
        session->SetValue(HarnessText(names::kFlowOpponentRecord), entry);
    }
    std::string opponent = "absent";
    // Reads the record back from the session and not from the entry built above, so the line also
    // covers a record that was already there.
    if (session->Contains(HarnessText(names::kFlowOpponentRecord)))
    {
        auto* entry = game::AsClass<game::UserEntryData>(session->GetValue(HarnessText(names::kFlowOpponentRecord)));
        game::UserAccountData* account = ravlex::NullCheck(ravlex::NullCheck(entry)->account);
        // The account is required but its profile is optional, and a missing profile is logged as
        // level1 -1.
        opponent = "id " + HarnessUtf8(entry->id) + " number " + std::to_string(entry->number) + " name " +
                   HarnessUtf8(account->textA) + " level1 " +
                   std::to_string(account->profile != nullptr ? account->profile->level1 : -1);
    }
    HarnessLog("session mode " + std::to_string(m_Mode) + " " + names::kFlowRecordedFight + " " +
               SessionFlag(session, names::kFlowRecordedFight) + " " + names::kFlowChallengeFight + " " +
               SessionFlag(session, names::kFlowChallengeFight) + " " + names::kFlowOpponentRecord + " " + opponent);

    if (m_TrackFight)
    {
        // The signed-in player's account and profile the tracking's id and common properties name, as the sign-in leaves it in the online manager's
        // key, which the manager's wake makes.
        ravlex::NullCheck(services->GetOrCreateManager<game::OnlineManager>());
        // Stored after the online manager exists, because the manager sets up this key itself when
        // it wakes and would otherwise do so after the account was put in.
        auto* account = ravlex::New<game::UserAccountData>();
        account->session = HarnessText("harness-session");
        account->profile = ravlex::New<game::PlayerProfileData>();
        session->SetValue(HarnessText(names::kAccountStoreKey), account);
        game::AnalyticsEvents* analytics = ravlex::NullCheck(services->GetOrCreateManager<game::AnalyticsEvents>());
        // Comes after the account is in the session, since the tracking takes its id and common
        // properties from there.
        analytics->StartFightTracking(nullptr);
        HarnessLog("fight tracking started");
    }

    // The probe lives on its own object, kept across the load, so it sees the fight scene from its first frame.
    auto* probeObject = TavixEngine::GameObject::New(HarnessText("FightProbe"));
    probeObject->AddComponentOfType(game::TypeOf<FightProbe>());
    TavixEngine::Object::DontDestroyOnLoad(probeObject);
    // The last step, as the scene change ends the boot scene; the probe object has already been
    // marked to survive it.
    ravlex::NullCheck(services->GetSceneLoader())->LoadScene(HarnessText(names::FightSceneName), 1, nullptr);
}

// Reports what a finished fight left behind: first the fields of each script on the carrier
// object, then the next screen from the session. A missing carrier is logged and does not stop the
// second part.
void FightHarnessResults::Start()
{
    HarnessLog("results " + HarnessUtf8(TavixEngine::Application::get_loadedLevelName()));
    TavixEngine::GameObject* carrier = TavixEngine::GameObject::Find(HarnessText(names::kResultsCarrierObjectName));
    if (carrier == nullptr)
    {
        HarnessLog("results carrier missing");
    }
    else
    {
        auto* components = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
            carrier->GetComponentsOfType(game::TypeOf<TavixEngine::MonoBehaviour>()));
        for (int32_t i = 0; i < components->Length(); ++i)
        {
            TavixEngine::Component* component = (*components)[i];
            // Each script gets a line of its own, starting with its class name and followed by
            // name and value pairs.
            std::string line = "results carrier " + component->GetClass()->name;
            // The script's own fields and its bases' below the engine's behaviour, in declaration order.
            for (const ravlex::Class* klass = component->GetClass();
                 klass != nullptr && klass != ravlex::ClassOf<TavixEngine::MonoBehaviour>(); klass = klass->parent)
            {
                for (const ravlex::Field* field : klass->fields)
                {
                    // Static fields do not lie inside the object, so their offset must not be
                    // added to the component's address.
                    if ((field->flags & ravlex::FieldAttributes::Static) != 0)
                        continue;
                    // The value is read in place: a field at offset 24 starts 24 bytes after the
                    // component's own address, and its registered type decides how the bytes are
                    // formatted. The component's own class comes first, then each base.
                    line += " " + field->name + " " +
                            FormattedValue(field->type, reinterpret_cast<const char*>(component) + field->offset);
                }
            }
            HarnessLog(line);
        }
    }
    game::SessionStore* session = Session();
    ravlex::String* key = HarnessText(names::kFlowNextScreen);
    // An absent key means nothing stored a next screen, which is logged differently from a stored
    // null, shown as "null" below.
    if (!session->Contains(key))
    {
        HarnessLog("results next screen absent");
        return;
    }
    ravlex::Object* next = session->GetValue(key);
    // The value is used up once read, so a later visit to the results scene does not report this
    // fight's screen again.
    session->Remove(key);
    HarnessLog("results next screen " + (next != nullptr ? HarnessUtf8(ravlex::ObjectToString(next)) : std::string("null")));
}

// Stands for a scene the flow can lead to and only logs the name of the loaded level, as evidence
// that it was reached.
void FightHarnessStandIn::Start()
{
    HarnessLog("reached " + HarnessUtf8(TavixEngine::Application::get_loadedLevelName()));
}

// Leaves for the results scene with the two things FightHarnessResults reads there. Both are
// handed over before the load is requested: the carrier would otherwise go with the old scene, and
// the session key must be in place when the results start.
void FightExitStandIn::Finish(ravlex::String* nextScreen)
{
    TavixEngine::Object::DontDestroyOnLoad(
        ravlex::NullCheck(TavixEngine::GameObject::Find(HarnessText(names::kResultsCarrierObjectName))));
    Session()->Add(HarnessText(names::kFlowNextScreen), nextScreen);
    TavixEngine::Application::LoadLevelByName(HarnessText(names::kResultsScene));
}

// Goes directly to the given scene, without keeping the carrier or storing a next screen.
void FightExitStandIn::Leave(ravlex::String* scene)
{
    TavixEngine::Application::LoadLevelByName(scene);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FightHarnessBoot, "Assembly-CSharp.dll", "E2E", "FightHarnessBoot")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // Registers every field that Start reads, so each setting of a harness run can be given from
    // outside the code.
    RAVLEX_FIELDS(m_Mode, m_TutorialDone, m_PowerCharges, m_CommonBalance, m_PremiumBalance, m_Boosts, m_StartPattern,
                  m_OpponentRecord, m_TrackFight, m_BackendSession);
    RAVLEX_METHODS(Start);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::FightHarnessResults, "Assembly-CSharp.dll", "E2E", "FightHarnessResults")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::FightHarnessStandIn, "Assembly-CSharp.dll", "E2E", "FightHarnessStandIn")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::FightExitStandIn, "Assembly-CSharp.dll", "E2E", "FightExitStandIn")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // There is no Start here: this script acts only when its Finish or Leave is called, and
    // registering them lets the runtime find them by name.
    RAVLEX_METHODS(Finish, Leave);
}
