// ProfileFightSetup: the opponent's profile of a recorded or challenge fight made into the boss: the attack phase's
// levels and groups, the script's first-step parameters and the boss's strike, defence and clock values, all read
// through the item catalogue. The profile comes from the backend, so what the fight has no place for is left out
// with a log line rather than stopping the fight's start.
#include "game/fight/ProfileFightSetup.h"

#include "game/fight/AttackScript.h"
#include "game/fight/BossPhases.h"
#include "game/fight/FightController.h"
#include "game/fight/FightEnums.h"
#include "game/fight/PlayerLookups.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/BackendRecords.h"
#include "game/services/GameServices.h"
#include "game/services/ItemCatalog.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Enums.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cctype>
#include <limits>
#include <string>

namespace game {

using namespace player_lookups;

namespace {

ravlex::String* ProfileText(const char* text)
{
    return ravlex::StringNew(text);
}

// The backend's numbers are longs; a level past the whole numbers is read at the nearest one.
int32_t Level(int64_t value)
{
    return static_cast<int32_t>(std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

bool SameIgnoringCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The attack kind named exactly (ignoring case), -1 for none: numbers and lists of names, which the enum's own
// parse would take, are no kind here.
int32_t KindNamed(const std::string& text)
{
    ravlex::ArrayOf<ravlex::String*>* kindNames = ravlex::EnumGetNames(ravlex::ClassOf<AttackKind>());
    for (int32_t i = 0; i < kindNames->Length(); ++i) {
        ravlex::String* name = (*kindNames)[i];
        if (SameIgnoringCase(ravlex::StringToUtf8(name), text))
            return static_cast<int32_t>(ravlex::EnumParse<AttackKind>(name));
    }
    return -1;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

void Append(ravlex::List<AttackStep>* steps, int32_t kind, int32_t param, int32_t move, int32_t times)
{
    for (int32_t i = 0; i < times; ++i) {
        AttackStep step;
        step.kind = kind;
        step.param = param;
        step.move = move;
        steps->Add(step);
    }
}

template <class T>
int32_t CountOf(ravlex::List<T>* list)
{
    return list != nullptr ? list->Count() : 0;  // raw null test: a record's list the reply left out
}

} // namespace

void ProfileFightSetup::SetProfile(PlayerProfileData* record) { profile = record; }

void ProfileFightSetup::ApplyProfile()
{
    ItemCatalog* catalog = Need(GameServices::Instance()->GetOrCreateManager<ItemCatalog>());
    FightController* boss = Need(ComponentNamed<FightController>(names::kBossObjectName));
    PlayerProfileData* record = ravlex::NullCheck(profile);
    BossPhaseSequencer* sequencer = ravlex::NullCheck(boss->GetSequencer());
    BossAttackPhase* attackPhase = ravlex::NullCheck(sequencer->GetAttackPhase());
    // 1. The boss's energy.
    const float energyLevel = catalog->GetLevelValue(ProfileText(names::kItemEnergy), Level(record->GetLevel1()));
    // 2. Each entry an attack level, a group and a first-step parameter, as far as the boss has levels and
    // patterns for them.
    const int32_t room = std::min(CountOf(attackPhase->levels), CountOf(sequencer->GetPatterns()));
    auto* firstParams = ravlex::New<ravlex::List<ravlex::String*>>();
    ravlex::List<ProfileEntryData*>* entries = record->GetEntries();
    for (int32_t i = 0; i < CountOf(entries); ++i) {
        if (i >= room) {
            TavixEngine::Debug::Log(ravlex::StringConcat(ProfileText(names::kMsgProfileEntryLeftOut),
                                                         ravlex::Int32ToString(i)));
            continue;
        }
        // A null in the reply's list stands as an entry of nothing, so the entries after it keep their patterns.
        ProfileEntryData* entry = entries->get_Item(i);
        if (entry == nullptr)  // raw null test: a record
            entry = ravlex::New<ProfileEntryData>();
        const float groupPause = catalog->GetLevelValue(ProfileText(names::kItemGroupPause), Level(entry->GetValueA()));
        const float stepCount = catalog->GetLevelValue(ProfileText(names::kItemStepCount), Level(entry->GetValueB()));
        attackPhase->SetLevelValues(i, static_cast<float>(static_cast<int32_t>(energyLevel)), groupPause);
        firstParams->Add(catalog->GetLevelText(ProfileText(names::kItemPhaseParam), Level(entry->GetValueC())));
        auto* steps = ravlex::New<ravlex::List<AttackStep>>();
        ravlex::List<NamedValueData*>* values = entry->GetValues();
        for (int32_t v = 0; v < CountOf(values); ++v) {
            NamedValueData* value = values->get_Item(v);
            if (value == nullptr)  // raw null test: a record
                continue;
            AddStepsForName(value->GetName(), Level(value->GetValue()), static_cast<int32_t>(AttackMove::Random),
                            steps);
        }
        attackPhase->AddGroup(i, static_cast<int32_t>(stepCount), steps);
    }
    // 3. and 4. The strike and defence factors, raised by the boosts the opponent had, and the clock's offset.
    float strikeFactor = catalog->GetLevelValue(ProfileText(names::kItemStrike), Level(record->GetLevel3()));
    float defenceFactor = catalog->GetLevelValue(ProfileText(names::kItemDefence), Level(record->GetLevel2()));
    int32_t clockOffset = 0;
    ravlex::List<NameEntryData*>* boosts = record->GetTimedItems();
    for (int32_t i = 0; i < CountOf(boosts); ++i) {
        NameEntryData* boost = boosts->get_Item(i);
        ravlex::String* name = boost != nullptr ? boost->GetName() : nullptr;  // raw null tests: record parts
        if (name == nullptr)
            continue;
        if (ravlex::StringEquals(name, ProfileText(names::kItemStrikeBoost)))
            strikeFactor *= catalog->GetStatValue(name) + 1;
        else if (ravlex::StringEquals(name, ProfileText(names::kItemDefenceBoost)))
            defenceFactor *= catalog->GetStatValue(name) + 1;
        else if (ravlex::StringEquals(name, ProfileText(names::kItemClockOffset)))
            clockOffset = static_cast<int32_t>(catalog->GetStatValue(name));
    }
    // 5. and 6.
    boss->SetProfileValues(clockOffset, strikeFactor, defenceFactor);
    sequencer->SetFirstStepParams(firstParams);
}

void ProfileFightSetup::AddStepsForName(ravlex::String* abilityName, int32_t param, int32_t move,
                                        ravlex::List<AttackStep>* steps)
{
    ravlex::NullCheck(steps);
    const std::string name = abilityName != nullptr ? ravlex::StringToUtf8(abilityName) : "";  // raw: record text
    if (name == names::kAbilityThrow) {
        Append(steps, static_cast<int32_t>(AttackKind::Throw), param, move, 1);
        return;
    }
    if (name == names::kAbilityKindSix) {
        Append(steps, static_cast<int32_t>(AttackKind::DropStay), param, move, 2);
        return;
    }
    if (name == names::kAbilityKindSeven) {
        Append(steps, static_cast<int32_t>(AttackKind::DropFall), param, move, 2);
        return;
    }
    std::string base = name == names::kEmptyItemName ? std::string(names::kAbilityAliasTarget) : name;
    ReplaceAll(base, names::kAbilityRenameA, names::kAbilityRenameATarget);
    ReplaceAll(base, names::kAbilityRenameB, names::kAbilityRenameBTarget);
    ReplaceAll(base, names::kAbilityRenameC, names::kAbilityRenameCTarget);
    const int32_t kinds[] = {KindNamed(base + names::kKindSuffix1), KindNamed(base + names::kKindSuffix2),
                             KindNamed(base + names::kKindSuffix3)};
    // All three or none: a name the boss has no units for adds nothing to the group.
    if (kinds[0] < 0 || kinds[1] < 0 || kinds[2] < 0) {
        TavixEngine::Debug::Log(ravlex::StringConcat(ProfileText(names::kMsgProfileUnknownAbility),
                                                     ProfileText(name.c_str())));
        return;
    }
    for (int32_t kind : kinds)
        Append(steps, kind, param, move, 1);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ProfileFightSetup, "Assembly-CSharp.dll", "TavixGame", "ProfileFightSetup")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(profile);
    RAVLEX_METHODS(SetProfile, ApplyProfile, AddStepsForName);
}
