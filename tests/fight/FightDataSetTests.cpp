// FightDataSetTests: the fight's documents as the game's Data folder holds them (build/Data, dumped by tavix-data):
// the phase scripts, the attack, pursuit, wave and set-piece documents, the missions and the attack frame tables,
// each read into the positional shape its reader gives (through the game's own readers), every stat a unit kind
// reads resolved through the game's own stat table at tiers 0 to 3, in the default table and in every level's table,
// the statistics document's lookups for every level the items document offers; and every component class of the
// game made by the data tool from the built metadata, so a scene can store it.
#include "tests/fight/BuiltDataTest.h"
#include "tests/names/check/ContentData.h"
#include "tests/names/check/RuntimeClasses.h"

#include "game/fight/AttackFrameTables.h"
#include "game/fight/AttackScript.h"
#include "game/fight/FightEnums.h"
#include "game/fight/LevelRecord.h"
#include "game/fight/PhaseScript.h"
#include "game/fight/PlayerAttack.h"
#include "game/fight/PursuitScript.h"
#include "game/fight/SetPieceScript.h"
#include "game/fight/UnitStatTable.h"
#include "game/fight/VerticalFollower.h"
#include "game/fight/WaveScript.h"
#include "game/fight/WeightedChooser.h"
#include "game/names/FightNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/JsonPendingNode.h"
#include "game/services/JsonValueParser.h"
#include "game/services/DepthSorter.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Enums.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

namespace names = game::names;
using game::AttackKind;

ravlex::String* S(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

std::string U8(const ravlex::String* text)
{
    return ravlex::StringToUtf8(text);
}

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// The built Data folder, dumped once for every test.
class FightData : public BuiltDataTest {
protected:
    // The text of the configuration document at its resource path, "" when the resource map lacks it.
    static std::string DocumentText(const char* document)
    {
        return ResourceText((std::string(names::kConfigFolder) + "/" + document).c_str());
    }

    // The text of the text asset at the resource path, "" when the resource map lacks it.
    static std::string ResourceText(const char* resourcePath)
    {
        const std::string path = Lower(resourcePath);
        const auto map = s_data->ResourceMap();
        if (!map)
            return "";
        for (const auto& [stored, ref] : *map) {
            if (stored != path)
                continue;
            const nlohmann::json* object = s_data->Object(ref);
            if (object == nullptr || (*object)["class"] != "TextAsset")
                return "";
            return (*object)["fields"]["m_Script"].get<std::string>();
        }
        return "";
    }

    static ravlex::XmlNode* DocumentRoot(const char* document)
    {
        return TextRoot(DocumentText(document));
    }

    static ravlex::XmlNode* TextRoot(const std::string& text)
    {
        if (text.empty())
            return nullptr;
        auto* xml = ravlex::New<ravlex::XmlDocument>();
        xml->LoadXml(S(text.c_str()));
        return xml->FirstChild();
    }

    // The number of patterns of a phase script; 0 when the document is missing.
    static int32_t PatternCount(const char* document)
    {
        ravlex::XmlNode* root = DocumentRoot(document);
        return root != nullptr ? root->ChildNodes()->Count() : 0;
    }

    // The documents that serve every mode hold a level for each pattern of the longer phase script.
    static int32_t LongerPatternCount()
    {
        return std::max(PatternCount(names::kPhaseScriptDoc), PatternCount(names::kPhaseScriptVersusDoc));
    }
};

// The stats each kind's units read through the table: every unit its hit value (damage and count); walkers their
// speed, the returnable walkers (the runner triple) their return damage and speed, the homing walkers (the seekers)
// their vertical speed, the bobbing walkers (hoppers and bobbers) their period and amplitude; drop attacks their
// hold delay, drop delay and speed; the ground trap its arming delay and wait.
std::vector<const char*> StatsOfKind(int32_t kind)
{
    std::vector<const char*> stats = {names::kStatDamage, names::kStatCount};
    const auto add = [&](std::initializer_list<const char*> more) { stats.insert(stats.end(), more); };
    const bool walker = kind <= 5 || kind >= 11;
    if (walker)
        add({names::kStatSpeed});
    if (kind >= 3 && kind <= 5)
        add({names::kStatReturnDamage, names::kStatReturnSpeed});
    if (kind >= 14 && kind <= 16)
        add({names::kStatVerticalSpeed});
    if ((kind >= 11 && kind <= 13) || (kind >= 17 && kind <= 19))
        add({names::kStatBobPeriod, names::kStatBobAmplitude});
    if (kind == 6 || kind == 7)
        add({names::kStatDelay, names::kStatDropDelay, names::kStatSpeed});
    if (kind == 10)
        add({names::kStatDelay, names::kStatDuration});
    return stats;
}

// Every stat of every kind at tiers 0 to 3; the lookups that fail, as "kind/tier/stat".
std::vector<std::string> MissingStats(game::UnitStatTable* table)
{
    std::vector<std::string> missing;
    for (int32_t kind = 0; kind < game::kAttackKindCount; ++kind)
        for (int32_t tier = 0; tier <= 3; ++tier)
            for (const char* stat : StatsOfKind(kind)) {
                try {
                    table->Get(kind, tier, S(stat));
                } catch (const ravlex::ScriptException&) {
                    missing.push_back(std::to_string(kind) + "/" + std::to_string(tier) + "/" + stat);
                }
            }
    return missing;
}

ravlex::String* Attribute(ravlex::XmlNode* node, const char* name)
{
    ravlex::XmlNode* attribute = node->Attributes()->get_Item(S(name));
    if (attribute == nullptr)
        ADD_FAILURE() << "no attribute " << name << " on " << U8(node->Name());
    return attribute != nullptr ? attribute->Value() : S("");
}

// The follow configurations of a level: each names a rule and a style of the enumerations, and a rule that ends
// does so after a positive time.
void CheckFollows(ravlex::List<game::FollowConfig>* follows)
{
    EXPECT_GT(follows->Count(), 0);
    for (int32_t i = 0; i < follows->Count(); ++i) {
        const game::FollowConfig config = follows->get_Item(i);
        EXPECT_TRUE(ravlex::EnumIsDefined(ravlex::ClassOf<game::FollowEndRule>(), config.endRule));
        EXPECT_TRUE(ravlex::EnumIsDefined(ravlex::ClassOf<game::FollowStyle>(), config.style));
        if (config.endRule != static_cast<int32_t>(game::FollowEndRule::Never)) {
            EXPECT_GT(config.duration, 0.0f) << "follow " << i;
        }
        EXPECT_GT(config.speed, 0.0f) << "follow " << i;
    }
}

struct AttackDocumentShape {
    const char* document;
    int32_t patterns;  // the patterns of the phase script of its mode
    bool versus;       // modes 1 and 2 take the first group of the pattern index
};

// The document through the attack phase's reader, and what its levels and groups must hold.
void CheckAttackDocument(ravlex::XmlNode* root, const AttackDocumentShape& shape)
{
    ASSERT_NE(root, nullptr) << shape.document << " is not in the Data folder";
    game::AttackScript* script = game::AttackScript::Read(root);
    EXPECT_EQ(MissingStats(script->defaultTable), std::vector<std::string>{});

    // One level per pattern index, in order.
    ASSERT_EQ(script->levels->Count(), shape.patterns);
    for (int32_t index = 0; index < shape.patterns; ++index) {
        const game::AttackLevel level = script->levels->get_Item(index);
        SCOPED_TRACE("level " + std::to_string(index));
        EXPECT_EQ(level.levelId, index);
        EXPECT_GT(level.stepPause, 0.0f);
        EXPECT_GT(level.groupPause, 0.0f);
        EXPECT_GT(level.energy, 0.0f);
        EXPECT_GT(level.clockSeconds, 0);
        EXPECT_GT(level.spawnPeriod, 0.0f);
        CheckFollows(level.follows);
        EXPECT_EQ(MissingStats(level.valueTable), std::vector<std::string>{});
    }

    // The groups: every kind but the trap and every move among the steps, and for each pattern two groups to pick
    // from (a pick never repeats the group before; modes 1 and 2 take the pattern's own).
    std::set<int32_t> kindsSeen;
    std::set<int32_t> movesSeen;
    std::vector<int32_t> eligible(static_cast<size_t>(shape.patterns), 0);
    std::vector<int32_t> exact(static_cast<size_t>(shape.patterns), 0);
    bool promptedSeen = false;
    bool randomSeen = false;
    for (int32_t g = 0; g < script->groups->Count(); ++g) {
        const game::AttackGroup group = script->groups->get_Item(g);
        SCOPED_TRACE("group " + std::to_string(g));
        promptedSeen = promptedSeen || group.prompted;
        randomSeen = randomSeen || group.randomOrder;
        EXPECT_GT(group.steps->Count(), 0);
        for (int32_t s = 0; s < group.steps->Count(); ++s) {
            const game::AttackStep step = group.steps->get_Item(s);
            EXPECT_NE(step.kind, static_cast<int32_t>(AttackKind::Trap)) << "the launcher refuses the trap";
            kindsSeen.insert(step.kind);
            movesSeen.insert(step.move);
            EXPECT_GE(step.param, 0);
        }
        if (group.randomOrder) {
            EXPECT_GE(group.count, 1);
            EXPECT_LE(group.count, group.steps->Count());
        }
        for (int32_t p = 0; p < shape.patterns; ++p) {
            eligible[static_cast<size_t>(p)] += group.id == p || group.id == -1;
            exact[static_cast<size_t>(p)] += group.id == p;
        }
    }
    EXPECT_TRUE(promptedSeen);
    EXPECT_TRUE(randomSeen);
    for (int32_t p = 0; p < shape.patterns; ++p) {
        EXPECT_GE(eligible[static_cast<size_t>(p)], 2) << "pattern " << p;
        if (shape.versus) {
            EXPECT_GE(exact[static_cast<size_t>(p)], 1) << "pattern " << p;
        }
    }
    EXPECT_EQ(kindsSeen.size(), static_cast<size_t>(game::kAttackKindCount - 1));  // all but the trap
    EXPECT_EQ(movesSeen.size(), static_cast<size_t>(game::kAttackMoveCount));
}

// A phase script through the sequencer's reader: the start pattern is one of them, and every step names one of the
// four phases and, with a parameter, one of the stage's dressings. Answers the number of patterns.
int32_t CheckPhaseScript(ravlex::XmlNode* root)
{
    const std::set<std::string> phases = {names::kPhaseNameAttack, names::kPhaseNamePursuit, names::kPhaseNameWave,
                                          names::kPhaseNameSetPiece};
    const std::set<std::string> dressings = {names::kDressingFirst, names::kDressingSecond, names::kDressingThird,
                                             names::kNoPhaseParam};
    game::PhaseScript* script = game::PhaseScript::Read(root);
    const int32_t count = script->patterns->Count();
    const int32_t start = ravlex::Int32Parse(script->startPattern);
    EXPECT_GE(start, 0);
    EXPECT_LT(start, count);
    std::set<std::string> used;
    for (int32_t p = 0; p < count; ++p) {
        const game::PhasePattern pattern = script->patterns->get_Item(p);
        SCOPED_TRACE("pattern " + std::to_string(p));
        EXPECT_EQ(pattern.id, p);
        EXPECT_GT(pattern.phaseNames->Count(), 0);
        for (int32_t s = 0; s < pattern.phaseNames->Count(); ++s) {
            const std::string phase = U8(pattern.phaseNames->get_Item(s));
            EXPECT_TRUE(phases.count(phase)) << phase;
            used.insert(phase);
            EXPECT_TRUE(dressings.count(U8(pattern.phaseParams->get_Item(s)))) << U8(pattern.phaseParams->get_Item(s));
        }
    }
    EXPECT_TRUE(used.count(names::kPhaseNameAttack));
    return count;
}

TEST_F(FightData, ThePhaseScriptsNameOnlyTheFourPhasesAndTheDressings)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    ravlex::XmlNode* normal = DocumentRoot(names::kPhaseScriptDoc);
    ravlex::XmlNode* versus = DocumentRoot(names::kPhaseScriptVersusDoc);
    ASSERT_NE(normal, nullptr);
    ASSERT_NE(versus, nullptr);
    try {
        EXPECT_GE(CheckPhaseScript(normal), 5);
        EXPECT_GE(CheckPhaseScript(versus), 3);
    } catch (const ravlex::ScriptException& error) {
        ADD_FAILURE() << "reading raised " << error.Get()->GetClass()->FullName();
    }
}

TEST_F(FightData, TheAttackDocumentsHoldTheShapeTheAttackPhaseReads)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    // One level per pattern of the phase script of the document's mode; the tutorial fight runs on the first.
    const int32_t normalPatterns = PatternCount(names::kPhaseScriptDoc);
    const int32_t versusPatterns = PatternCount(names::kPhaseScriptVersusDoc);
    ASSERT_GT(normalPatterns, 0);
    ASSERT_GT(versusPatterns, 0);
    const AttackDocumentShape shapes[] = {
        {names::kAttackScriptDoc, normalPatterns, false},
        {names::kAttackScriptTutorialDoc, normalPatterns, false},
        {names::kAttackScriptVersusDoc, versusPatterns, true},
    };
    for (const AttackDocumentShape& shape : shapes) {
        SCOPED_TRACE(shape.document);
        try {
            CheckAttackDocument(DocumentRoot(shape.document), shape);
        } catch (const ravlex::ScriptException& error) {
            ADD_FAILURE() << "reading raised " << error.Get()->GetClass()->FullName();
        }
    }
}

TEST_F(FightData, ThePursuitDocumentHoldsTheShapeThePursuitPhaseReads)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const int32_t patterns = LongerPatternCount();
    ASSERT_GT(patterns, 0);
    ravlex::XmlNode* root = DocumentRoot(names::kPursuitScriptDoc);
    ASSERT_NE(root, nullptr);
    try {
        game::PursuitScript* script = game::PursuitScript::Read(root);
        EXPECT_EQ(MissingStats(script->defaultTable), std::vector<std::string>{});
        ASSERT_EQ(script->levels->Count(), patterns);
        for (int32_t index = 0; index < patterns; ++index) {
            const game::PursuitLevel level = script->levels->get_Item(index);
            SCOPED_TRACE("level " + std::to_string(index));
            EXPECT_EQ(level.levelId, index);
            for (const float positive : {level.recoverDelay, level.strikeSpeed, level.secondSpeed, level.energy,
                                         level.hitValue, level.spawnPeriod})
                EXPECT_GT(positive, 0.0f);
            EXPECT_GE(level.extraValue, 0.0f);
            EXPECT_GT(level.clockSeconds, 0);
            CheckFollows(level.follows);
        }
    } catch (const ravlex::ScriptException& error) {
        ADD_FAILURE() << "reading raised " << error.Get()->GetClass()->FullName();
    }
}

TEST_F(FightData, TheMissionsDocumentHoldsTwentyLevelsOfTallyMissions)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    ravlex::XmlNode* root = DocumentRoot(names::MissionsConfigName);
    ASSERT_NE(root, nullptr);
    // Levels 1 to 20 each once, in order, with no comment among the missions (level progress sizes a level's
    // missions by all its child nodes).
    std::vector<int32_t> ids;
    for (int32_t l = 0; l < root->ChildNodes()->Count(); ++l) {
        ravlex::XmlNode* level = root->ChildNodes()->Item(l);
        ids.push_back(ravlex::Int32Parse(Attribute(level, names::LevelIdAttr)));
        for (int32_t m = 0; m < level->ChildNodes()->Count(); ++m)
            EXPECT_NE(U8(level->ChildNodes()->Item(m)->Name()), names::XmlCommentNodeName) << "level " << ids.back();
    }
    std::vector<int32_t> expected;
    for (int32_t n = 1; n <= 20; ++n)
        expected.push_back(n);
    EXPECT_EQ(ids, expected);
    // Each level through the game's reader: missions of tally kinds, those with data a positive target and a text;
    // past the twentieth, the final record.
    try {
        for (int32_t n = 1; n <= 20; ++n) {
            SCOPED_TRACE("level " + std::to_string(n));
            const game::LevelRecord record = game::LevelRecord::Build(root, n);
            EXPECT_EQ(record.levelNumber, n);
            ASSERT_GT(record.missions->Length(), 0);
            for (int32_t m = 0; m < record.missions->Length(); ++m) {
                const game::MissionEntry& mission = record.missions->Elements()[m];
                EXPECT_TRUE(ravlex::EnumIsDefined(ravlex::ClassOf<game::StatKind>(), mission.statKind));
                if (mission.statKind == 16)
                    continue;
                EXPECT_GT(mission.target, 0);
                EXPECT_FALSE(U8(mission.text).empty());
            }
        }
        EXPECT_EQ(game::LevelRecord::Build(root, 21).levelNumber, game::kFinalLevelNumber);
    } catch (const ravlex::ScriptException& error) {
        ADD_FAILURE() << "reading raised " << error.Get()->GetClass()->FullName();
    }
}

TEST_F(FightData, TheDocumentsCarryNoDeclarationOrCommentBeforeTheirRoot)
{
    // The phases read the document's first child as the root: a declaration or comment there would be read
    // instead.
    ASSERT_TRUE(s_loaded);
    for (const char* document : {names::kPhaseScriptDoc, names::kPhaseScriptVersusDoc, names::kAttackScriptDoc,
                                 names::kAttackScriptTutorialDoc, names::kAttackScriptVersusDoc,
                                 names::kPursuitScriptDoc, names::MissionsConfigName, names::kWaveScriptDoc,
                                 names::kSetPieceScriptDoc}) {
        ravlex::XmlNode* root = DocumentRoot(document);
        ASSERT_NE(root, nullptr) << document;
        EXPECT_EQ(root->NodeType(), ravlex::XmlNodeType::Element) << document;
        EXPECT_EQ(U8(root->Name()), document);
    }
}

// The scenes and prefabs are built by the data tool, which makes the game's classes from the built metadata with
// their fields and no code: a component class it cannot make is one no scene can store.
TEST(FightDataTool, MakesEveryComponentClassOfTheGameFromTheBuiltMetadata)
{
    const content_check::RuntimeClasses runtime;
    ASSERT_TRUE(runtime.Started());
    const ravlex::Class* behaviour = ravlex::ClassOf<TavixEngine::MonoBehaviour>();
    std::vector<ravlex::Class*> all;
    ravlex::CollectClasses(all);
    std::set<std::string> components;
    for (const ravlex::Class* klass : all)
        if (klass->nameSpace == "TavixGame" && klass != behaviour && ravlex::ClassIsSubclassOf(klass, behaviour))
            components.insert(klass->FullName());
    // The boss and the classes that refer to it are among them.
    for (const char* expected : {"TavixGame.FightController", "TavixGame.BossHitReceiver", "TavixGame.GroundTrap",
                                 "TavixGame.PlayerStrikeZone", "TavixGame.PlayerFighter", "TavixGame.FightHud"})
        EXPECT_EQ(components.count(expected), 1u) << expected;

    const content_check::ToolRun listed = content_check::RunProgram(
        {TAVIX_DATA_TOOL, "classes", "--metadata", TAVIX_DATA_FOLDER "/Managed/Metadata/global-metadata.dat"});
    ASSERT_EQ(listed.exitCode, 0) << listed.err;
    std::set<std::string> made;
    size_t start = 0;
    while (start < listed.out.size()) {
        size_t end = listed.out.find('\n', start);
        if (end == std::string::npos)
            end = listed.out.size();
        std::string line = listed.out.substr(start, end - start);
        line.erase(0, line.find_first_not_of(' '));
        made.insert(line);
        start = end + 1;
    }
    for (const std::string& component : components)
        EXPECT_EQ(made.count(component), 1u) << component << " cannot be made by the data tool";
}

// The classes of the script runtime by full name.
const ravlex::Class* ClassNamed(const std::vector<ravlex::Class*>& all, const std::string& fullName)
{
    for (const ravlex::Class* klass : all)
        if (!klass->genericDefinition && klass->rank == 0 && klass->FullName() == fullName)
            return klass;
    return nullptr;
}

// A class of the game's own assemblies (not the core library's, not the engine's).
bool OfTheGame(const ravlex::Class* klass)
{
    return klass->image != nullptr && klass->image->name.rfind("Assembly-", 0) == 0;
}

// Whether the player stores a field of the class, for the kinds whose rule is plain: the stored primitives and
// text, int enums, engine object references, the game's serializable structs and classes, and arrays and lists of
// them (a serializable generic class of the game's too). A delegate, a dictionary or any other generic instance of
// the core library is never stored. Other kinds are not judged (nullopt).
std::optional<bool> PlayerStoresType(const ravlex::Class* klass, const ravlex::Class* engineObject,
                                     const ravlex::Class* multicastDelegate, bool element)
{
    using ravlex::TypeCode;
    const TypeCode code = klass->byval.code;
    switch (code) {
    case TypeCode::Boolean:
    case TypeCode::U1:
    case TypeCode::I4:
    case TypeCode::R4:
    case TypeCode::R8:
    case TypeCode::String:
        return true;
    case TypeCode::Char:
    case TypeCode::I2:
    case TypeCode::U2:
    case TypeCode::U4:
    case TypeCode::I8:
    case TypeCode::U8:
        return false;
    default:
        break;
    }
    if (multicastDelegate != nullptr && ravlex::ClassIsSubclassOf(klass, multicastDelegate))
        return false;
    if (klass->rank > 0 || ravlex::IsCorlibGenericList(klass)) {
        if (element)
            return false; // an array of arrays or of lists is not stored
        const ravlex::Class* item =
            klass->rank > 0 ? klass->elementClass : ravlex::GetGenericListItemsField(klass)->type->klass->elementClass;
        return PlayerStoresType(item, engineObject, multicastDelegate, true);
    }
    if (klass->genericClass != nullptr && !OfTheGame(klass))
        return false;
    if (klass->enumType)
        return klass->elementClass == ravlex::ClassOf<int32_t>() ? std::optional<bool>(true) : std::nullopt;
    if (ravlex::ClassIsSubclassOf(klass, engineObject))
        return true;
    if (OfTheGame(klass))
        return (klass->flags & ravlex::TypeAttributes::Serializable) != 0 &&
               (klass->flags & ravlex::TypeAttributes::Abstract) == 0;
    return std::nullopt;
}

// The top-level field names of "tavix-data fields CLASS": the lines indented by exactly two spaces.
std::vector<std::string> ToolFieldNames(const std::string& listing)
{
    std::vector<std::string> names;
    size_t start = listing.find('\n');
    while (start != std::string::npos && start + 1 < listing.size()) {
        const size_t end = listing.find('\n', start + 1);
        const std::string line = listing.substr(start + 1, end == std::string::npos ? end : end - start - 1);
        if (line.size() > 2 && line.compare(0, 2, "  ") == 0 && line[2] != ' ')
            names.push_back(line.substr(2, line.find(':') - 2));
        start = end;
    }
    return names;
}

// The tool writes each component's fields with the layout the player reads: a field the player stores and the
// tool leaves out makes the player read past the object's end and call the whole level corrupted.
TEST(FightDataTool, ListsTheFieldsThePlayerStoresForEveryComponentClassOfTheGamesAssemblies)
{
    const content_check::RuntimeClasses runtime;
    ASSERT_TRUE(runtime.Started());
    const ravlex::Class* behaviour = ravlex::ClassOf<TavixEngine::MonoBehaviour>();
    std::vector<ravlex::Class*> all;
    ravlex::CollectClasses(all);
    const ravlex::Class* engineObject = ClassNamed(all, "TavixEngine.Object");
    const ravlex::Class* serializeField = ClassNamed(all, "TavixEngine.SerializeField");
    const ravlex::Class* multicastDelegate = ClassNamed(all, "System.MulticastDelegate");
    ASSERT_NE(multicastDelegate, nullptr);
    ASSERT_NE(engineObject, nullptr);
    size_t judged = 0;
    bool sawLevelProgressEvents = false;
    for (const ravlex::Class* klass : all) {
        if (!OfTheGame(klass) || klass == behaviour || !ravlex::ClassIsSubclassOf(klass, behaviour) ||
            (klass->flags & ravlex::TypeAttributes::Abstract) != 0)
            continue;
        SCOPED_TRACE(klass->FullName());
        const content_check::ToolRun listed = content_check::RunProgram(
            {TAVIX_DATA_TOOL, "fields", "--metadata", TAVIX_DATA_FOLDER "/Managed/Metadata/global-metadata.dat",
             klass->FullName()});
        ASSERT_EQ(listed.exitCode, 0) << listed.err;
        const std::vector<std::string> toolNames = ToolFieldNames(listed.out);
        const std::set<std::string> toolSet(toolNames.begin(), toolNames.end());
        std::set<std::string> declared;
        for (const ravlex::Class* current = klass; current != nullptr && current != behaviour; current = current->parent)
            for (const ravlex::Field* field : current->fields) {
                declared.insert(field->name);
                if ((field->flags & (ravlex::FieldAttributes::Static | ravlex::FieldAttributes::InitOnly |
                                     ravlex::FieldAttributes::NotSerialized)) != 0 ||
                    field->name.find('.') != std::string::npos)
                    continue;
                const bool visible = (field->flags & 0x07) == ravlex::FieldAttributes::Public ||
                                     (serializeField != nullptr && ravlex::FieldHasAttribute(field, serializeField));
                const std::optional<bool> stored = PlayerStoresType(field->type->klass, engineObject, multicastDelegate, false);
                if (!visible || !stored.has_value())
                    continue;
                ++judged;
                EXPECT_EQ(toolSet.count(field->name), *stored ? 1u : 0u)
                    << "field '" << field->name << "' of type " << field->type->klass->FullName()
                    << (*stored ? " is stored by the player but not by the tool" : " is written by the tool only");
                sawLevelProgressEvents = sawLevelProgressEvents ||
                                         (klass->FullName() == "TavixGame.LevelProgress" &&
                                          field->name == "missionEvents" && toolSet.count(field->name) == 1);
            }
        for (const std::string& name : toolNames)
            EXPECT_EQ(declared.count(name), 1u) << "the tool lists '" << name << "', which the class does not declare";
    }
    EXPECT_GT(judged, 100u);
    EXPECT_TRUE(sawLevelProgressEvents);
}

// The prefabs the registry names under a folder, as the part after it.
std::set<std::string> NamesUnder(const char* folder, std::initializer_list<const char*> paths)
{
    std::set<std::string> names;
    for (const char* path : paths) {
        const std::string text = path;
        EXPECT_EQ(text.rfind(folder, 0), 0u) << text;
        names.insert(text.substr(std::string(folder).size()));
    }
    return names;
}

TEST_F(FightData, TheWaveDocumentHoldsTheShapeTheWavePhaseReads)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const int32_t patterns = LongerPatternCount();
    ASSERT_GT(patterns, 0);
    ravlex::XmlNode* root = DocumentRoot(names::kWaveScriptDoc);
    ASSERT_NE(root, nullptr);
    const std::set<std::string> templates =
        NamesUnder(names::kWavePrefabPath, {names::kWaveTemplateLine, names::kWaveTemplateRain,
                                            names::kWaveTemplateSquad, names::kWaveTemplateRing});
    try {
        game::WaveScript* script = game::WaveScript::Read(root);
        EXPECT_EQ(MissingStats(script->defaultTable), std::vector<std::string>{});
        ASSERT_EQ(script->levels->Count(), patterns);
        for (int32_t index = 0; index < patterns; ++index) {
            const game::WaveLevel level = script->levels->get_Item(index);
            SCOPED_TRACE("level " + std::to_string(index));
            EXPECT_EQ(level.levelId, index);
            EXPECT_GT(level.duration, 0.0f);
            EXPECT_GT(level.spawnPeriod, 0.0f);
            EXPECT_EQ(MissingStats(level.valueTable), std::vector<std::string>{});
        }
        // Every pattern index has a group to spawn, and every group and template is named by the registry both ways.
        std::vector<int32_t> eligible(static_cast<size_t>(patterns), 0);
        std::set<std::string> named;
        for (int32_t g = 0; g < script->groups->Count(); ++g) {
            const game::WaveGroup group = script->groups->get_Item(g);
            SCOPED_TRACE("group " + std::to_string(g));
            EXPECT_GE(group.levelId, -1);
            EXPECT_LT(group.levelId, patterns);
            for (int32_t p = 0; p < patterns; ++p)
                eligible[static_cast<size_t>(p)] += group.levelId == p || group.levelId == -1;
            named.insert(U8(script->templateNames->get_Item(g)));
        }
        for (int32_t p = 0; p < patterns; ++p)
            EXPECT_GE(eligible[static_cast<size_t>(p)], 1) << "pattern " << p;
        EXPECT_EQ(named, templates);
    } catch (const ravlex::ScriptException& error) {
        ADD_FAILURE() << "reading raised " << error.Get()->GetClass()->FullName();
    }
}

TEST_F(FightData, TheSetPieceDocumentHoldsTheShapeTheSetPiecePhaseReads)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const int32_t patterns = LongerPatternCount();
    ASSERT_GT(patterns, 0);
    ravlex::XmlNode* root = DocumentRoot(names::kSetPieceScriptDoc);
    ASSERT_NE(root, nullptr);
    const std::set<std::string> pieces =
        NamesUnder(names::kSetPiecePrefabPath, {names::kSetPieceCrates, names::kSetPieceBarrels});
    try {
        game::SetPieceScript* script = game::SetPieceScript::Read(root);
        ASSERT_EQ(script->levels->Count(), patterns);
        std::set<std::string> named;
        for (int32_t index = 0; index < patterns; ++index) {
            const game::SetPieceLevel level = script->levels->get_Item(index);
            SCOPED_TRACE("level " + std::to_string(index));
            EXPECT_EQ(level.levelId, index);
            EXPECT_GT(level.duration, 0.0f);
            named.insert(U8(script->pieceNames->get_Item(index)));
            // Thresholds that never fall, over a total a draw can land in.
            const float* weights = level.spawnConfig->weights->Elements();
            EXPECT_GE(weights[0], 0.0f);
            for (int32_t c = 1; c < game::kChooserCategoryCount; ++c)
                EXPECT_GE(weights[c], weights[c - 1]) << "category " << c;
            EXPECT_GT(weights[game::kChooserCategoryCount - 1], 0.0f);
        }
        EXPECT_EQ(named, pieces);
    } catch (const ravlex::ScriptException& error) {
        ADD_FAILURE() << "reading raised " << error.Get()->GetClass()->FullName();
    }
}

TEST_F(FightData, TheAttackFramesGiveEachAttackALiveHitBox)
{
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    ravlex::XmlNode* root = TextRoot(ResourceText(names::AttackFramesResource));
    ASSERT_NE(root, nullptr) << names::AttackFramesResource << " is not in the Data folder";
    EXPECT_EQ(root->NodeType(), ravlex::XmlNodeType::Element);
    try {
        ravlex::ArrayOf<game::AttackFrameTable>* tables = game::ReadAttackFrameTables(root);
        for (int32_t type = 0; type < game::kAttackTypeCount; ++type) {
            SCOPED_TRACE("attack " + std::to_string(type));
            const game::AttackFrameTable& table = (*tables)[type];
            ASSERT_GT(table.offsets->Count(), 0);
            int32_t live = 0;
            for (int32_t f = 0; f < table.offsets->Count(); ++f) {
                const TavixEngine::Vector2 size = table.sizes->get_Item(f);
                EXPECT_GE(size.x, 0.0f) << "frame " << f;
                EXPECT_GE(size.y, 0.0f) << "frame " << f;
                if (table.live->get_Item(f)) {
                    ++live;
                    // A live box reaches in front of the player.
                    EXPECT_GT(size.x * size.y, 0.0f) << "frame " << f;
                    EXPECT_GT(table.offsets->get_Item(f).x, 0.0f) << "frame " << f;
                }
            }
            EXPECT_GT(live, 0);
            // The attack starts and ends with its box off.
            EXPECT_FALSE(table.live->get_Item(0));
            EXPECT_FALSE(table.live->get_Item(table.live->Count() - 1));
        }
    } catch (const ravlex::ScriptException& error) {
        ADD_FAILURE() << "reading raised " << error.Get()->GetClass()->FullName();
    }
}

// The child of a JSON object under the key, of an array at the position; null when it has none.
game::JsonValueNode* JsonChild(game::JsonValueNode* node, const std::string& key)
{
    if (node == nullptr || node->AsObject() == nullptr)
        return nullptr;
    game::JsonValueNode* child = node->GetByKey(S(key.c_str()));
    return ravlex::IsInstance(child, ravlex::ClassOf<game::JsonPendingNode>()) ? nullptr : child;
}

game::JsonValueNode* JsonItem(game::JsonValueNode* node, int32_t index)
{
    if (node == nullptr || node->AsArray() == nullptr || index >= node->Count())
        return nullptr;
    return node->GetAt(index);
}

// The configured id under the node's id key, as a whole number; -1 when it is missing or no whole number.
int64_t ConfiguredId(game::JsonValueNode* node)
{
    game::JsonValueNode* id = JsonChild(node, names::StatsConfigIdKey);
    if (id == nullptr)
        return -1;
    try {
        return ravlex::Int32Parse(id->GetText());
    } catch (const ravlex::ScriptException&) {
        return -1;
    }
}

// The number of levels of an item of the items document.
int32_t ItemLevels(game::JsonValueNode* items, const char* item)
{
    game::JsonValueNode* levels = JsonChild(JsonChild(items, item), "levels");
    return levels != nullptr ? levels->Count() : 0;
}

TEST_F(FightData, TheStatisticsDocumentHasAnIdForEveryLevelAProfileEntryCanHold)
{
    // The statistics of a profile entry look up, for its three numbers (the levels of the group pause, step count
    // and phase parameter items), the id at the number's position of its section; for each named value (an ability
    // and its level) the id under the ability's name and the level's key at the profile's level.
    ASSERT_TRUE(s_loaded) << "the Data folder " << TAVIX_DATA_FOLDER << " could not be dumped";
    const std::string statsText = DocumentText(names::StatsConfigName);
    const std::string itemsText = DocumentText(names::kConfigItems);
    ASSERT_FALSE(statsText.empty());
    ASSERT_FALSE(itemsText.empty());
    game::JsonValueNode* stats = game::JsonValueParser::Parse(S(statsText.c_str()));
    game::JsonValueNode* items = game::JsonValueParser::Parse(S(itemsText.c_str()));
    ASSERT_NE(stats, nullptr);
    ASSERT_NE(items, nullptr);

    std::set<int64_t> ids;
    std::vector<std::string> missing;
    const auto take = [&](game::JsonValueNode* node, const std::string& where) {
        const int64_t id = ConfiguredId(node);
        if (id < 0)
            missing.push_back(where);
        else if (!ids.insert(id).second)
            missing.push_back(where + " repeats " + std::to_string(id));
    };
    const struct {
        const char* section;
        const char* item;
    } numbers[] = {
        {names::StatsSectionKey1, names::kItemStepCount},
        {names::StatsSectionKey2, names::kItemPhaseParam},
        {names::StatsSectionKey3, names::kItemGroupPause},
    };
    size_t lookups = 0;
    for (const auto& number : numbers) {
        const int32_t levels = ItemLevels(items, number.item);
        EXPECT_GT(levels, 0) << number.item;
        lookups += static_cast<size_t>(levels);
        game::JsonValueNode* list = JsonChild(JsonChild(stats, number.section), names::StatsSubsectionKey);
        for (int32_t n = 0; n < levels; ++n)
            take(JsonItem(list, n), std::string(number.section) + "/" + std::to_string(n));
    }
    const int32_t profileLevels = ItemLevels(items, names::kItemEnergy);
    EXPECT_GT(profileLevels, 0);
    game::JsonValueNode* byLevel =
        JsonChild(JsonChild(stats, names::StatsNamedSectionKey), names::StatsNamedSubsectionKey);
    for (int32_t level = 0; level < profileLevels; ++level)
        for (const char* ability : {names::kAbilityThrow, names::kAbilityKindSix, names::kAbilityKindSeven,
                                    names::kAbilityRenameA, names::kAbilityRenameB, names::kAbilityRenameC})
            for (int32_t value = 0; value <= 3; ++value) {
                ++lookups;
                const std::string key = names::StatsNamedPrefix + std::to_string(value);
                take(JsonChild(JsonChild(JsonItem(byLevel, level), ability), key),
                     std::to_string(level) + "/" + ability + "/" + key);
            }
    EXPECT_EQ(missing, std::vector<std::string>{});
    EXPECT_EQ(ids.size(), lookups);
}

} // namespace

namespace {

// The built fight scene's file: the level the build settings put the fight scene at.
std::string FightSceneFile(const content_check::ContentData& data)
{
    const auto scenes = data.SceneNames();
    if (!scenes)
        return "";
    const auto found = std::find(scenes->begin(), scenes->end(), names::FightSceneName);
    return found != scenes->end() ? content_check::ContentData::LevelFileName(found - scenes->begin()) : "";
}

// The full names of the script classes of a game object's script components.
std::vector<std::string> ScriptClassesOf(const content_check::ContentData& data, const content_check::ObjectRef& owner)
{
    std::vector<std::string> classes;
    for (const content_check::ObjectRef& behaviour : data.ComponentsOf(owner, "MonoBehaviour")) {
        const nlohmann::json& fields = (*data.Object(behaviour))["fields"];
        const auto script = data.Resolve(behaviour.file, fields["m_Script"]);
        if (!script)
            continue;
        const nlohmann::json& scriptFields = (*data.Object(*script))["fields"];
        classes.push_back(scriptFields["m_Namespace"].get<std::string>() + "." +
                          scriptFields["m_ClassName"].get<std::string>());
    }
    return classes;
}

// Whether one of the classes has an instance method of the name that an animation event can call: one taking
// nothing for an event without a text, one taking a single string for an event with one.
bool EventReceiverAmong(const std::vector<std::string>& classes, const std::string& method, bool withText)
{
    for (const std::string& fullName : classes) {
        const ravlex::Class* klass = content_check::FindScriptClass(fullName);
        if (klass == nullptr)
            continue;
        const ravlex::Method* found = ravlex::ClassFindMethod(klass, method.c_str(), withText ? 1 : 0,
                                                              ravlex::MethodFilter::RejectStatic);
        if (found != nullptr && (!withText || found->parameters[0]->code == ravlex::TypeCode::String))
            return true;
    }
    return false;
}

} // namespace

// Every animation event of a legacy clip of the fight scene and of its shared file's prefabs calls a registered
// method of a script component on the object whose Animation plays the clip, taking nothing or the event's one
// text; the boss's clips carry the events that drive the fight, the thrown object's its close.
TEST_F(FightData, EveryAnimationEventOfTheFightSceneReachesAScriptOfItsObject)
{
    ASSERT_TRUE(s_loaded);
    const content_check::RuntimeClasses runtime;
    ASSERT_TRUE(runtime.Started());
    const std::string scene = FightSceneFile(*s_data);
    ASSERT_FALSE(scene.empty());
    std::set<std::string> bossEvents;
    size_t eventCount = 0;
    // The scene's objects and the prefabs of the shared files it names (the pooled units' clips among them).
    std::vector<content_check::ObjectRef> owners = s_data->GameObjectsOfFile(scene);
    ASSERT_NE(s_data->File(scene), nullptr);
    size_t sharedFiles = 0;
    for (const std::string& external : s_data->File(scene)->externals)
        if (external.rfind("sharedassets", 0) == 0) {
            const std::vector<content_check::ObjectRef> prefabs = s_data->GameObjectsOfFile(external);
            owners.insert(owners.end(), prefabs.begin(), prefabs.end());
            ++sharedFiles;
        }
    EXPECT_EQ(sharedFiles, 1u);
    std::set<std::string> prefabEvents;
    for (const content_check::ObjectRef& owner : owners) {
        for (const content_check::ObjectRef& animation : s_data->ComponentsOf(owner, "Animation")) {
            const std::vector<std::string> classes = ScriptClassesOf(*s_data, owner);
            for (const nlohmann::json& reference : (*s_data->Object(animation))["fields"]["m_Animations"]) {
                const auto clip = s_data->Resolve(animation.file, reference);
                ASSERT_TRUE(clip.has_value()) << s_data->NameOf(owner);
                const nlohmann::json& fields = (*s_data->Object(*clip))["fields"];
                for (const nlohmann::json& event : fields["m_Events"]) {
                    const std::string method = event["functionName"].get<std::string>();
                    const bool withText = !event["data"].get<std::string>().empty();
                    EXPECT_TRUE(EventReceiverAmong(classes, method, withText))
                        << s_data->NameOf(owner) << " clip " << fields["m_Name"].get<std::string>() << " event "
                        << method << (withText ? " (with a text)" : "");
                    ++eventCount;
                    if (s_data->NameOf(owner) == names::kBossObjectName)
                        bossEvents.insert(method);
                    if (owner.file != scene)
                        prefabEvents.insert(method);
                }
            }
        }
    }
    EXPECT_GT(eventCount, 0u);
    for (const char* driving : {names::kOnEngageEvent, names::kOnNextActionEvent, names::kCueMethodName,
                                names::kRelayCueEvent, names::kReleaseUnitsEvent, names::kReleaseUnitsAgainEvent,
                                names::kFirePendingEvent, names::kShowFlashAEvent, names::kShowFlashBEvent,
                                names::kShowBothFlashesEvent, names::kThrowObjectEvent, names::kEnterStepPauseEvent,
                                names::kReleaseBusyEvent, names::kFinishExtraObjectEvent,
                                names::kSendChildrenAwayEvent, names::kBringChildrenBackEvent, names::kPlayCue1Event,
                                names::kStartLoopAEvent, names::kStopLoopAEvent, names::kStartLoopBEvent,
                                names::kStopLoopBEvent, names::kStartLoopCEvent, names::kRunSecondBodyEvent})
        EXPECT_EQ(bossEvents.count(driving), 1u) << driving;
    // The thrown object's opening clip closes it at its start, reached when the clip plays backwards.
    EXPECT_EQ(prefabEvents.count(names::kThrownCloseEvent), 1u);
}

// The player's fighter sprite plays the player's clip library, whose three attack clips raise a frame event on each
// frame of their attack's frame table, so the hit box moves on every frame the table gives.
TEST_F(FightData, ThePlayerAttackClipsRaiseAnEventOnEveryFrameOfTheirTable)
{
    ASSERT_TRUE(s_loaded);
    const std::string scene = FightSceneFile(*s_data);
    ASSERT_FALSE(scene.empty());
    std::optional<content_check::ObjectRef> fighter;
    for (const content_check::ObjectRef& object : s_data->GameObjectsOfFile(scene))
        if (s_data->NameOf(object) == names::kFighterSpriteObjectName)
            fighter = object;
    ASSERT_TRUE(fighter.has_value());
    const std::vector<content_check::ObjectRef> behaviours = s_data->ComponentsOf(*fighter, "MonoBehaviour");
    ASSERT_EQ(behaviours.size(), 1u);
    const auto library = s_data->Resolve(scene, (*s_data->Object(behaviours[0]))["fields"]["legacyLibrary"]);
    ASSERT_TRUE(library.has_value());
    bool isPlayerLibrary = false;
    const auto resources = s_data->ResourceMap();
    ASSERT_TRUE(resources.has_value());
    for (const auto& [path, ref] : *resources)
        if (path == Lower(names::PlayerClipLibrary)) {
            const auto components = s_data->ComponentsOf(ref, "MonoBehaviour");
            isPlayerLibrary = components.size() == 1 && components[0] == *library;
        }
    ASSERT_TRUE(isPlayerLibrary);

    const std::string frames = ResourceText(names::AttackFramesResource);
    ravlex::XmlNode* root = TextRoot(frames);
    ASSERT_NE(root, nullptr);
    std::vector<size_t> tableFrames;
    for (ravlex::XmlNode* attack = root->FirstChild(); attack != nullptr; attack = attack->NextSibling()) {
        size_t count = 0;
        for (ravlex::XmlNode* frame = attack->FirstChild(); frame != nullptr; frame = frame->NextSibling())
            count += U8(frame->Name()) != names::kCommentNodeName;
        if (U8(attack->Name()) != names::kCommentNodeName)
            tableFrames.push_back(count);
    }
    ASSERT_EQ(tableFrames.size(), 3u);
    const nlohmann::json& clips = (*s_data->Object(*library))["fields"]["clipList"];
    const char* attackClips[] = {names::AttackClip0, names::AttackClip1, names::AttackClip2};
    for (size_t attack = 0; attack < 3; ++attack) {
        SCOPED_TRACE(attackClips[attack]);
        const auto clip = std::find_if(clips.begin(), clips.end(),
                                       [&](const nlohmann::json& c) { return c["clipName"] == attackClips[attack]; });
        ASSERT_NE(clip, clips.end());
        ASSERT_EQ((*clip)["frameList"].size(), tableFrames[attack]);
        for (const nlohmann::json& frame : (*clip)["frameList"])
            EXPECT_TRUE(frame["raisesEvent"].get<bool>());
    }
}

// The boss idles in a loop; its other clips, and the clips of the fight scene's other objects, play once and stop,
// so the phases can wait for a clip to end.
TEST_F(FightData, TheBossIdleClipLoopsAndEveryOtherClipPlaysOnce)
{
    ASSERT_TRUE(s_loaded);
    const std::string scene = FightSceneFile(*s_data);
    ASSERT_FALSE(scene.empty());
    constexpr int32_t kWrapOnce = 1;
    constexpr int32_t kWrapLoop = 2;
    size_t clipCount = 0;
    for (const content_check::ObjectRef& owner : s_data->GameObjectsOfFile(scene))
        for (const content_check::ObjectRef& animation : s_data->ComponentsOf(owner, "Animation"))
            for (const nlohmann::json& reference : (*s_data->Object(animation))["fields"]["m_Animations"]) {
                const nlohmann::json& fields = (*s_data->Object(*s_data->Resolve(animation.file, reference)))["fields"];
                const bool idle = s_data->NameOf(owner) == names::kBossObjectName && fields["m_Name"] == names::kAnimIdle;
                EXPECT_EQ(fields["m_WrapMode"].get<int32_t>(), idle ? kWrapLoop : kWrapOnce)
                    << s_data->NameOf(owner) << " " << fields["m_Name"].get<std::string>();
                ++clipCount;
            }
    EXPECT_GT(clipCount, 24u);
}

namespace {

// The fight scene's game object of the name, if the built scene has one.
std::optional<content_check::ObjectRef> FightSceneObject(const content_check::ContentData& data, const char* name)
{
    for (const content_check::ObjectRef& object : data.GameObjectsOfFile(FightSceneFile(data)))
        if (data.NameOf(object) == name)
            return object;
    return std::nullopt;
}

// The size of a game object's one box collider; zero when it has none.
nlohmann::json BoxSizeOf(const content_check::ContentData& data, const content_check::ObjectRef& owner)
{
    const std::vector<content_check::ObjectRef> boxes = data.ComponentsOf(owner, "BoxCollider");
    if (boxes.size() != 1)
        return {{"x", 0.0}, {"y", 0.0}, {"z", 0.0}};
    return (*data.Object(boxes[0]))["fields"]["m_Size"];
}

// A root object's own depth (its local z).
double LocalZOf(const content_check::ContentData& data, const content_check::ObjectRef& owner)
{
    const std::vector<content_check::ObjectRef> transforms = data.ComponentsOf(owner, "Transform");
    return transforms.size() == 1 ? (*data.Object(transforms[0]))["fields"]["m_LocalPosition"]["z"].get<double>() : 0;
}

} // namespace

// A released unit stands at its own sorted depth, the player and the boss at theirs: the triggers that hear the
// units reach past the sorted depths about them (the boss's trigger past the boss's room on either side, the
// player's body past its neighbours in the sort, the miss zone at 0 past the walk's start), so that the receivers'
// depth windows, not the boxes' depths, decide what meets; and from the nearest depth their object takes, each
// box's front stays behind the left half's tap item, which the UI manager's ray must meet first.
TEST_F(FightData, TheContactTriggersReachTheSortedDepthsAboutThemBehindTheLeftHalfsTap)
{
    ASSERT_TRUE(s_loaded);
    const float start = game::DepthSorter::kStartDepth;
    const float room = game::DepthSorter::kBossRoom;
    const std::optional<content_check::ObjectRef> tap = FightSceneObject(*s_data, "LeftHalfTap");
    ASSERT_TRUE(tap.has_value());
    const double tapDepth = LocalZOf(*s_data, *tap);
    const std::optional<content_check::ObjectRef> miss = FightSceneObject(*s_data, names::kMissZoneCountedName);
    ASSERT_TRUE(miss.has_value());
    struct DepthCase {
        const char* name;
        double nearest;  // the nearest depth its object takes
        double reach;    // how far it must reach from there
    };
    const DepthCase cases[] = {{names::kBossHitBoxObjectName, start - room, room},
                               {names::kPlayerTriggerName, start - 2 * room, 50},
                               {names::kMissZoneCountedName, LocalZOf(*s_data, *miss), start}};
    for (const DepthCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<content_check::ObjectRef> owner = FightSceneObject(*s_data, c.name);
        ASSERT_TRUE(owner.has_value());
        const double half = BoxSizeOf(*s_data, *owner)["z"].get<double>() / 2;
        EXPECT_GT(half, c.reach);
        EXPECT_GT(c.nearest - half, tapDepth);
    }
}

// The pad's tap jabs at the player's own height, where the units of the player's lane walk: a returnable walker
// whose sort key is the player's stands level with the player or one above (its key is its height less 35, the
// player's its height less 34), and every live frame of the tap overlaps its box there.
TEST_F(FightData, TheTapsLiveBoxesMeetAWalkerInThePlayersLane)
{
    ASSERT_TRUE(s_loaded);
    const std::optional<content_check::ObjectRef> boss = FightSceneObject(*s_data, names::kBossObjectName);
    ASSERT_TRUE(boss.has_value());
    std::optional<content_check::ObjectRef> walker;
    for (const content_check::ObjectRef& behaviour : s_data->ComponentsOf(*boss, "MonoBehaviour")) {
        const nlohmann::json& fields = (*s_data->Object(behaviour))["fields"];
        if (fields.contains("unitPrefabB"))
            walker = s_data->Resolve(behaviour.file, fields["unitPrefabB"]);
    }
    ASSERT_TRUE(walker.has_value());
    EXPECT_FALSE(s_data->ComponentsOf(*walker, "MonoBehaviour").empty());
    const double unitHeight = BoxSizeOf(*s_data, *walker)["y"].get<double>();
    ASSERT_GT(unitHeight, 0.0);
    ravlex::ArrayOf<game::AttackFrameTable>* tables =
        game::ReadAttackFrameTables(TextRoot(ResourceText(names::AttackFramesResource)));
    const game::AttackFrameTable& tap = (*tables)[0];
    int32_t live = 0;
    for (int32_t f = 0; f < tap.offsets->Count(); ++f) {
        if (!tap.live->get_Item(f))
            continue;
        ++live;
        const double y = tap.offsets->get_Item(f).y;
        const double reach = (tap.sizes->get_Item(f).y + unitHeight) / 2;
        for (const double rise : {0.0, 1.0})
            EXPECT_LT(std::fabs(y - rise), reach) << "frame " << f << ", the unit " << rise << " above";
    }
    EXPECT_GT(live, 0);
}
