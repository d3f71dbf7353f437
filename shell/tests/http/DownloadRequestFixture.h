// DownloadRequestFixture: web requests against the local test server's files, with the run loop turned and the
// download step run between its turns as the player's frames do.
#pragma once

#include "core/WWW.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"
#include "network/download/DownloadStream.h"
#include "network/iPhoneWWW.h"
#include "network/tests/DownloadFixtures.h"
#include "shell/ShellHttp.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

inline std::string ErrorOf(WWW* request)
{
    const char* text = request->ErrorText();
    return text != nullptr ? text : "";
}

class DownloadRequestTest : public testing::Test
{
public:
    void SetUp() override
    {
        SetShellHttpCalls(MakeShellHttpCalls());
        InstallShellHttpMemory();
        ioskit::URLLoadingSettings settings;
        settings.idleTimeoutSeconds = 10.0;  // a hang fails the test instead of running it into its limit
        ioskit::SetURLLoadingSettings(settings);
        HttpTestServerOptions options;
        options.filesFolder = folder.Path();
        server = std::make_unique<HttpTestServer>(options);
    }

    void TearDown() override
    {
        for (WWW* request : requests)
            WWW::Release(request);
        requests.clear();
        EXPECT_TRUE(RunMainLoopUntil([] { return ioskit::RunningURLConnectionCount() == 0; }, 2.0));
        server.reset();
        ioskit::SetURLLoadingSettings({});
        SetShellHttpCalls({});
    }

    std::string Serve(const std::string& name, const downloadfixture::Bytes& bytes)
    {
        std::ofstream out(folder.Path() + "/" + name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return name;
    }

    iPhoneWWW* Start(const std::string& url, uint32_t crc = 0, bool cacheFlag = false)
    {
        WWW* request = WWW::StartRequest(url.c_str(), nullptr, -1, {}, cacheFlag, 3, crc);
        requests.push_back(request);
        return static_cast<iPhoneWWW*>(request);
    }

    // As the player's frames do: the run loop turns and the download step runs between them.
    bool RunUntilDone(WWW* request)
    {
        return RunMainLoopUntil(
            [request] {
                UpdateDownloadStreams();
                return WWW::IsDone(request);
            },
            20.0);
    }

    TemporaryFolder folder;
    std::unique_ptr<HttpTestServer> server;
    std::vector<WWW*> requests;
    LogCapture log;
};

