// Tests of the tavix-data program: build from a description, dump, and the refusals of both.
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fstream>
#include <string>
#include <vector>

namespace
{
// Two objects of a class with no stored fields (one path ID given, one assigned) and one external file.
const char kPlainDescription[] = R"({
  "objects": [
    {"id": "first", "class": "EditorExtension"},
    {"class": "EditorExtension", "pathID": 1},
    {"class": "EditorExtension", "classID": 18}
  ],
  "externals": [{"path": "library/tavix default resources", "type": 3}]
})";

// Compared as a whole, so indentation, member order and the final newline all count. The second
// object of the description claims path ID 1, the other two receive 2 and 3, and the dump lists
// them by rising path ID. The "id" names are gone, while members the description left out, such as
// class IDs and the external's guid, are written out.
const char kPlainDump[] = R"({
  "objects": [
    {
      "pathID": 1,
      "classID": 18,
      "class": "EditorExtension",
      "fields": {}
    },
    {
      "pathID": 2,
      "classID": 18,
      "class": "EditorExtension",
      "fields": {}
    },
    {
      "pathID": 3,
      "classID": 18,
      "class": "EditorExtension",
      "fields": {}
    }
  ],
  "externals": [
    {
      "path": "library/tavix default resources",
      "type": 3,
      "guid": "00000000000000000000000000000000"
    }
  ]
}
)";
} // namespace

// Goes round twice: description to file to dump, then dump to file. The first half pins the text
// of the dump, the second shows that the dump loses nothing the file stores, since a lost value
// would change the rebuilt bytes.
TEST(DataTool, BuiltFileDumpsBackAndTheDumpRebuildsTheSameBytes)
{
    const std::string description = TempPath("plain.json");
    const std::string built = TempPath("plain.assets");
    WriteWholeFile(description, kPlainDescription);
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;
    // An empty error stream is checked besides the exit status, so a build that succeeds with a
    // warning fails here too.
    EXPECT_EQ(build.err, "");

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_EQ(dump.out, kPlainDump);
    EXPECT_EQ(dump.err, "");

    // The dump is itself a description of the same file.
    const std::string redescribed = TempPath("redescribed.json");
    // The rebuilt file needs its own name, otherwise the comparison at the end would read one file
    // twice.
    const std::string rebuilt = TempPath("rebuilt.assets");
    WriteWholeFile(redescribed, dump.out);
    ASSERT_EQ(RunTool("build " + redescribed + " " + rebuilt).exitStatus, 0);
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

// Pins the wording of each message together with the place it names, since the author of a
// description has only that to find the fault by. Syntax faults are placed by line and column,
// faults in an object by its index in "objects", counted from 0, and faults in a field by its
// path, down to the element, as in m_Children[1].
TEST(DataTool, RefusedDescriptionsExitOneWithTheFault)
{
    // Each entry is a label, a description and the message expected for it. Columns count from 1:
    // in {"objects": [} the stray brace is the 14th character. In the case of fathers going round
    // no path ID is given, so the objects receive 1, 2 and 3 in their order; the reference to path
    // ID 2 therefore means objects[1], which closes the round a, b, a. The object named below only
    // leads into it, so the message starts at objects[1], not at objects[0].
    ExpectBuildRefusals({
        {"bad json", "{\"objects\": [}",
         "line 1, column 14: syntax error while parsing value - unexpected '}'; expected '[', '{', or a literal"},
        {"component of another file",
         "{\"objects\": [{\"class\": \"GameObject\", \"fields\": {\"m_Component\": [{\"component\": {\"file\": 1, "
         "\"pathID\": 2}}]}}], \"externals\": [{\"path\": \"other\"}]}",
         "objects[0].fields: m_Component[0]: \"component\" must name an object of this description (\"@id\" or "
         "{\"file\": 0, \"pathID\": P}); a component of another file is written {\"first\": CLASS ID, \"second\": "
         "REFERENCE}"},
        // A number no double holds: the place where it starts.
        {"overflowing number", "{\"objects\": [{\"class\": \"Transform\",\n  \"fields\": {\"m_LocalScale\": {\"x\": -3e400}}}]}",
         "line 2, column 36: number overflow parsing '-3e400'"},
        {"unknown class", R"({"objects": [{"class": "NoSuchClass"}]})", "objects[0]: unknown class \"NoSuchClass\""},
        {"abstract class", R"({"objects": [{"class": "GameManager"}]})", "objects[0]: class \"GameManager\" is abstract"},
        {"field the class lacks", R"({"objects": [{"class": "EditorExtension", "fields": {"m_Name": "x"}}]})",
         "objects[0].fields: m_Name: no such field"},
        {"path ID twice", R"({"objects": [{"class": "EditorExtension", "pathID": 4}, {"class": "EditorExtension", "pathID": 4}]})",
         "objects[1]: path ID 4 is used twice"},
        {"class ID mismatch", R"({"objects": [{"class": "EditorExtension", "classID": 1}]})",
         "objects[0]: \"classID\" does not match class EditorExtension (18)"},
        {"unknown member", R"({"objects": [], "scenes": []})", "description: unknown member \"scenes\""},
        // A typed reference must name an object of its class (or a derived one).
        {"father that is a game object",
         R"({"objects": [{"id": "go", "class": "GameObject"}, {"class": "Transform", "fields": {"m_Father": "@go"}}]})",
         "objects[1].fields: m_Father: refers to a GameObject; the field takes a Transform; the build fails and writes nothing"},
        {"child that is a game object",
         R"({"objects": [{"id": "go", "class": "GameObject"}, {"id": "t", "class": "Transform"},
                         {"class": "Transform", "fields": {"m_Children": ["@t", "@go"]}}]})",
         "objects[2].fields: m_Children[1]: refers to a GameObject; the field takes a Transform; the build fails and writes nothing"},
        {"owner that is a transform",
         R"({"objects": [{"id": "t", "class": "Transform", "fields": {"m_GameObject": "@t"}}]})",
         "objects[0].fields: m_GameObject: refers to a Transform; the field takes a GameObject; the build fails and writes nothing"},
        {"component that is a game object by path ID",
         R"({"objects": [{"class": "GameObject", "pathID": 1,
                          "fields": {"m_Component": [{"first": 4, "second": {"file": 0, "pathID": 1}}]}}]})",
         "objects[0].fields: m_Component[0].second: refers to a GameObject; the field takes a Component; the build fails and writes nothing"},
        // Fathers that come back round would send every walk up the hierarchy round for ever; the one below the
        // round is not on it.
        {"fathers going round",
         R"({"objects": [{"id": "below", "class": "Transform", "fields": {"m_Father": "@a"}},
                         {"id": "a", "class": "Transform", "fields": {"m_Father": "@b"}},
                         {"id": "b", "class": "Transform", "fields": {"m_Father": {"file": 0, "pathID": 2}}}]})",
         "objects[1].fields: m_Father: the transform is its own ancestor (fathers: objects[1] -> objects[2] -> objects[1])"},
        {"own father",
         R"({"objects": [{"class": "EditorExtension"}, {"id": "t", "class": "Transform", "fields": {"m_Father": "@t"}}]})",
         "objects[1].fields: m_Father: the transform is its own ancestor (fathers: objects[1] -> objects[1])"},
    }, "refused");
}

// The file is written by hand because its target platform has to be a foreign one. Its sizes agree
// with each other: the header takes 20 bytes and the metadata 8 + 4 * 4 = 24, which makes 44, both
// the file size and the data offset, as no object data follows. A change to the engine version
// string or the metadata has to be carried into those three numbers, or the file would be
// malformed in a second way.
TEST(DataTool, DumpOfARejectedFileGivesTheEnginesMessageAndExitsOne)
{
    // Version 9, big-endian header; little-endian metadata naming target platform 5.
    const std::vector<uint8_t> bytes = {
        0, 0, 0, 24,           // metadata size
        0, 0, 0, 44,           // file size
        0, 0, 0, 9,            // version
        0, 0, 0, 44,           // data offset
        0, 0, 0, 0,            // little-endian metadata, reserved
        '1', '.', '0', '.', '0', 'f', '1', 0,  // engine version
        5, 0, 0, 0,            // target platform
        0, 0, 0, 0,            // no type trees
        0, 0, 0, 0,            // narrow local IDs
        0, 0, 0, 0,            // no objects
    };
    const std::string path = TempPath("foreign.assets");
    // Built from iterators because the bytes are full of zeros; a string made from a plain
    // character pointer would end at the first one.
    WriteWholeFile(path, std::string(bytes.begin(), bytes.end()));
    const ToolRun run = RunTool("dump " + path);
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    // Three messages are expected for the one fault, from the most exact to the most general: the
    // engine's reason, the engine's report on the file, and the tool's own closing line. They are
    // searched for separately, so their order and any text between them are left open.
    EXPECT_NE(run.err.find("The file can not be loaded because it was created for another build target that is not "
                           "compatible with this platform.\nPlease make sure to build asset bundles using the build "
                           "target platform that it is used by.\nFile's Build target is: 5\n"),
              std::string::npos)
        << run.err;
    EXPECT_NE(run.err.find("Failed to read file '" + path + "' because it is corrupted."), std::string::npos);
    EXPECT_NE(run.err.find("tavix-data: '" + path + "' is not a readable asset file\n"), std::string::npos);

    // A file that is not there has to be told apart from one that is there but unreadable: the
    // exit status is the same, the message is about opening it.
    const ToolRun missing = RunTool("dump " + TempPath("missing.assets"));
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_NE(missing.err.find("Could not open file " + TempPath("missing.assets") + " for read"), std::string::npos);
}

// A file whose header and table are sound but whose object data is not: the reader's corruption report, and the
// dump fails instead of printing what it read.
TEST(DataTool, DumpOfAnObjectReadingPastItsDataExitsOne)
{
    const std::string description = TempPath("hero.json");
    const std::string built = TempPath("hero.assets");
    // No path ID is given, so the only object receives 1, the ID that the expected message names
    // further down.
    WriteWholeFile(description, R"({"objects": [{"class": "GameObject", "fields": {"m_Name": "Hero"}}]})");
    ASSERT_EQ(RunTool("build " + description + " " + built).exitStatus, 0);
    const std::string bytes = ReadWholeFile(built);
    // The undamaged file has to dump without error first; only then do the failures below come
    // from the four bytes changed and not from the file itself.
    ASSERT_EQ(RunTool("dump " + built).exitStatus, 0);

    // The object's data starts at the header's data offset (big-endian at byte 12) with the component count; the
    // name is its length and "Hero".
    const size_t dataOffset = (size_t(uint8_t(bytes[12])) << 24) | (size_t(uint8_t(bytes[13])) << 16) |
                              (size_t(uint8_t(bytes[14])) << 8) | size_t(uint8_t(bytes[15]));
    // The length 8 is passed explicitly because the literal contains zeros and would otherwise end
    // after its first byte. It is made of the 4-byte little-endian length of the name, 4, and the
    // four letters.
    const size_t nameLength = bytes.find(std::string("\x04\0\0\0Hero", 8));
    ASSERT_NE(nameLength, std::string::npos);
    const struct
    {
        const char* name;
        // Offset in the whole file, not in the object's data, of the 4-byte count that is
        // overwritten.
        size_t at;
    } cases[] = {
        {"component count", dataOffset},
        {"name length", nameLength},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Every case starts from a fresh copy, so only one count is wrong at a time.
        std::string corrupt = bytes;
        // Read as a little-endian number these bytes are 65535, far more than this small file can
        // hold, so the reader runs past the end of the data. Four bytes replace four, which leaves
        // the file size and all offsets in the header true; the damage shows only when the object
        // itself is read.
        corrupt.replace(c.at, 4, std::string("\xff\xff\0\0", 4));
        const std::string path = TempPath("corrupt.assets");
        WriteWholeFile(path, corrupt);
        const ToolRun run = RunTool("dump " + path);
        EXPECT_EQ(run.exitStatus, 1);
        // The dump must not leave half a document on standard output, where a reader could take it
        // for a whole one.
        EXPECT_EQ(run.out, "");
        EXPECT_NE(run.err.find("The file '" + path + "' is corrupted! Remove it and launch tavix again!\n"
                               "[Position out of bounds! "),
                  std::string::npos)
            << run.err;
        // The engine's report above names only the file and the position; this line of the tool
        // adds which object was being read, by index, path ID and class.
        EXPECT_NE(run.err.find("tavix-data: " + path + ": objects[0]: the data of path ID 1 (GameObject) is corrupted\n"),
                  std::string::npos)
            << run.err;
    }
}

// Two ways lead to the same usage text. A wrong command prints it on the error stream and exits
// with 2, which sets it apart from the 1 of a command that ran and failed; --help prints it on
// standard output and exits with 0.
TEST(DataTool, WrongArgumentsPrintTheUsageAndHelpSaysWhatEachCommandDoes)
{
    // Must match the tool's text to the letter, alignment spaces included, so a new command or
    // option needs a change here as well.
    const char usage[] = "usage: tavix-data build [--metadata FILE] DESC.json OUT\n"
                         "       tavix-data dump [--metadata FILE] [--nested] FILE\n"
                         "       tavix-data level LEVEL.json [GAMEDATA]\n"
                         "       tavix-data classes [--metadata FILE] [DATA]\n"
                         "       tavix-data classes --ids\n"
                         "       tavix-data fields [--metadata FILE] CLASS [DATA]\n"
                         "       tavix-data shader FILE [--renderer N]\n"
                         "       tavix-data shader --tokens FILE\n"
                         "       tavix-data image [--mip LEVEL] FORMAT WIDTH HEIGHT IN OUT.png\n"
                         "       tavix-data pack [--raw] [--levels-needed N] OUT FILE...\n"
                         "       tavix-data list [--crc HEX] [--cache URL VERSION LIBRARY] FILE\n"
                         "       tavix-data --help\n";
    const ToolRun run = RunTool("convert a b");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, std::string(usage) + "Run \"tavix-data --help\" for what each command does.\n");

    const ToolRun help = RunTool("--help");
    EXPECT_EQ(help.exitStatus, 0);
    EXPECT_EQ(help.err, "");
    // A reverse search from position 0 can match only at the very start, so this checks that the
    // help begins with the usage; if it does not, the result is npos.
    EXPECT_EQ(help.out.rfind(usage, 0), 0u) << help.out;
    // The newline in front of a command ties the text to the start of a line, so a mention of it
    // within a sentence does not count. The last entry has none and may stand anywhere.
    for (const char* line : {"\nbuild    makes the asset file OUT", "\nclasses  lists the engine classes",
                             "\nfields   lists the fields CLASS stores", "\nimage    writes one image level as a PNG",
                             "\nlevel    makes a Data folder beside LEVEL.json", "\npack     writes the download file OUT",
                             "\nlist     decodes a download file",
                             "(m_AssemblyNames)"})
        EXPECT_NE(help.out.find(line), std::string::npos) << line;
}

// The two listings are checked with different strictness: the class list by a few of its lines, so
// that new engine classes do not break the test, and the fields of Transform as a whole, so that
// an added, renamed or moved field does.
TEST(DataTool, ClassesAndFieldsListWhatADescriptionCanName)
{
    const ToolRun classes = RunTool("classes");
    EXPECT_EQ(classes.exitStatus, 0) << classes.err;
    for (const char* line : {"Engine classes (\"class\" of an object; its class ID):\n", "\n  GameObject (1)\n",
                             "\n  Transform (4)\n", "\n  Mesh (43)\n", "\n  MonoBehaviour (114)\n",
                             "Script classes: name a Data folder (or --metadata FILE) to list them.\n"})
        EXPECT_NE(classes.out.find(line), std::string::npos) << line << "\n" << classes.out;

    const ToolRun fields = RunTool("fields Transform");
    EXPECT_EQ(fields.exitStatus, 0) << fields.err;
    // Members of a nested type are indented below the field that holds them, references show the
    // class they accept, and [] marks a list. These are the names a description uses under
    // "fields".
    EXPECT_EQ(fields.out, "Transform (engine class 4):\n"
                          "  m_GameObject: PPtr<GameObject>\n"
                          "  m_LocalRotation: Quaternionf\n"
                          "    x: float\n"
                          "    y: float\n"
                          "    z: float\n"
                          "    w: float\n"
                          "  m_LocalPosition: Vector3f\n"
                          "    x: float\n"
                          "    y: float\n"
                          "    z: float\n"
                          "  m_LocalScale: Vector3f\n"
                          "    x: float\n"
                          "    y: float\n"
                          "    z: float\n"
                          "  m_Children: PPtr<Transform>[]\n"
                          "  m_Father: PPtr<Transform>\n");

    // An unknown class is a failed lookup, not a wrong call, so the exit status is 1 and no usage
    // is printed.
    const ToolRun unknown = RunTool("fields Nothing");
    EXPECT_EQ(unknown.exitStatus, 1);
    EXPECT_EQ(unknown.err, "tavix-data: no engine class and no script class of the metadata is named \"Nothing\"\n");
}

// The short forms (components by reference, children from their fathers, active by default) build the very bytes
// of the stored forms they stand for, and the dump gives them back.
TEST(DataTool, ShortFormsBuildTheBytesOfTheStoredForms)
{
    // Uses each short form at least once: components by "@id" and by file and path ID, fathers in
    // both spellings, no m_Children at all, and m_IsActive left out of two objects but given as
    // false in the third. Path IDs are fixed so that both descriptions place every object alike.
    // The root's children have to be collected in the order of the objects, secondT before firstT.
    const std::string shortForm = R"({"objects": [
      {"id": "root", "class": "GameObject", "pathID": 1,
       "fields": {"m_Name": "Root", "m_Component": [{"component": "@rootT"}]}},
      {"id": "rootT", "class": "Transform", "pathID": 2, "fields": {"m_GameObject": "@root"}},
      {"id": "second", "class": "GameObject", "pathID": 3,
       "fields": {"m_Name": "Second", "m_IsActive": false, "m_Component": [{"component": {"file": 0, "pathID": 4}}]}},
      {"id": "secondT", "class": "Transform", "pathID": 4, "fields": {"m_GameObject": "@second", "m_Father": "@rootT"}},
      {"id": "first", "class": "GameObject", "pathID": 5, "fields": {"m_Component": [{"component": "@firstT"}]}},
      {"id": "firstT", "class": "Transform", "pathID": 6,
       "fields": {"m_GameObject": "@first", "m_Father": {"file": 0, "pathID": 2}}}]})";
    // The same objects spelled out: "first": 4 is the class ID of Transform, m_Children is listed
    // by hand, and m_IsActive is true where the short form leaves it out. An edit to one of the
    // two descriptions has to be made in the other too, or their bytes differ.
    const std::string storedForm = R"({"objects": [
      {"id": "root", "class": "GameObject", "pathID": 1,
       "fields": {"m_Name": "Root", "m_IsActive": true, "m_Component": [{"first": 4, "second": "@rootT"}]}},
      {"id": "rootT", "class": "Transform", "pathID": 2,
       "fields": {"m_GameObject": "@root", "m_Children": ["@secondT", "@firstT"]}},
      {"id": "second", "class": "GameObject", "pathID": 3,
       "fields": {"m_Name": "Second", "m_IsActive": false, "m_Component": [{"first": 4, "second": "@secondT"}]}},
      {"id": "secondT", "class": "Transform", "pathID": 4, "fields": {"m_GameObject": "@second", "m_Father": "@rootT"}},
      {"id": "first", "class": "GameObject", "pathID": 5,
       "fields": {"m_IsActive": true, "m_Component": [{"first": 4, "second": "@firstT"}]}},
      {"id": "firstT", "class": "Transform", "pathID": 6, "fields": {"m_GameObject": "@first", "m_Father": "@rootT"}}]})";
    // The same children in another order are stored as given, and the dump keeps that list.
    std::string reordered = storedForm;
    const std::string givenOrder = R"(["@secondT", "@firstT"])";
    // The text searched for has to occur in storedForm exactly as written, spaces included;
    // otherwise find gives npos and replace throws.
    reordered.replace(reordered.find(givenOrder), givenOrder.size(), R"(["@firstT", "@secondT"])");
    std::vector<std::string> built;
    for (const std::string* description : std::vector<const std::string*>{&shortForm, &storedForm, &reordered})
    {
        // The number of files built so far serves as the index, so forms0 is the short form,
        // forms1 the stored one and forms2 the reordered one, matching the positions in built.
        const std::string name = std::to_string(built.size());
        WriteWholeFile(TempPath("forms" + name + ".json"), *description);
        const ToolRun build = RunTool("build " + TempPath("forms" + name + ".json") + " " + TempPath("forms" + name));
        ASSERT_EQ(build.exitStatus, 0) << build.err;
        built.push_back(ReadWholeFile(TempPath("forms" + name)));
    }
    EXPECT_EQ(built[0], built[1]);
    // Shows that the order of the children is part of the stored data; without this the equality
    // above would also hold for a tool that ignored the list.
    EXPECT_NE(built[2], built[1]);

    // Index 1 is passed over because its bytes were just found equal to those of index 0, so its
    // dump could show nothing new.
    for (size_t i : {size_t(0), size_t(2)})
    {
        const ToolRun dump = RunTool("dump " + TempPath("forms" + std::to_string(i)));
        ASSERT_EQ(dump.exitStatus, 0) << dump.err;
        EXPECT_NE(dump.out.find("\"m_Component\": [\n          {\n            \"component\": {\n              \"file\": 0,\n"
                                "              \"pathID\": 2\n"),
                  std::string::npos)
            << dump.out;
        // With its quotes this text is the key of the stored component pair. The object whose id
        // is "first" does not disturb the search, since ids are not kept in the built file.
        EXPECT_EQ(dump.out.find("\"first\""), std::string::npos) << dump.out;
        // Only the father whose list differs from its children's order keeps it.
        const size_t children = dump.out.find("\"m_Children\"");
        // With the derived order no object may list its children. In the reordered file exactly
        // one list may appear, which is so when the first and the last place of the key are the
        // same.
        if (i == 0)
            EXPECT_EQ(children, std::string::npos) << dump.out;
        else
            EXPECT_TRUE(children != std::string::npos && children == dump.out.rfind("\"m_Children\"")) << dump.out;
        WriteWholeFile(TempPath("forms-dump.json"), dump.out);
        ASSERT_EQ(RunTool("build " + TempPath("forms-dump.json") + " " + TempPath("forms-again")).exitStatus, 0);
        // The dump of the reordered file has to carry its list, because a list derived again from
        // the fathers would bring back the order secondT, firstT and with it other bytes.
        EXPECT_EQ(ReadWholeFile(TempPath("forms-again")), built[i]);
    }
}

// The two objects refer to each other, so the reference from the GameObject points forward to one
// that has not been described yet and has to be resolved all the same.
TEST(DataTool, GameObjectWithTransformBuildsAndDumpsItsFields)
{
    const std::string description = TempPath("hero.json");
    const std::string built = TempPath("hero.assets");
    // The Transform has no path ID and 1 is taken, so it receives 2, the ID expected in the
    // component reference of the dump.
    WriteWholeFile(description, R"({"objects": [
      {"id": "hero", "class": "GameObject", "pathID": 1,
       "fields": {"m_Name": "Hero", "m_Layer": 5, "m_Component": [{"first": 4, "second": "@heroT"}]}},
      {"id": "heroT", "class": "Transform",
       "fields": {"m_LocalPosition": {"x": 1, "y": 2, "z": 3}, "m_GameObject": "@hero"}}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // Fragments that span several lines also fix the order and the indentation of the fields.
    // m_Tag and m_IsActive are not in the description, so their values show what a field left out
    // is stored as, and the component given as a first and second pair comes back in the short
    // form.
    const char* expectedFragments[] = {
        "\"class\": \"GameObject\"",
        "\"m_Component\": [\n          {\n            \"component\": {\n              \"file\": 0,\n"
        "              \"pathID\": 2\n",
        "\"m_Layer\": 5,\n        \"m_Name\": \"Hero\",\n        \"m_Tag\": 0,\n        \"m_IsActive\": true\n",
        "\"class\": \"Transform\"",
        "\"m_LocalPosition\": {\n          \"x\": 1,\n          \"y\": 2,\n          \"z\": 3\n        }",
        "\"m_GameObject\": {\n          \"file\": 0,\n          \"pathID\": 1\n        }",
    };
    for (const char* fragment : expectedFragments)
        EXPECT_NE(dump.out.find(fragment), std::string::npos) << fragment << "\n" << dump.out;
}

// Each manager is given only a few fields, so the test covers both how given values are stored and
// what the class fills in for the rest.
TEST(DataTool, SettingsManagersBuildFromJSONAndDumpTheirFields)
{
    const std::string description = TempPath("settings.json");
    const std::string built = TempPath("settings.assets");
    // References use two numberings. Path IDs follow the order of the list, so "@player" is 1 and
    // "@build" is 2, the ID expected under ResourceManager. In "file", 0 stands for the file
    // itself and 1 for the first entry of "externals", so the shader reference needs that entry to
    // stay where it is.
    WriteWholeFile(description, R"({"objects": [
      {"id": "player", "class": "PlayerSettings",
       "fields": {"companyName": "Studio", "targetIOSGraphics": 9000, "m_SupportedAspectRatios": {"Others": false}}},
      {"id": "build", "class": "BuildSettings",
       "fields": {"levels": ["Assets/Menu.scene", "Assets/Fight.scene"], "runtimeClassHashes": [{"first": 114, "second": 7}]}},
      {"class": "QualitySettings", "fields": {"m_CurrentQuality": 1}},
      {"class": "GraphicsSettings", "fields": {"m_AlwaysIncludedShaders": [{"file": 1, "pathID": 7}]}},
      {"class": "ResourceManager",
       "fields": {"m_Container": [{"first": "settings/build", "second": "@build"}],
                  "m_DependentAssets": [{"m_Object": "@build", "m_Dependencies": ["@player"]}]}}],
      "externals": [{"path": "library/tavix default resources", "type": 3}]})");
    const ToolRun build = RunTool("build " + description + " " + built);
    ASSERT_EQ(build.exitStatus, 0) << build.err;

    const ToolRun dump = RunTool("dump " + built);
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // Most of these values do not stand in the description. In m_SupportedAspectRatios only
    // "Others" is given, as false, and "16:9" still comes out true: a structure described in part
    // keeps the defaults of its other members. The same goes for the empty product name and the
    // bundle identifier.
    const char* expectedFragments[] = {
        "\"class\": \"PlayerSettings\"",
        "\"targetIOSGraphics\": 4,",   // converted on the way in
        "\"companyName\": \"Studio\",\n        \"productName\": \"\",",
        "\"16:9\": true,\n          \"Others\": false\n",
        "\"iPhoneBundleIdentifier\": \"com.Company.ProductName\",",
        "\"class\": \"BuildSettings\"",
        "\"levels\": [\n          \"Assets/Menu.scene\",\n          \"Assets/Fight.scene\"\n        ],",
        "\"m_Version\": \"1.6.0\",",
        "\"runtimeClassHashes\": [\n          {\n            \"first\": 114,\n            \"second\": 7\n",
        "\"class\": \"QualitySettings\"",
        "\"m_CurrentQuality\": 1,",
        "\"name\": \"Fantastic\",",     // the six default levels of a class reset
        "\"class\": \"GraphicsSettings\",\n      \"fields\": {\n        \"m_AlwaysIncludedShaders\": [\n          {\n"
        "            \"file\": 1,\n            \"pathID\": 7\n          }\n        ]\n",
        "\"class\": \"ResourceManager\"",
        "\"first\": \"settings/build\",\n            \"second\": {\n              \"file\": 0,\n"
        "              \"pathID\": 2\n",
    };
    for (const char* fragment : expectedFragments)
        EXPECT_NE(dump.out.find(fragment), std::string::npos) << fragment << "\n" << dump.out;

    // The dump rebuilds the same bytes.
    const std::string redescribed = TempPath("settings-again.json");
    const std::string rebuilt = TempPath("settings-again.assets");
    WriteWholeFile(redescribed, dump.out);
    ASSERT_EQ(RunTool("build " + redescribed + " " + rebuilt).exitStatus, 0);
    // The dump holds targetIOSGraphics as 4 and not as the 9000 first given, so equal bytes also
    // mean that a value already converted passes through the build unchanged.
    EXPECT_EQ(ReadWholeFile(rebuilt), ReadWholeFile(built));
}

// Reads the file made by the build of the project instead of building one here, so it has to exist
// in TAVIX_BUILT_DATA_DIR before the test runs. An object added to the default resources needs its
// class count, the total and preferably its path ID changed below.
TEST(DataTool, DefaultResourcesFileIsBuiltIntoTheDataFolder)
{
    const std::string path = std::string(TAVIX_BUILT_DATA_DIR) + "/tavix default resources";
    // The file name contains spaces, so the quotes are needed for it to arrive as a single
    // argument.
    const ToolRun dump = RunTool("dump '" + path + "'");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    // The error, clear, halo, flare, default and premultiplied sprite, lit, vertex-lit, text, GUI texture, the two GUI
    // clip, the two camera depth-texture and the pre-pass lighting shaders, the pre-pass shadow collector, the two
    // screen-space shadow blurs and the depth-normals combine, the three generated light meshes, the default sprite material,
    // the generated default spot cookie, the default font with its glyph texture and material, and the default GUI
    // skin (a scriptable object of the built-in GUISkin script) with its 26 images, and the user-authorization
    // dialog's notice picture.
    const auto count = [&](const std::string& text) {
        int found = 0;
        // Each search starts one character after the last hit, which ends the loop at npos as long
        // as the text is not empty.
        for (size_t at = dump.out.find(text); at != std::string::npos; at = dump.out.find(text, at + 1))
            ++found;
        return found;
    };
    // The total closes the list: 19 shaders, 3 meshes, 2 materials, 29 textures, a font, a
    // MonoBehaviour and a MonoScript make 56, so an object of any other class would be noticed
    // here although no count below asks for it.
    EXPECT_EQ(count("\"class\": \""), 26 + 30);
    EXPECT_EQ(count("\"class\": \"Shader\""), 19);
    EXPECT_EQ(count("\"class\": \"Mesh\""), 3);
    EXPECT_EQ(count("\"class\": \"Material\""), 2);
    // The 26 are the images of the GUI skin; the other three are the spot cookie, the glyph
    // texture of the font and the notice picture.
    EXPECT_EQ(count("\"class\": \"Texture2D\""), 3 + 26);
    EXPECT_EQ(count("\"class\": \"Font\""), 1);
    EXPECT_EQ(count("\"class\": \"MonoBehaviour\""), 1);
    EXPECT_EQ(count("\"class\": \"MonoScript\""), 1);
    EXPECT_NE(dump.out.find("\"pathID\": 10001,\n      \"classID\": 28,\n      \"class\": \"Texture2D\""),
              std::string::npos);
    // A reference from another file finds an object by its path ID, so an object that moved to
    // another ID fails here even though the class counts still hold. The comma after each number
    // keeps 17 from matching a longer number such as 170.
    for (const char* pathID : {"\"pathID\": 17,", "\"pathID\": 68,", "\"pathID\": 102,", "\"pathID\": 105,", "\"pathID\": 10753,", "\"pathID\": 10754,", "\"pathID\": 10755,",
                               "\"pathID\": 10760,", "\"pathID\": 10761,", "\"pathID\": 10100,",
                               "\"pathID\": 10101,", "\"pathID\": 10102,", "\"pathID\": 10103,",
                               "\"pathID\": 9002,", "\"pathID\": 9000,", "\"pathID\": 9001,",
                               "\"pathID\": 11000,", "\"pathID\": 11001,", "\"pathID\": 11026,", "\"pathID\": 12001,",
                               "\"pathID\": 60,", "\"pathID\": 61,", "\"pathID\": 62,", "\"pathID\": 63,", "\"pathID\": 64,",
                               "\"pathID\": 65,", "\"pathID\": 67,", "\"pathID\": 10211,",
                               "\"pathID\": 10212,", "\"pathID\": 10213,", "\"pathID\": 10411,"})
        EXPECT_NE(dump.out.find(pathID), std::string::npos) << pathID;
}

// "level": a Data folder beside the level holds the level as its mainData and byte copies of the game's metadata
// and built-in resources; a game Data folder that lacks one of them is named with the file.
TEST(DataTool, LevelMakesACompleteDataFolderBesideTheLevel)
{
    const std::string game = TAVIX_BUILT_DATA_DIR;
    const std::string folder = TempPath("level-folder");
    // Files left by an earlier run could satisfy the checks below without the command having made
    // them.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string level = folder + "/level.json";
    // The level is an ordinary description, which is why its mainData can be read back with the
    // dump command further down.
    WriteWholeFile(level, R"({"objects": [{"class": "GameObject", "fields": {"m_Name": "Lone"}}]})");
    const ToolRun run = RunTool("level " + level + " " + game);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.out, folder + "/Data: play it with tavix-player --bundle " + folder + "\n");
    // Compared with the game's own files byte for byte. The .resS file belongs to the resources
    // file, which keeps its bulk data there, so the one is of no use without the other.
    for (const char* shared : {"Managed/Metadata/global-metadata.dat", "tavix default resources",
                               "tavix default resources.resS"})
        EXPECT_EQ(ReadWholeFile(folder + "/Data/" + shared), ReadWholeFile(game + "/" + shared)) << shared;
    const ToolRun dump = RunTool("dump " + folder + "/Data/mainData");
    ASSERT_EQ(dump.exitStatus, 0) << dump.err;
    EXPECT_NE(dump.out.find("\"m_Name\": \"Lone\""), std::string::npos) << dump.out;

    // This folder has the metadata but not the resources, so the message must name the file that
    // is really absent and not just the first one looked for. The level is the same that worked
    // above, which leaves the folder as the cause.
    const std::string incomplete = TempPath("incomplete-data");
    std::filesystem::remove_all(incomplete);
    std::filesystem::create_directories(incomplete + "/Managed/Metadata");
    std::filesystem::copy_file(game + "/Managed/Metadata/global-metadata.dat",
                               incomplete + "/Managed/Metadata/global-metadata.dat");
    const ToolRun refused = RunTool("level " + level + " " + incomplete);
    EXPECT_EQ(refused.exitStatus, 1);
    EXPECT_EQ(refused.err, "tavix-data: the game's Data folder '" + incomplete + "' has no 'tavix default resources' "
                           "(build the game first, or name its Data folder after the level)\n");
    // The reverse case: a complete game folder with a level that does not exist, so the message
    // has to be about the level.
    const ToolRun missing = RunTool("level " + folder + "/none.json " + game);
    EXPECT_EQ(missing.exitStatus, 1);
    EXPECT_EQ(missing.err, "tavix-data: cannot read '" + folder + "/none.json'\n");
    // Reached only if no ASSERT has ended the test before; folders left behind in that case are
    // cleared by the remove_all calls at the start of each half.
    std::filesystem::remove_all(folder);
    std::filesystem::remove_all(incomplete);
}
