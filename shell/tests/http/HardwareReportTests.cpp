// The one-time hardware report: its gate, the form text it posts, the endpoint rule and the request it holds,
// posted over the shell's connection to the python test server on 127.0.0.1.
#include "network/HardwareReport.h"

#include "core/CommandLine.h"
#include "core/PlatformTime.h"
#include "core/PlayerPrefSwitch.h"
#include "core/WWW.h"
#include "gfx/GraphicsCaps.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"
#include "network/iPhoneWWW.h"
#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "object/Object.h"
#include "persistence/BuildSettings.h"
#include "persistence/PlayerSettings.h"
#include "persistence/SerializeClasses.h"
#include "shell/ShellHttp.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <openssl/evp.h>

#include <fstream>
#include <map>
#include <optional>
#include <sstream>

namespace
{
std::map<std::string, std::string> gPrefs;
int32_t gLiveRequestsAtStore = -1;   // the requests alive when a preference was last stored

// The device the tests report from: every text distinct, with blanks, slashes and a byte above 126.
std::string FactOS() { return "iPhone OS 9.3"; }
std::string FactCPU() { return "arm64"; }
std::string FactNoCPU() { return ""; }
int32_t FactRAM() { return 987; }
std::string FactUUID() { return "A1B2C3D4-0000-4E5F-8899-AABBCCDDEEFF"; }
std::string FactModel() { return "iPhone7,2"; }
void FactScreen(uint32_t& width, uint32_t& height) { width = 1334; height = 750; }

constexpr const char* kTestSalt = "QuietRiverStonesUnderMoonlit-";

std::string TestMD5(const std::string& text)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr);
    std::ostringstream hex;
    for (unsigned int i = 0; i < length; ++i)
        hex << "0123456789abcdef"[digest[i] >> 4] << "0123456789abcdef"[digest[i] & 15];
    return hex.str();
}

std::string FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// The test device, with the processor text given.
void InstallFacts(std::string (*processor)())
{
    HardwareReportDeviceFacts facts;
    facts.operatingSystem = &FactOS;
    facts.processorType = processor;
    facts.physicalMemoryMB = &FactRAM;
    facts.deviceIdentifier = &FactUUID;
    facts.deviceModel = &FactModel;
    facts.screenSize = &FactScreen;
    SetHardwareReportDeviceFacts(facts);
}

const char* const kInteractiveArgs[] = {"tavix-player"};
const char* const kBatchArgs[] = {"tavix-player", "-batchmode"};
const char* const kAutomatedArgs[] = {"tavix-player", "-automated"};
} // namespace

class HardwareReportTest : public testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectSystem();
        HandOverSerializeClassCallbacks();
        RegisterAllClassCallbacks();
        InitializeClasses();
        InitializeClassesAfterStartup();
        GetManagerContext().InitializeClassIDs();
        player = MakeManager<PlayerSettings>(ClassIDs::PlayerSettings, kPlayerSettingsSlot);
        player->iPhoneBundleIdentifier = "com.Tavix Games/Run&Jump";

        gPrefs.clear();
        SetPlayerPrefStringStore({[](const std::string& key, const std::string& defaultValue) {
                                      auto it = gPrefs.find(key);
                                      return it == gPrefs.end() ? defaultValue : it->second;
                                  },
                                  [](const std::string& key, const std::string& text) {
                                      gLiveRequestsAtStore = iPhoneWWW::LiveRequestCount();
                                      gPrefs[key] = text;
                                      return true;
                                  }});
        SetCommandLine(1, kInteractiveArgs);

        InstallFacts(&FactCPU);

        savedCaps = GetGraphicsCaps();
        GraphicsCaps& caps = GetGraphicsCaps();
        caps.rendererName = "Mesa/llvmpipe (LLVM 15)";
        caps.vendorName = "Mesa & Co";
        caps.versionString = "OpenGL ES 3.0 Mesa 22.3.6";
        caps.driverVersion = "Mesa 22.3.6";
        caps.videoMemoryMB = 255.75f;
        caps.hasDepthTexture = false;
        caps.hasShadowSamplers = false;

        SetShellHttpCalls(MakeShellHttpCalls());
        InstallShellHttpMemory();
        ioskit::URLLoadingSettings settings;
        settings.idleTimeoutSeconds = 10.0;
        ioskit::SetURLLoadingSettings(settings);
    }

    void TearDown() override
    {
        ReleaseHardwareReport();
        EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 5.0));
        ioskit::SetURLLoadingSettings({});
        SetShellHttpCalls({});
        SetStatsEndpointSetting({});
        SetHardwareReportDeviceFacts({});
        SetPlayerPrefStringStore({});
        SetCommandLine(1, kInteractiveArgs);
        GetGraphicsCaps() = savedCaps;
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            DeleteObjectNow(*it);
        created.clear();
        CleanupClasses();
        CleanupObjectSystem();
    }

    template <class T>
    T* MakeManager(int32_t classID, int32_t slot)
    {
        Object* object = Object::CreateFromClassID(classID, 0, kMemManager, kCreateObjectDefault);
        created.push_back(object);
        GetManagerContext().SetManager(slot, object);
        return static_cast<T*>(object);
    }

    void UseEndpoint(const std::string& endpoint)
    {
        StatsEndpointSetting setting;
        setting.endpoint = endpoint;
        setting.salt = kTestSalt;
        SetStatsEndpointSetting(setting);
    }

    // The form text from the field table, the facts above and the capabilities, escaped where the table says.
    std::string ExpectedForm(const std::string& build, const std::string& cpu = "arm64")
    {
        const GraphicsCaps& caps = GetGraphicsCaps();
        // The version text loses " Mesa 22.3.6" (the driver text found at position 14, and the blank before it).
        const std::string version = caps.versionString == "OpenGL ES 3.0 Mesa 22.3.6" ? "OpenGL ES 3.0"
                                                                                        : caps.versionString;
        const std::string hash =
            TestMD5(std::string(kTestSalt) + FactUUID() + FactOS() + cpu + caps.rendererName + caps.vendorName +
                    version);
        return "os=iPhone+OS+9.3&cpu=" + cpu + "&gfxname=Mesa%2fllvmpipe+(LLVM+15)&gfxvendor=Mesa+%26+Co" +
               "&gfxversion=" + EscapeFormValue(version) + "&gfxdriver=Mesa+22.3.6&cpucount=" +
               std::to_string(QueryCpuCount()) + "&ram=987&vram=255&screen=1334+x+750&platform=8" +
               "&flags=-1073739584&hash=" + hash + "&appId=com.Tavix+Games%2fRun%26Jump" +
               "&uuid=A1B2C3D4-0000-4E5F-8899-AABBCCDDEEFF&model=iPhone7,2&tavix=1.0.0f1&build=" + build;
    }

    PlayerSettings* player = nullptr;
    std::vector<Object*> created;
    GraphicsCaps savedCaps;
    LogCapture log;
};

TEST_F(HardwareReportTest, GateDecidesWhetherTheReportIsSentAndStoredFirst)
{
    const struct
    {
        const char* name;
        int argc;
        const char* const* argv;
        bool enabled;
        std::optional<std::string> statsDone;
        const char* endpoint;   // null: the local server's report path
        bool sent;
    } cases[] = {
        {"interactive, due", 1, kInteractiveArgs, true, std::nullopt, nullptr, true},
        {"StatsDone no", 1, kInteractiveArgs, true, "no", nullptr, true},
        {"StatsDone other text", 1, kInteractiveArgs, true, "YES", nullptr, true},
        {"StatsDone yes", 1, kInteractiveArgs, true, "yes", nullptr, false},
        {"batchmode", 2, kBatchArgs, true, std::nullopt, nullptr, false},
        {"automated", 2, kAutomatedArgs, true, "no", nullptr, false},
        {"setting off", 1, kInteractiveArgs, false, std::nullopt, nullptr, false},
        {"endpoint empty", 1, kInteractiveArgs, true, "no", "", false},
    };
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        gPrefs.clear();
        if (c.statsDone)
            gPrefs["StatsDone"] = *c.statsDone;
        SetCommandLine(c.argc, c.argv);
        player->enableHWStatistics = c.enabled;
        UseEndpoint(c.endpoint != nullptr ? c.endpoint : server.Url("/HWStats.cgi"));
        const auto before = gPrefs;
        const int32_t requestsBefore = iPhoneWWW::LiveRequestCount();

        SendHardwareReport();

        EXPECT_EQ(HasHardwareReportRequest(), c.sent);
        if (c.sent)
        {
            EXPECT_EQ(gPrefs["StatsDone"], "yes");
            // Stored before the request started: it did not exist yet when "yes" went into the store.
            EXPECT_EQ(gLiveRequestsAtStore, requestsBefore);
            EXPECT_EQ(iPhoneWWW::LiveRequestCount(), requestsBefore + 1);
        }
        else
        {
            EXPECT_EQ(gPrefs, before);
            EXPECT_EQ(iPhoneWWW::LiveRequestCount(), requestsBefore);
        }
        ReleaseHardwareReport();
        EXPECT_FALSE(HasHardwareReportRequest());
    }
    EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 5.0));
}

TEST_F(HardwareReportTest, PostsTheFormOnceToTheLocalServer)
{
    TemporaryFolder folder;
    HttpTestServerOptions options;
    options.filesFolder = folder.Path();
    for (const bool withBuildSettings : {false, true})
    {
        SCOPED_TRACE(withBuildSettings ? "with build settings" : "without build settings");
        HttpTestServer server(options);
        ASSERT_TRUE(server.Running()) << server.Error();
        std::remove((folder.Path() + "/HWStats.log").c_str());
        std::string build = "0.0.0";
        if (withBuildSettings)
        {
            BuildSettings* settings = MakeManager<BuildSettings>(ClassIDs::BuildSettings, kBuildSettingsSlot);
            settings->m_Version = "2.7.1b";
            build = "2.7.1b";
        }
        gPrefs.clear();
        UseEndpoint(server.Url("/HWStats.cgi"));

        SendHardwareReport();
        ASSERT_TRUE(HasHardwareReportRequest());
        // A second call in the same run finds the report done.
        SendHardwareReport();
        ASSERT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 10.0));

        std::ifstream file(folder.Path() + "/HWStats.log");
        std::vector<nlohmann::json> posts;
        for (std::string line; std::getline(file, line);)
            posts.push_back(nlohmann::json::parse(line));
        ASSERT_EQ(posts.size(), 1u);
        const nlohmann::json& post = posts[0];
        EXPECT_EQ(post["requestLine"], "POST /HWStats.cgi HTTP/1.1");
        std::map<std::string, std::string> headers;
        for (const auto& header : post["headers"])
            headers[header[0]] = header[1];
        EXPECT_EQ(headers["Content-Type"], "application/x-www-form-urlencoded");
        EXPECT_EQ(headers["X-Tavix-Version"], "1.0.0f1");
        EXPECT_EQ(FromHex(post["bodyHex"]), ExpectedForm(build));
        // The form, which holds the device identifier, never reaches the log.
        EXPECT_FALSE(log.Contains(FactUUID()));
        EXPECT_EQ(gPrefs["StatsDone"], "yes");
        // Held past its end until teardown releases it.
        const int32_t live = iPhoneWWW::LiveRequestCount();
        EXPECT_TRUE(HasHardwareReportRequest());
        ReleaseHardwareReport();
        EXPECT_EQ(iPhoneWWW::LiveRequestCount(), live - 1);
        if (withBuildSettings)
        {
            GetManagerContext().SetManager(kBuildSettingsSlot, nullptr);
        }
    }
}

TEST_F(HardwareReportTest, FormFieldsFollowTheDevice)
{
    StatsEndpointSetting setting;
    setting.salt = kTestSalt;
    SetStatsEndpointSetting(setting);
    // No processor name: "UNKNOWN", in the field and in the hash.
    InstallFacts(&FactNoCPU);
    EXPECT_EQ(BuildHardwareReportForm(), ExpectedForm("0.0.0", "UNKNOWN"));

    // The flag word follows the two device abilities.
    const struct
    {
        bool depth, shadows;
        const char* flags;
    } flagCases[] = {{false, false, "&flags=-1073739584&"},
                     {true, false, "&flags=-1056962368&"},   // 0xC10008C0
                     {false, true, "&flags=-1040185152&"},   // 0xC20008C0
                     {true, true, "&flags=-1023407936&"}};
    for (const auto& c : flagCases)
    {
        GetGraphicsCaps().hasDepthTexture = c.depth;
        GetGraphicsCaps().hasShadowSamplers = c.shadows;
        EXPECT_NE(BuildHardwareReportForm().find(c.flags), std::string::npos) << c.flags;
    }
    // The Metal device: version and driver the same text, both stay whole.
    GetGraphicsCaps().versionString = "Metal";
    GetGraphicsCaps().driverVersion = "Metal";
    EXPECT_NE(BuildHardwareReportForm().find("&gfxversion=Metal&gfxdriver=Metal&"), std::string::npos);
}

TEST_F(HardwareReportTest, RefusedAndFailedReportsStayDone)
{
    // A refused status and an unreachable host: the request ends in its own error, nothing is logged.
    HttpTestServer server;
    ASSERT_TRUE(server.Running()) << server.Error();
    const std::string endpoints[] = {server.Url("/status/500"),
                                     "http://127.0.0.1:" + std::to_string(UnusedLocalPort()) + "/HWStats.cgi"};
    for (const std::string& endpoint : endpoints)
    {
        SCOPED_TRACE(endpoint);
        gPrefs.clear();
        log.Clear();
        UseEndpoint(endpoint);
        SendHardwareReport();
        ASSERT_TRUE(HasHardwareReportRequest());
        EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 10.0));
        EXPECT_EQ(gPrefs["StatsDone"], "yes");
        EXPECT_TRUE(log.Texts().empty()) << log.All();
        ReleaseHardwareReport();
    }
}

TEST_F(HardwareReportTest, EndpointMustBeSecureOrLoopback)
{
    const struct
    {
        const char* url;
        bool allowed;
        const char* host;
    } cases[] = {
        {"https://stats.example.org/HWStats.cgi", true, "stats.example.org"},
        {"HTTPS://Stats.Example.org:8443/HWStats.cgi", true, "stats.example.org"},
        {"http://127.0.0.1:8080/HWStats.cgi", true, "127.0.0.1"},
        {"http://127.9.3.1/HWStats.cgi", true, "127.9.3.1"},
        {"http://localhost/HWStats.cgi", true, "localhost"},
        {"http://[::1]:99/HWStats.cgi", true, "::1"},
        {"http://stats.example.org/HWStats.cgi", false, "stats.example.org"},
        {"http://user@127.0.0.1.evil.net/HWStats.cgi", false, "127.0.0.1.evil.net"},
        {"http://128.0.0.1/HWStats.cgi", false, "128.0.0.1"},
        {"ftp://127.0.0.1/HWStats.cgi", false, "127.0.0.1"},
        {"no scheme at all", false, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.url);
        std::string host;
        EXPECT_EQ(IsAllowedStatsEndpoint(c.url, host), c.allowed);
        EXPECT_EQ(host, c.host);
    }

    // A refused endpoint: one line naming its host, nothing sent, the report still due.
    UseEndpoint("http://stats.example.org/HWStats.cgi");
    SendHardwareReport();
    EXPECT_FALSE(HasHardwareReportRequest());
    EXPECT_EQ(gPrefs.count("StatsDone"), 0u);
    ASSERT_EQ(log.Texts().size(), 1u) << log.All();
    EXPECT_EQ(log.Count("'stats.example.org'"), 1);
}

TEST(HardwareReportFormTest, EscapeFormValue)
{
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {" ", "+"},
        {"@&;:<>=?", "%40%26%3b%3a%3c%3e%3d%3f"},
        {"\"'/\\!#%+", "%22%27%2f%5c%21%23%25%2b"},
        {std::string("\x01\x1f", 2), "%01%1f"},
        {std::string("\0", 1), "%00"},
        {"\x7f\x80\xff", "%7f%80%ff"},
        {"AZaz09-_.~()*,$[]^`{|}", "AZaz09-_.~()*,$[]^`{|}"},
        {"a b/c", "a+b%2fc"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.out);
        EXPECT_EQ(EscapeFormValue(c.in), c.out);
    }
}

TEST(HardwareReportFormTest, VersionTextLosesTheDriverText)
{
    const struct
    {
        const char* version;
        const char* driver;
        const char* edited;
    } cases[] = {
        {"OpenGL ES 2.0 IMGSGX543-124.1", "IMGSGX543-124.1", "OpenGL ES 2.0"},
        {"OpenGL ES 3.0 Mesa 22.3.6 (extra)", "Mesa 22.3.6", "OpenGL ES 3.0 (extra)"},
        {"Metal", "Metal", "Metal"},                // position 0
        {"XMesa 1", "Mesa 1", "XMesa 1"},           // position 1
        {"OpenGL ES 2.0", "n/a", "OpenGL ES 2.0"},  // not in the text
        {"OpenGL ES 2.0", "", "OpenGL ES 2.0"},
        // Only the first occurrence goes.
        {"ab x ab x", "x", "ab ab x"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        EXPECT_EQ(EditGraphicsVersionText(c.version, c.driver), c.edited);
    }
}

TEST(HardwareReportFormTest, MD5OfKnownTexts)
{
    // RFC 1321's test suite.
    EXPECT_EQ(MD5Hex(""), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(MD5Hex("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(MD5Hex("message digest"), "f96b697d7cb7938d525a2f31aaf161d0");
}
