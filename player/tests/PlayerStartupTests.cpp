// Tests of start-up and its failures through the bridge, each run in a child process: start-up ends the process
// on failure and fills process-wide tables on success.
#include "player/PlayerBridge.h"
#include "player/PlayerStartup.h"
#include "player/PlayerState.h"

#include <gtest/gtest.h>

#include <unistd.h>

#if defined(TAVIX_ADDRESS_SANITIZER)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <string>
#include <vector>

#include "core/CommandLine.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/GameManager.h"
#include "object/GameManagerLoading.h"
#include "object/ManagerContext.h"
#include "object/ModuleRegistration.h"
#include "object/Object.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/RecordingGfxDevice.h"
#include "player/InputManager.h"
#include "player/tests/SettingsStandIns.h"
#include "persistence/AssetFileWriter.h"
#include "tests/support/ScratchPaths.h"

namespace
{
// The child's console goes to standard error, where the death-test assertions read it.
int StartupConsoleToStderr(int32_t, const char* format, va_list args)
{
    // EXPECT_EXIT matches its pattern against the child's standard error only, so console text
    // printed elsewhere would be lost to the tests.
    return std::vfprintf(stderr, format, args);
}

// The manager classes "mainData" holds; the listing reads them as the persistent manager would.
std::vector<int32_t> gStartupFileClasses;

// Takes the place of reading the file: it reports one freshly created manager for each class in
// gStartupFileClasses, in that order, whatever bytes the file holds.
void StartupListFileObjects(const char* path, std::vector<ManagerFileObject>& outObjects)
{
    // Puts the path into the child's output, where the test checks that the listing was asked for
    // "mainData" in the data folder.
    std::fprintf(stderr, "listed %s\n", path);
    for (int32_t classID : gStartupFileClasses)
    {
        Object* manager = Object::CreateFromClassID(classID, 0, kMemManager, kCreateObjectDefault);
#if defined(TAVIX_ADDRESS_SANITIZER)
        // A file's objects would stay in the file; these stand-ins live until the child process exits.
        __lsan_ignore_object(manager);
#endif
        outObjects.push_back({classID, manager->GetInstanceID()});
    }
}

// The first word is the program's name, as in argv; options follow from the second on.
const char* const kStartupAutomatedArguments[] = {"tavix-player", "-automated"};
const char* const kStartupPlainArguments[] = {"tavix-player"};

class PlayerStartupTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/startup-test-XXXXXX";
        bundle = RemoveAtExit(mkdtemp(pattern));
        std::filesystem::create_directories(bundle + "/Data/Managed");
    }
    // Runs in the parent only, as each child ends inside its EXPECT_EXIT statement. The folder
    // therefore outlives every child that uses it.
    void TearDown() override { std::filesystem::remove_all(bundle); }

    void WriteFile(const std::string& relativePath, const std::string& bytes)
    {
        // An output stream does not create missing folders, so they are made first.
        std::filesystem::create_directories(std::filesystem::path(bundle + "/" + relativePath).parent_path());
        // The temporary stream closes at the end of the statement, so the bytes are in the file
        // before a child starts. An existing file is replaced, not extended.
        std::ofstream(bundle + "/" + relativePath, std::ios::binary) << bytes;
    }

    // Start of every child: the player's registration and the command line as main hands them over, the
    // console on standard error.
    static void StartChild()
    {
        InstallPlayerModuleCalls();
        // Static, so that the words outlive this call, whether or not the engine keeps the
        // pointers.
        static const char* const arguments[] = {"tavix-player", "-batchmode"};
        InitEngineCommandLine(2, arguments);
        SetConsolePrintHook(&StartupConsoleToStderr);
    }

    std::string bundle;
};
} // namespace

TEST_F(PlayerStartupTest, StartWithoutGraphicsFailsWithStatusOne)
{
    // Anchored at both ends: the child may print these two lines and nothing else.
    const char* const kNoMainData = "^No mainData file was found, quitting player!\n   engine intialization failed\n$";
    const struct
    {
        const char* name;
        // Runs in the test's body, ahead of the child, and lays out the data folder for the case.
        std::function<void()> prepare;
        const char* expected;
    } cases[] = {
        {"empty data folder", [] {}, kNoMainData},
        {"mainData is a folder", [this] { std::filesystem::create_directories(bundle + "/Data/mainData"); },
         kNoMainData},
        // The runtime checks its metadata file before the engine looks for mainData.
        {"runtime refuses to start",
         [this] { WriteFile("Data/Managed/Metadata/global-metadata.dat", "not the compiled-in classes"); },
         "does not match the compiled-in classes.*\n   Ravlex intialization failed\n$"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Starts each case from an empty data folder; otherwise the "mainData" folder made by the
        // second case would still be there in the third.
        std::filesystem::remove_all(bundle + "/Data");
        std::filesystem::create_directories(bundle + "/Data/Managed");
        c.prepare();
        // Start-up is expected to end the process itself with status 1. Status 7 is reached only
        // if InitEngineNoGraphics returns, which fails the case.
        EXPECT_EXIT(
            {
                StartChild();
                InitEngineNoGraphics(bundle.c_str());
                std::exit(7);
            },
            testing::ExitedWithCode(1), c.expected);
    }
}

// Header words as the asset file stores them: big-endian.
std::string StartupBigEndianWords(std::initializer_list<uint32_t> words)
{
    std::string bytes;
    // Highest byte first: 1000 is 0x3E8 and becomes 00 00 03 E8. The cast keeps the low eight bits
    // of each shifted word.
    for (uint32_t word : words)
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<char>(word >> shift));
    return bytes;
}

// A mainData the reader refuses names the file and what is wrong with it, then the first missing manager.
TEST_F(PlayerStartupTest, UnreadableMainDataSaysWhichFileAndWhatIsWrong)
{
    // Five header words make 20 bytes, and each case breaks one thing. The truncated file claims
    // 1000 bytes but has 20. The garbage case has consistent sizes, 20 + 8 = 28, so the reader
    // gets as far as the metadata before it refuses.
    const struct
    {
        const char* name;
        std::string bytes;
        // Pasted into the larger pattern below, which is why literal parentheses are escaped here.
        const char* reason;  // a regular expression
    } cases[] = {
        {"empty", "", "the file is empty"},
        {"shorter than a header", "x", "the file is too short for an asset file header \\(1 bytes\\)"},
        // metadata size, file size, version, data offset, byte order and padding
        {"truncated", StartupBigEndianWords({0, 1000, 9, 20, 0}),
         "the file is truncated: its header gives 1000 bytes, the file holds 20"},
        {"unknown version", StartupBigEndianWords({0, 20, 10, 20, 0}),
         "the header is not an asset file header of a known version \\(version 10\\)"},
        {"garbage metadata", StartupBigEndianWords({8, 28, 9, 28, 0}) + std::string(8, '\xff'),
         "its metadata is corrupted"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteFile("Data/mainData", c.bytes);
        // Both messages are required, in this order: the reader's reason first, then the failed
        // preload of the first manager, slot 0 at position 0.
        EXPECT_EXIT(
            {
                StartChild();
                InitEngineNoGraphics(bundle.c_str());
                std::exit(7);
            },
            testing::ExitedWithCode(1),
            std::string("PlayerInitEngineNoGraphics: the file '/tmp/startup-test-[A-Za-z0-9]+/Data/mainData' could not "
                        "be read: ") +
                c.reason +
                "\\.\nPlayerInitEngineNoGraphics settings: Could\\.\\.\\.\\.\\. not preload global game manager #0   "
                "i=0\n");
    }
}

TEST_F(PlayerStartupTest, PreloadsTheFiveSettingsManagersOrNamesTheFirstMissing)
{
    // Its content is never parsed here, as the listing is replaced below; the file only has to
    // exist.
    WriteFile("Data/mainData", "x");
    const struct
    {
        const char* name;
        // Managers are preloaded into slots 0, 1, 10, 6 and 11 in that order, and i is the
        // position in it. Without class 141 the third step fails, so the message says #10 and i=2;
        // without class 47 it is #11 and i=4.
        std::vector<int32_t> classes;
        const char* expected;
    } cases[] = {
        {"all five", {129, 13, 141, 30, 47}, "started 1 slots 129 13 141 30 47\n$"},
        {"no player settings", {13, 141, 30, 47},
         "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #0   i=0\nstarted 0"},
        {"no build settings", {129, 13, 30, 47},
         "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #10   i=2\nstarted 0"},
        {"no quality settings", {129, 13, 141, 30},
         "PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #11   i=4\nstarted 0"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // PlayerInitEngineNoGraphics returns false on failure instead of ending the process, so
        // the child exits with 0 in every case and the printed "started" value tells them apart.
        EXPECT_EXIT(
            {
                StartChild();
                HandOverSettingsStandIns();
                gStartupFileClasses = c.classes;
                // The persistent manager plugs its own listing in as it is created; this one replaces it while
                // the engine registers its classes.
                SetModuleRegistrar(kNavigationModule, [] {
                    RegisterModuleCallbacks([] { SetGameManagerFileSource({&StartupListFileObjects}); }, nullptr);
                });
                const bool started = PlayerInitEngineNoGraphics(bundle + "/Data", bundle);
                std::fprintf(stderr, "started %d", started ? 1 : 0);
                if (started)
                {
                    // The slots are looked at only after a successful start, when all five are
                    // filled.
                    std::fprintf(stderr, " slots");
                    for (int32_t slot : {0, 1, 10, 6, 11})
                        std::fprintf(stderr, " %d", GetManagerContext().GetManager(slot)->GetClassID());
                }
                std::fprintf(stderr, "\n");
                std::exit(0);
            },
            testing::ExitedWithCode(0), std::string("^listed /tmp/startup-test-[A-Za-z0-9]+/Data/mainData\n") + c.expected);
    }
}

TEST_F(PlayerStartupTest, CommandLineWordsAreKept)
{
    // Both command lines are set in one child to show that the second replaces the first: the
    // session goes from not interactive to interactive. Options are looked up without their
    // leading dash.
    EXPECT_EXIT(
        {
            InitEngineCommandLine(2, kStartupAutomatedArguments);
            std::fprintf(stderr, "main %d interactive %d automated %d\n", IsEngineMainThreadInitialized() ? 1 : 0,
                         IsInteractiveSession() ? 1 : 0, HasCommandLineOption("automated") ? 1 : 0);
            InitEngineCommandLine(1, kStartupPlainArguments);
            std::fprintf(stderr, "interactive %d\n", IsInteractiveSession() ? 1 : 0);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^main 1 interactive 0 automated 1\ninteractive 1\n$");
}

TEST_F(PlayerStartupTest, ConsoleGoesToThePlatformLogUnlessStandardOutputIsAFile)
{
    // The pipe replaces descriptor 1 before the routing decision is made. Both write ends are
    // closed before the read, because read would wait for ever on an empty pipe that still had a
    // writer, whereas without one it returns 0. The expected count is 1, the probe's line feed.
    EXPECT_EXIT(
        {
            int pipeEnds[2];
            if (pipe(pipeEnds) != 0)
                std::exit(3);
            dup2(pipeEnds[1], 1);
            const bool routed = RouteConsoleToPlatformLogIfNeeded();
            ConsolePrintf("engine line %d", 5);
            std::fflush(stdout);
            // Standard output holds only the line feed written while probing it.
            char piped[64] = {};
            close(1);
            close(pipeEnds[1]);
            const ssize_t pipedBytes = read(pipeEnds[0], piped, sizeof(piped) - 1);
            std::fprintf(stderr, "routed %d piped %d\n", routed ? 1 : 0, static_cast<int>(pipedBytes));
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^engine line 5\nrouted 1 piped 1\n$");

    // The child reads the file back itself: it runs in a process of its own with a bundle folder of its own.
    EXPECT_EXIT(
        {
            const std::string outputPath = bundle + "/stdout.txt";
            std::freopen(outputPath.c_str(), "w", stdout);
            const bool routed = RouteConsoleToPlatformLogIfNeeded();
            ConsolePrintf("engine line %d", 6);
            std::fflush(stdout);
            std::ifstream output(outputPath);
            std::string text((std::istreambuf_iterator<char>(output)), std::istreambuf_iterator<char>());
            std::replace(text.begin(), text.end(), '\n', '~');
            std::fprintf(stderr, "routed %d file [%s]\n", routed ? 1 : 0, text.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^routed 0 file \\[~engine line 6\\]\n$");
}

namespace
{
// Writes "mainData" with one manager of each class, through the engine's own writer, then forgets the classes.
void StartupWriteMainData(const std::string& path, std::initializer_list<int32_t> classIDs)
{
    // The managers can be created and written only while their classes are registered, so a
    // short-lived object system is set up for it in the test's own process.
    InitializeObjectSystem();
    HandOverSettingsStandIns();
    SetCoreClassCallbacks(ClassIDs::InputManager, {&InputManager::RegisterClass, &InputManager::InitializeClass,
                                                   nullptr, &InputManager::CleanupClass});
    RegisterAllClassCallbacks();
    InitializeClasses();
    std::vector<Object*> managers;
    AssetFileWriter writer;
    // Local IDs count up from 1 in the order the classes are given.
    int32_t localID = 1;
    for (int32_t classID : classIDs)
    {
        Object* manager = Object::CreateFromClassID(classID, 0, kMemManager, kCreateObjectDefault);
        // Gives the manager its default values before it is handed to the writer.
        manager->Reset();
        // The writer is given references, so the objects are kept alive until the file has been
        // written.
        managers.push_back(manager);
        writer.AddObject(*manager, localID++);
    }
    EXPECT_TRUE(writer.WriteToFile(path));
    // Taken down in reverse: objects, then their classes, then the object system.
    for (Object* manager : managers)
        DeleteObjectNow(manager);
    CleanupClasses();
    CleanupObjectSystem();
    // Leaves an empty object system with no classes registered, so start-up in the child does its
    // own registration.
    InitializeObjectSystem();
}
} // namespace

TEST_F(PlayerStartupTest, WrittenMainDataPreloadsThroughThePersistentManager)
{
    const struct
    {
        const char* name;
        std::initializer_list<int32_t> classes;
        // The character after "^" also selects the exit status: 's' for "started" means 0,
        // anything else means 1. A new success case must therefore begin its output with an "s".
        const char* expected;
    } cases[] = {
        {"all five", {129, 13, 141, 30, 47}, "^started slots 129 13 141 30 47\ncleaned up 1\n$"},
        {"no graphics settings", {129, 13, 141, 47},
         "^PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #6   i=3\n"
         "   engine intialization failed\n$"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Written anew for each case, replacing the file of the one before.
        StartupWriteMainData(bundle + "/Data/mainData", c.classes);
        // On success the child prints the class found in each slot, tears the engine down and
        // prints 1 if the player settings slot is empty afterwards. Without class 30 the fourth
        // step fails, slot 6 at i=3, and InitEngineNoGraphics ends the process before "started" is
        // printed.
        EXPECT_EXIT(
            {
                StartChild();
                HandOverSettingsStandIns();
                InitEngineNoGraphics(bundle.c_str());
                std::fprintf(stderr, "started slots");
                for (int32_t slot : {0, 1, 10, 6, 11})
                    std::fprintf(stderr, " %d", GetManagerContext().GetManager(slot)->GetClassID());
                std::fprintf(stderr, "\n");
                // The shell's terminate path: a forced quit with the engine torn down.
                CleanupEngine();
                std::fprintf(stderr, "cleaned up %d\n", GetManagerContext().HasManager(kPlayerSettingsSlot) ? 0 : 1);
                std::exit(0);
            },
            testing::ExitedWithCode(c.expected[1] == 's' ? 0 : 1), c.expected);
    }
}

namespace
{
// Set in the child just before graphics start-up. It is a global because the device creator takes
// no arguments and has no other way to learn the case's error text.
std::string gStartupGPUError;

GfxDevice* StartupCreateRecordingDevice()
{
    RecordingGfxCapabilities capabilities;
    capabilities.gpuSupportError = gStartupGPUError;
    // Allocated anew for the caller, since nothing here keeps or deletes it.
    return new RecordingGfxDevice(capabilities);
}
} // namespace

TEST_F(PlayerStartupTest, GraphicsStartUpCreatesTheDeviceAndLoadsTheGlobalManagers)
{
    // Written once: all cases share a complete file, so start-up gets past preloading and any
    // failure belongs to graphics.
    StartupWriteMainData(bundle + "/Data/mainData", {129, 13, 141, 30, 47});
    const struct
    {
        const char* name;
        // The value the shell reports as selected. With 2 start-up uses the creator registered
        // below; with 0 it gets no device and stops before the version line is printed.
        int32_t renderingAPI;
        const char* gpuError;
        int exitCode;
        // The last pattern allows any number of shader warnings and missing-resource reports
        // between the version line and the refusal, so it depends on neither their count nor their
        // order.
        const char* expected;
    } cases[] = {
        {"started", 2, "", 0, "Initialize engine version: 1.0.0f1\n.*gfx inited 1 renderer 8\n$"},
        {"no device for the API", 0, "", 1, "^   gfx device intialization failed\n$"},
        {"GPU not supported", 2, "too old", 1,
         // The bundle has no built-in resource file: the error shader and the default sprite material are reported
         // missing.
         "^Initialize engine version: 1.0.0f1\n(WARNING: Shader Unsupported: [^\n]*\n|The resource "
         "(Internal-ErrorShader.shader|Sprites-Default.mat) could not be loaded from the resource file!\n \n"
         "\\(Filename: [^\n]*\\)\n\n)*"
         "PlayerInitEngineGraphics: GPU not supported; too old\n"
         "   gfx intialization failed\n$"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The shell's lambdas capture nothing, so the values they need are static locals, set from
        // the case before StartEngineGraphics runs. Printing the counter shows that the shell was
        // told once, and only once, that graphics are ready.
        EXPECT_EXIT(
            {
                StartChild();
                HandOverSettingsStandIns();
                InitEngineNoGraphics(bundle.c_str());
                static int32_t renderingAPI = 0;
                static int gfxInited = 0;
                renderingAPI = c.renderingAPI;
                gStartupGPUError = c.gpuError;
                ShellCallbacks shell;
                shell.selectedRenderingAPI = [] { return renderingAPI; };
                shell.notifyGfxInited = [] { ++gfxInited; };
                SetShellCallbacks(shell);
                SetGfxDeviceCreator(kGfxRendererGLES20, &StartupCreateRecordingDevice);
                StartEngineGraphics();
                std::fprintf(stderr, "gfx inited %d renderer %d\n", gfxInited, GetMainGfxDevice().GetRenderer());
                std::exit(0);
            },
            testing::ExitedWithCode(c.exitCode), c.expected);
    }
}

// Quality settings are in the file, yet preloading stops before them: it follows the engine's slot
// order, not the order of the objects in the file.
TEST_F(PlayerStartupTest, MainDataBuiltByTheDataToolPreloadsUpToItsFirstMissingManager)
{
    // The description leaves out the graphics settings (slot 6), the fourth manager preloaded.
    WriteFile("main.json", R"({"objects": [
        {"id": "player", "class": "PlayerSettings", "pathID": 1, "fields": {"targetIOSGraphics": 3}},
        {"id": "input", "class": "InputManager", "pathID": 2},
        {"id": "build", "class": "BuildSettings", "pathID": 3, "fields": {"m_Version": "4.6.2f1"}},
        {"id": "quality", "class": "QualitySettings", "pathID": 4}]})");
    // The bundle path holds no spaces, so it goes into the shell command without quotes.
    const std::string command =
        std::string(TAVIX_DATA_TOOL) + " build " + bundle + "/main.json " + bundle + "/Data/mainData";
    // Stops the test if the tool fails. Otherwise the child would quit over a missing "mainData"
    // and hide the real cause.
    ASSERT_EQ(std::system(command.c_str()), 0);
    // Status 0 is reached only if start-up succeeds, so the expected status 1 shows that the
    // missing manager ended the process.
    EXPECT_EXIT(
        {
            StartChild();
            HandOverSettingsStandIns();
            InitEngineNoGraphics(bundle.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(1),
        "^PlayerInitEngineNoGraphics settings: Could..... not preload global game manager #6   i=3\n"
        "   engine intialization failed\n$");
}
