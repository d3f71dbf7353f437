// FightDocumentProbe: each document's text from the configuration store, read by the fight's own reader.
#include "tests/e2e/fight_probe/FightDocumentProbe.h"

#include "game/fight/AttackScript.h"
#include "game/fight/FightEnums.h"
#include "game/fight/LevelRecord.h"
#include "game/fight/PhaseScript.h"
#include "game/fight/PursuitScript.h"
#include "game/fight/UnitStatTable.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <initializer_list>
#include <string>

namespace e2e_scripts {

namespace {

std::string DocumentNumber(float value)
{
    return ravlex::StringToUtf8(ravlex::SingleToString(value, ravlex::StringNew("R")));
}

// The parts appended one by one, as one line.
void DocumentLog(std::initializer_list<std::string> parts)
{
    std::string line = "FightDocuments: ";
    for (const std::string& part : parts)
        line += part;
    TavixEngine::Debug::Log(ravlex::StringNew(line.c_str()));
}

ravlex::XmlNode* ProbeDocumentRoot(game::ConfigStore* store, const char* name)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(store->GetText(ravlex::StringNew(name)));
    return document->FirstChild();
}

void LogPhaseScript(game::ConfigStore* store, const char* name)
{
    game::PhaseScript* script = game::PhaseScript::Read(ProbeDocumentRoot(store, name));
    std::string steps;
    for (int32_t p = 0; p < script->patterns->Count(); ++p)
    {
        steps += p ? "," : "";
        steps += std::to_string(script->patterns->get_Item(p).phaseNames->Count());
    }
    DocumentLog({name, " patterns ", std::to_string(script->patterns->Count()), " start ",
                 ravlex::StringToUtf8(script->startPattern), " steps ", steps});
}

void LogAttackScript(game::ConfigStore* store, const char* name)
{
    game::AttackScript* script = game::AttackScript::Read(ProbeDocumentRoot(store, name));
    int32_t steps = 0;
    for (int32_t g = 0; g < script->groups->Count(); ++g)
        steps += script->groups->get_Item(g).steps->Count();
    const game::AttackLevel first = script->levels->get_Item(0);
    ravlex::String* damage = ravlex::StringNew(game::names::kStatDamage);
    const int32_t bomb = static_cast<int32_t>(game::AttackKind::Bomb);
    DocumentLog({name, " levels ", std::to_string(script->levels->Count()), " groups ",
                 std::to_string(script->groups->Count()), " steps ", std::to_string(steps), " energy ",
                 DocumentNumber(first.energy), " spawn ", DocumentNumber(first.spawnPeriod), " bomb damage ",
                 DocumentNumber(first.valueTable->Get(bomb, 0, damage)), " ",
                 DocumentNumber(first.valueTable->Get(bomb, 2, damage))});
}

void LogPursuitScript(game::ConfigStore* store, const char* name)
{
    game::PursuitScript* script = game::PursuitScript::Read(ProbeDocumentRoot(store, name));
    const game::PursuitLevel first = script->levels->get_Item(0);
    DocumentLog({name, " levels ", std::to_string(script->levels->Count()), " energy ", DocumentNumber(first.energy),
                 " hit ", DocumentNumber(first.hitValue), " follows ", std::to_string(first.follows->Count())});
}

void LogMissions(game::ConfigStore* store, const char* name)
{
    ravlex::XmlNode* root = ProbeDocumentRoot(store, name);
    const game::LevelRecord first = game::LevelRecord::Build(root, 1);
    const game::LevelRecord last = game::LevelRecord::Build(root, 20);
    const game::LevelRecord past = game::LevelRecord::Build(root, 21);
    DocumentLog({name, " level 1 missions ", std::to_string(first.missions->Length()), " target ",
                 std::to_string(first.missions->Elements()[0].target), " level 20 missions ",
                 std::to_string(last.missions->Length()), " after ", std::to_string(past.levelNumber)});
}

} // namespace

void FightDocumentProbe::Start()
{
    auto* store = ravlex::New<game::ConfigStore>();
    store->SetResourceFolder(ravlex::StringNew(game::names::kConfigFolder));
    DocumentLog({"persistentDataPath ", ravlex::StringToUtf8(TavixEngine::Application::get_persistentDataPath())});
    LogPhaseScript(store, game::names::kPhaseScriptDoc);
    LogPhaseScript(store, game::names::kPhaseScriptVersusDoc);
    LogAttackScript(store, game::names::kAttackScriptDoc);
    LogAttackScript(store, game::names::kAttackScriptTutorialDoc);
    LogAttackScript(store, game::names::kAttackScriptVersusDoc);
    LogPursuitScript(store, game::names::kPursuitScriptDoc);
    LogMissions(store, game::names::MissionsConfigName);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FightDocumentProbe, "Assembly-CSharp.dll", "E2E", "FightDocumentProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start);
}
