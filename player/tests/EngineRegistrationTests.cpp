// Tests of the player's one registration place: module calls set once, and what start-up reaches through them
// (repaired time settings, the built-in resource table and its shaders, the quality preference), each start in a
// child process.
#include "player/EngineRegistration.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/Log.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "kits/ios/Host.h"
#include "object/ClassRegistry.h"
#include "object/GameManagerLoading.h"
#include "player/LevelLoading.h"
#include "player/PlayerBridge.h"
#include "player/PlayerLoop.h"
#include "player/PlayerModuleCalls.h"
#include "player/PlayerPrefs.h"
#include "player/TimeManager.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "persistence/QualitySettings.h"
#include "render/ImmediateDrawing.h"
#include "render/RenderSettings.h"
#include "render/TextMesh.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "shaders/FastPropertyName.h"
#include "shaders/IntShader.h"
#include "shaders/Shader.h"
#include "shaders/ShaderRunTime.h"
#include "gfx/GraphicsCaps.h"
#include "object/Object.h"
#include "persistence/AsyncOperation.h"
#include "shaders/SlotTexture.h"
#include "shaders/TextureSlot.h"
#include "textures/BuiltinTextures.h"
#include "textures/Texture2D.h"
#include "tests/support/LogCapture.h"
#include "network/download/CachingManager.h"
#include "network/download/DownloadStream.h"
#include "network/tests/DownloadFixtures.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// Both counters sit at namespace scope so that the lambdas which raise them need no capture and
// can be set as module calls.
int gFirstCalls = 0;
int gSecondCalls = 0;

// Installed as the console print hook. The engine's log goes to standard error because that is the
// stream a death test matches its pattern against, so log lines and the test's own prints arrive
// there as one text. Returns what vfprintf returns: the number of characters written, or a
// negative value on failure.
int RegistrationConsoleToStderr(int32_t, const char* format, va_list args)
{
    return std::vfprintf(stderr, format, args);
}

// Whether the recording device builds programs that report themselves supported (shaders then run on it).
bool gRecordingProgramsRun = false;

// The creator that start-up calls for its graphics device. It reads gRecordingProgramsRun at the
// moment of the call, so a test that needs running shaders has to set the flag before
// StartPlayerInChild; setting it later changes nothing about a device already made. The caller
// receives a new device.
GfxDevice* RegistrationCreateRecordingDevice()
{
    // Starts from the recording device's default capabilities; the program support is replaced
    // when the flag is set, and the rest stays as it is.
    RecordingGfxCapabilities capabilities;
    if (gRecordingProgramsRun)
        capabilities.programs = RecordingGfxCapabilities::Programs::kSupported;
    return new RecordingGfxDevice(capabilities);
}

// A test lays out its data files first and then starts the player inside EXPECT_EXIT. In the
// threadsafe style the child runs the test body again from its beginning until it reaches its own
// EXPECT_EXIT, so the file building and copying in front of it happens in parent and child alike
// and must bear being repeated.
class EngineRegistrationTest : public testing::Test
{
protected:
    // Each child is a fresh process (start-up starts threads, which a forked copy of this threaded process must
    // not), so the folder is named after the test and the parent's process: a second child finds what the first
    // one saved.
    void SetUp() override
    {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The flag is filled on the command line of a death test's child and empty in the parent,
        // which tells the two apart before any path is chosen.
        const bool inChild = !GTEST_FLAG_GET(internal_run_death_test).empty();
        // Parent and child must arrive at the same path. With a parent of process ID 500 and a
        // child of 501, the parent takes getpid() and the child getppid(), and both names end in
        // "-500". Another run of the test binary has another process ID and so another folder.
        root = testing::TempDir() + "tavix-registration-" +
               testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
               std::to_string(inChild ? getppid() : getpid());
        bundle = root + "/Bundle";
        // Leftovers of an earlier process with the same ID go, but in the parent alone: a child
        // that cleared the folder would delete what a previous child of the same test had saved.
        if (!inChild)
            std::filesystem::remove_all(root);
        // Runs in the child too, where the folder already exists; create_directories accepts that.
        std::filesystem::create_directories(bundle + "/Data");
    }
    // Reached in the parent, since a child ends inside its EXPECT_EXIT statement. The folder
    // therefore outlives all children of one test and is removed once.
    void TearDown() override
    {
        // The module calls are shared by the whole process. Emptying them keeps what one test
        // registered from being reported as already set in the next one.
        SetPlayerModuleCalls(PlayerModuleCalls());
        std::filesystem::remove_all(root);
    }

    // Builds a data file from a JSON description with the data tool.
    void BuildDataFile(const std::string& description, const std::string& output)
    {
        // Each call writes the same file, so a description lives until the next BuildDataFile. The
        // tool has finished with it by then, because std::system waits for the command.
        const std::string json = root + "/description.json";
        // The stream is a temporary, destroyed at the end of this statement. That flushes and
        // closes the file before the tool opens it; a named stream would still hold the text in
        // its buffer when the command runs.
        std::ofstream(json) << description;
        // The output path is quoted because data files such as "tavix default resources" have
        // spaces in their names; unquoted, the shell would split the name into three arguments.
        const std::string command = std::string(TAVIX_DATA_TOOL) + " build " + json + " \"" + output + "\"";
        // A fatal assertion returns from this helper and not from the test that called it. The
        // command is added to the message so that the failing step can be repeated by hand.
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A mainData with the five settings managers and a time manager with the given stored fields.
    void BuildMainData(const std::string& timeFields, int32_t storedQuality = 2)
    {
        // timeFields is pasted between the braces of the time manager's fields, so it must be
        // empty or a comma-separated list of JSON members. An empty string gives "fields": {} and
        // leaves the manager its defaults; a storedQuality of 2 gives {"m_CurrentQuality": 2}.
        BuildDataFile(R"({"objects": [
            {"class": "PlayerSettings"}, {"class": "InputManager"},
            {"class": "BuildSettings", "fields": {"levels": ["Assets/Main.scene"]}},
            {"class": "GraphicsSettings"},
            {"class": "QualitySettings", "fields": {"m_CurrentQuality": )" + std::to_string(storedQuality) + R"(}},
            {"class": "TimeManager", "fields": {)" + timeFields + "}}]}",
                      bundle + "/Data/mainData");
    }

    // The player's start-up as its main runs it: the registration place, the bridge, graphics on a recording
    // device. Everything the child prints goes to standard error.
    void StartPlayerInChild()
    {
        // The home folder lies beside the bundle in the test's own folder, so preferences and
        // cached downloads written by a child end up there, and not in the home of whoever runs
        // the tests.
        ioskit::HostConfig host;
        host.bundlePath = bundle;
        host.homePath = root + "/Home";
        ioskit::ConfigureHost(host);
        // Registered before the engine starts, since start-up reaches other modules through these
        // calls.
        InstallPlayerModuleCalls();
        // Static, so that the array outlives this function whatever the engine keeps of it. The
        // count passed below must match its length.
        static const char* const arguments[] = {"tavix-player", "-batchmode"};
        InitEngineCommandLine(2, arguments);
        // Hooked ahead of the engine's start so that start-up's own messages are redirected as
        // well. The patterns of the tests allow for those lines, with a leading newline or with
        // "(.*\n)*".
        SetConsolePrintHook(&RegistrationConsoleToStderr);
        InitEngineNoGraphics(bundle.c_str());
        ShellCallbacks shell;
        // The shell's answer and the device creator both have to be in place before
        // StartEngineGraphics, which makes the device through them. Set afterwards, they would
        // come too late for the device this start uses.
        shell.selectedRenderingAPI = [] { return 2; };
        SetShellCallbacks(shell);
        SetGfxDeviceCreator(kGfxRendererGLES20, &RegistrationCreateRecordingDevice);
        StartEngineGraphics();
    }

    // The test's own folder; it holds the bundle, the host's home and the description file.
    std::string root;
    // The bundle folder under root; its Data folder takes the files the player loads.
    std::string bundle;
};
} // namespace

// This test needs no child, because it sets and calls module calls without starting the engine. It
// works on the calls of the test process itself, so it empties them before each of its two parts.
TEST_F(EngineRegistrationTest, AModuleCallIsSetOnceAndASecondSettingIsAnError)
{
    SetPlayerModuleCalls(PlayerModuleCalls());
    LogCapture capture;
    // The macro yields true when the call was still unset and false when it was taken. The first
    // setting stays in force: the call below raises gFirstCalls to 1 and leaves gSecondCalls at 0.
    EXPECT_TRUE(SET_PLAYER_MODULE_CALL(loadBuiltinResources, [] { ++gFirstCalls; }));
    EXPECT_FALSE(SET_PLAYER_MODULE_CALL(loadBuiltinResources, [] { ++gSecondCalls; }));
    GetPlayerModuleCalls().loadBuiltinResources();
    EXPECT_EQ(gFirstCalls, 1);
    EXPECT_EQ(gSecondCalls, 0);
    // One line in total, so the accepted first setting logged nothing and the refused one logged
    // once.
    EXPECT_EQ(capture.Lines().size(), 1u);
    EXPECT_EQ(capture.Count("Player module call loadBuiltinResources is already set; the second setting is ignored\n"), 1);

    // The player's whole registration, twice: every entry it sets is reported the second time.
    SetPlayerModuleCalls(PlayerModuleCalls());
    // Drops the message of the first part, which would otherwise be counted with those of the
    // registration below.
    capture.Clear();
    InstallPlayerModuleCalls();
    // The texts are compared with an empty list, instead of testing their number, so that a
    // failure prints the messages that came unexpectedly.
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
    InstallPlayerModuleCalls();
    // 30, the GUI's six: the input queue's clearing, the dispatcher's making, freeing, input, drawing and
    // mouse-used answer, and the GUI drawing's default font; the procedural textures' four: the frame's step,
    // the load count, the preload step and the level-load wait.
    EXPECT_EQ(capture.Count(" is already set; the second setting is ignored"), 41);
    // The total cannot tell which calls are registered: one dropped and another added would leave
    // it unchanged. Naming calls from the different modules ties the registration to them.
    EXPECT_TRUE(capture.Contains("Player module call waitForLevelProceduralTextures is already set"));
    EXPECT_TRUE(capture.Contains("Player module call clearInputEventQueue is already set"));
    EXPECT_TRUE(capture.Contains("Player module call processGUIInputEvents is already set"));
    EXPECT_TRUE(capture.Contains("Player module call runDownloadCompletions is already set"));
    EXPECT_TRUE(capture.Contains("Player module call runGameCenterCallback is already set"));
    EXPECT_TRUE(capture.Contains("Player module call dispatchScriptMessages is already set"));
    EXPECT_TRUE(capture.Contains("Player module call finishPhysicsLoading is already set"));
    EXPECT_TRUE(capture.Contains("Player module call updateNetworkManagers is already set"));
    EXPECT_TRUE(capture.Contains("Player module call mergeAdditiveLightmaps is already set"));
    EXPECT_TRUE(capture.Contains("Player module call blitToSystemBufferGLES is already set"));
    EXPECT_TRUE(capture.Contains("Player module call renderOnscreenCameras is already set"));
    EXPECT_TRUE(capture.Contains("Player module call updateRendererTransforms is already set"));
    EXPECT_TRUE(capture.Contains("Player module call dropUnusedGUILayouts is already set"));
    EXPECT_TRUE(capture.Contains("Player module call dropGUILayoutCache is already set"));
    EXPECT_TRUE(capture.Contains("Player module call loadLevelBlocking is already set"));
    EXPECT_TRUE(capture.Contains("Player module call prepareShaderSystem is already set"));
    EXPECT_TRUE(capture.Contains("Player module call releaseShaderQueuedState is already set"));
    EXPECT_TRUE(capture.Contains("Player module call resetQueuedShaders is already set"));
    EXPECT_TRUE(capture.Contains("Player module call uploadLoadedTextures is already set"));
    EXPECT_TRUE(capture.Contains("Player module call advanceRenderTexturePool is already set"));
    EXPECT_TRUE(capture.Contains("Player module call dropMaterialPropertyCaches is already set"));
    EXPECT_TRUE(capture.Contains("Player module call renderOnscreenCameras is already set"));
    EXPECT_TRUE(capture.Contains("Player module call afterGraphicsInitialized is already set"));
}

// The repair is seen through a whole start: the fields are written to mainData, the player loads
// it, and the child prints what the time manager then holds.
TEST_F(EngineRegistrationTest, StoredTimeSettingsAreRepairedByThePlayersGlobalManagerLoad)
{
    // Fields that a row leaves out show the defaults: step 0.02, maximum 0.333333, scale 1. A step
    // of 0 or -1 is raised to 0.0001, a maximum of -1 comes back as 0.02, the fixed step of that
    // row, and the scale is held between 0 and 100, so 1e30 gives 100 and -3 gives 0. The last row
    // lies within the limits and passes unchanged.
    const struct
    {
        const char* name;
        const char* fields;
        const char* expected;
    } cases[] = {
        {"zero fixed step", R"("Fixed Timestep": 0)", "fixed 0.0001 maximum 0.333333 scale 1\n"},
        {"negative fixed step", R"("Fixed Timestep": -1)", "fixed 0.0001 maximum 0.333333 scale 1\n"},
        {"negative maximum", R"("Maximum Allowed Timestep": -1)", "fixed 0.02 maximum 0.02 scale 1\n"},
        {"huge scale", R"("m_TimeScale": 1e30)", "fixed 0.02 maximum 0.333333 scale 100\n"},
        {"negative scale", R"("m_TimeScale": -3)", "fixed 0.02 maximum 0.333333 scale 0\n"},
        {"sound settings", R"("Fixed Timestep": 0.01, "m_TimeScale": 2)", "fixed 0.01 maximum 0.333333 scale 2\n"},
    };
    // One child per row. A child repeats the loop up to its own row and rebuilds mainData on the
    // way, so the file it starts from holds that row's fields.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        BuildMainData(c.fields);
        // The newline in front makes the printed line begin right after a line of start-up's log,
        // and "$" makes it the last thing on standard error. Any output during the exit would
        // therefore fail the row.
        EXPECT_EXIT(
            {
                StartPlayerInChild();
                const TimeManager* time = TimeManager::Instance();
                std::fprintf(stderr, "fixed %g maximum %g scale %g\n", time->GetFixedDeltaTime(),
                             time->GetMaximumTimestep(), time->GetTimeScale());
                std::exit(0);
            },
            testing::ExitedWithCode(0), std::string("\n") + c.expected + "$");
    }
}

// The registry's 71 entries are counted although the file built here holds a single asset, so the
// number comes from the built-in table and not from the file. Find needs class and name to match
// together, letter case included, and the object must lie in the file at the local ID the table
// gives for it, here 11998.
TEST_F(EngineRegistrationTest, ThePlayerFindsABuiltinResourceByClassAndName)
{
    BuildMainData("");
    // The built-in resource file, with one of the table's assets at its local ID.
    BuildDataFile(R"({"objects": [{"class": "MonoScript", "pathID": 11998,
                      "fields": {"m_Name": "DeveloperConsole", "m_ClassName": "DeveloperConsole"}}]})",
                  bundle + "/Data/tavix default resources");
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            const BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
            const int32_t monoScript = ClassRegistry::FindClassIDByName("MonoScript");
            Object* found = registry->Find(monoScript, "DeveloperConsole");
            std::fprintf(stderr, "entries %zu found %d\n", registry->GetEntries().size(),
                         found != nullptr && found->GetClassID() == monoScript ? 1 : 0);
            // Listed but of another class, and not listed at all: both null.
            std::fprintf(stderr, "other class %d unlisted %d\n",
                         registry->Find(ClassRegistry::FindClassIDByName("TextAsset"), "DeveloperConsole") ? 1 : 0,
                         registry->Find(monoScript, "developerconsole") ? 1 : 0);
            // Out without the exit handlers: the child never shuts the player down, so the leak scan at exit
            // would count the loaded resource once no register of this frame holds it any more.
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "entries 71 found 1\nother class 0 unlisted 0\n$");
}

TEST_F(EngineRegistrationTest, TheBuiltinDefaultFontServesATextMeshWithoutAFont)
{
    BuildMainData("");
    // The child copies the files a second time over those of the parent. Without
    // overwrite_existing, copy_file would throw on finding them there.
    for (const char* file : {"/tavix default resources", "/tavix default resources.resS"})
        std::filesystem::copy_file(std::string(TAVIX_BUILT_DATA_DIR) + file, bundle + "/Data" + file,
                                   std::filesystem::copy_options::overwrite_existing);
    // The text mesh is made and reset without being given a font, so whatever GetFont names is the
    // built-in default. A font that cannot be found leaves with code 3, which a failure report
    // shows apart from a wrong description of a font that was found. Asking for the glyph 'A'
    // proves that the face can be used and is not merely listed.
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            Object* made = Object::CreateFromClassID(ClassIDs::TextMesh, 0, kMemBaseObject, kCreateObjectDefault);
            made->Reset();
            auto* font = static_cast<Font*>(FindLoadedObject(static_cast<TextMesh*>(made)->GetFont()));
            if (font == nullptr)
                std::exit(3);
            // Its own file opened as its first family, under the regular style.
            const FontFaceMap& faces = font->GetFontFaceMap();
            std::fprintf(stderr, "library %d class %d dynamic %d size %d names %s faces %zu regular %d glyph %d\n",
                         GetFontEngineLibrary() != nullptr ? 1 : 0, font->GetClassID(), font->IsDynamic() ? 1 : 0,
                         font->GetFontSize(), font->GetFontNames().front().c_str(), faces.size(),
                         faces.count(FontFaceKey{"DejaVu Sans", 0}) == 1 ? 1 : 0,
                         font->FindFace(0, 'A') != nullptr ? 1 : 0);
            // The child ends mid-run, its built-in objects still loaded: leaving without the static destructors
            // keeps the leak checker from reading them as lost once the object table is gone.
            std::fflush(stderr);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "library 1 class 128 dynamic 1 size 16 names DejaVu Sans faces 1 regular 1 glyph 1\n$");
}

// Two children, one after the other, share the folder of this test. The first shows the stored
// level and saves a preference of 1; the second is a new process, so the value can reach it solely
// through what was written under the home folder.
TEST_F(EngineRegistrationTest, TheQualityLevelComesBackFromThePreferenceOnTheNextRun)
{
    // The stored level stays 2 for both runs. The 1 printed by the second can therefore not come
    // from mainData.
    BuildMainData("", 2);
    // First run: the stored level; the game's scripts choose "Fast" and the preferences are saved at quit.
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            std::fprintf(stderr, "quality %d\n", GetQualitySettings().GetCurrentIndex());
            UserDefaultsPrefs::SetInt("TavixGraphicsQuality", 1);
            UserDefaultsPrefs::Synchronize();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "quality 2\n$");
    // Second run: the preference wins over the stored level.
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            std::fprintf(stderr, "quality %d %s\n", GetQualitySettings().GetCurrentIndex(),
                         GetQualitySettings().GetCurrent().name.c_str());
            std::exit(0);
        },
        testing::ExitedWithCode(0), "quality 1 Fast\n$");
}

// The same questions are asked before the start, after it and after the cleanup. The property name
// is made while the run time is up and outlives it on purpose: once the names are gone, GetName
// must answer "<noninit>" and not the old text.
TEST_F(EngineRegistrationTest, TheShaderRunTimeRunsFromGraphicsStartUpToCleanup)
{
    BuildMainData("");
    EXPECT_EXIT(
        {
            std::fprintf(stderr, "before %d\n", Shadekiln::IsRunTimeInitialized() ? 1 : 0);
            StartPlayerInChild();
            const FastPropertyName color("_Color");
            std::fprintf(stderr, "started %d global %d default slot %d name %s\n",
                         Shadekiln::IsRunTimeInitialized() ? 1 : 0,
                         Shadekiln::GetGlobalProperties() != nullptr ? 1 : 0,
                         Shadekiln::GetDefaultTextureSlot(2) != nullptr ? 1 : 0, color.GetName());
            CleanupEngine();
            std::fprintf(stderr, "stopped %d global %d name %s\n", Shadekiln::IsRunTimeInitialized() ? 1 : 0,
                         Shadekiln::GetGlobalProperties() != nullptr ? 1 : 0, color.GetName());
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "before 0\n(.*\n)*started 1 global 1 default slot 1 name _Color\n(.*\n)*stopped 0 global 0 name <noninit>\n$");
}

TEST_F(EngineRegistrationTest, GraphicsStartUpFindsTheErrorShaderAndTheEngineCleanupFreesItsSharedForm)
{
    BuildMainData("");
    // The shader texts are placed in a folder beside description.json, matching the relative
    // "shaders/..." paths the description gives.
    std::filesystem::create_directories(root + "/shaders");
    for (const char* text : {"Internal-ErrorShader.shader", "Internal-Clear.shader"})
        std::filesystem::copy_file(std::string(TAVIX_BUILTIN_SHADER_DIR) + "/" + text, root + "/shaders/" + text,
                                   std::filesystem::copy_options::overwrite_existing);
    // The objects carry file names such as "Internal-ErrorShader", while the child prints
    // "Hidden/InternalErrorShader": a loaded shader answers with the name declared in its text.
    BuildDataFile(R"({"objects": [
        {"class": "Shader", "pathID": 17,
         "fields": {"m_Name": "Internal-ErrorShader", "m_Script": {"textFile": "shaders/Internal-ErrorShader.shader"}}},
        {"class": "Shader", "pathID": 68,
         "fields": {"m_Name": "Internal-Clear", "m_Script": {"textFile": "shaders/Internal-Clear.shader"}}}]})",
                  bundle + "/Data/tavix default resources");
    // The flag is raised inside the child, before the start that makes the device, so it never
    // changes in the test process. "shared 1" needs the error shader's parsed form to be the
    // default form and that form to exist; without the second check, two null pointers would pass
    // as shared. After the cleanup the default form has to be null.
    EXPECT_EXIT(
        {
            gRecordingProgramsRun = true;
            StartPlayerInChild();
            const Shader* error = Shader::GetErrorShader();
            const Shader* clear = Shader::GetClearShader();
            std::fprintf(stderr, "error %s shared %d clear %s passes %zu\n", error != nullptr ? error->GetName() : "none",
                         error != nullptr && error->GetIntShader() == Shader::GetDefaultParsedForm() &&
                                 Shader::GetDefaultParsedForm() != nullptr
                             ? 1
                             : 0,
                         clear != nullptr ? clear->GetName() : "none",
                         clear != nullptr ? clear->GetIntShader()->GetActiveSubShader().passes.size() : 0);
            std::fprintf(stderr, "frame resets shaders %d\n",
                         GetPlayerModuleCalls().resetQueuedShaders == &Shader::ResetQueuedShaders ? 1 : 0);
            CleanupEngine();
            std::fprintf(stderr, "after cleanup shared %d\n", Shader::GetDefaultParsedForm() != nullptr ? 1 : 0);
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "(.*\n)*error Hidden/InternalErrorShader shared 1 clear Hidden/InternalClear passes 8\n"
        "frame resets shaders 1\n(.*\n)*after cleanup shared 0\n$");
}

TEST_F(EngineRegistrationTest, PlayerFramesAgeTemporaryRenderTexturesLevelLoadsDropFreeOnesAndCleanupTheRest)
{
    BuildMainData("");
    // The single level listed in the build settings, "Assets/Main.scene", is the file level0, and
    // the child loads it under the name "Main". Its one object and that object's transform refer
    // to each other through their "@" names.
    BuildDataFile(R"({"objects": [
        {"id": "root", "class": "GameObject", "fields": {"m_Name": "Root", "m_Component": [{"component": "@rootT"}]}},
        {"id": "rootT", "class": "Transform", "fields": {"m_GameObject": "@root"}}]})",
                  bundle + "/Data/level0");
    // Two textures with equal descriptions are taken while none is free, so they are distinct. The
    // released one survives 15 frames and goes on the 16th; the one still taken survives both the
    // frames and the level load and goes at the cleanup. A third, released just before the load,
    // is gone when the load is done. The loop stops after 100 frames, so a load that hangs prints
    // "level 0" and does not block the test.
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            GetGraphicsCaps().hasRenderToTexture = true;
            for (bool& supported : GetGraphicsCaps().renderTextureFormatSupported)
                supported = true;
            const auto alive = [](InstanceID id) { return FindLoadedObject(id) != nullptr ? 1 : 0; };
            TempRenderTextureDesc desc;
            desc.width = desc.height = 64;
            TempRenderTexturePool& pool = GetTempRenderTexturePool();
            RenderTexture* taken = pool.Get(desc);
            RenderTexture* aged = pool.Get(desc);
            // Drawn into once: its surfaces and memory exist until it is destroyed.
            RenderTexture::SetActive(aged, 0, -1, kRTActiveKeepViewport);
            RenderTexture::SetActive(taken, 0, -1, kRTActiveKeepViewport);
            const InstanceID agedID = aged->GetInstanceID();
            const InstanceID takenID = taken->GetInstanceID();
            pool.Release(aged);
            for (int frame = 0; frame < 15; ++frame)
                PlayerLoop();
            std::fprintf(stderr, "after 15 frames free %d alive %d\n", pool.GetFreeCount(), alive(agedID));
            PlayerLoop();
            std::fprintf(stderr, "after 16 frames free %d alive %d taken alive %d\n", pool.GetFreeCount(),
                         alive(agedID), alive(takenID));

            RenderTexture* released = pool.Get(desc);
            const InstanceID releasedID = released->GetInstanceID();
            pool.Release(released);
            AsyncOperation* load = LoadLevelFromScript("Main", -1, false, false);
            for (int frame = 0; frame < 100 && load != nullptr && !load->IsDone(); ++frame)
                PlayerLoop();
            std::fprintf(stderr, "level %d free %d alive %d taken alive %d\n",
                         load != nullptr && load->IsDone() ? 1 : 0, pool.GetFreeCount(), alive(releasedID),
                         alive(takenID));
            if (load != nullptr)
                load->Release();

            CleanupEngine();
            std::fprintf(stderr, "cleaned up pool %d taken alive %d\n",
                         GetTempRenderTexturePoolIfExists() != nullptr ? 1 : 0, alive(takenID));
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "(.*\n)*after 15 frames free 1 alive 1\nafter 16 frames free 0 alive 0 taken alive 1\n"
        "(.*\n)*level 1 free 0 alive 0 taken alive 1\n(.*\n)*cleaned up pool 0 taken alive 0\n$");
}

TEST_F(EngineRegistrationTest, GraphicsStartUpMakesAndBindsTheBuiltinTextures)
{
    BuildMainData("");
    // GetDefaultTextureIdForDimension and GetDefaultTextureIDForDimension are two functions that
    // differ in one letter's case. The first must give the same non-zero ID as the second, which
    // shows that the hook between them is installed. Slot 0 is compared with the white texture
    // itself, while the bump slot and the cube default are only checked for a non-zero ID.
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            const Texture2D* white = GetBuiltinWhiteTexture();
            const Shadekiln::TextureSlot* whiteSlot = Shadekiln::GetBuiltinTextureSlot(0);
            const Shadekiln::TextureSlot* bumpSlot = Shadekiln::GetBuiltinTextureSlot(7);
            // A slot with nothing bound asks the shader layer's hook, which answers with the built-in default.
            const GpuTextureId fallback = GetDefaultTextureIdForDimension(2);
            std::fprintf(stderr, "white %d bound %d bump %d fallback %d cube %d\n", white != nullptr ? 1 : 0,
                         white != nullptr && whiteSlot->GetTextureID() == white->GetTextureID() ? 1 : 0,
                         bumpSlot->GetTextureID().value != 0 ? 1 : 0,
                         fallback.value != 0 && fallback == GetDefaultTextureIDForDimension(2) ? 1 : 0,
                         GetDefaultTextureIDForDimension(4).value != 0 ? 1 : 0);
            CleanupEngine();
            std::fprintf(stderr, "after cleanup %d\n", GetBuiltinWhiteTexture() != nullptr ? 1 : 0);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\nwhite 1 bound 1 bump 1 fallback 1 cube 1\n(.*\n)*after cleanup 0\n$");
}

namespace
{
// On the player's recording device, with plain clears turned off (as where a clear always takes the whole target):
// the clear of a partial viewport, and what it drew.
void PrintPartialViewportClear()
{
    // The cast holds in a child started by StartPlayerInChild, whose device comes from
    // RegistrationCreateRecordingDevice.
    auto& device = static_cast<RecordingGfxDevice&>(GetMainGfxDevice());
    GetGraphicsCaps().clearsWholeTargetOnly = false;
    // The target is twice as wide and high as the viewport set below, so the viewport covers a
    // quarter of it. Clearing the whole target would reach the other three quarters too.
    device.Capabilities().targetWidth = 64;
    device.Capabilities().targetHeight = 64;
    device.SetViewport(GfxRectInt{0, 0, 32, 32});
    // Forgets what start-up and the lines above recorded, so the counts below cover the one
    // ClearViewport call.
    device.ClearCalls();
    const float color[4] = {0.0f, 1.0f, 0.0f, 1.0f};
    ClearViewport(kGfxClearColor, color, 1.0f, 0);
    int quads = 0;
    int clears = 0;
    // rfind with position 0 looks at the start of the text alone, which makes it a prefix test.
    // The space in "Clear " keeps calls with longer names that begin the same way out of the
    // count.
    for (const std::string& call : device.Calls())
    {
        quads += call.rfind("ImmediateBegin", 0) == 0 ? 1 : 0;
        clears += call.rfind("Clear ", 0) == 0 ? 1 : 0;
    }
    // One quad and no plain clear is the expected outcome: the partial clear has been drawn.
    std::fprintf(stderr, "quads %d plain clears %d\n", quads, clears);
}
} // namespace

TEST_F(EngineRegistrationTest, ThePlayersQuadClearDrawsWithTheClearShaderOfTheBuiltResourceFile)
{
    BuildMainData("");
    std::filesystem::copy_file(std::string(TAVIX_BUILT_DATA_DIR) + "/tavix default resources",
                               bundle + "/Data/tavix default resources",
                               std::filesystem::copy_options::overwrite_existing);
    // The quad is drawn with a shader, so the device must report its programs as supported; the
    // flag is raised before the start for that reason.
    EXPECT_EXIT(
        {
            gRecordingProgramsRun = true;
            StartPlayerInChild();
            PrintPartialViewportClear();
            CleanupEngine();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\nquads 1 plain clears 0\n$");
}

// A spot light without a cookie of its own falls back to the render settings' built-in "Soft.psd", which the
// built resource file holds as a generated texture with its pixels in the resource file beside it.
TEST_F(EngineRegistrationTest, TheSpotCookieFallbackFindsTheSoftTextureOfTheBuiltResourceFile)
{
    BuildMainData("");
    for (const char* file : {"tavix default resources", "tavix default resources.resS"})
        std::filesystem::copy_file(std::string(TAVIX_BUILT_DATA_DIR) + "/" + file, bundle + "/Data/" + file,
                                   std::filesystem::copy_options::overwrite_existing);
    // mainData holds no render settings, so the child creates the manager from code and gets its
    // default cookie. A null cookie prints a line of its own, since its fields could not be read.
    // "same 1" checks that a second request returns the same texture object.
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            auto* settings = static_cast<RenderSettings*>(CreateGameManagerFromCode(ClassIDs::RenderSettings));
            Texture2D* cookie = settings->GetSpotCookie();
            if (cookie == nullptr)
                std::fprintf(stderr, "no cookie\n");
            else
                std::fprintf(stderr, "cookie %s %dx%d format %d mips %d wrap %d same %d\n", cookie->GetName(),
                             cookie->GetPixelWidth(), cookie->GetPixelHeight(), cookie->GetTextureFormat(),
                             cookie->HasMips() ? 1 : 0, cookie->GetSettings().m_WrapMode,
                             settings->GetSpotCookie() == cookie ? 1 : 0);
            CleanupEngine();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "\ncookie Soft 64x64 format 1 mips 1 wrap 1 same 1\n$");
}

// Follows one download from its bytes to the files on disk. The data is fed in a single piece
// marked as the last, and WaitForThread must come before the results are read, because the work is
// done on a thread.
TEST_F(EngineRegistrationTest, ACachedDownloadLandsInTheHomesLibraryCache)
{
    BuildMainData("");
    // The key is built from "level.dl" and version 2: the address's folders and its query take no
    // part in it. file_size is given an error code, so an absent file does not throw but yields
    // the largest value of its type, which cannot match 300000. Release balances the Retain made
    // right after the creation.
    EXPECT_EXIT(
        {
            StartPlayerInChild();
            const downloadfixture::Bytes file = downloadfixture::HandStored(downloadfixture::TwoEntries());
            DownloadStream* stream = DownloadStream::Create("http://cdn.example/packs/level.dl?v=1", 2,
                                                            downloadfixture::FilesCrc(downloadfixture::TwoEntries()));
            DownloadStream::Retain(stream);
            DownloadStream::FeedData(stream, file.data(), static_cast<int32_t>(file.size()), true);
            DownloadStream::WaitForThread(stream);
            // The key of "level.dl@2" under the host home's Library folder.
            const std::string entry = root + "/Home/Library/TavixCache/Shared/" + Cache::GetKey("level.dl", 2);
            std::error_code error;
            std::fprintf(stderr, "failed %d cached %d beta %ju\n", stream->Failed() ? 1 : 0,
                         stream->CacheName().empty() ? 0 : 1,
                         static_cast<uintmax_t>(std::filesystem::file_size(entry + "/dir/beta.bin", error)));
            DownloadStream::Release(stream);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "cached to .*/Home/Library/TavixCache/Shared/[0-9a-f]+\nfailed 0 cached 1 beta 300000\n$");
}
