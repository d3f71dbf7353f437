// ContentToolTests: the tavix-content program: the same files on every run, and each bad description stopped with
// its file and member named before anything is written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "tests/support/ScratchPaths.h"

namespace {

// Runs the built program through the shell and judges it by its exit status, its error text and
// the files it leaves. RunTool collects the first two into a ToolRun, and FolderFiles reads an
// output folder into a map that can be compared with another or found empty. Descriptions are
// written to scratch paths or taken from the test data and the fuzz corpus. Expected faults are
// whole messages, so a change of wording in the program has to be made here too.
const std::string kToolData = TAVIX_CONTENT_TEST_DATA;

// The -1 stands for a run with no exit status of its own; real ones lie between 0 and 255.
struct ToolRun {
    int exitStatus = -1;
    std::string err;
};

// A file that cannot be opened reads as an empty string and not as an error, so a caller that
// needs the contents has to check for that.
std::string ReadWholeFile(const std::string& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream closes on return, so the bytes are written out before a
// tool run that follows reads them.
void WriteWholeFile(const std::string& path, const std::string& bytes)
{
    std::ofstream stream(path, std::ios::binary);
    stream << bytes;
}

// The process id keeps test programs running at the same time apart. Within one process the same
// name gives the same path again, so a later use meets what an earlier one left there.
std::string Scratch(const std::string& name)
{
    return RemoveAtExit(testing::TempDir() + "tavix_content_" + std::to_string(::getpid()) + "_" + name);
}

ToolRun RunTool(const std::string& arguments)
{
    const std::string err = Scratch("stderr");
    // The shell splits this line at spaces, which lets arguments carry several words; a path in it
    // must therefore hold no space. Standard output is dropped and only the error text is kept.
    const std::string command = std::string(TAVIX_CONTENT_TOOL) + " " + arguments + " >/dev/null 2>" + err;
    const int status = std::system(command.c_str());
    ToolRun run;
    // std::system returns a wait status, from which the exit code has to be extracted. If the tool
    // dies by a signal, the shell usually reports 128 plus the signal's number, so a crash is not
    // mistaken for the refusal status 1.
    run.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadWholeFile(err);
    return run;
}

// Every entry of a folder by name, a file with its bytes and a folder as "(folder)" (none when the folder is not
// there).
std::map<std::string, std::string> FolderFiles(const std::string& folder)
{
    std::map<std::string, std::string> files;
    // With an error code the iterator over a missing folder is simply at its end, where the plain
    // form would throw; the map then comes back empty. Subfolders are listed but not entered.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        files[entry.path().filename().string()] =
            entry.is_directory(ignored) ? "(folder)" : ReadWholeFile(entry.path().string());
    return files;
}

// The first offset where two byte strings differ, for a message.
size_t FirstDifference(const std::string& a, const std::string& b)
{
    // When one string is the beginning of the other, the result is the shorter length.
    size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return at;
}

// A fault's "(@KEY: )" stands for the place of the number after KEY in the description: "(line L, column C)".
// The needle's last character is the number's first.
std::string WithPlace(const std::string& fault, const std::string& description)
{
    const size_t marker = fault.find("(@");
    if (marker == std::string::npos)
        return fault;
    // The first ')' ends the marker, so the needle itself must hold none.
    const size_t close = fault.find(')', marker);
    const std::string needle = fault.substr(marker + 2, close - marker - 2);
    // The first match in the description counts, so the needle must not occur earlier. In the case
    // of image side 0 it is \"width\": 0, which the good image before it, with a width of 8, does
    // not contain.
    const size_t at = description.find(needle) + needle.size() - 1;
    const size_t lineStart = description.rfind('\n', at);
    const size_t line = 1 + size_t(std::count(description.begin(), description.begin() + at, '\n'));
    const size_t column = at - (lineStart == std::string::npos ? 0 : lineStart + 1) + 1;
    return fault.substr(0, marker) + "(line " + std::to_string(line) + ", column " + std::to_string(column) + ")" +
           fault.substr(close + 1);
}

// The path is made by joining two adjacent string literals, so the macro has to be a literal as
// well.
const std::string kCorpus = TAVIX_CONTENT_TEST_DATA "/../../fuzz/corpus/ContentDescriptions";

TEST(ContentTool, TwoRunsOfEachGeneratorWriteTheSameBytes)
{
    const struct {
        const char* command;
        std::string arguments;  // after the output folder
        std::string description;
        std::vector<std::string> expectedFiles;
    } cases[] = {
        {"art", "", kCorpus + "/art.json", {"a.png", "art.art.json"}},
        {"sound", "", kCorpus + "/sound.json", {"beep.wav"}},
        {"fonts", kToolData + "/texts_scene.json " + kToolData + "/texts_art.json", kToolData + "/fonts.json",
         {"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "MenuFont.font.json", "SmallFont.font.json"}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        std::map<std::string, std::string> runs[2];
        for (int run = 0; run < 2; ++run)
        {
            // Each run gets a folder of its own, so the second cannot pass by leaving the first
            // one's files in place.
            const std::string folder = Scratch(std::string(c.command) + "_run" + std::to_string(run));
            const ToolRun result = RunTool(std::string(c.command) + " " + c.description + " " + folder + " " +
                                           c.arguments);
            ASSERT_EQ(result.exitStatus, 0) << result.err;
            // A successful run prints nothing to the error stream, not even a note.
            EXPECT_EQ(result.err, "");
            runs[run] = FolderFiles(folder);
        }
        std::vector<std::string> names;
        for (const auto& [name, bytes] : runs[0])
        {
            names.push_back(name);
            EXPECT_FALSE(bytes.empty()) << name;
            // A file the second run did not write appears here as an empty string and so differs.
            // The comparison is made inside EXPECT_TRUE so that a failure prints an offset and not
            // the binary contents.
            EXPECT_TRUE(bytes == runs[1][name]) << name << " differs from offset "
                                                << FirstDifference(bytes, runs[1][name]);
        }
        // The map yields its names in byte order, so expectedFiles has to be listed that way:
        // capitals before small letters, and DejaVuSans-Bold.ttf before DejaVuSans.ttf because '-'
        // sorts before '.'.
        EXPECT_EQ(names, c.expectedFiles);
        // Catches files that only the second run wrote, which the loop over the first run's names
        // does not visit.
        EXPECT_EQ(runs[1].size(), runs[0].size());
    }
}

TEST(ContentTool, TheDescriptionExamplesOfTheDocsGenerate)
{
    // Every ```json block of docs/content.md that is a description (its first member names a generator's list)
    // runs through that generator.
    const std::string page = ReadWholeFile(TAVIX_CONTENT_DOCS);
    ASSERT_FALSE(page.empty());
    // The first member of a block decides which generator it belongs to.
    const std::map<std::string, std::string> commands = {{"images", "art"}, {"fonts", "fonts"}, {"sounds", "sound"}};
    std::map<std::string, int> generated;
    for (size_t at = page.find("```json\n"); at != std::string::npos; at = page.find("```json\n", at))
    {
        // Steps over the eight characters of the opening fence and its newline, so the next search
        // does not find the same fence again.
        at += 8;
        const std::string block = page.substr(at, page.find("```", at) - at);
        // The key is the first quoted string of the block. Without a quote, npos + 1 wraps to 0
        // and the key becomes the whole block, which is in no command's entry, so the block is
        // skipped.
        const size_t keyStart = block.find('"') + 1;
        const std::string key = block.substr(keyStart, block.find('"', keyStart) - keyStart);
        if (commands.count(key) == 0)
            continue;
        SCOPED_TRACE(key);
        const std::string description = Scratch("docs_" + key + ".json");
        WriteWholeFile(description, block);
        const ToolRun run = RunTool(commands.at(key) + " " + description + " " + Scratch("docs_" + key + "_out"));
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        ++generated[commands.at(key)];
    }
    // Without this count the test would pass on a page whose examples had gone. It also means that
    // a second example for a generator needs a new number here.
    EXPECT_EQ(generated, (std::map<std::string, int>{{"art", 1}, {"fonts", 1}, {"sound", 1}}));
}

TEST(ContentTool, ABadDescriptionStopsNamingFileAndMemberAndWritesNothing)
{
    // The good entry comes first on purpose: the bad one is then at index 1, which shows that the
    // fault names the right entry, and a program that wrote files as it went would leave fine.png
    // behind.
    const std::string goodImage = R"({"name": "fine", "width": 8, "height": 8, "background": "#ffffff"})";
    auto art = [&](const std::string& badImage) { return "{\"images\": [" + goodImage + ", " + badImage + "]}"; };
    // The same order one level down: a valid rect comes first, so the faulty shape is shapes[1].
    auto shape = [&](const std::string& shapeText) {
        return art(R"({"name": "bad", "width": 8, "height": 8, "shapes": [{"kind": "rect", "x": 0, "y": 0,
            "width": 2, "height": 2, "colour": "#000000"}, )" + shapeText + "]}");
    };
    const std::string goodSound = R"({"name": "fine", "duration": 0.01, "voices": [{"oscillator": "sine",
        "frequency": 440}]})";
    auto sound = [&](const std::string& badSound) { return "{\"sounds\": [" + goodSound + ", " + badSound + "]}"; };
    // Ends right after the font member's colon; a case adds the face's name and the closing brace.
    const std::string label = R"({"kind": "label", "text": "Hi", "size": 8, "colour": "#000000", "x": 0, "y": 0,
        "width": 8, "height": 8, "font": )";
    // A faces folder with nothing in it: the name DejaVu Sans is still known, but its font file
    // cannot be opened, which is a different fault from an unknown name.
    const std::string emptyFaces = Scratch("no_faces");
    std::filesystem::create_directories(emptyFaces);

    const struct {
        const char* name;
        const char* command;
        std::string options;
        std::string description;
        std::string expectedFault;  // after "tavix-content: FILE: "
    } cases[] = {
        {"unknown shape kind", "art", "", shape(R"({"kind": "hexagon", "x": 1})"),
         "images[1].shapes[1].kind: unknown kind 'hexagon' (known: rect, roundRect, circle, ring, polygon, line, "
         "gradient, label)"},
        {"image side 0", "art", "", art(R"({"name": "bad", "width": 0, "height": 8})"),
         "images[1].width: 0 (@\"width\": 0) is outside [1, 4096]"},
        {"image side above 4096", "art", "", art(R"({"name": "bad", "width": 8, "height": 4097})"),
         "images[1].height: 4097 (@\"height\": 4) is outside [1, 4096]"},
        {"label face unknown", "art", "", shape(label + R"("Comic Serif"})"),
         "images[1].shapes[1].font: no face 'Comic Serif' (known: DejaVu Sans, DejaVu Sans Bold)"},
        {"label face not there", "art", "--faces " + emptyFaces, shape(label + R"("DejaVu Sans"})"),
         "images[1].shapes[1].font: the face 'DejaVu Sans' is not there: " + emptyFaces +
             "/DejaVuSans.ttf cannot be opened as a font"},
        {"NaN coordinate", "art", "", shape(R"({"kind": "circle", "x": "NaN", "y": 1, "radius": 2,
            "colour": "#000000"})"),
         "images[1].shapes[1].x: is NaN; a finite number is needed"},
        {"infinite radius", "art", "", shape(R"({"kind": "circle", "x": 1, "y": 1, "radius": "Infinity",
            "colour": "#000000"})"),
         "images[1].shapes[1].radius: is Infinity; a finite number is needed"},
        {"image name leaving the folder", "art", "", art(R"({"name": "../up", "width": 8, "height": 8})"),
         "images[1].name: '../up' is not a file name (letters, digits, '_', '-', '@', '.'; not starting with '.'; "
         "at most 100 characters; folders joined by '/')"},
        {"sound name through a parent folder", "sound", "", sound(R"({"name": "Sounds/../../x", "duration": 1,
            "voices": [{"oscillator": "sine", "frequency": 440}]})"),
         "sounds[1].name: 'Sounds/../../x' is not a file name (letters, digits, '_', '-', '@', '.'; not starting "
         "with '.'; at most 100 characters; folders joined by '/')"},
        {"absolute sound name", "sound", "", sound(R"({"name": "/tmp/x", "duration": 1,
            "voices": [{"oscillator": "sine", "frequency": 440}]})"),
         "sounds[1].name: '/tmp/x' is not a file name (letters, digits, '_', '-', '@', '.'; not starting "
         "with '.'; at most 100 characters; folders joined by '/')"},
        {"font name with a folder", "fonts", "", R"({"fonts": [{"name": "menu/A", "face": "DejaVu Sans",
            "size": 9}]})",
         "fonts[0].name: 'menu/A' is not a file name (letters, digits, '_', '-', '@', '.'; not starting with '.'; "
         "at most 100 characters)"},
        {"unknown oscillator", "sound", "", sound(R"({"name": "bad", "duration": 1, "voices": [{"oscillator":
            "theremin", "frequency": 440}]})"),
         "sounds[1].voices[0].oscillator: unknown oscillator 'theremin' (known: sine, square, triangle, saw, noise)"},
        {"negative sound", "sound", "", sound(R"({"name": "bad", "duration": -0.5, "voices": [{"oscillator":
            "sine", "frequency": 440}]})"),
         "sounds[1].duration: -0.5 (@\"duration\": -) is outside [0, 600]"},
        {"100-hour sound", "sound", "", sound(R"({"name": "bad", "duration": 360000, "voices": [{"oscillator":
            "sine", "frequency": 440}]})"),
         "sounds[1].duration: 360000 (@\"duration\": 3) is outside [0, 600]"},
        {"NaN frequency", "sound", "", sound(R"({"name": "bad", "duration": 1, "voices": [{"oscillator": "sine",
            "frequency": "NaN"}]})"),
         "sounds[1].voices[0].frequency: is NaN; a finite number is needed"},
        {"infinite gain", "sound", "", sound(R"({"name": "bad", "duration": 1, "gain": "-Infinity",
            "voices": [{"oscillator": "sine", "frequency": 440}]})"),
         "sounds[1].gain: is -Infinity; a finite number is needed"},
        {"two sounds alike", "sound", "", sound(R"({"name": "twin", "duration": 0.01, "voices": [{"oscillator":
            "sine", "frequency": 440}]})"),
         "sounds[1]: sounds the same as sounds[0] ('fine')"},
        {"unknown font face", "fonts", "", R"({"fonts": [{"name": "A", "face": "DejaVu Sans", "size": 9},
            {"name": "B", "face": "Dingbats", "size": 9}]})",
         "fonts[1].face: no face 'Dingbats' (known: DejaVu Sans, DejaVu Sans Bold)"},
        {"font face not there", "fonts", "--faces " + emptyFaces, R"({"fonts": [{"name": "A",
            "face": "DejaVu Sans", "size": 9}]})",
         "fonts[0].face: the face 'DejaVu Sans' is not there: " + emptyFaces +
             "/DejaVuSans.ttf cannot be opened as a font"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The path depends only on the command, so cases of one command overwrite each other's
        // description.
        const std::string description = Scratch(std::string("bad_") + c.command + ".json");
        WriteWholeFile(description, c.description);
        const std::string folder = Scratch("bad_out");
        // The cases share this folder. Emptying it first makes what is found afterwards the work
        // of this case alone.
        std::filesystem::remove_all(folder);
        const ToolRun run = RunTool(std::string(c.command) + " " + c.options + " " + description + " " + folder);
        EXPECT_EQ(run.exitStatus, 1);
        // The whole error text is compared, so a second fault or an extra line would fail too.
        EXPECT_EQ(run.err, "tavix-content: " + description + ": " + WithPlace(c.expectedFault, c.description) + "\n");
        // An output folder that was never made and one that was made but left empty both pass.
        EXPECT_TRUE(FolderFiles(folder).empty()) << "the good entry before the bad one was written";
    }
}

TEST(ContentTool, ALiteralPastTheDoubleRangeIsRefusedAtItsMember)
{
    // 1e999 and -1e400 are no doubles; the fault names the member and the literal's place.
    const struct {
        const char* command;
        std::string description;
        // The places are written out here, not worked out from the text: in the second line, the
        // space and the quoted name with its colon and space take 13 columns, so 1e999 starts at
        // 14.
        std::string expectedFault;
    } cases[] = {
        {"sound", "{\"sounds\": [{\"name\": \"a\",\n \"duration\": 1e999, \"voices\": []}]}",
         "sounds[0].duration: 1e999 (line 2, column 14) is not a finite number"},
        {"art", "{\"images\": [{\"name\": \"a\", \"width\": 4, \"height\": 4, \"shapes\": [\n  {\"kind\": \"circle\", "
                "\"x\": 1, \"y\": -1e400, \"radius\": 1e999, \"colour\": \"#000000\"}]}]}",
         "images[0].shapes[0].y: -1e400 (line 2, column 35) is not a finite number"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.command);
        const std::string description = Scratch("overflow.json");
        WriteWholeFile(description, c.description);
        const std::string folder = Scratch("overflow_out");
        const ToolRun run = RunTool(std::string(c.command) + " " + description + " " + folder);
        EXPECT_EQ(run.exitStatus, 1);
        // The art case holds two such literals, y and then radius; only y is named, so reading
        // stops at the first.
        EXPECT_EQ(run.err, "tavix-content: " + description + ": " + c.expectedFault + "\n");
        EXPECT_TRUE(FolderFiles(folder).empty());
    }
}

TEST(ContentTool, ARecipeNamedByAResourcePathIsWrittenInItsFolder)
{
    // The registry names some sounds by resource path; the recipe takes the name as it is.
    const std::string description = Scratch("paths.json");
    WriteWholeFile(description, R"({"sounds": [
        {"name": "Sounds/StepA", "duration": 0.01, "voices": [{"oscillator": "sine", "frequency": 300}]},
        {"name": "Sounds/StepB", "duration": 0.01, "voices": [{"oscillator": "sine", "frequency": 500}]},
        {"name": "Click", "duration": 0.02, "voices": [{"oscillator": "square", "frequency": 900}]}]})");
    const std::string folder = Scratch("paths_out");
    const ToolRun run = RunTool("sound " + description + " " + folder);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    // FolderFiles does not enter subfolders, so the folder shows as one entry beside Click.wav and
    // is read by itself below.
    const std::map<std::string, std::string> top = FolderFiles(folder);
    ASSERT_EQ(top.size(), 2u);
    EXPECT_EQ(top.at("Sounds"), "(folder)");
    // A 44-byte header, then 0.02 s * 44100 = 882 frames of one 16-bit sample; the 0.01 s sounds
    // below have 441.
    EXPECT_EQ(top.at("Click.wav").size(), 44u + 882u * 2);
    const std::map<std::string, std::string> sounds = FolderFiles(folder + "/Sounds");
    ASSERT_EQ(sounds.size(), 2u);
    EXPECT_EQ(sounds.at("StepA.wav").size(), 44u + 441u * 2);
    EXPECT_EQ(sounds.at("StepB.wav").size(), 44u + 441u * 2);
    // The two sounds have the same length, so only the bytes can show that each name got its own
    // recipe.
    EXPECT_NE(sounds.at("StepA.wav"), sounds.at("StepB.wav"));
}

TEST(ContentTool, AnEarlierFileIsReplacedWholeAndNoTemporaryFileStays)
{
    const std::string folder = Scratch("replace_out");
    std::filesystem::create_directories(folder);
    // Much longer than the 1808 bytes of the new sound: writing over the start without cutting the
    // file would leave a tail, which the size check below would catch.
    WriteWholeFile(folder + "/beep.wav", std::string(100000, 'x'));
    const ToolRun run = RunTool("sound " + kCorpus + "/sound.json " + folder);
    ASSERT_EQ(run.exitStatus, 0) << run.err;
    const std::map<std::string, std::string> files = FolderFiles(folder);
    // Exactly one entry, so a temporary file left beside the sound would fail here.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files.at("beep.wav").substr(0, 4), "RIFF");
    // 44 + 441 * 2 * 2 = 1808 bytes: this sound has two 16-bit samples a frame.
    EXPECT_EQ(files.at("beep.wav").size(), 44u + 441u * 2 * 2);
}

} // namespace
