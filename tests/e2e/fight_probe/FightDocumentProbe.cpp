// FightDocumentProbe: each document's text from the configuration store, read by the fight's own reader.
#include "tests/e2e/fight_probe/FightDocumentProbe.h"

#include "game/fight/AttackFrameTables.h"
#include "game/fight/AttackScript.h"
#include "game/fight/FightEnums.h"
#include "game/fight/LevelRecord.h"
#include "game/fight/PhaseScript.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PursuitScript.h"
#include "game/fight/SetPieceScript.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/WaveScript.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Material.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <initializer_list>
#include <string>

namespace e2e_scripts {

namespace {

// The "R" format keeps enough digits to read the same float back, so two values that differ only
// slightly do not print alike.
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

// Parses the text anew on each call and hands over the document's first child. The readers
// therefore rely on the root element being the first node of the text.
ravlex::XmlNode* ProbeDocumentRoot(game::ConfigStore* store, const char* name)
{
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(store->GetText(ravlex::StringNew(name)));
    return document->FirstChild();
}

// Logs the number of phases in each pattern as a comma list: two patterns with 3 and 5 phases give
// "patterns 2 ... steps 3,5".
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

// Here the steps are summed over the groups, so groups of 2 and 3 steps log "groups 2 steps 5".
// The energy, spawn period and damage come from the first level alone.
void LogAttackScript(game::ConfigStore* store, const char* name)
{
    game::AttackScript* script = game::AttackScript::Read(ProbeDocumentRoot(store, name));
    int32_t steps = 0;
    for (int32_t g = 0; g < script->groups->Count(); ++g)
        steps += script->groups->get_Item(g).steps->Count();
    // Needs a script with at least one level; the other levels are only counted.
    const game::AttackLevel first = script->levels->get_Item(0);
    ravlex::String* damage = ravlex::StringNew(game::names::kStatDamage);
    // The value table is looked up by the attack kind's number, then the tier, then the stat's
    // name. Tiers 0 and 2 are sampled, which shows whether the reader kept the tiers apart.
    const int32_t bomb = static_cast<int32_t>(game::AttackKind::Bomb);
    DocumentLog({name, " levels ", std::to_string(script->levels->Count()), " groups ",
                 std::to_string(script->groups->Count()), " steps ", std::to_string(steps), " energy ",
                 DocumentNumber(first.energy), " spawn ", DocumentNumber(first.spawnPeriod), " bomb damage ",
                 DocumentNumber(first.valueTable->Get(bomb, 0, damage)), " ",
                 DocumentNumber(first.valueTable->Get(bomb, 2, damage))});
}

// The first level stands for the script: its energy, hit value and number of follows are logged,
// and further levels show only in the count.
void LogPursuitScript(game::ConfigStore* store, const char* name)
{
    game::PursuitScript* script = game::PursuitScript::Read(ProbeDocumentRoot(store, name));
    const game::PursuitLevel first = script->levels->get_Item(0);
    DocumentLog({name, " levels ", std::to_string(script->levels->Count()), " energy ", DocumentNumber(first.energy),
                 " hit ", DocumentNumber(first.hitValue), " follows ", std::to_string(first.follows->Count())});
}

// The first level's duration, spawn period and the drop's damage at tiers 0 and 2; how many groups name each
// pattern index or every one; and how many templates load as game objects.
void LogWaveScript(game::ConfigStore* store, const char* name)
{
    game::WaveScript* script = game::WaveScript::Read(ProbeDocumentRoot(store, name));
    const game::WaveLevel first = script->levels->get_Item(0);
    ravlex::String* damage = ravlex::StringNew(game::names::kStatDamage);
    const int32_t drop = static_cast<int32_t>(game::AttackKind::DropFall);
    std::string ids;
    // The ids are listed in group order with repeats kept, so groups for 0, 0 and 2 print "0,0,2".
    for (int32_t g = 0; g < script->groups->Count(); ++g)
        ids += (g ? "," : "") + std::to_string(script->groups->get_Item(g).levelId);
    // The prefabs are counted after this call, since it is what loads them. Reading the script
    // gives only the template names.
    script->LoadTemplates();
    int32_t found = 0;
    // The comparison adds 1 for a loaded prefab and 0 for a null one. A found count below the
    // number of groups means some templates did not load.
    for (int32_t g = 0; g < script->groups->Count(); ++g)
        found += script->groups->get_Item(g).prefab != nullptr;
    DocumentLog({name, " levels ", std::to_string(script->levels->Count()), " duration ",
                 DocumentNumber(first.duration), " spawn ", DocumentNumber(first.spawnPeriod), " drop damage ",
                 DocumentNumber(first.valueTable->Get(drop, 0, damage)), " ",
                 DocumentNumber(first.valueTable->Get(drop, 2, damage)), " groups ", ids, " first ",
                 ravlex::StringToUtf8(script->templateNames->get_Item(0)), " templates found ",
                 std::to_string(found)});
}

// Each level's duration and its chooser's total weight, the first piece's name, and how many pieces load.
void LogSetPieceScript(game::ConfigStore* store, const char* name)
{
    game::SetPieceScript* script = game::SetPieceScript::Read(ProbeDocumentRoot(store, name));
    std::string durations;
    std::string totals;
    // Builds two parallel comma lists, so the nth duration and the nth total belong to the same
    // level.
    for (int32_t l = 0; l < script->levels->Count(); ++l) {
        const game::SetPieceLevel level = script->levels->get_Item(l);
        durations += (l ? "," : "") + DocumentNumber(level.duration);
        // The last entry is taken as the total, which fits weights stored as running sums: entries
        // 1, 3, 6 have the total 6. The array must hold kChooserCategoryCount entries.
        totals += (l ? "," : "") + DocumentNumber((*level.spawnConfig->weights)[game::kChooserCategoryCount - 1]);
    }
    // Comes before the prefab count for the same reason as the wave templates: the pieces are
    // loaded here and not while reading.
    script->LoadPieces();
    int32_t found = 0;
    for (int32_t l = 0; l < script->levels->Count(); ++l)
        found += script->levels->get_Item(l).prefab != nullptr;
    DocumentLog({name, " levels ", std::to_string(script->levels->Count()), " durations ", durations, " totals ",
                 totals, " first ", ravlex::StringToUtf8(script->pieceNames->get_Item(0)), " pieces found ",
                 std::to_string(found)});
}

// The frame-table resource as the player's attack loads it: each attack's frame count and live frames.
void LogAttackFrames(const char* path)
{
    // This table is loaded straight from the resources and not through the configuration store.
    // The type test comes before the cast, and a null result is caught by the NullCheck below, so
    // here a missing asset is an error and not a "missing" line.
    auto* asset = static_cast<TavixEngine::TextAsset*>(ravlex::IsInstance(
        TavixEngine::Resources::LoadAnyType(ravlex::StringNew(path)), ravlex::ClassOf<TavixEngine::TextAsset>()));
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(ravlex::NullCheck(asset)->get_text());
    ravlex::ArrayOf<game::AttackFrameTable>* tables = game::ReadAttackFrameTables(document->FirstChild());
    std::string frames;
    std::string live;
    // The frame count is the number of offsets and the live count adds up the live flags. An
    // attack with four offsets and flags 0, 1, 1, 0 contributes "4" to frames and "2" to live.
    for (int32_t t = 0; t < tables->Length(); ++t) {
        const game::AttackFrameTable& table = (*tables)[t];
        int32_t liveCount = 0;
        for (int32_t f = 0; f < table.live->Count(); ++f)
            liveCount += table.live->get_Item(f);
        frames += (t ? "," : "") + std::to_string(table.offsets->Count());
        live += (t ? "," : "") + std::to_string(liveCount);
    }
    DocumentLog({path, " frames ", frames, " live ", live});
}

// Builds records for levels 1, 20 and 21 from one parsed root. For level 21 only the resulting
// level number is logged, which shows what Build returns for it without relying on its missions.
void LogMissions(game::ConfigStore* store, const char* name)
{
    ravlex::XmlNode* root = ProbeDocumentRoot(store, name);
    const game::LevelRecord first = game::LevelRecord::Build(root, 1);
    const game::LevelRecord last = game::LevelRecord::Build(root, 20);
    const game::LevelRecord past = game::LevelRecord::Build(root, 21);
    // Reading the first target needs level 1 to have at least one mission.
    DocumentLog({name, " level 1 missions ", std::to_string(first.missions->Length()), " target ",
                 std::to_string(first.missions->Elements()[0].target), " level 20 missions ",
                 std::to_string(last.missions->Length()), " after ", std::to_string(past.levelNumber)});
}

// A prefab's hierarchy as its loaded game object holds it: each child's name, a child's own children in brackets.
std::string PrefabLayout(TavixEngine::Transform* transform)
{
    std::string text;
    // Walks the direct children in sibling order and leaves out the starting object's own name.
    for (int32_t c = 0; c < transform->get_childCount(); ++c) {
        TavixEngine::Transform* child = transform->GetChild(c);
        text += (c ? "," : "") + ravlex::StringToUtf8(child->GetGameObject()->get_name());
        // Only a child with children gets brackets, and the recursion fills them: A holding B and
        // C, followed by a childless D, gives "A[B,C],D".
        if (child->get_childCount() > 0)
            text += "[" + PrefabLayout(child) + "]";
    }
    return text;
}

// The script classes of a game object's components, in order.
std::string PrefabScriptClasses(TavixEngine::GameObject* object)
{
    // Asking for the behaviour base class brings in the scripts derived from it and leaves out
    // engine components such as the transform.
    auto* components = static_cast<ravlex::ArrayOf<TavixEngine::Component*>*>(
        object->GetComponentsOfType(game::TypeOf<TavixEngine::MonoBehaviour>()));
    std::string text;
    for (int32_t i = 0; i < components->Length(); ++i)
        text += (i ? "," : "") + std::string((*components)[i]->GetClass()->name);
    // Keeps the "scripts" part of the line from being blank for a prefab without scripts.
    return text.empty() ? "none" : text;
}

// Each prefab of the resource paths as the fight loads it: its script classes and its hierarchy.
void LogPrefabs(std::initializer_list<const char*> paths)
{
    for (const char* path : paths) {
        // The loaded prefab itself is inspected and no copy is instantiated, so what is logged is
        // the hierarchy as the asset holds it.
        auto* object = static_cast<TavixEngine::GameObject*>(ravlex::IsInstance(
            TavixEngine::Resources::LoadAnyType(ravlex::StringNew(path)), ravlex::ClassOf<TavixEngine::GameObject>()));
        // Covers a path that loads nothing and one that loads something other than a game object.
        // The remaining paths are still logged.
        if (object == nullptr) {
            DocumentLog({path, " missing"});
            continue;
        }
        auto* transform = static_cast<TavixEngine::Transform*>(object->get_transform());
        DocumentLog({path, " scripts ", PrefabScriptClasses(object), " children ", PrefabLayout(transform)});
    }
}

} // namespace

void FightDocumentProbe::Start()
{
    // The probe makes its own store, so it runs without booting the game's services. One store
    // serves all the documents.
    auto* store = ravlex::New<game::ConfigStore>();
    // Must come before the first GetText, which looks for the built documents in this folder.
    store->SetResourceFolder(ravlex::StringNew(game::names::kConfigFolder));
    // Logged first because a downloaded document in this folder is read before the built one; the
    // path tells where to look when a line differs from the built data.
    DocumentLog({"persistentDataPath ", ravlex::StringToUtf8(TavixEngine::Application::get_persistentDataPath())});
    LogPhaseScript(store, game::names::kPhaseScriptDoc);
    LogPhaseScript(store, game::names::kPhaseScriptVersusDoc);
    LogAttackScript(store, game::names::kAttackScriptDoc);
    LogAttackScript(store, game::names::kAttackScriptTutorialDoc);
    LogAttackScript(store, game::names::kAttackScriptVersusDoc);
    LogPursuitScript(store, game::names::kPursuitScriptDoc);
    LogMissions(store, game::names::MissionsConfigName);
    LogWaveScript(store, game::names::kWaveScriptDoc);
    LogSetPieceScript(store, game::names::kSetPieceScriptDoc);
    // Takes a resource path and no store, so a downloaded copy cannot replace this table.
    LogAttackFrames(game::names::AttackFramesResource);
    namespace names = game::names;
    LogPrefabs({names::kWaveTemplateLine, names::kWaveTemplateRain, names::kWaveTemplateSquad,
                names::kWaveTemplateRing, names::kSetPieceCrates, names::kSetPieceBarrels, names::ControlPrefab0,
                names::ControlPrefab1, names::ControlPrefab2});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FightDocumentProbe, "Assembly-CSharp.dll", "E2E", "FightDocumentProbe")
{
    // The probe has no fields to set and no per-frame method; everything happens once in Start.
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start);
}
