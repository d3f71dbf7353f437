// The content updater in the player loop against recorded connections: the version reply's three outcomes (the
// application update screen, nothing newer, a download), the document written beside the old one and renamed over
// it with its version stored with a point, the callback registered while the check waits, the run-once latch, the
// retry dialog for an empty, failed or unreadable download, a failed version call, and the check when the
// application returns to the foreground.
#include "tests/services/OnlineFixture.h"

#include "game/services/BackendRecords.h"
#include "game/services/BackendWebTransport.h"
#include "game/services/ConfigStore.h"
#include "game/services/ContentUpdater.h"
#include "game/services/PrefsStore.h"
#include "game/services/SceneLoader.h"
#include "tests/support/LogCapture.h"

#include "core/FileUtilities.h"
#include "kits/ravlex/FileStream.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace content_updater_test {
inline std::string g_documents;
inline std::string Documents() { return g_documents; }
inline std::vector<std::string> g_noBackup;
inline int32_t Generation() { return 0; }
} // namespace content_updater_test

namespace {

using game::ContentUpdater;
namespace names = game::names;

const char* const kApiBase = "http://127.0.0.1:9/api/";
const char* const kDownloadBase = "http://127.0.0.1:9/content/";
const std::string kDocument = "{\"items\":[{\"name\":\"sword\",\"level\":2}],\"label\":\"\xc3\xa9t\xc3\xa9\"}";

std::string VersionReply(int numberA, int numberB)
{
    return "{\"error\":false,\"data\":{\"number_a\":" + std::to_string(numberA) + ",\"number_b\":" +
           std::to_string(numberB) + "}}";
}

class ContentUpdaterTest : public OnlineTest
{
protected:
    void SetUp() override
    {
        OnlineTest::SetUp();
        content_updater_test::g_documents = testing::TempDir() + "content-updater-" + std::to_string(getpid());
        std::filesystem::remove_all(content_updater_test::g_documents);
        std::filesystem::create_directories(content_updater_test::g_documents);
        SetPlatformFolderSources(&content_updater_test::Documents, &content_updater_test::Documents);
        ravlex::SetFileRoots({content_updater_test::g_documents});
        content_updater_test::g_noBackup.clear();
        iPhoneDeviceServiceCalls device;
        device.getDeviceGeneration = &content_updater_test::Generation;
        device.setPathNoBackupAttribute = [](const char* path) { content_updater_test::g_noBackup.push_back(path); };
        SetIPhoneDeviceServiceCalls(device);
        services_test::g_prefs[names::kBackendBaseUrl] = kApiBase;
        services_test::g_prefs[names::kDownloadUrlBase] = kDownloadBase;
        StartedManager();
        updater = game::GameServices::Instance()->GetOrCreateManager<ContentUpdater>();
        RunFrame();  // its Start: the folder and the hourly call, which does nothing while armed
        ForgetRecordedConnections();
    }
    void TearDown() override
    {
        ravlex::SetFileRoots({});
        SetPlatformFolderSources(nullptr, nullptr);
        std::filesystem::remove_all(content_updater_test::g_documents);
        OnlineTest::TearDown();
    }

    static std::string DocumentPath(const char* fileName)
    {
        return content_updater_test::g_documents + names::kDownloadFilePrefix + fileName + names::kConfigFileSuffix;
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::vector<std::string> Scenes()
    {
        std::vector<std::string> scenes;
        auto* stack = game::GameServices::Instance()->GetSceneLoader()->loadedScenes;
        for (int32_t i = 0; i < stack->Count(); ++i)
            scenes.push_back(ravlex::StringToUtf8(stack->ToArray()->Elements()[i]));
        return scenes;
    }
    game::PrefsStore* Prefs() { return game::GameServices::Instance()->GetOrCreateManager<game::PrefsStore>(); }

    // The check sent and its version call answered with the reply.
    void CheckAnswered(const std::string& reply)
    {
        updater->CheckForUpdate();
        ASSERT_EQ(gConnections.size(), 1u);
        EXPECT_EQ(gConnections[0]->url, std::string(kApiBase) + names::kPathFetchC);
        Answer(*gConnections[0], reply);
        RunFrames(2);
    }

    ContentUpdater* updater = nullptr;
};

TEST_F(ContentUpdaterTest, StartMakesTheContentFolder)
{
    EXPECT_TRUE(std::filesystem::is_directory(content_updater_test::g_documents + names::kContentFolder));
    EXPECT_TRUE(gConnections.empty()) << "the hourly call checks only after a rearm";
}

TEST_F(ContentUpdaterTest, AnOlderApplicationOpensTheUpdateScreenAndDownloadsNothing)
{
    CheckAnswered(VersionReply(21, 99));  // 2.1 required, 2.0 stored
    EXPECT_EQ(Scenes(), std::vector<std::string>{names::kAppUpdateScreen});
    EXPECT_EQ(gConnections.size(), 1u) << "no download";
    EXPECT_TRUE(updater->idle);
    EXPECT_EQ(updater->versionInfo->numberB, 99);
}

TEST_F(ContentUpdaterTest, AnEqualContentVersionEndsTheCheck)
{
    CheckAnswered(VersionReply(20, 15));  // 2.0 and 1.5, as stored
    EXPECT_TRUE(Scenes().empty());
    EXPECT_EQ(gConnections.size(), 1u);
    EXPECT_TRUE(updater->idle);
}

TEST_F(ContentUpdaterTest, ANewerDocumentIsWrittenWhereTheConfigurationStoreReadsItAndItsVersionStored)
{
    int32_t finished = 0;
    updater->CheckForUpdate();
    EXPECT_FALSE(updater->idle);
    EXPECT_TRUE(updater->SetOnFinished(ContentUpdater::FinishedCallback::Bind([&finished] { ++finished; })));
    Answer(*gConnections[0], VersionReply(20, 16));
    RunFrames(2);
    EXPECT_TRUE(updater->idle) << "idle again while the download runs";
    EXPECT_EQ(Scenes(), std::vector<std::string>{names::kDownloadScreen});
    ASSERT_EQ(gConnections.size(), 2u);
    EXPECT_EQ(gConnections[1]->method, "GET");
    EXPECT_EQ(gConnections[1]->url, std::string(kDownloadBase) + names::kContentName);
    Answer(*gConnections[1], kDocument);
    RunFrames(3);
    const std::string path = DocumentPath(names::kContentFileName);
    EXPECT_EQ(Read(path), kDocument) << "UTF-8 without a byte-order mark";
    EXPECT_FALSE(std::filesystem::exists(path + names::kDownloadPartialSuffix));
    EXPECT_EQ(content_updater_test::g_noBackup, std::vector<std::string>{path});
    EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::kPrefContentVersion))), "1.6");
    EXPECT_EQ(ravlex::StringToUtf8(game::GameServices::Instance()->GetConfigStore()->GetText(T(names::kContentName))),
              kDocument);
    EXPECT_TRUE(Scenes().empty()) << "the download screen unloaded";
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(updater->onFinished, nullptr);
}

TEST_F(ContentUpdaterTest, SetOnFinishedWhileIdleAnswersFalseAndStoresNothing)
{
    EXPECT_FALSE(updater->SetOnFinished(ContentUpdater::FinishedCallback::Bind([] {})));
    EXPECT_EQ(updater->onFinished, nullptr);
}

TEST_F(ContentUpdaterTest, CheckOnceRunsACheckOnlyAfterRearm)
{
    updater->CheckOnce();
    EXPECT_TRUE(gConnections.empty());
    updater->Rearm();
    updater->CheckOnce();
    ASSERT_EQ(gConnections.size(), 1u);
    EXPECT_EQ(gConnections[0]->url, std::string(kApiBase) + names::kPathFetchC);
    Answer(*gConnections[0], VersionReply(20, 15));
    RunFrames(2);
    updater->CheckOnce();
    EXPECT_EQ(gConnections.size(), 1u) << "the latch is set again";
}

TEST_F(ContentUpdaterTest, AFailedVersionCallOnlyMakesTheUpdaterIdle)
{
    updater->CheckForUpdate();
    Fail(*gConnections[0], 500, "Internal Server Error");
    RunFrames(2);
    EXPECT_TRUE(updater->idle);
    EXPECT_TRUE(Scenes().empty());
    EXPECT_EQ(gConnections.size(), 1u);
    EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::kPrefContentVersion))), "1.5");
}

TEST_F(ContentUpdaterTest, AReplyWithoutVersionNumbersLeavesTheUpdaterIdle)
{
    LogCapture log;  // the conversion's error ends the reply's step
    updater->CheckForUpdate();
    Answer(*gConnections[0], "{\"error\":false,\"data\":null}");
    RunFrames(2);
    EXPECT_TRUE(updater->idle);
    EXPECT_TRUE(Scenes().empty());
    EXPECT_EQ(gConnections.size(), 1u);
    updater->CheckForUpdate();
    EXPECT_EQ(gConnections.size(), 2u) << "a later check runs";
}

struct BadDownloadCase {
    const char* name;
    std::function<void(RecordedConnection&)> outcome;
};

TEST_F(ContentUpdaterTest, ABadDownloadShowsTheRetryDialogAndKeepsTheOldDocument)
{
    const BadDownloadCase cases[] = {
        {"empty", [](RecordedConnection& c) { Answer(c, ""); }},
        {"failed", [](RecordedConnection& c) { Fail(c, 500, "Internal Server Error"); }},
        {"not the document's format", [](RecordedConnection& c) { Answer(c, "<html>Service unavailable</html>"); }},
    };
    const std::string old = DocumentPath(names::kContentFileName);
    std::ofstream(old) << "{\"old\":true}";
    for (const BadDownloadCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ForgetRecordedConnections();
        LogCapture log;
        CheckAnswered(VersionReply(20, 16));
        ASSERT_EQ(gConnections.size(), 2u);
        c.outcome(*gConnections[1]);
        RunFrames(3);
        EXPECT_EQ(Read(old), "{\"old\":true}");
        EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::kPrefContentVersion))), "1.5");
        EXPECT_TRUE(log.Contains(std::string(names::kLogDownloadFailed) + names::kContentFileName));
        EXPECT_TRUE(Scenes().empty());
        TavixEngine::GameObject* dialogObject = Find("PopupPrefab(Clone)");
        ASSERT_TRUE(TavixEngine::Alive(dialogObject));
        auto* dialog = static_cast<game::ConfirmDialog*>(
            dialogObject->GetComponent(ravlex::ClassGetTypeObject(ravlex::ClassOf<game::ConfirmDialog>())));
        EXPECT_EQ(TextOf(dialog->titleText), names::kDownloadFailedTitle);
        EXPECT_EQ(TextOf(dialog->messageText), names::kDownloadFailedText);
        EXPECT_TRUE(dialog->destroyOnClose);
        // Its button retries under the retry file's name.
        dialog->OnOk();
        ASSERT_EQ(gConnections.size(), 3u);
        EXPECT_EQ(gConnections[2]->url, std::string(kDownloadBase) + names::kContentName);
        Answer(*gConnections[2], kDocument);
        RunFrames(3);
        RunDelayedDestroys();
        EXPECT_EQ(Read(DocumentPath(names::kRetryFileName)), kDocument);
        EXPECT_EQ(ravlex::StringToUtf8(Prefs()->GetString(T(names::kPrefContentVersion))), "1.6");
        EXPECT_FALSE(TavixEngine::Alive(Find("PopupPrefab(Clone)"))) << "the dialog went on its press";
        Prefs()->SetValue(T(names::kPrefContentVersion), T("1.5"));
        std::filesystem::remove(DocumentPath(names::kRetryFileName));
    }
}

TEST_F(ContentUpdaterTest, TheApplicationBackFromTheBackgroundRunsACheck)
{
    auto* root = static_cast<game::ServicesRootBehaviour*>(
        game::GameServices::Instance()->GetRoot()->GetComponent(
            ravlex::ClassGetTypeObject(ravlex::ClassOf<game::ServicesRootBehaviour>())));
    root->OnApplicationPause(true);
    EXPECT_TRUE(gConnections.empty());
    root->OnApplicationPause(false);
    ASSERT_EQ(gConnections.size(), 1u);
    EXPECT_EQ(gConnections[0]->url, std::string(kApiBase) + names::kPathFetchC);
    root->OnApplicationPause(false);
    EXPECT_EQ(gConnections.size(), 1u) << "one check at a time";
}

} // namespace
