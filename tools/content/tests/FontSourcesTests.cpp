// FontSourcesTests: the font generator's character set from a fixture registry and fixture descriptions, its
// files, and the stop on a character the face lacks.
#include "tools/content/ContentReader.h"
#include "tools/content/FaceLibrary.h"
#include "tools/content/FontSources.h"
#include "tools/content/Utf8.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

using game::names::NameEntry;
using game::names::NameKind;
using game::names::NameTable;

// Binary mode keeps the bytes exactly as stored, which the face comparison and the UTF-8 fixtures
// rely on. A file that cannot be opened gives an empty string and no error, so a caller that
// compares contents must first check that it got some.
std::string ReadFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Both the readers and the expected origin strings are built from this prefix, so the two always
// spell the folder alike.
const std::string kFontData = TAVIX_CONTENT_TEST_DATA;

// Shown texts of the Dialog kind, and texts of other kinds that no font draws.
constexpr NameEntry kFixtureRows[] = {
    {"kApplyLabel", "Apply", NameKind::Dialog, "", "kNoPlace", false},
    {"kHeightCaption", "H\xC3\xB6he: ", NameKind::Dialog, "", "kNoPlace", false},
    {"kClockNoTime", "--:--", NameKind::Dialog, "", "kNoPlace", false},
    {"kFailedLog", "Xylem queue failed", NameKind::Log, "", "kNoPlace", false},
    {"kPartName", "Kilo", NameKind::Text, "", "kNoPlace", false},
    {"kVortexObject", "Vortex", NameKind::Object, "Menu", "kMenuScene", false},
};
constexpr NameTable kFixtureTables[] = {{"Fixture.h", kFixtureRows}};

// The registry goes in before the descriptions, and that order matters: a character keeps the
// first text that brought it, so 'A' is traced to kApplyLabel. Checks here are EXPECT because
// gtest's ASSERT macros cannot be used in a function that returns a value; after a failure the
// partly filled set is still returned.
content::CharacterSet GatherFixtureSet()
{
    content::CharacterSet set;
    std::string fault;
    EXPECT_TRUE(content::AddRegistryTexts(kFixtureTables, set, fault)) << fault;
    for (const char* file : {"texts_scene.json", "texts_art.json"})
    {
        // The reader gets the full path, not the bare file name, because that path begins each
        // recorded origin and also fixes the folder in which a "textFile" is looked up.
        content::ContentReader reader(kFontData + "/" + file);
        EXPECT_TRUE(content::AddDescriptionTexts(ReadFile(kFontData + "/" + file), reader, set)) << reader.Error();
    }
    return set;
}

TEST(FontSources, CharacterSetIsTheUnionOfShownTextsDigitsAndDescriptionTexts)
{
    // The texts that count, written out as code points: the digits, the Dialog rows, and every member ending in
    // "text"/"Text" of the two descriptions (the empty one included, and one given as a text file).
    const std::u32string counted[] = {U"0123456789", U"Apply", U"H\u00F6he: ", U"--:--",
                                      U"Wave \u00BD", U"\u03A9 9", U"Ready?", U"\u00DCnit #7", U"",
                                      U"Go \u2192 \u00DF"};
    // An ordered set drops repeats, such as the 'e' that several texts share, and its ascending
    // order serves below as the order expected in the written font source.
    std::set<char32_t> expected;
    for (const std::u32string& text : counted)
        expected.insert(text.begin(), text.end());

    const content::CharacterSet set = GatherFixtureSet();
    std::set<char32_t> gathered;
    for (const auto& entry : set.characters)
        gathered.insert(entry.first);
    // Equality works in both directions: a counted text that was missed and an uncounted text that
    // slipped in both fail here.
    EXPECT_EQ(gathered, expected);
    // Characters only the uncounted texts hold: a log line, a plain text, an object name, a name and a hint.
    for (char32_t absent : {U'X', U'K', U'V', U'Q', U'z', U'J', U'b'})
        EXPECT_EQ(gathered.count(absent), 0u) << char(absent);
    // Each character keeps the first text it came from.
    EXPECT_EQ(set.characters.at(U'\u00BD').text, "Wave \xC2\xBD");
    // An origin is the description's path followed by the route to the member, with array
    // positions counted from zero.
    EXPECT_EQ(set.characters.at(U'\u00BD').from, kFontData + "/texts_scene.json: objects[1].fields.m_Text");
    EXPECT_EQ(set.characters.at(U'A').from, "Fixture.h kApplyLabel");
    // For a text kept in its own file, the origin names that file first and puts the member that
    // refers to it in parentheses.
    EXPECT_EQ(set.characters.at(U'\u03A9').from, "caption.txt (" + kFontData + "/texts_scene.json: objects[2].fields.m_Text)");

    // The sources: each face copied once, and per font its face, sizes and the set in code point order.
    content::ContentReader reader("fonts.json");
    content::FontsDescription description;
    ASSERT_TRUE(content::ReadFontsDescription(ReadFile(kFontData + "/fonts.json"), reader, description))
        << reader.Error();
    content::FaceLibrary faces(TAVIX_DEJAVU_DIR);
    std::vector<content::OutputFile> files;
    ASSERT_TRUE(content::MakeFontSources(description, set, faces, reader, files)) << reader.Error();
    std::vector<std::string> names;
    for (const content::OutputFile& file : files)
        names.push_back(file.name);
    // A face comes just before the first font that uses it. The indexes below depend on this
    // order: files[0] is the bold face and files[1] the source of MenuFont.
    EXPECT_EQ(names, (std::vector<std::string>{"DejaVuSans-Bold.ttf", "MenuFont.font.json", "DejaVuSans.ttf",
                                               "SmallFont.font.json"}));
    const std::string bold = ReadFile(std::string(TAVIX_DEJAVU_DIR) + "/DejaVuSans-Bold.ttf");
    // Guards the next comparison, since an unreadable face would otherwise be compared as an empty
    // string.
    ASSERT_FALSE(bold.empty());
    EXPECT_TRUE(files[0].bytes == std::vector<uint8_t>(bold.begin(), bold.end()));

    JSONValue source;
    std::string fault;
    ASSERT_TRUE(ParseJSON(std::string(files[1].bytes.begin(), files[1].bytes.end()), source, fault)) << fault;
    EXPECT_EQ(source.Find("name")->GetText(), "MenuFont");
    EXPECT_EQ(source.Find("face")->GetText(), "DejaVuSans-Bold.ttf");
    EXPECT_EQ(source.Find("size")->GetText(), "24");
    ASSERT_EQ(source.Find("variants")->Size(), 1u);
    EXPECT_EQ((*source.Find("variants"))[0].Find("name")->GetText(), "MenuFont@2x");
    EXPECT_EQ((*source.Find("variants"))[0].Find("size")->GetText(), "48");
    // Characters are stored as one UTF-8 string, so they are decoded before comparing. Comparing
    // vectors rather than sets also proves the ascending order and that no character is written
    // twice.
    std::vector<char32_t> written;
    ASSERT_TRUE(content::DecodeUtf8(source.Find("characters")->GetText(), written));
    EXPECT_EQ(written, std::vector<char32_t>(expected.begin(), expected.end()));
    // The count is in code points, not bytes: U+03A9 takes two bytes in the string but counts
    // once.
    EXPECT_EQ(source.Find("characterCount")->GetText(), std::to_string(expected.size()));
}

TEST(FontSources, ACharacterTheFaceLacksStopsNamingItAndItsText)
{
    // U+4E16 is a CJK ideograph; the DejaVu faces have none.
    static constexpr NameEntry rows[] = {{"kGreeting", "Hi \xE4\xB8\x96!", NameKind::Dialog, "", "kNoPlace", false}};
    // The rows are static because a constexpr table that refers to them needs an address that is a
    // constant expression, which a plain local array does not have.
    constexpr NameTable tables[] = {{"Greetings.h", rows}};
    // Both cases lack the same character and differ only in where it came from, so the two
    // messages differ only in the quoted text and its origin.
    const struct {
        const char* name;
        bool fromRegistry;
        std::string expectedFault;
    } cases[] = {
        {"registry", true, "fonts.json: fonts[0].face: 'DejaVu Sans Bold' lacks U+4E16 ('\xE4\xB8\x96') of the "
                           "text \"Hi \xE4\xB8\x96!\" (Greetings.h kGreeting)"},
        {"description", false, "fonts.json: fonts[0].face: 'DejaVu Sans Bold' lacks U+4E16 ('\xE4\xB8\x96') of "
                               "the text \"Welt \xE4\xB8\x96\" (scene.json: objects[0].fields.m_Text)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        content::CharacterSet set;
        std::string fault;
        content::ContentReader texts("scene.json");
        // The ideograph sits in an ordinary literal between two raw ones because escapes such as
        // \xE4 are not processed inside a raw string.
        ASSERT_TRUE(content::AddDescriptionTexts(R"({"objects": [{"class": "TextMesh", "fields": {"m_Text": "Welt )"
                                                 "\xE4\xB8\x96" R"("}}]})",
                                                 texts, set));
        if (c.fromRegistry)
        {
            // The registry's text comes first, so it is the one named.
            set = content::CharacterSet{};
            ASSERT_TRUE(content::AddRegistryTexts(tables, set, fault)) << fault;
            // "Welt" holds only ASCII letters here, so U+4E16 can come from the registry row
            // alone.
            ASSERT_TRUE(content::AddDescriptionTexts(R"({"text": "Welt"})", texts, set));
        }
        content::ContentReader reader("fonts.json");
        content::FontsDescription description;
        // Neither face has the ideograph, yet the expected message names only fonts[0], so the
        // first font that fails is the one reported.
        ASSERT_TRUE(content::ReadFontsDescription(R"({"fonts": [{"name": "A", "face": "DejaVu Sans Bold", "size": 10},
                                                                {"name": "B", "face": "DejaVu Sans", "size": 20}]})",
                                                  reader, description));
        content::FaceLibrary faces(TAVIX_DEJAVU_DIR);
        std::vector<content::OutputFile> files;
        EXPECT_FALSE(content::MakeFontSources(description, set, faces, reader, files));
        // A refusal hands back no files at all, not even the copy of the face, so a caller never
        // holds half a set.
        EXPECT_TRUE(files.empty());
        EXPECT_EQ(reader.Error(), c.expectedFault);
        // Without that character both faces pass.
        set.characters.erase(U'\u4E16');
        // A new reader is needed because the first one already carries the error of the refused
        // run.
        content::ContentReader again("fonts.json");
        EXPECT_TRUE(content::MakeFontSources(description, set, faces, again, files)) << again.Error();
        // Two fonts with two different faces give two face copies and two font sources.
        EXPECT_EQ(files.size(), 4u);
    }
}

TEST(FontSources, EveryShownTextOfTheGamesRegistryIsInBothFaces)
{
    content::CharacterSet set;
    std::string fault;
    ASSERT_TRUE(content::AddRegistryTexts(game::names::kNameTables, set, fault)) << fault;
    // Counting the Dialog rows keeps the test from passing on nothing: with none, the faces would
    // be checked against no shown text of the registry.
    size_t dialogTexts = 0;
    for (const NameTable& table : game::names::kNameTables)
        for (const NameEntry& entry : table.entries)
            dialogTexts += entry.kind == NameKind::Dialog ? 1 : 0;
    ASSERT_GT(dialogTexts, 0u);
    EXPECT_GE(set.characters.size(), 10u);
    content::ContentReader reader("fonts.json");
    content::FontsDescription description;
    ASSERT_TRUE(content::ReadFontsDescription(R"({"fonts": [{"name": "A", "face": "DejaVu Sans", "size": 16},
        {"name": "B", "face": "DejaVu Sans Bold", "size": 16}]})", reader, description));
    content::FaceLibrary faces(TAVIX_DEJAVU_DIR);
    std::vector<content::OutputFile> files;
    // On failure the printed error names the missing character and the registry row it came from,
    // which is the row or face to change.
    EXPECT_TRUE(content::MakeFontSources(description, set, faces, reader, files)) << reader.Error();
}

TEST(FontSources, ATextFileOutsideTheDescriptionsFolderIsRefused)
{
    // A path through the parent folder, an absolute path, a missing file and the folder itself all
    // get the same message.
    for (const char* file : {"../ArtTests.cpp", "/etc/hostname", "missing.txt", "."})
    {
        SCOPED_TRACE(file);
        // The JSON is passed in as a string, so this path only supplies the folder to search and
        // the start of the error.
        const std::string description = kFontData + "/inline.json";
        content::ContentReader reader(description);
        content::CharacterSet set;
        EXPECT_FALSE(content::AddDescriptionTexts(
            std::string(R"({"objects": [{"fields": {"m_Text": {"textFile": ")") + file + R"("}}}]})", reader, set));
        EXPECT_EQ(reader.Error(), description + ": objects[0].fields.m_Text.textFile: \"" + file +
                                      "\" is not a file inside the description's folder");
        EXPECT_TRUE(set.characters.empty());
    }
}

TEST(FontSources, MalformedUtf8IsRefusedAndWellFormedDecodes)
{
    // C0 AF would spell U+002F in two bytes where one suffices, ED A0 80 would give the surrogate
    // U+D800, and F4 90 80 80 would give U+110000, one past the last code point. E2 86 has only
    // two of its three bytes.
    const struct {
        const char* name;
        std::string bytes;
        bool ok;
        std::vector<char32_t> codePoints;
    } cases[] = {
        {"ascii", "Ab", true, {0x41, 0x62}},
        {"two bytes", "\xC3\xA9", true, {0xE9}},
        {"three bytes", "\xE2\x86\x92", true, {0x2192}},
        {"four bytes", "\xF0\x9F\x8E\xB2", true, {0x1F3B2}},
        {"overlong slash", "\xC0\xAF", false, {}},
        {"surrogate", "\xED\xA0\x80", false, {}},
        {"past U+10FFFF", "\xF4\x90\x80\x80", false, {}},
        {"cut short", "\xE2\x86", false, {}},
        {"lone continuation", "\x80", false, {}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<char32_t> decoded;
        EXPECT_EQ(content::DecodeUtf8(c.bytes, decoded), c.ok);
        // What the output holds after a refusal is left unchecked, so callers should not rely on
        // it.
        if (c.ok)
        {
            EXPECT_EQ(decoded, c.codePoints);
        }
    }
    // A registry text that is not UTF-8 is named; a description's is refused by the JSON parser already.
    static constexpr NameEntry rows[] = {{"kBroken", "a\xC0\xAF", NameKind::Dialog, "", "kNoPlace", false}};
    constexpr NameTable tables[] = {{"Broken.h", rows}};
    content::CharacterSet set;
    std::string fault;
    EXPECT_FALSE(content::AddRegistryTexts(tables, set, fault));
    EXPECT_EQ(fault, "the text of Broken.h kBroken is not UTF-8");
    content::ContentReader reader("bad.json");
    EXPECT_FALSE(content::AddDescriptionTexts("{\"rows\": [{\"text\": \"a\xC0\xAF\"}]}", reader, set));
    // Using rfind with position 0 tests for a prefix. The rest of the message is the JSON parser's
    // own wording, which this test does not fix.
    EXPECT_EQ(reader.Error().rfind("bad.json: not JSON: ", 0), 0u) << reader.Error();
}

} // namespace
