// Tests of the nested scene form through tavix-data: it builds the bytes of the plain form it stands for, a
// dump --nested builds them again, and each malformed nested description stops the build naming the member.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "serialize/JSONValue.h"

namespace
{
// Root > Arm > Hand, and Leg after Arm: components with fields of their own, a renderer that references Hand's
// transform by path, Leg's transform by id and a material of "objects" by id.
const char kNestedScene[] = R"({
  "objects": [{"id": "skin", "class": "Material", "fields": {"m_Name": "Skin"}}],
  "gameObjects": [
    {"name": "Root", "fields": {"m_Layer": 3},
     "components": [
       {"class": "Transform", "fields": {"m_LocalPosition": {"x": 1, "y": 2, "z": 3}}},
       {"class": "MeshRenderer",
        "fields": {"m_Materials": ["@skin"], "m_LightProbeAnchor": "@/Root/Arm/Hand:Transform",
                   "m_StaticBatchRoot": "@legT"}}],
     "children": [
       {"name": "Arm",
        "components": [{"class": "Transform", "fields": {"m_LocalScale": {"x": 2, "y": 3, "z": 4}}}],
        "children": [
          {"name": "Hand", "fields": {"m_IsActive": false},
           "components": [{"class": "Transform", "fields": {"m_LocalPosition": {"x": 0, "y": -1, "z": 0}}}]}]},
       {"name": "Leg", "components": [{"id": "legT", "class": "Transform"}]}]}]
})";

// The same scene in the plain form, written out by hand in the order the nested form stands for: the plain
// objects, then each game object followed by its components and then its children.
const char kPlainScene[] = R"({"objects": [
  {"id": "skin", "class": "Material", "fields": {"m_Name": "Skin"}},
  {"id": "root", "class": "GameObject",
   "fields": {"m_Name": "Root", "m_Layer": 3, "m_Component": [{"component": "@rootT"}, {"component": "@rootR"}]}},
  {"id": "rootT", "class": "Transform", "fields": {"m_GameObject": "@root", "m_LocalPosition": {"x": 1, "y": 2, "z": 3}}},
  {"id": "rootR", "class": "MeshRenderer",
   "fields": {"m_GameObject": "@root", "m_Materials": ["@skin"], "m_LightProbeAnchor": "@handT",
              "m_StaticBatchRoot": "@legT"}},
  {"id": "arm", "class": "GameObject", "fields": {"m_Name": "Arm", "m_Component": [{"component": "@armT"}]}},
  {"id": "armT", "class": "Transform",
   "fields": {"m_GameObject": "@arm", "m_Father": "@rootT", "m_LocalScale": {"x": 2, "y": 3, "z": 4}}},
  {"id": "hand", "class": "GameObject",
   "fields": {"m_Name": "Hand", "m_IsActive": false, "m_Component": [{"component": "@handT"}]}},
  {"id": "handT", "class": "Transform",
   "fields": {"m_GameObject": "@hand", "m_Father": "@armT", "m_LocalPosition": {"x": 0, "y": -1, "z": 0}}},
  {"id": "leg", "class": "GameObject", "fields": {"m_Name": "Leg", "m_Component": [{"component": "@legT"}]}},
  {"id": "legT", "class": "Transform", "fields": {"m_GameObject": "@leg", "m_Father": "@rootT"}}
]})";

// What one build left behind. The exit status starts at -1, so a result that was never filled in
// does not pass for a success. The bytes are those of the whole output file, so two builds can be
// compared with one equality.
struct BuiltFile
{
    int exitStatus = -1;
    std::string err;
    std::string bytes;
};

// Builds one description and hands back what can be checked, without checking anything itself, so
// the caller decides whether a failure is expected. The name picks both temporary files, the
// description and the output: a second call with the same name overwrites them, but the bytes of
// the first result are already in memory.
BuiltFile BuildDescription(const std::string& name, const std::string& description)
{
    const std::string path = TempPath(name + ".json");
    const std::string output = TempPath(name + ".assets");
    WriteWholeFile(path, description);
    // An output left by an earlier build under this name could otherwise be read back as the
    // result of a build that wrote nothing. The return value is ignored, since a missing file is
    // no fault here.
    std::remove(output.c_str());
    const ToolRun run = RunTool("build " + path + " " + output);
    return {run.exitStatus, run.err, ReadWholeFile(output)};
}

// The names of the nested game objects of a list, depth first, a child's after "/" behind its parent's.
void CollectNestedNames(const JSONValue& gameObjects, const std::string& above, std::vector<std::string>& outNames)
{
    // The order of the lists decides the order of the names, and a parent comes before everything
    // below it: Root with Arm and Leg, and Arm with Hand, gives /Root, /Root/Arm, /Root/Arm/Hand,
    // /Root/Leg.
    for (size_t i = 0; i < gameObjects.Size(); ++i)
    {
        // A game object without a name still gets an entry, with a question mark, so the number of
        // names stays the number of game objects and a comparison shows where the name is lacking.
        const JSONValue* name = gameObjects[i].Find("name");
        const std::string path = above + "/" + (name != nullptr ? name->GetText() : std::string("?"));
        outNames.push_back(path);
        // A game object without a children member ends the descent. The names below go into the
        // same vector, while the path so far is handed down as their prefix.
        if (const JSONValue* children = gameObjects[i].Find("children"))
            CollectNestedNames(*children, path, outNames);
    }
}

// dump --nested of the built file, parsed, and the bytes its build gives.
void DumpNestedAndBuildAgain(const std::string& name, const std::string& built, JSONValue& outDump,
                             std::string& outRebuilt)
{
    // The results come back through references because gtest's ASSERT macros return from the
    // function they stand in and need it to return void. Such a failure leaves only this helper:
    // the caller goes on with what is filled in so far, and an outRebuilt that is still empty then
    // fails its comparison too.
    const std::string file = TempPath(name + "-built.assets");
    WriteWholeFile(file, built);
    const ToolRun dump = RunTool("dump --nested " + file);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    std::string error;
    ASSERT_TRUE(ParseJSON(dump.out, outDump, error)) << error;
    // The text is built as printed, not written out again from the parsed document, so the dump
    // itself is put to the test. The added suffix keeps the files of this build apart from those
    // of the first.
    const BuiltFile again = BuildDescription(name + "-again", dump.out);
    ASSERT_EQ(again.exitStatus, 0) << again.err << dump.out;
    outRebuilt = again.bytes;
}
} // namespace

// The plain form is the measure: it is written by hand, so the expansion of the nested form is
// held against something that did not pass through it. The order of the objects matters for this,
// and so do the references: the path to Hand's transform and the id of Leg's both point forward,
// to objects that come later than the renderer that names them.
TEST(DataToolNestedScene, ThreeLevelsBuildThePlainFormsBytesAndTheNestedDumpBuildsThemAgain)
{
    const BuiltFile nested = BuildDescription("nested-scene", kNestedScene);
    ASSERT_EQ(nested.exitStatus, 0) << nested.err;
    EXPECT_EQ(nested.err, "");
    const BuiltFile plain = BuildDescription("plain-scene", kPlainScene);
    ASSERT_EQ(plain.exitStatus, 0) << plain.err;
    // Two empty outputs would be equal as well, so the comparison below only counts when there are
    // bytes.
    ASSERT_FALSE(plain.bytes.empty());
    EXPECT_EQ(nested.bytes, plain.bytes);

    JSONValue dump;
    std::string rebuilt;
    DumpNestedAndBuildAgain("nested-scene", nested.bytes, dump, rebuilt);
    EXPECT_EQ(rebuilt, plain.bytes);
    // Everything of the hierarchy is nested, in the children's order; only the material stays a plain object.
    ASSERT_TRUE(dump.Find("gameObjects") != nullptr && dump.Find("objects") != nullptr) << WriteJSON(dump);
    std::vector<std::string> names;
    CollectNestedNames(*dump.Find("gameObjects"), "", names);
    // Leg comes last although it is a direct child of Root, since the whole branch of Arm is
    // listed first.
    EXPECT_EQ(names, (std::vector<std::string>{"/Root", "/Root/Arm", "/Root/Arm/Hand", "/Root/Leg"}));
    // Stops the test if the list has another length, so that element 0 below exists. The material
    // stays here because it belongs to no game object.
    ASSERT_EQ(dump.Find("objects")->Size(), 1u);
    EXPECT_EQ((*dump.Find("objects"))[0].Find("class")->GetText(), "Material");
    // What the nesting stands for is not repeated inside it.
    const std::string text = WriteJSON(*dump.Find("gameObjects"));
    // The search runs over the text of the game objects alone, so the material's own m_Name among
    // the plain objects does not count. The quotes around each name keep longer names that contain
    // it from matching.
    for (const char* implied : {"\"m_GameObject\"", "\"m_Component\"", "\"m_Children\"", "\"m_Name\""})
        EXPECT_EQ(text.find(implied), std::string::npos) << implied << "\n" << text;
    // Only the root's transform keeps its (null) father.
    size_t fathers = 0;
    // Root, Arm, Hand and Leg each have a transform, but for the three below Root the father
    // follows from the nesting. A count above 1 would mean that the dump repeats it for one of
    // them.
    for (size_t at = text.find("\"m_Father\""); at != std::string::npos; at = text.find("\"m_Father\"", at + 1))
        ++fathers;
    EXPECT_EQ(fathers, 1u) << text;
}

// A dump nests a game object only where the nested form stores the same bytes; what it cannot say stays plain, and
// every dump builds the file again.
TEST(DataToolNestedScene, DumpNestsWhatBuildsTheSameBytesAndLeavesTheRestPlain)
{
    // One file and the form its dump has to take. An empty nestedNames marks the chain, whose 130
    // names are checked by rule instead of by list; plainObjects is the number of entries that
    // remain in the dump's "objects".
    struct DumpCase
    {
        const char* name;
        std::string description;
        std::vector<std::string> nestedNames;  // as CollectNestedNames gives them
        size_t plainObjects;
    };
    // A chain deeper than the dump nests: a dump past the parser's depth could not be built again. Link i is "Li",
    // its transform a child of link i - 1's.
    const int chainLength = 130;
    // The chain is written in the plain form, where depth is only a matter of references, so the
    // description itself stays flat however long the chain is. Each link adds two objects, a game
    // object and its transform, 260 in all.
    std::string chain = R"({"objects": [)";
    for (int i = 0; i < chainLength; ++i)
    {
        const std::string link = std::to_string(i);
        // The first link differs from the rest in two places: no comma before it and no m_Father,
        // which makes it the root. Link 1 reads as game object l1, named L1 with component @t1,
        // and transform t1 with game object @l1 and father @t0.
        chain += std::string(i > 0 ? ",\n" : "") + R"({"id": "l)" + link + R"(", "class": "GameObject", "fields": {"m_Name": "L)" +
                 link + R"(", "m_Component": [{"component": "@t)" + link + R"("}]}}, {"id": "t)" + link +
                 R"(", "class": "Transform", "fields": {"m_GameObject": "@l)" + link + "\"" +
                 (i > 0 ? R"(, "m_Father": "@t)" + std::to_string(i - 1) + "\"" : std::string()) + "}}";
    }
    chain += "]}";
    // The number at the end of a case follows from what cannot be nested: 1 for the bare
    // transform, 2 for Odd and its transform, which stay together, and 0 where every object
    // belongs to a nested game object. A name with a single slash is a top of the nested form even
    // if its transform has a father, as with /Kid, /A and /B.
    const DumpCase cases[] = {
        // A father's stored list in another order than its children's: the nested children keep the list's order.
        {"children stored in another order",
         R"({"objects": [
           {"id": "top", "class": "GameObject", "fields": {"m_Name": "Top", "m_Component": [{"component": "@topT"}]}},
           {"id": "topT", "class": "Transform", "fields": {"m_GameObject": "@top", "m_Children": ["@secondT", "@firstT"]}},
           {"id": "first", "class": "GameObject", "fields": {"m_Name": "First", "m_Component": [{"component": "@firstT"}]}},
           {"id": "firstT", "class": "Transform", "fields": {"m_GameObject": "@first", "m_Father": "@topT"}},
           {"id": "second", "class": "GameObject", "fields": {"m_Name": "Second", "m_Component": [{"component": "@secondT"}]}},
           {"id": "secondT", "class": "Transform", "fields": {"m_GameObject": "@second", "m_Father": "@topT"}}]})",
         {"/Top", "/Top/Second", "/Top/First"}, 0},
        // A child transform without a game object: the father's children stay listed and the game object child
        // hangs from it by its m_Father as a root of the nested form.
        {"a child that is a bare transform",
         R"({"objects": [
           {"id": "bare", "class": "Transform", "fields": {"m_Father": "@topT"}},
           {"id": "top", "class": "GameObject", "fields": {"m_Name": "Top", "m_Component": [{"component": "@topT"}]}},
           {"id": "topT", "class": "Transform", "fields": {"m_GameObject": "@top"}},
           {"id": "kid", "class": "GameObject", "fields": {"m_Name": "Kid", "m_Component": [{"component": "@kidT"}]}},
           {"id": "kidT", "class": "Transform", "fields": {"m_GameObject": "@kid", "m_Father": "@topT"}}]})",
         {"/Top", "/Kid"}, 1},
        // A father whose stored list leaves out a transform that names it: nested children would list both.
        {"a father listing fewer children than name it",
         R"({"objects": [
           {"id": "top", "class": "GameObject", "fields": {"m_Name": "Top", "m_Component": [{"component": "@topT"}]}},
           {"id": "topT", "class": "Transform", "fields": {"m_GameObject": "@top", "m_Children": ["@bT"]}},
           {"id": "a", "class": "GameObject", "fields": {"m_Name": "A", "m_Component": [{"component": "@aT"}]}},
           {"id": "aT", "class": "Transform", "fields": {"m_GameObject": "@a", "m_Father": "@topT"}},
           {"id": "b", "class": "GameObject", "fields": {"m_Name": "B", "m_Component": [{"component": "@bT"}]}},
           {"id": "bT", "class": "Transform", "fields": {"m_GameObject": "@b", "m_Father": "@topT"}}]})",
         {"/Top", "/A", "/B"}, 0},
        // A component stored under another class ID than its own is kept as the stored pair, so its game object
        // stays plain with it.
        {"a component stored under another class",
         R"({"objects": [
           {"id": "odd", "class": "GameObject",
            "fields": {"m_Name": "Odd", "m_Component": [{"first": 2, "second": "@oddT"}]}},
           {"id": "oddT", "class": "Transform", "fields": {"m_GameObject": "@odd"}},
           {"id": "even", "class": "GameObject", "fields": {"m_Name": "Even", "m_Component": [{"component": "@evenT"}]}},
           {"id": "evenT", "class": "Transform", "fields": {"m_GameObject": "@even"}}]})",
         {"/Even"}, 2},
        {"a chain deeper than the dump nests", chain, {}, 0},
    };
    for (const DumpCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The cases run one after the other and share their file names; each build replaces the
        // files of the case before.
        const BuiltFile built = BuildDescription("dump-case", c.description);
        ASSERT_EQ(built.exitStatus, 0) << built.err;
        JSONValue dump;
        std::string rebuilt;
        DumpNestedAndBuildAgain("dump-case", built.bytes, dump, rebuilt);
        // The main rule, held for every case before its own shape is looked at: however the dump
        // divides the objects between the two lists, building it restores the file.
        EXPECT_EQ(rebuilt, built.bytes);
        // Both lists have to be there even if one is empty, as the plain one is in three of the
        // cases.
        ASSERT_TRUE(dump.Find("gameObjects") != nullptr && dump.Find("objects") != nullptr);
        EXPECT_EQ(dump.Find("objects")->Size(), c.plainObjects);
        std::vector<std::string> names;
        CollectNestedNames(*dump.Find("gameObjects"), "", names);
        if (c.nestedNames.empty())
        {
            // The chain: links 0 to 100 nested under the first, the next generation a top again by its m_Father.
            ASSERT_EQ(names.size(), size_t(chainLength));
            // The two tops are link 0 and link 101; a dump that nested the whole chain would have
            // one.
            EXPECT_EQ(dump.Find("gameObjects")->Size(), 2u);
            // One slash stands before each name, so link 100 has 101 of them: its own and those of
            // links 0 to 99 above it.
            EXPECT_EQ(std::count(names[100].begin(), names[100].end(), '/'), 101);
            EXPECT_EQ(names[100].substr(names[100].size() - 5), "/L100");
            EXPECT_EQ(names[101], "/L101");
            // The second top starts counting anew: 101 of the 130 links are under the first, so
            // the last one, L129, has 130 - 101 = 29 slashes.
            EXPECT_EQ(std::count(names.back().begin(), names.back().end(), '/'), chainLength - 101);
        }
        else
        {
            EXPECT_EQ(names, c.nestedNames);
        }
    }
}

// Each malformed nested description stops the build with the file and the member, and writes nothing. A fault the
// plain reader finds later in an expanded object names the nested member it came from.
TEST(DataToolNestedScene, MalformedNestedDescriptionsStopTheBuildNamingTheMember)
{
    // Each row holds a name for the case, the description and the message to expect. Places are
    // given as written in the description, so a fault in a child's component reads
    // gameObjects[0].children[0].components[0], not as a number in the expanded list. In the first
    // case the chain ends where it began: A's transform names B's as its father, and B hangs from
    // A by nesting. The part of a path after the colon picks a component; without it the path
    // means the game object, so @/A is refused where a transform is taken.
    ExpectBuildRefusals({
        {"a root hung under its own child",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_Father": "@/A/B:Transform"}}],
                              "children": [{"name": "B", "components": [{"class": "Transform"}]}]}]})",
         "gameObjects[0].components[0].fields: m_Father: the transform is its own ancestor (fathers: "
         "gameObjects[0].components[0] -> gameObjects[0].children[0].components[0] -> gameObjects[0].components[0])"},
        {"a round through a plain transform",
         R"({"objects": [{"id": "loose", "class": "Transform", "fields": {"m_Father": "@/A/B:Transform"}}],
             "gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_Father": "@loose"}}],
                              "children": [{"name": "B", "components": [{"class": "Transform"}]}]}]})",
         "objects[0].fields: m_Father: the transform is its own ancestor (fathers: objects[0] -> "
         "gameObjects[0].children[0].components[0] -> gameObjects[0].components[0] -> objects[0])"},
        {"a child the path names is not there",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"},
             {"class": "MeshRenderer", "fields": {"m_LightProbeAnchor": "@/A/C:Transform"}}],
             "children": [{"name": "B", "components": [{"class": "Transform"}]}]}]})",
         "gameObjects[0].components[1].fields: m_LightProbeAnchor: the path \"/A/C:Transform\" names nothing: \"/A\" "
         "has no child named \"C\""},
        {"no root of the path's name",
         R"({"objects": [{"class": "MeshRenderer", "fields": {"m_StaticBatchRoot": "@/Z:Transform"}}],
             "gameObjects": [{"name": "A", "components": [{"class": "Transform"}]}]})",
         "objects[0].fields: m_StaticBatchRoot: the path \"/Z:Transform\" names nothing: no root game object is named "
         "\"Z\""},
        {"a component class the game object lacks",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"},
             {"class": "MeshRenderer", "fields": {"m_Materials": ["@/A:Light"]}}]}]})",
         "gameObjects[0].components[1].fields: m_Materials[0]: the path \"/A:Light\" names nothing: \"/A\" has no "
         "Light"},
        {"two children of one name",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"},
             {"class": "MeshRenderer", "fields": {"m_LightProbeAnchor": "@/A/B:Transform"}}],
             "children": [{"name": "B", "components": [{"class": "Transform"}]},
                          {"name": "B", "components": [{"class": "Transform"}]}]}]})",
         "gameObjects[0].components[1].fields: m_LightProbeAnchor: the path \"/A/B:Transform\" names 2 game objects at "
         "\"/A/B\" (gameObjects[0].children[0] and gameObjects[0].children[1]); reference the one meant by its id"},
        {"an empty name in the path",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"},
             {"class": "MeshRenderer", "fields": {"m_LightProbeAnchor": "@/A//B"}}]}]})",
         "gameObjects[0].components[1].fields: m_LightProbeAnchor: the path \"/A//B\" has an empty name"},
        {"an unknown class in the path",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"},
             {"class": "MeshRenderer", "fields": {"m_LightProbeAnchor": "@/A:Nope"}}]}]})",
         "gameObjects[0].components[1].fields: m_LightProbeAnchor: the path \"/A:Nope\" names the unknown class "
         "\"Nope\""},
        {"a path to a game object where a transform is taken",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"},
             {"class": "MeshRenderer", "fields": {"m_LightProbeAnchor": "@/A"}}]}]})",
         "gameObjects[0].components[1].fields: m_LightProbeAnchor: refers to a GameObject; the field takes a "
         "Transform; the build fails and writes nothing"},
        {"unknown member", R"({"gameObjects": [{"name": "A", "component": []}]})",
         "gameObjects[0]: unknown member \"component\""},
        {"a game object that is not an object", R"({"gameObjects": ["A"]})", "gameObjects[0]: expected an object"},
        {"children without a transform to hang from",
         R"({"gameObjects": [{"name": "A", "children": [{"name": "B", "components": [{"class": "Transform"}]}]}]})",
         "gameObjects[0]: a game object with children needs a Transform among its components"},
        {"a child that is not an object",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"}], "children": ["B"]}]})",
         "gameObjects[0].children[0]: expected an object"},
        {"a name that is not a string", R"({"gameObjects": [{"name": 4}]})",
         "gameObjects[0]: \"name\" must be a string"},
        {"name twice", R"({"gameObjects": [{"name": "A", "fields": {"m_Name": "B"}}]})",
         "gameObjects[0]: \"name\" and fields.m_Name both name the game object; give one"},
        {"components in the fields",
         R"({"gameObjects": [{"name": "A", "fields": {"m_Component": []}}]})",
         "gameObjects[0].fields: m_Component: a game object's components are its \"components\""},
        {"components that are not an array", R"({"gameObjects": [{"name": "A", "components": {}}]})",
         "gameObjects[0]: \"components\" must be an array"},
        {"a component without a class", R"({"gameObjects": [{"name": "A", "components": [{"fields": {}}]}]})",
         "gameObjects[0].components[0]: \"class\" must be a class name"},
        {"an asset among the components", R"({"gameObjects": [{"name": "A", "components": [{"class": "Material"}]}]})",
         "gameObjects[0].components[0]: class \"Material\" is not a component; describe it in \"objects\" and "
         "reference it"},
        {"a component naming its owner",
         R"({"gameObjects": [{"id": "a", "name": "A", "components": [{"class": "Transform", "fields": {"m_GameObject": "@a"}}]}]})",
         "gameObjects[0].components[0].fields: m_GameObject: a component belongs to the game object it is nested in"},
        {"a child naming its father",
         R"({"objects": [{"id": "elsewhere", "class": "Transform"}],
             "gameObjects": [{"name": "A", "components": [{"class": "Transform"}],
             "children": [{"name": "B", "components": [{"class": "Transform", "fields": {"m_Father": "@elsewhere"}}]}]}]})",
         "gameObjects[0].children[0].components[0].fields: m_Father: a child's father is the transform of the game "
         "object it is nested in"},
        {"a father listing its children",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform", "fields": {"m_Children": []}}],
             "children": [{"name": "B", "components": [{"class": "Transform"}]}]}]})",
         "gameObjects[0].components[0].fields: m_Children: a transform's children are its game object's \"children\""},
        {"a child without a transform",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"}], "children": [{"name": "B"}]}]})",
         "gameObjects[0].children[0]: a child game object needs a Transform among its components"},
        {"two transforms",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"}, {"class": "Transform"}]}]})",
         "gameObjects[0].components[1]: a game object has one transform, and components[0] is one"},
        {"an id that looks like a path",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"}],
             "children": [{"id": "/B", "name": "B", "components": [{"class": "Transform"}]}]}]})",
         "gameObjects[0].children[0]: \"id\" must be a non-empty string that does not start with \"/\""},
        {"game objects that are not an array", R"({"gameObjects": {}})", "description: \"gameObjects\" must be an array"},
        // Found by the plain reader in what the nesting expanded, named as written.
        {"a field a nested component lacks",
         R"({"gameObjects": [{"name": "A", "components": [{"class": "Transform"}],
             "children": [{"name": "B", "components": [{"class": "Transform", "fields": {"m_Nope": 1}}]}]}]})",
         "gameObjects[0].children[0].components[0].fields: m_Nope: no such field"},
        {"an unknown component class", R"({"gameObjects": [{"name": "A", "components": [{"class": "Nope"}]}]})",
         "gameObjects[0].components[0]: unknown class \"Nope\""},
        {"an id given twice",
         R"({"objects": [{"id": "x", "class": "Material"}], "gameObjects": [{"id": "x", "name": "A"}]})",
         "gameObjects[0]: id \"x\" is used twice"},
        {"a plain object's fault in a nested description",
         R"({"objects": [{"class": "EditorExtension", "fields": {"m_Name": "x"}}], "gameObjects": [{"name": "A"}]})",
         "objects[0].fields: m_Name: no such field"},
    }, "nested-refused");
}

// A script component's script field takes a path too: the game's spinners, the hub's referenced from the wheel's
// as "@/Wheel/Hub:MonoBehaviour", build the bytes of their plain form against the game's Data folder.
TEST(DataToolNestedScene, ScriptFieldsTakeReferencesByPath)
{
    const std::string folder = TempPath("nested-script-data");
    // copy_file throws if its target exists, so the copies of a run that stopped early have to go
    // first.
    std::filesystem::remove_all(folder);
    // Creates the folders above as well, so mainData and the built files have their place in
    // folder itself.
    std::filesystem::create_directories(folder + "/Managed/Metadata");
    // The path is compiled in as a macro. Two files are copied out of that folder and the builds
    // write beside the copies, so the game's own folder is only read from.
    const std::string game = TAVIX_BUILT_DATA_DIR;
    std::filesystem::copy_file(game + "/Managed/Metadata/global-metadata.dat",
                               folder + "/Managed/Metadata/global-metadata.dat");
    std::filesystem::copy_file(game + "/mainData", folder + "/mainData");
    // Both descriptions start with this same object, so the script takes the same place in both
    // files and cannot be the cause of a difference.
    const std::string script = R"({"id": "spinner", "class": "MonoScript",
      "fields": {"m_Name": "Spinner", "m_ClassName": "Spinner", "m_Namespace": "Game",
                 "m_AssemblyName": "Assembly-CSharp.dll"}})";
    // m_Speed and m_Partner are fields of the script and not of every MonoBehaviour. The hub comes
    // after the wheel that refers to it, so the path has to resolve to an object further on; the
    // class after the colon picks the behaviour out of the hub's two components.
    const std::string nested = R"({"objects": [)" + script + R"(], "gameObjects": [{"name": "Wheel",
      "components": [{"class": "Transform"},
        {"class": "MonoBehaviour", "fields": {"m_Enabled": true, "m_Script": "@spinner", "m_Speed": 6,
                                              "m_Partner": "@/Wheel/Hub:MonoBehaviour"}}],
      "children": [{"name": "Hub", "components": [{"class": "Transform"},
        {"class": "MonoBehaviour", "fields": {"m_Enabled": true, "m_Script": "@spinner", "m_Speed": -3}}]}]}]})";
    // Whole files are compared, so the order here has to be that of the expansion: the script,
    // then the wheel with its two components, then the hub with its own. The ids are free to
    // choose, since the nested form has none for these objects.
    const std::string plain = R"({"objects": [)" + script + R"(,
      {"id": "wheel", "class": "GameObject",
       "fields": {"m_Name": "Wheel", "m_Component": [{"component": "@wheelT"}, {"component": "@wheelS"}]}},
      {"id": "wheelT", "class": "Transform", "fields": {"m_GameObject": "@wheel"}},
      {"id": "wheelS", "class": "MonoBehaviour",
       "fields": {"m_GameObject": "@wheel", "m_Enabled": true, "m_Script": "@spinner", "m_Speed": 6,
                  "m_Partner": "@hubS"}},
      {"id": "hub", "class": "GameObject",
       "fields": {"m_Name": "Hub", "m_Component": [{"component": "@hubT"}, {"component": "@hubS"}]}},
      {"id": "hubT", "class": "Transform", "fields": {"m_GameObject": "@hub", "m_Father": "@wheelT"}},
      {"id": "hubS", "class": "MonoBehaviour",
       "fields": {"m_GameObject": "@hub", "m_Enabled": true, "m_Script": "@spinner", "m_Speed": -3}}]})";
    std::vector<std::string> built;
    for (const std::string* description : {&nested, &plain})
    {
        // The number of results so far names the next files, so the nested form becomes scene0 and
        // the plain one scene1, and neither overwrites the other.
        const std::string name = folder + "/scene" + std::to_string(built.size());
        WriteWholeFile(name + ".json", *description);
        const ToolRun run = RunTool("build " + name + ".json " + name);
        ASSERT_EQ(run.exitStatus, 0) << run.err;
        built.push_back(ReadWholeFile(name));
    }
    ASSERT_FALSE(built[1].empty());
    EXPECT_EQ(built[0], built[1]);
    // Reached only if every ASSERT held; otherwise the folder stays behind with its files until
    // the next run clears it at the start.
    std::filesystem::remove_all(folder);
}
