// FightDocumentFuzz: arbitrary bytes as a fight document, read through the XML document: its root's children into a
// default stat table and a level table over it, looked up by every kind at tiers 0 to 3 with the stat names the input
// carries; each of its elements at any depth as a follow configuration and as a chooser's weights (drawn once); and
// the whole document as the phase script, the attack, pursuit, wave and set-piece documents, the attack frame tables
// (whole and attack by attack) and the missions (levels 0 to 2); every element's name and attributes' names and
// values as an opponent profile's ability names, whose steps are added (a name of no kind adding none); the bytes as
// a stored tally table; and the bytes as the backend's opponent entry (and as a profile alone) in its JSON dialect,
// whose profile's entries, named values and boosts are walked as the profile set-up walks them. Every failure must
// be a script exception.
#include "game/fight/AttackFrameTables.h"
#include "game/fight/AttackScript.h"
#include "game/fight/FightEnums.h"
#include "game/fight/LevelProgress.h"
#include "game/fight/LevelRecord.h"
#include "game/fight/PhaseScript.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/ProfileFightSetup.h"
#include "game/fight/PursuitScript.h"
#include "game/fight/SetPieceScript.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/VerticalFollower.h"
#include "game/fight/WaveScript.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/JsonReader.h"
#include "game/services/RecordMapper.h"

#include "kits/ravlex/Encoding.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <limits>

namespace {

void LookUpEveryKind(game::UnitStatTable* table, ravlex::XmlNode* element)
{
    ravlex::XmlAttributeCollection* attributes = element->Attributes();
    if (attributes == nullptr)
        return;
    for (int32_t i = 0; i < attributes->Count(); ++i)
        for (int32_t kind = 0; kind < game::kAttackKindCount; ++kind)
            for (int32_t tier = 0; tier < 4; ++tier) {
                try {
                    table->Get(kind, tier, attributes->get_Item(i)->Name());
                } catch (const ravlex::ScriptException&) {
                }
            }
}

// Every element below the node as a follow element and as seven weights.
void ReadFollows(ravlex::XmlNode* node, int32_t depth)
{
    if (depth > 64)
        return;
    for (int32_t i = 0; i < node->ChildNodes()->Count(); ++i) {
        ravlex::XmlNode* child = node->ChildNodes()->Item(i);
        if (child->NodeType() != ravlex::XmlNodeType::Element)
            continue;
        try {
            game::VerticalFollower::ReadConfig(child);
        } catch (const ravlex::ScriptException&) {
        }
        try {
            game::WeightedChooser::FromXml(child)->Next();
        } catch (const ravlex::ScriptException&) {
        }
        ReadFollows(child, depth + 1);
    }
}

// One name as a remote profile's ability name. Its log line of a name of no kind needs the engine, which this
// program lacks: that is the one script exception it may raise.
void AddStepsForName(ravlex::String* name, int32_t param, ravlex::List<game::AttackStep>* steps)
{
    try {
        game::ProfileFightSetup::AddStepsForName(name, param, 11, steps);
    } catch (const ravlex::ScriptException&) {
    }
}

// Every element's name and its attributes' names and values as ability names.
void AddStepsForNames(ravlex::XmlNode* node, ravlex::List<game::AttackStep>* steps, int32_t depth)
{
    if (depth > 64)
        return;
    for (int32_t i = 0; i < node->ChildNodes()->Count(); ++i) {
        ravlex::XmlNode* child = node->ChildNodes()->Item(i);
        if (child->NodeType() != ravlex::XmlNodeType::Element)
            continue;
        AddStepsForName(child->Name(), depth, steps);
        if (ravlex::XmlAttributeCollection* attributes = child->Attributes()) {
            for (int32_t a = 0; a < attributes->Count(); ++a) {
                AddStepsForName(attributes->get_Item(a)->Name(), a, steps);
                AddStepsForName(attributes->get_Item(a)->Value(), a, steps);
            }
        }
        AddStepsForNames(child, steps, depth + 1);
    }
}

// The bytes as a stored tally table: the kinds' text up to the first line break, the values' text after it.
void ReadAsStatTable(const uint8_t* data, size_t size)
{
    size_t split = 0;
    while (split < size && data[split] != '\n')
        ++split;
    const size_t rest = split < size ? split + 1 : size;
    auto* table = ravlex::New<game::StatTally>();
    try {
        game::LevelProgress::ReadStatTable(ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, split)),
                                           ravlex::StringNewUtf16(ravlex::DecodeUtf8(data + rest, size - rest)), table);
    } catch (const ravlex::ScriptException&) {
    }
}

// A profile record as the set-up walks it: every entry's named values through the ability table at their levels
// (clamped to the whole numbers, as the set-up reads the backend's longs), null entries, values and names left out,
// and the boosts' names compared with the three the set-up knows. The set-up's own changes need the fight scene and
// the catalogue, which this program lacks.
void WalkProfile(game::PlayerProfileData* profile)
{
    if (profile == nullptr)  // raw null test: a record the reply left out
        return;
    auto* steps = ravlex::New<ravlex::List<game::AttackStep>>();
    ravlex::List<game::ProfileEntryData*>* entries = profile->GetEntries();
    for (int32_t i = 0; entries != nullptr && i < entries->Count(); ++i) {  // raw null tests: record parts
        game::ProfileEntryData* entry = entries->get_Item(i);
        ravlex::List<game::NamedValueData*>* values = entry != nullptr ? entry->GetValues() : nullptr;
        for (int32_t v = 0; values != nullptr && v < values->Count(); ++v) {
            game::NamedValueData* value = values->get_Item(v);
            if (value == nullptr)
                continue;
            const auto level = static_cast<int32_t>(std::clamp<int64_t>(
                value->GetValue(), std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
            AddStepsForName(value->GetName(), level, steps);
        }
    }
    ravlex::List<game::NameEntryData*>* boosts = profile->GetTimedItems();
    for (int32_t i = 0; boosts != nullptr && i < boosts->Count(); ++i) {  // raw null tests: record parts
        game::NameEntryData* boost = boosts->get_Item(i);
        ravlex::String* name = boost != nullptr ? boost->GetName() : nullptr;
        if (name == nullptr)
            continue;
        for (const char* known : {game::names::kItemStrikeBoost, game::names::kItemDefenceBoost,
                                  game::names::kItemClockOffset})
            ravlex::StringEquals(name, ravlex::StringNew(known));
    }
}

// The bytes as the backend's JSON: an opponent's entry record (its account's profile) and a profile record alone.
void ReadAsProfileRecords(const uint8_t* data, size_t size)
{
    ravlex::Object* value = nullptr;
    try {
        value = game::JsonReader::Deserialize(ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, size)));
    } catch (const ravlex::ScriptException&) {
        return;
    }
    if (value == nullptr)
        return;
    try {
        game::UserEntryData* entry = game::RecordMapper::Convert<game::UserEntryData*>(value);
        game::UserAccountData* account = entry != nullptr ? entry->GetAccount() : nullptr;  // raw: record parts
        WalkProfile(account != nullptr ? account->GetProfile() : nullptr);
    } catch (const ravlex::ScriptException&) {
    }
    try {
        WalkProfile(game::RecordMapper::Convert<game::PlayerProfileData*>(value));
    } catch (const ravlex::ScriptException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAsStatTable(data, size);
    ReadAsProfileRecords(data, size);
    auto* document = ravlex::New<ravlex::XmlDocument>();
    try {
        document->LoadXml(ravlex::StringNewUtf16(ravlex::DecodeUtf8(data, size)));
    } catch (const ravlex::ScriptException&) {
        return 0;
    }
    if (!document->HasChildNodes())
        return 0;
    ravlex::XmlNode* root = document->FirstChild();
    try {
        game::UnitStatTable* base = game::UnitStatTable::FromXml(root->ChildNodes());
        game::UnitStatTable* level = game::UnitStatTable::ParseXml(root->ChildNodes(), base);
        for (int32_t i = 0; i < root->ChildNodes()->Count(); ++i) {
            LookUpEveryKind(base, root->ChildNodes()->Item(i));
            LookUpEveryKind(level, root->ChildNodes()->Item(i));
        }
    } catch (const ravlex::ScriptException&) {
    }
    ReadFollows(document, 0);
    AddStepsForNames(document, ravlex::New<ravlex::List<game::AttackStep>>(), 0);
    // The whole document as each phase's document.
    try {
        game::PhaseScript::Read(root);
    } catch (const ravlex::ScriptException&) {
    }
    try {
        game::AttackScript::Read(root);
    } catch (const ravlex::ScriptException&) {
    }
    try {
        game::PursuitScript::Read(root);
    } catch (const ravlex::ScriptException&) {
    }
    try {
        game::WaveScript::Read(root);
    } catch (const ravlex::ScriptException&) {
    }
    try {
        game::SetPieceScript::Read(root);
    } catch (const ravlex::ScriptException&) {
    }
    try {
        game::ReadAttackFrameTables(root);
    } catch (const ravlex::ScriptException&) {
    }
    // The player's reading: each attack element on its own, so one bad attack spoils only itself.
    for (int32_t i = 0; i < root->ChildNodes()->Count(); ++i) {
        try {
            game::ReadAttackFrameTable(root->ChildNodes()->Item(i));
        } catch (const ravlex::ScriptException&) {
        }
    }
    for (int32_t level = 0; level <= 2; ++level) {
        try {
            game::LevelRecord::Build(root, level).IsComplete();
        } catch (const ravlex::ScriptException&) {
        }
    }
    return 0;
}
