// ContentCheckTests: the content check over fixture Data folders built by tavix-data while the test runs, from the
// descriptions of tests/names/fixtures/content_check, with a names table of the test's own: the fixture passes, and each case's one change to it fails with the lines the case's own data give.
#include "tests/names/check/ContentCheck.h"
#include "tests/names/check/RuntimeClasses.h"
#include "tests/support/ScratchPaths.h"

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/MetadataFile.h"
#include "kits/ravlex/String.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>

namespace check_fixture {

// The script class the fixture table's Method rows name: two methods a caller passing none or one argument can
// call, and one of two parameters, which no such caller reaches.
struct Receiver : ravlex::Object {
    void OnStep() {}
    void OnCue(ravlex::String*) {}
    void TakeTwo(int32_t, int32_t) {}
};

// Stand-ins of the sprite toolkit's stored form, as far as the check reads it: a collection's sprite records and a
// library's clip records, each with its name.
struct sp2dSpriteRecord : ravlex::Object {
    // The descriptions give this field by name inside the component's record list, as in {"name":
    // "heart"}, so renaming it here means changing the fixtures and RecordNames' callers too.
    ravlex::String* name = nullptr;
};
struct sp2dSpriteCollectionData : TavixEngine::MonoBehaviour {
    // A plain collection lists its sprites here. MakeAtlasAStub removes this field from the
    // description when it sets hasPlatformVariants, so a stub's sprites can come from its variants
    // alone.
    ravlex::ArrayOf<sp2dSpriteRecord*>* spriteRecords = nullptr;
    bool hasPlatformVariants = false;  // a stub: its sprites are its variants'
    // One key per variant, such as "key-low". A key is no resource path by itself: it has to be
    // matched against an assetKey of the settings' index first.
    ravlex::ArrayOf<ravlex::String*>* platformAssetKeys = nullptr;
};
// A stub's variant is loaded by its key: the settings' index gives the key's resource name, whose holder under the
// toolkit's prefix holds the variant.
struct sp2dResourceHolder : TavixEngine::MonoBehaviour {
    // Refers to the variant's collection component, not to a game object: the stub fixture stores
    // "@variant-low" here.
    TavixEngine::Object* heldObject = nullptr;
};
// Pairs a key with a resource name: "key-low" gives "atlas-low", which the resource map holds as
// "toolkitassets/atlas-low".
struct sp2dResourceIndexEntry : ravlex::Object {
    ravlex::String* assetKey = nullptr;
    ravlex::String* resourceName = nullptr;
};
struct sp2dToolkitSettings : TavixEngine::MonoBehaviour {
    ravlex::ArrayOf<sp2dResourceIndexEntry*>* resourceIndex = nullptr;
};
struct sp2dClipRecord : ravlex::Object {
    ravlex::String* clipName = nullptr;
};
struct sp2dSpriteAnimation : TavixEngine::MonoBehaviour {
    ravlex::ArrayOf<sp2dClipRecord*>* clipList = nullptr;
};

} // namespace check_fixture

RAVLEX_DECLARE_CLASS(check_fixture::Receiver)
RAVLEX_DECLARE_CLASS(check_fixture::sp2dSpriteRecord)
RAVLEX_DECLARE_CLASS(check_fixture::sp2dSpriteCollectionData)
RAVLEX_DECLARE_CLASS(check_fixture::sp2dResourceHolder)
RAVLEX_DECLARE_CLASS(check_fixture::sp2dResourceIndexEntry)
RAVLEX_DECLARE_CLASS(check_fixture::sp2dToolkitSettings)
RAVLEX_DECLARE_CLASS(check_fixture::sp2dClipRecord)
RAVLEX_DECLARE_CLASS(check_fixture::sp2dSpriteAnimation)
RAVLEX_DEFINE_CLASS(check_fixture::Receiver, "Assembly-CSharp.dll", "CheckFixture", "Receiver")
{
    // TakeTwo is registered along with the two callable methods, so that a row naming it meets a
    // method that exists and is turned down for its parameters, not for its name.
    RAVLEX_METHODS(OnStep, OnCue, TakeTwo);
}
RAVLEX_DEFINE_CLASS(check_fixture::sp2dSpriteRecord, "Assembly-CSharp.dll", "CheckFixture", "sp2dSpriteRecord")
{
    // A record is a plain object written inline in its component's list, so it is marked
    // Serializable, while the classes that stand as objects of their own take MonoBehaviour as
    // parent.
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(name);
}
RAVLEX_DEFINE_CLASS(check_fixture::sp2dSpriteCollectionData, "Assembly-CSharp.dll", "CheckFixture",
                    "sp2dSpriteCollectionData")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(spriteRecords, hasPlatformVariants, platformAssetKeys);
}
RAVLEX_DEFINE_CLASS(check_fixture::sp2dResourceHolder, "Assembly-CSharp.dll", "CheckFixture", "sp2dResourceHolder")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(heldObject);
}
RAVLEX_DEFINE_CLASS(check_fixture::sp2dResourceIndexEntry, "Assembly-CSharp.dll", "CheckFixture",
                    "sp2dResourceIndexEntry")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(assetKey, resourceName);
}
RAVLEX_DEFINE_CLASS(check_fixture::sp2dToolkitSettings, "Assembly-CSharp.dll", "CheckFixture", "sp2dToolkitSettings")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(resourceIndex);
}
RAVLEX_DEFINE_CLASS(check_fixture::sp2dClipRecord, "Assembly-CSharp.dll", "CheckFixture", "sp2dClipRecord")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(clipName);
}
RAVLEX_DEFINE_CLASS(check_fixture::sp2dSpriteAnimation, "Assembly-CSharp.dll", "CheckFixture", "sp2dSpriteAnimation")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(clipList);
}

namespace {

using nlohmann::json;
using content_check::JoinNames;

// Each name is both the asset file's name in the Data folder and, with ".json" added, its
// description's name in the fixtures. The order here does not set the build order, since
// LoadFixture puts them into a sorted map.
const char* const kDataFiles[] = {"mainData", "level0", "level1", "resources.assets"};

// Reads the bytes unchanged. A file that cannot be opened gives an empty string and no error,
// which ReadFixture then turns into an exception, as empty text is no JSON.
std::string ReadText(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << stream.rdbuf();
    return bytes.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    // Opening a stream for writing does not create missing folders, so the parents are made first.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

json ReadFixture(const std::string& name)
{
    return json::parse(ReadText(std::string(TAVIX_CONTENT_CHECK_FIXTURES) + "/" + name));
}

const content_check::RuntimeClasses& Classes()
{
    // Built on first use and shared by the tests of this program. BuildFixture asserts that it
    // started before it writes the metadata or calls the tool, and Check hands the same object to
    // the content check.
    static const content_check::RuntimeClasses classes;
    return classes;
}

// The fixture's sources, changed by a case before they are written and built.
struct Fixture {
    // Being sorted by name, the map also fixes the build order: level0, level1, mainData,
    // resources.assets. BuildFixture's cache key grows in that same order.
    std::map<std::string, json> data;  // asset file name -> description
    json table;
    // Lets a case write text that a json value cannot hold, such as broken JSON; changes to the
    // table are then not written.
    std::string tableText;    // written instead of the table when not empty
    std::map<std::string, std::string> extraFiles;  // further files of the Data folder, by name

    // Where the case's files went.
    std::string folder;
    // Holds once BuildFixture has set the folder. A case's change runs before that and must not
    // use these paths; its expected lines are made afterwards and may.
    std::string DataFolder() const { return folder + "/Data"; }
    std::string TablePath() const { return folder + "/table.json"; }

    // Finds an object by the description's own id and returns a reference into the description, so
    // assigning through it changes what gets built. An unknown id fails the test but still returns
    // a null value to write to, so the case goes on without a crash; an unknown file name throws
    // from at().
    json& Object(const std::string& file, const std::string& id)
    {
        for (json& object : data.at(file)["objects"])
            if (object.value("id", "") == id)
                return object;
        ADD_FAILURE() << "no object " << id << " in " << file;
        static json none;
        return none;
    }

    json& Row(const std::string& constant)
    {
        for (json& row : table["rows"])
            if (row["constant"] == constant)
                return row;
        ADD_FAILURE() << "no row " << constant;
        static json none;
        return none;
    }

    // The resource map is an array of {"first": path, "second": {"file", "pathID"}} entries. Its
    // paths are in lower case, such as "widgets/card", where the table writes "Widgets/Card".
    json& Container() { return Object("mainData", "resources")["fields"]["m_Container"]; }
    // The scene paths in build order. Level 0's objects are in mainData, level 1's in level0 and
    // level 2's in level1, so a case that moves a scene here must move its objects by the same
    // shift.
    json& Levels() { return Object("mainData", "build")["fields"]["levels"]; }
};

Fixture LoadFixture()
{
    Fixture fixture;
    for (const char* file : kDataFiles)
        fixture.data[file] = ReadFixture(std::string(file) + ".json");
    fixture.table = ReadFixture("table.json");
    return fixture;
}

// What tavix-data made of a file, kept once per run: most cases change one file or none, and the rest build the
// same. A build may read the files built before it, so the key is every description up to and including its own.
struct BuiltFile {
    // Lies outside any case's Data folder, so clearing a case's folder leaves the copies usable
    // for later cases.
    std::string folder;              // holds the copies
    std::vector<std::string> names;  // the entries the build added to the Data folder
};

std::map<std::string, BuiltFile>& BuiltFiles()
{
    static std::map<std::string, BuiltFile> built;
    return built;
}

// Lists the top level only; a folder counts as one entry, and the copies that use these names are
// recursive for that reason.
std::set<std::string> EntriesOf(const std::string& folder)
{
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

// Writes the case's sources and builds its Data folder with tavix-data.
void BuildFixture(Fixture& fixture, const std::string& name)
{
    // The process id keeps runs at the same time apart, and the case's name keeps the cases of one
    // run apart. What an earlier process with the same id left behind is cleared next, as old
    // entries would be taken for this build's input.
    fixture.folder = RemoveAtExit(testing::TempDir() + "content_check_" + std::to_string(getpid()) + "_" + name);
    std::filesystem::remove_all(fixture.folder);
    // The script components' fields are known to the tool from the metadata of this program's classes.
    ASSERT_TRUE(Classes().Started());
    std::string error;
    // Must come before the first build, because the tool reads the component fields from it. The
    // cache key leaves the metadata out: it is made from this program's classes, which are the
    // same for every case.
    ASSERT_TRUE(ravlex::WriteMetadataFile(fixture.DataFolder() + "/Managed/Metadata/global-metadata.dat", error))
        << error;
    std::string key;
    for (const auto& [file, description] : fixture.data)
    {
        const std::string source = fixture.folder + "/sources/" + file + ".json";
        const std::string text = description.dump(2);
        WriteText(source, text);
        std::filesystem::create_directories(fixture.DataFolder());
        // The key keeps growing through the loop. A case that changes resources.assets alone still
        // finds the first three files in the cache and builds one; a change to level0 alters the
        // key of all four, as the later builds may read it.
        key += file + '\n' + text + '\n';
        const auto found = BuiltFiles().find(key);
        if (found != BuiltFiles().end())
        {
            // On a hit the kept entries are copied in and the tool is not run. The copy options do
            // not allow overwriting, so the entries must not be there yet, which holds because the
            // folder was cleared at the start.
            for (const std::string& entry : found->second.names)
                std::filesystem::copy(found->second.folder + "/" + entry, fixture.DataFolder() + "/" + entry,
                                      std::filesystem::copy_options::recursive);
            continue;
        }
        // Taken after the metadata and the earlier files are in place, so the difference
        // afterwards is this build's output alone. It compares names, and so relies on a build
        // adding entries and not rewriting ones that are there.
        const std::set<std::string> before = EntriesOf(fixture.DataFolder());
        const content_check::ToolRun run =
            content_check::RunProgram({TAVIX_DATA_TOOL, "build", source, fixture.DataFolder() + "/" + file});
        // A failed build returns from this function with the tool's error text and before anything
        // is kept. Callers wrap the call in ASSERT_NO_FATAL_FAILURE, since a fatal failure in a
        // helper does not stop the test by itself.
        ASSERT_EQ(run.exitCode, 0) << file << ": " << run.err;
        BuiltFile kept;
        // The number of files kept so far makes the folder's name unique, because each build that
        // gets this far adds one entry to the map.
        kept.folder = RemoveAtExit(testing::TempDir() + "content_check_" + std::to_string(getpid()) + "_built_" +
                                   std::to_string(BuiltFiles().size()));
        std::filesystem::remove_all(kept.folder);
        std::filesystem::create_directories(kept.folder);
        for (const std::string& entry : EntriesOf(fixture.DataFolder()))
            if (before.count(entry) == 0)
            {
                std::filesystem::copy(fixture.DataFolder() + "/" + entry, kept.folder + "/" + entry,
                                      std::filesystem::copy_options::recursive);
                kept.names.push_back(entry);
            }
        // Entered after the copying is done, so a key in the map stands for a full set of copies.
        BuiltFiles().emplace(key, std::move(kept));
    }
    // Written as they are, past the tool and the cache, and after the builds, so no build sees
    // them and no cached set includes them.
    for (const auto& [file, bytes] : fixture.extraFiles)
        WriteText(fixture.DataFolder() + "/" + file, bytes);
    WriteText(fixture.TablePath(), fixture.tableText.empty() ? fixture.table.dump(2) : fixture.tableText);
}

// Runs the same entry point as the command-line program. BuildFixture must have run first, as both
// paths come from the fixture's folder.
content_check::CheckReport Check(const Fixture& fixture)
{
    content_check::CheckInputs inputs;
    inputs.dataFolder = fixture.DataFolder();
    inputs.toolPath = TAVIX_DATA_TOOL;
    inputs.tablePath = fixture.TablePath();
    return content_check::RunContentCheck(inputs, Classes());
}

// What a description holds, as a fault line lists it.
std::vector<std::string> GameObjectNames(const json& description)
{
    // The set sorts the names and drops duplicates, which is the form the fault lines list them
    // in; two objects of one name appear once.
    std::set<std::string> names;
    for (const json& object : description["objects"])
        if (object["class"] == "GameObject")
            names.insert(object["fields"]["m_Name"].get<std::string>());
    return {names.begin(), names.end()};
}

// Returns a pointer into the description, or null when the id is not there. ChildNames and
// ClipNames use the result at once, so the references they follow must name objects of the same
// description.
const json* ById(const json& description, const std::string& id)
{
    for (const json& object : description["objects"])
        if (object.value("id", "") == id)
            return &object;
    return nullptr;
}

// The names of the game objects whose transforms have the given father.
std::vector<std::string> ChildNames(const json& description, const std::string& fatherTransformId)
{
    std::set<std::string> names;
    // A description refers to an object as "@" plus its id, so the father is compared with the "@"
    // added, and the owner's id is taken with the first character cut off. A transform without
    // m_Father reads as "" and matches nothing. Grandchildren are not gathered.
    for (const json& object : description["objects"])
        if (object["class"] == "Transform" && object["fields"].value("m_Father", "") == "@" + fatherTransformId)
        {
            const json* owner = ById(description, object["fields"]["m_GameObject"].get<std::string>().substr(1));
            names.insert((*owner)["fields"]["m_Name"].get<std::string>());
        }
    return {names.begin(), names.end()};
}

std::vector<std::string> ClipNames(const json& description, const std::string& animationId)
{
    // Follows each reference of the Animation to its clip and takes the clip's own name, since the
    // ids in the description need not be the names the fault line shows.
    std::set<std::string> names;
    for (const json& reference : (*ById(description, animationId))["fields"]["m_Animations"])
        names.insert(
            (*ById(description, reference.get<std::string>().substr(1)))["fields"]["m_Name"].get<std::string>());
    return {names.begin(), names.end()};
}

// The non-empty names of a stored record list, as the toolkit keeps them.
std::vector<std::string> RecordNames(const json& component, const char* listField, const char* nameField)
{
    // The list and name fields are passed in because sprites use spriteRecords with name and clips
    // use clipList with clipName. Records with an empty name are left out, so they must not be
    // expected in a line.
    std::set<std::string> names;
    for (const json& record : component["fields"][listField])
        if (!record[nameField].get<std::string>().empty())
            names.insert(record[nameField].get<std::string>());
    return {names.begin(), names.end()};
}

std::vector<std::string> StoredPathsUnder(Fixture& fixture, const std::string& folder)
{
    std::vector<std::string> paths;
    // A search from the end limited to position 0 is a test for a prefix. The comparison minds
    // case, so callers pass the folder as the map stores it, such as "sounds/".
    for (const json& entry : fixture.Container())
        if (entry["first"].get<std::string>().rfind(folder, 0) == 0)
            paths.push_back(entry["first"].get<std::string>());
    std::sort(paths.begin(), paths.end());
    return paths;
}

std::vector<std::string> SceneNamesOf(const json& levels)
{
    // The file name without folder and extension is the scene's name. The order is kept and not
    // sorted, because the lines about levels list them in build order.
    std::vector<std::string> names;
    for (const json& level : levels)
        names.push_back(std::filesystem::path(level.get<std::string>()).stem().string());
    return names;
}

void RemoveContainerEntry(Fixture& fixture, const std::string& path)
{
    json& container = fixture.Container();
    for (size_t index = 0; index < container.size(); ++index)
        if (container[index]["first"] == path)
        {
            // Returns right after erasing: the indexes behind the entry have moved, and a case
            // removes one entry. The path must match the stored lower-case form exactly, or the
            // test fails.
            container.erase(index);
            return;
        }
    ADD_FAILURE() << "no entry " << path;
}

// The scene objects of two level files trade places (the build settings' managers stay in mainData).
void SwapSceneObjects(Fixture& fixture, const std::string& first, const std::string& second,
                      const std::set<std::string>& managerIds)
{
    // Both files are split into copies before either is written back, so the second split does not
    // see objects that have just moved. Objects whose id is in managerIds stay at the front of
    // their own file; an object without an id counts as a scene object and moves.
    json keptFirst = json::array(), movedFirst = json::array(), keptSecond = json::array(), movedSecond = json::array();
    for (const json& object : fixture.data[first]["objects"])
        (managerIds.count(object.value("id", "")) != 0 ? keptFirst : movedFirst).push_back(object);
    for (const json& object : fixture.data[second]["objects"])
        (managerIds.count(object.value("id", "")) != 0 ? keptSecond : movedSecond).push_back(object);
    for (const json& object : movedSecond)
        keptFirst.push_back(object);
    for (const json& object : movedFirst)
        keptSecond.push_back(object);
    fixture.data[first]["objects"] = keptFirst;
    fixture.data[second]["objects"] = keptSecond;
}

std::string Head(Fixture& fixture, const std::string& constant)
{
    // Gives the opening of a fault line, such as StepMethod "OnStop" (Method). The row is read
    // after the case's change, so a changed text shows up in the expected line. The row must have
    // a text and a kind; the case whose row gives only a constant writes its line itself.
    const json& row = fixture.Row(constant);
    return constant + " \"" + row["text"].get<std::string>() + "\" (" + row["kind"].get<std::string>() + ")";
}

// The line and column of the first byte of marker in text, counted as an editor does (both from 1).
std::string LineAndColumnOf(const std::string& text, const std::string& marker)
{
    const size_t at = text.find(marker);
    // The line is the number of newlines before the marker plus one, and the column counts bytes
    // from the line's start. For "c" in "a\nbc" the offset is 3, one newline comes before it and
    // sits at 1, so the line is 2 and the column 3 - 2 + 1 = 2, giving "2:2". The marker must be
    // in the text.
    const size_t line = static_cast<size_t>(std::count(text.begin(), text.begin() + at, '\n')) + 1;
    const size_t lineStart = text.rfind('\n', at);
    const size_t column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    return std::to_string(line) + ":" + std::to_string(column);
}

TEST(ContentCheck, TheFixtureHoldsEveryRowOfItsTable)
{
    Fixture fixture = LoadFixture();
    ASSERT_NO_FATAL_FAILURE(BuildFixture(fixture, "good"));
    const content_check::CheckReport report = Check(fixture);
    // Compared with an empty list instead of tested for emptiness, so a failure prints the lines
    // themselves.
    EXPECT_EQ(report.lines, std::vector<std::string>());
    // Every row but the sound folder's is bound or a Method (the rows of registry constants among them), and each is
    // looked for.
    size_t boundRows = 0;
    // A row that gives only its constant has no kind in the file, reads as "" here and is counted.
    for (const json& row : fixture.table["rows"])
        if (row.value("kind", "") != "Text")
            ++boundRows;
    EXPECT_EQ(report.unreached, 0u);
    EXPECT_EQ(report.lookedFor, boundRows);
}

// A flow scene that is not built is a fault of its own, and what is placed in it is not looked for.
TEST(ContentCheck, AnUnbuiltSceneIsAFaultAndItsObjectsAreNotLookedFor)
{
    Fixture fixture = LoadFixture();
    // The flow and a row's place hold constants, not texts, so "ShopScene" goes in here and its
    // row gives the name "Shop" to look for among the levels.
    fixture.table["flow"].push_back("ShopScene");
    fixture.table["rows"].push_back({{"constant", "ShopScene"}, {"text", "Shop"}, {"kind", "Scene"}});
    fixture.table["rows"].push_back(
        {{"constant", "KeeperObject"}, {"text", "Keeper"}, {"kind", "Object"}, {"place", "ShopScene"}});
    ASSERT_NO_FATAL_FAILURE(BuildFixture(fixture, "unbuilt_scene"));
    const content_check::CheckReport report = Check(fixture);
    EXPECT_EQ(report.lines, std::vector<std::string>{"ShopScene \"Shop\" (Scene): not in BuildSettings levels; the "
                                                     "levels hold: " + JoinNames(SceneNamesOf(fixture.Levels()))});
    // The keeper gets no line of its own; this count is what shows that its row was skipped and
    // not found.
    EXPECT_EQ(report.unreached, 1u);
}

struct FaultCase {
    const char* name;
    // Runs on the loaded descriptions before anything is written, so it must not use the fixture's
    // paths.
    std::function<void(Fixture&)> change;
    // The lines the change must give, from the changed fixture (its folder already known).
    std::function<std::vector<std::string>(Fixture&)> expected;
};

// Turns the atlas's collection into a stub of two variants, "low" and "high", each holding the given sprite names,
// loaded as the toolkit loads them: the settings' index, the holders under the toolkit's prefix in the resource map.
void MakeAtlasAStub(Fixture& f, const json& low, const json& high)
{
    json& stub = f.Object("resources.assets", "atlasData")["fields"];
    stub.erase("spriteRecords");
    stub["hasPlatformVariants"] = true;
    // These keys must equal the assetKey values of the settings' index added below; the case
    // StubWhoseKeyTheIndexLacks breaks that link on purpose.
    stub["platformAssetKeys"] = json::array({"key-low", "key-high"});
    json& objects = f.data["resources.assets"]["objects"];
    objects.push_back({{"id", "holderScript"}, {"class", "MonoScript"}, {"pathID", 40},
                       {"fields", {{"m_Name", "sp2dResourceHolder"}, {"m_ClassName", "sp2dResourceHolder"},
                                   {"m_Namespace", "CheckFixture"}, {"m_AssemblyName", "Assembly-CSharp.dll"}}}});
    objects.push_back({{"id", "settingsScript"}, {"class", "MonoScript"}, {"pathID", 41},
                       {"fields", {{"m_Name", "sp2dToolkitSettings"}, {"m_ClassName", "sp2dToolkitSettings"},
                                   {"m_Namespace", "CheckFixture"}, {"m_AssemblyName", "Assembly-CSharp.dll"}}}});
    objects.push_back({{"id", "settings"}, {"class", "MonoBehaviour"}, {"pathID", 42},
                       {"fields", {{"m_Script", "@settingsScript"},
                                   {"resourceIndex", json::array({{{"assetKey", "key-low"}, {"resourceName", "atlas-low"}},
                                                                  {{"assetKey", "key-high"}, {"resourceName", "atlas-high"}}})}}}});
    // Each variant takes two IDs, one for its collection and the next for its holder: low gets 43
    // and 44, high gets 45 and 46. They follow on from 40 to 42, used for the two scripts and the
    // settings.
    int64_t pathID = 43;
    for (const auto& [variant, sprites] : {std::pair{"low", low}, {"high", high}}) {
        json records = json::array();
        for (const json& name : sprites)
            records.push_back({{"name", name}});
        const std::string id = std::string("variant-") + variant;
        objects.push_back({{"id", id}, {"class", "MonoBehaviour"}, {"pathID", pathID},
                           {"fields", {{"m_Script", "@collectionScript"}, {"spriteRecords", records}}}});
        objects.push_back({{"id", id + "-holder"}, {"class", "MonoBehaviour"}, {"pathID", pathID + 1},
                           {"fields", {{"m_Script", "@holderScript"}, {"heldObject", "@" + id}}}});
        // The map leads to the holder, not to the variant: pathID + 1 is 44 for low. The path is
        // the toolkit's prefix plus the index's resource name, and file 1 points from mainData,
        // which has the map, to resources.assets, where the holders were added.
        f.Container().push_back({{"first", std::string("toolkitassets/atlas-") + variant},
                                 {"second", {{"file", 1}, {"pathID", pathID + 1}}}});
        pathID += 2;
    }
    f.Container().push_back({{"first", "sprites2d/sp2dtoolkitsettings"}, {"second", {{"file", 1}, {"pathID", 42}}}});
}

const FaultCase kFaultCases[] = {
    {"ObjectRenamed", [](Fixture& f) { f.Object("level1", "player")["fields"]["m_Name"] = "Fighter"; },
     [](Fixture& f) {
         // The list is read from the changed description, so it already shows "Fighter"; the
         // renamed object is reported under the name the table still gives.
         return std::vector<std::string>{Head(f, "PlayerObject") + ": not a game object of scene \"Fight\"; the scene "
                                         "holds: " + JoinNames(GameObjectNames(f.data["level1"]))};
     }},
    {"PrefabObjectRenamed", [](Fixture& f) { f.Object("resources.assets", "icon")["fields"]["m_Name"] = "Glyph"; },
     [](Fixture& f) {
         // The prefab's list takes in the root itself as well as its children, so the card's name
         // is added and the list sorted again to match the check's order.
         std::vector<std::string> held = ChildNames(f.data["resources.assets"], "cardT");
         held.push_back(f.Object("resources.assets", "card")["fields"]["m_Name"].get<std::string>());
         std::sort(held.begin(), held.end());
         return std::vector<std::string>{Head(f, "CardIconObject") + ": not a game object under the root of prefab "
                                         "\"Widgets/Card\"; the prefab holds: " + JoinNames(held)};
     }},
    {"ChildPathMiddleRenamed", [](Fixture& f) { f.Object("level0", "button")["fields"]["m_Name"] = "Knob"; },
     [](Fixture& f) {
         // The renamed object sits in the middle of the path, so the line names the step that
         // failed, "Button", and lists the children of the last object reached instead of those of
         // the path's start.
         return std::vector<std::string>{Head(f, "LabelPath") +
                                         ": no child \"Button\" below \"UiCamera/Panel\" (object "
                                         "\"UiCamera\" of scene \"Menu\"); \"UiCamera/Panel\" holds: " +
                                         JoinNames(ChildNames(f.data["level0"], "panelT"))};
     }},
    {"LegacyClipMissingFromAnimation",
     [](Fixture& f) { f.Object("level0", "cameraA")["fields"]["m_Animations"] = json::array({"@close"}); },
     [](Fixture& f) {
         // One clip is left in the Animation, so the list after "it holds" is that clip's name.
         return std::vector<std::string>{Head(f, "OpenClip") +
                                         ": not a clip of the Animation of object \"UiCamera\" of "
                                         "scene \"Menu\"; it holds: " +
                                         JoinNames(ClipNames(f.data["level0"], "cameraA"))};
     }},
    {"SoundMissingFromResourceMap", [](Fixture& f) { RemoveContainerEntry(f, "sounds/hit"); },
     [](Fixture& f) {
         // The line gives the full path as the table spells it, "Sounds/hit", but lists the
         // neighbours under the stored lower-case folder.
         return std::vector<std::string>{Head(f, "HitSound") + " at \"Sounds/hit\": not in the resource map "
                                         "(ResourceManager m_Container); the resource map holds under "
                                         "\"sounds/\": " + JoinNames(StoredPathsUnder(f, "sounds/"))};
     }},
    {"PrefabMissingFromResourceMap", [](Fixture& f) { RemoveContainerEntry(f, "widgets/card"); },
     [](Fixture& f) {
         // The prefab's object is not looked for: the prefab's own line names what is missing.
         return std::vector<std::string>{Head(f, "CardPrefab") + ": not in the resource map (ResourceManager "
                                         "m_Container); the resource map holds under \"widgets/\": " +
                                         JoinNames(StoredPathsUnder(f, "widgets/"))};
     }},
    {"DocumentMemberMissing",
     [](Fixture& f) {
         f.Object("resources.assets", "items")["fields"]["m_Script"] =
             "<items><item name=\"boost\" prices=\"3\"/></items>";
     },
     [](Fixture& f) {
         // The line reports the size of the text it searched, so the number is taken from the
         // changed text: 46 bytes here, with the quotes counted without their escapes.
         const size_t bytes = f.Object("resources.assets", "items")["fields"]["m_Script"].get<std::string>().size();
         return std::vector<std::string>{Head(f, "PriceMember") + ": not a word of the text of document ItemsDocument "
                                         "\"Config/items\" (TextAsset \"items\", " + std::to_string(bytes) + " bytes)"};
     }},
    {"SpriteMissingFromCollection",
     [](Fixture& f) { f.Object("resources.assets", "atlasData")["fields"]["spriteRecords"][0]["name"] = "hearts"; },
     [](Fixture& f) {
         return std::vector<std::string>{
             Head(f, "HeartSprite") +
             ": not a sprite of AtlasCollection \"Sprites/Atlas\" "
             "(its sp2dSpriteCollectionData's spriteRecords); it holds: " +
             JoinNames(RecordNames(f.Object("resources.assets", "atlasData"), "spriteRecords", "name"))};
     }},
    {"SpriteMissingFromAStubsVariant",
     [](Fixture& f) { MakeAtlasAStub(f, json::array({"heart", "coin"}), json::array({"heart"})); },
     [](Fixture& f) {
         // The sprites both variants hold; the coin, which the high one lacks, is reported.
         return std::vector<std::string>{Head(f, "CoinSprite") +
                                         ": not a sprite of AtlasCollection \"Sprites/Atlas\" "
                                         "(its sp2dSpriteCollectionData's spriteRecords); it holds: heart"};
     }},
    {"StubWhoseKeyTheIndexLacks",
     [](Fixture& f) {
         MakeAtlasAStub(f, json::array({"heart", "coin"}), json::array({"heart", "coin"}));
         // Entry 1 is the one for "key-high". Both variants still hold both sprites, but a stub
         // offers what its variants share, and the high one can no longer be reached, so the
         // shared set is empty and both rows fail.
         f.Object("resources.assets", "settings")["fields"]["resourceIndex"].erase(1);
     },
     [](Fixture& f) {
         // A variant that cannot be loaded holds nothing, so no sprite of the stub is found.
         const std::string none = JoinNames({});
         return std::vector<std::string>{
             Head(f, "CoinSprite") + ": not a sprite of AtlasCollection \"Sprites/Atlas\" "
                                     "(its sp2dSpriteCollectionData's spriteRecords); it holds: " + none,
             Head(f, "HeartSprite") + ": not a sprite of AtlasCollection \"Sprites/Atlas\" "
                                      "(its sp2dSpriteCollectionData's spriteRecords); it holds: " + none};
     }},
    {"SpriteClipMissingFromLibrary",
     [](Fixture& f) { f.Object("resources.assets", "moves")["fields"]["clipList"].erase(0); },
     [](Fixture& f) {
         // Entry 0 is gone from the library, and the list of what is left is read from the changed
         // description.
         return std::vector<std::string>{Head(f, "WalkClip") + ": not a clip of MovesLibrary \"Sprites/Moves\" (its "
                                         "sp2dSpriteAnimation's clipList); it holds: " +
                                         JoinNames(RecordNames(f.Object("resources.assets", "moves"), "clipList",
                                                               "clipName"))};
     }},
    {"CollectionWithoutItsComponent",
     [](Fixture& f) {
         // The map entry stays but leads to the badge, an object without the collection component.
         // This tells a resource of the wrong sort apart from one missing from the map, which has
         // a line of its own.
         for (json& entry : f.Container())
             if (entry["first"] == "sprites/atlas")
                 entry["second"]["pathID"] = f.Object("resources.assets", "badge")["pathID"];
     },
     [](Fixture& f) {
         // One line for the collection, not one per sprite row.
         return std::vector<std::string>{Head(f, "CoinSprite") + ": AtlasCollection \"Sprites/Atlas\" in the resource "
                                         "map holds no sp2dSpriteCollectionData"};
     }},
    {"TagMissing", [](Fixture& f) { f.Object("mainData", "tags")["fields"]["tags"] = json::array({"Loose"}); },
     [](Fixture& f) {
         // The tag list is replaced, not added to, so "Loose" is the one name left to list.
         return std::vector<std::string>{Head(f, "UnitTag") + ": not a tag of the TagManager; it holds: Loose"};
     }},
    {"FlowSceneMissingFromBuildSettings", [](Fixture& f) { f.Levels().erase(2); },
     [](Fixture& f) {
         // PlayerObject and UnitTag are placed in the scene taken out here, yet one line is
         // expected, because rows below a missing place are not looked for.
         return std::vector<std::string>{Head(f, "FightScene") +
                                         ": not in BuildSettings levels; the levels "
                                         "hold: " +
                                         JoinNames(SceneNamesOf(f.Levels()))};
     }},
    {"TwoFlowScenesSwapped",
     [](Fixture& f) {
         // The paths and the scene files' contents change places together. Swapping the paths
         // alone would put the scenes' objects under the wrong names and add faults about objects
         // to the one about order.
         std::swap(f.Levels()[1], f.Levels()[2]);
         std::swap(f.data["level0"], f.data["level1"]);
     },
     [](Fixture& f) {
         return std::vector<std::string>{Head(f, "FightScene") + ": level 1 of BuildSettings, before MenuSceneName "
                                         "\"Menu\" (level 2), which the flow's order puts first; the levels hold: " +
                                         JoinNames(SceneNamesOf(f.Levels()))};
     }},
    {"BootSceneNotFirst",
     [](Fixture& f) {
         std::swap(f.Levels()[0], f.Levels()[1]);
         // The four ids named are the managers that must stay in mainData whichever scene is level
         // 0, the build settings and the resource map among them.
         SwapSceneObjects(f, "mainData", "level0", {"build", "resources", "tags", "scripts"});
     },
     [](Fixture& f) {
         const std::string levels = JoinNames(SceneNamesOf(f.Levels()));
         // The one swap breaks two rules: the boot scene has to be level 0, and the flow's order
         // has to hold between Boot and Menu. The lists are compared in order, so the boot line
         // must come first.
         return std::vector<std::string>{
             Head(f, "BootScene") + ": level 1 of BuildSettings, yet the boot scene is level 0; the levels hold: " +
                 levels,
             "MenuSceneName \"Menu\" (Scene): level 0 of BuildSettings, before BootScene \"Boot\" (level 1), which the "
             "flow's order puts first; the levels hold: " + levels};
     }},
    {"SoundNamedButNeverMade",
     [](Fixture& f) {
         // The row is added to the table while the content stays as it was. Its place is the
         // folder's constant, and the check joins the folder's text and the row's text into
         // "Sounds/miss".
         f.table["rows"].push_back({{"constant", "MissSound"}, {"text", "miss"}, {"kind", "Sound"},
                                    {"place", "SoundsFolder"}});
     },
     [](Fixture& f) {
         return std::vector<std::string>{Head(f, "MissSound") + " at \"Sounds/miss\": not in the resource map "
                                         "(ResourceManager m_Container); the resource map holds under \"sounds/\": " +
                                         JoinNames(StoredPathsUnder(f, "sounds/"))};
     }},
    {"MethodConstantNamingNoMethod", [](Fixture& f) { f.Row("StepMethod")["text"] = "OnStop"; },
     [](Fixture& f) {
         // TakeTwo is missing from the list because it needs two arguments; the list shows what a
         // caller by name could have meant.
         return std::vector<std::string>{Head(f, "StepMethod") +
                                         ": no method of that name taking no argument or one in "
                                         "class \"CheckFixture.Receiver\"; the class declares: OnCue, OnStep"};
     }},
    {"MethodOfTwoParameters", [](Fixture& f) { f.Row("CueMethod")["text"] = "TakeTwo"; },
     [](Fixture& f) {
         // The method exists on the class but takes two parameters, so the line is the same as for
         // a name the class lacks.
         return std::vector<std::string>{Head(f, "CueMethod") + ": no method of that name taking no argument or one in "
                                         "class \"CheckFixture.Receiver\"; the class declares: OnCue, OnStep"};
     }},
    {"MethodClassNotRegistered",
     [](Fixture& f) {
         // No class of this name is registered, so the line is about the class and does not go on
         // to its methods.
         f.table["rows"].push_back({{"constant", "ArriveMethod"}, {"text", "Arrive"}, {"kind", "Method"},
                                    {"place", "CheckFixture.Later"}});
     },
     [](Fixture& f) {
         return std::vector<std::string>{Head(f, "ArriveMethod") +
                                         ": its class \"CheckFixture.Later\" is not registered"};
     }},
    {"RefusedAssetFile", [](Fixture& f) { f.extraFiles["level5"] = "not an asset file\n"; },
     [](Fixture& f) {
         // The name is "level" followed by digits, so the file counts as an asset file and goes to
         // the tool although no build setting names it. The refusal stops the check, which leaves
         // this as the one line.
         const std::string path = f.DataFolder() + "/level5";
         return std::vector<std::string>{path + ": tavix-data refused it: '" + path + "' is not a readable asset file"};
     }},
    {"TableSceneOutsideTheFlow",
     [](Fixture& f) {
         f.table["flow"] = json::array({"BootScene", "MenuSceneName"});
     },
     [](Fixture& f) {
         // The table breaks its rules, so the check stops before it looks into the content, and
         // each line starts with the table's path. Rows placed in the scene get their own lines
         // here, unlike rows whose scene is in the flow but not built.
         return std::vector<std::string>{
             f.TablePath() + ": " + Head(f, "FightScene") + ": a scene outside the flow",
             f.TablePath() + ": " + Head(f, "PlayerObject") + ": its scene FightScene \"Fight\" is outside the flow",
             f.TablePath() + ": " + Head(f, "UnitTag") + ": its scene FightScene \"Fight\" is outside the flow"};
     }},
    {"TablePlaceNotBound",
     [](Fixture& f) {
         // Two ways for a place to be wrong: the first names a row whose kind cannot hold a child
         // path, the second a constant that no row has.
         f.Row("LabelPath")["place"] = "SoundsFolder";
         f.Row("OpenClip")["place"] = "GhostObject";
     },
     [](Fixture& f) {
         return std::vector<std::string>{
             f.TablePath() + ": " + Head(f, "LabelPath") + ": its place SoundsFolder is a Text, which cannot hold a "
                                                           "ChildPath",
             f.TablePath() + ": " + Head(f, "OpenClip") + ": its place GhostObject is no row of the table"};
     }},
    {"TableRowOfNoRegistryConstant",
     [](Fixture& f) {
         f.table["rows"].push_back({{"constant", "kNoSuchName"}});
     },
     [](Fixture& f) {
         // Rows are numbered from 1, so the row just added at the end has the number that equals
         // the table's size.
         return std::vector<std::string>{f.TablePath() + ": row " + std::to_string(f.table["rows"].size()) +
                                         " (kNoSuchName): gives only its constant, which is no constant of the "
                                         "registry"};
     }},
};

TEST(ContentCheck, EachFaultGivesItsLines)
{
    for (const FaultCase& faultCase : kFaultCases)
    {
        SCOPED_TRACE(faultCase.name);
        // Loaded anew for each case, so one case's change cannot reach the next; the saving comes
        // from the cache of built files.
        Fixture fixture = LoadFixture();
        faultCase.change(fixture);
        ASSERT_NO_FATAL_FAILURE(BuildFixture(fixture, faultCase.name));
        // Compares the whole list, so an extra line fails a case just as a missing one does. A
        // mismatch lets the later cases run, while a failed build ends the test.
        EXPECT_EQ(Check(fixture).lines, faultCase.expected(fixture));
    }
}

// A file that is no JSON is named with the line and column where it goes wrong.
TEST(ContentCheck, BadJsonIsRefusedWithItsLineAndColumn)
{
    Fixture fixture = LoadFixture();
    std::string text = fixture.table.dump(2);
    // A stray character before the first comma: where the parser must stop.
    const size_t comma = text.find(',');
    // A value followed by "," now reads " @,". The parser expects a comma or a closing bracket
    // there, and the position of the "@" is where the line must point.
    text.insert(comma, " @");
    fixture.tableText = text;
    ASSERT_NO_FATAL_FAILURE(BuildFixture(fixture, "BadTableJson"));
    const std::vector<std::string> lines = Check(fixture).lines;
    ASSERT_EQ(lines.size(), 1u);
    // The part after the prefix is the parser's own wording, so it is not compared; the last check
    // just asks that there is some.
    const std::string prefix = fixture.TablePath() + ":" + LineAndColumnOf(text, "@") + ": not valid JSON: ";
    EXPECT_EQ(lines[0].substr(0, prefix.size()), prefix);
    EXPECT_GT(lines[0].size(), prefix.size());
}

TEST(ContentCheck, WordsStandAlone)
{
    struct WordCase {
        const char* text;
        const char* word;
        bool holds;
    };
    // In the price_tag case the first match touches "_", so the search has to go on to the later,
    // free-standing one. Text that starts or ends at the word counts as a boundary, and an empty
    // word is held by no text.
    const WordCase cases[] = {
        {"<item price=\"3\"/>", "price", true},   {"<item prices=\"3\"/>", "price", false},
        {"<item unitprice=\"3\"/>", "price", false}, {"price", "price", true},
        {"{\"price_tag\": 1, \"price\": 2}", "price", true}, {"a.price.b", "price", true},
        {"", "price", false},                    {"price", "", false},
    };
    for (const WordCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " / " + c.word);
        EXPECT_EQ(content_check::HoldsWord(c.text, c.word), c.holds);
    }
}

TEST(ContentCheck, OnlyTheAssetFilesOfTheDataFolderAreDumped)
{
    struct NameCase {
        const char* name;
        bool asset;
    };
    // A level name needs digits right to its end, so "level" and "level1a" are refused. The
    // ".assets" ending needs something before it but no number, so "sharedassets.assets" passes
    // and ".assets" does not. Names are matched whole: "mainData.resS" is not taken for mainData.
    const NameCase cases[] = {
        {"mainData", true},           {"level0", true},          {"level12", true},
        {"sharedassets3.assets", true}, {"resources.assets", true}, {"tavix default resources", true},
        {"tavix_builtin_extra", true}, {"mainData.resS", false},  {"level0.resS", false},
        {"levels", false},            {"level", false},          {"level1a", false},
        {"DejaVu Fonts License.txt", false}, {"sharedassets.assets", true}, {".assets", false},
    };
    for (const NameCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(content_check::IsAssetFileName(c.name), c.asset);
    }
}

TEST(ContentCheck, LineAndColumnCountFromOne)
{
    struct PositionCase {
        const char* text;
        size_t offset;
        size_t line;
        size_t column;
    };
    const PositionCase cases[] = {{"abc", 0, 1, 1}, {"abc", 2, 1, 3}, {"a\nbc", 2, 2, 1}, {"a\nbc", 3, 2, 2},
                                  {"\n\n\nx", 3, 4, 1}};
    for (const PositionCase& c : cases)
    {
        SCOPED_TRACE(std::string(c.text) + " @" + std::to_string(c.offset));
        // Both start at 0, a value that no right answer has, so an output left unset fails the
        // comparison.
        size_t line = 0;
        size_t column = 0;
        content_check::LineAndColumnAt(c.text, c.offset, line, column);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(column, c.column);
    }
}

} // namespace
