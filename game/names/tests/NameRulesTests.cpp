// The registry's rules on small tables of the tests' own, and on the registry itself.
#include "game/names/NameRules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using game::names::CheckNameTables;
using game::names::NameEntry;
using game::names::NameKind;
using game::names::NameTable;

// A registry of the test's own, in the registry's own form.
#define PROBE_NAMES(TEXT, SAME)                                             \
    TEXT(kProbeScene, "Arena", Scene, kNoPlace)                             \
    TEXT(kProbePrefab, "Widgets/Card", Prefab, kNoPlace)                    \
    TEXT(kProbeHero, "Hero", Object, kProbeScene)                           \
    SAME(kProbeHeroAgain, kProbeHero, Object, kProbeScene)                  \
    TEXT(kProbeBadge, "Hero", Object, kProbePrefab)                         \
    TEXT(kProbeHand, "Body/Arm/Hand", ChildPath, kProbeHero)                \
    TEXT(kProbeStep, "Step", LegacyClip, kProbeHero)                        \
    TEXT(kProbeItems, "Config/items", TextDocument, kNoPlace)               \
    TEXT(kProbePrice, "price", DocumentMember, kProbeItems)                 \
    TEXT(kProbeOnStep, "OnStep", Method, "Probe.Walker")                    \
    TEXT(kProbeBase, "https://api.example.invalid/v1", Address, kNoPlace)
namespace probe {
using game::names::kNoPlace;
// The list is expanded twice, first into the constants and then into the table's rows, so a row
// added to it reaches both. The using-declaration above lets rows write kNoPlace unqualified.
PROBE_NAMES(GAME_NAMES_DEFINE_TEXT, GAME_NAMES_DEFINE_SAME)
GAME_NAMES_TABLE(kProbeTable, PROBE_NAMES)
} // namespace probe

// Runs the checker over the entries as a registry of one table and flattens each problem to
// "constant: what". The header is left out because it is the same for every probe. Callers compare
// the whole list, so a surplus problem fails a test just as a missing one does.
std::vector<std::string> Problems(std::span<const NameEntry> entries)
{
    const NameTable tables[] = {{"Probe.h", entries}};
    std::vector<std::string> lines;
    for (const auto& problem : CheckNameTables(tables))
        lines.push_back(problem.constant + ": " + problem.what);
    return lines;
}

// Row numbers here follow the order of PROBE_NAMES, counted from 0; inserting a row anywhere but
// at the end shifts them.
TEST(NameTables, ListsMakeTheConstantsAndTheirTableInOrderWithEqualitiesSharingOneText)
{
    // Ten TEXT rows and one SAME row. The assertion ends the test on a wrong size, before the
    // indexed reads below could pass the end.
    ASSERT_EQ(probe::kProbeTable.size(), 11u);
    EXPECT_STREQ(probe::kProbeTable[0].constant, "kProbeScene");
    // Row 2 is kProbeHero, placed in kProbeScene: a row carries both the place's text and the
    // place constant's name.
    EXPECT_STREQ(probe::kProbeTable[2].placeText, "Arena");
    EXPECT_STREQ(probe::kProbeTable[2].placeName, "kProbeScene");
    // Row 9 is kProbeOnStep, whose place is a quoted class name and not a constant, so the literal
    // itself is the place text.
    EXPECT_STREQ(probe::kProbeTable[9].placeText, "Probe.Walker");
    // The equality is the same storage, not an equal copy.
    EXPECT_EQ(static_cast<const char*>(probe::kProbeHeroAgain), static_cast<const char*>(probe::kProbeHero));
    EXPECT_TRUE(probe::kProbeTable[3].same);
    // "Hero" stands in three rows without a problem: two in kProbeScene are declared as one text,
    // and kProbeBadge belongs to another place, kProbePrefab.
    EXPECT_EQ(Problems(probe::kProbeTable), std::vector<std::string>{}) << "the good table passes";
}

// Each case breaks a single rule and expects exactly one message, word for word, so rewording a
// message in the checker means changing it here too.
TEST(NameTables, EachBrokenRuleIsNamedWithTheConstant)
{
    static constexpr char kArena[] = "Arena";
    static constexpr char kHero[] = "Hero";
    // Equal characters in an array of its own: two named arrays have different addresses, while
    // the compiler may merge equal string literals. The cases on shared and unfounded equalities
    // need that difference.
    static constexpr char kHeroCopy[] = "Hero";
    static constexpr char kLoose[] = "OnStep";
    static constexpr char kSlash[] = "Hero/Left";
    struct Case {
        const char* name;
        std::vector<NameEntry> entries;
        std::string expected;
    };
    // Well-formed rows that the cases build on. The hero's place text is the same array as the
    // scene's text.
    const NameEntry scene{"kScene", kArena, NameKind::Scene, "", "kNoPlace", false};
    const NameEntry hero{"kHero", kHero, NameKind::Object, kArena, "kScene", false};
    // In "an equality of nothing" the last field claims a shared text, but no other row there
    // holds kHeroCopy's text, as the hero row is left out.
    const Case cases[] = {
        {"a constant declared twice", {scene, hero, hero}, "kHero: declared a second time"},
        {"two equal literals for one object",
         {scene, hero, {"kHeroCopy", kHeroCopy, NameKind::Object, kArena, "kScene", false}},
         "kHeroCopy: shares \"Hero\" with another Object of kScene without being declared as it"},
        {"an equality of nothing", {scene, {"kAgain", kHeroCopy, NameKind::Object, kArena, "kScene", true}},
         "kAgain: declared as the text of no constant"},
        {"a path separator in an object's name",
         {scene, {"kSlash", kSlash, NameKind::Object, kArena, "kScene", false}},
         "kSlash: \"Hero/Left\": a name cannot hold the path separator '/'"},
        {"an object placed under an object",
         {scene, hero, {"kInner", kHeroCopy, NameKind::Object, kHero, "kHero", false}},
         "kInner: its place kHero is a Object, which cannot hold a Object"},
        {"a place that is no constant", {{"kClip", kHero, NameKind::LegacyClip, kHero, "kNobody", false}},
         "kClip: its place kNobody is no constant"},
        {"a method without its class", {{"kMethod", kLoose, NameKind::Method, "", "kNoPlace", false}},
         "kMethod: a method's place is its class's name in quotes"},
        {"a plain http address", {{"kBase", "http://api.example.invalid", NameKind::Address, "", "kNoPlace", false}},
         "kBase: \"http://api.example.invalid\": an address default is https on a \".invalid\" name"},
        {"an address on a real name", {{"kBase", "https://example.com/api", NameKind::Address, "", "kNoPlace", false}},
         "kBase: \"https://example.com/api\": an address default is https on a \".invalid\" name"},
        {"a blank in a key", {{"kKey", "total score", NameKind::Key, "", "kNoPlace", false}},
         "kKey: \"total score\": a key cannot hold a blank"},
        {"a path climbing out", {{"kPrefab", "Widgets/../Card", NameKind::Prefab, "", "kNoPlace", false}},
         "kPrefab: \"Widgets/../Card\": not a relative '/'-separated path of non-empty parts"},
        {"an empty text", {{"kEmpty", "", NameKind::Log, "", "kNoPlace", false}}, "kEmpty: \"\": the text is empty"},
    };
    for (const Case& c : cases)
    {
        // Adds the case's name to a failure, which would otherwise show only the two lists.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Problems(c.entries), std::vector<std::string>{c.expected});
    }
}

// Unlike the probes, this runs on the real registry. Comparing with an empty list prints every
// problem in one run, each with its header, since the tables come from several.
TEST(NameRegistry, EveryTableKeepsTheRules)
{
    std::vector<std::string> lines;
    for (const auto& problem : CheckNameTables(game::names::kNameTables))
        lines.push_back(problem.header + " " + problem.constant + ": " + problem.what);
    EXPECT_EQ(lines, std::vector<std::string>{});
}

} // namespace
