// Download files over real web requests: the local test server serves them whole or in 7-byte pieces, the
// request attaches its download stream, and the player's per-frame step publishes the levels.
#include "core/WWW.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"
#include "network/iPhoneWWW.h"
#include "network/download/DownloadFileWriter.h"
#include "network/tests/DownloadFixtures.h"
#include "shell/tests/http/DownloadRequestFixture.h"
#include "shell/ShellHttp.h"
#include "tests/support/HttpTestServer.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace downloadfixture;

TEST_F(DownloadRequestTest, ServedFilesGiveTheSameListWholeAndInSevenBytePieces)
{
    std::vector<DownloadPackFile> files;
    for (const Entry& entry : TwoEntries())
        files.push_back({entry.name, entry.bytes});
    Bytes packed;
    uint32_t crc = 0;
    std::string error;
    ASSERT_TRUE(WriteDownloadFile(files, DownloadPackOptions{true, -1}, packed, crc, error)) << error;
    ASSERT_TRUE(server->Running()) << server->Error();
    const std::string stored = Serve("stored.dl", packed);
    const std::string compressed = Serve("compressed.dl", HandCompressed(TwoEntries()));
    for (const std::string& name : {stored, compressed})
    {
        for (const std::string& route : {"/files/" + name, "/pieces/" + name + "?size=7"})
        {
            SCOPED_TRACE(route);
            iPhoneWWW* request = Start(server->Url(route), crc);
            ASSERT_TRUE(RunUntilDone(request));
            EXPECT_EQ(ErrorOf(request), "");
            DownloadStream* stream = request->AttachedStream();
            ASSERT_NE(stream, nullptr);
            request->FinishStream();
            const DownloadResult result = CollectResult(stream);
            EXPECT_EQ(result.levelsComplete, 2);
            ASSERT_EQ(result.names, (std::vector<std::string>{"alpha.txt", "dir/beta.bin"}));
            EXPECT_EQ(result.files.at("alpha.txt"), TwoEntries()[0].bytes);
            EXPECT_EQ(result.files.at("dir/beta.bin"), TwoEntries()[1].bytes);
            EXPECT_FALSE(request->UsesCache());
        }
    }
}

TEST_F(DownloadRequestTest, FailuresShowTheStreamsTextAndTheUrl)
{
    ASSERT_TRUE(server->Running()) << server->Error();
    int index = 0;
    for (const FailureCase& c : FailureCases())
    {
        SCOPED_TRACE(c.name);
        const std::string url = server->Url("/files/" + Serve("bad" + std::to_string(index++) + ".dl", c.file));
        iPhoneWWW* request = Start(url, c.crc);
        ASSERT_TRUE(RunUntilDone(request));
        ASSERT_NE(request->AttachedStream(), nullptr);
        EXPECT_EQ(ErrorOf(request), c.error + " URL: " + url);
    }
}

TEST_F(DownloadRequestTest, AConnectionClosedBeforeItsLengthFailsWithTheHostsDescription)
{
    ASSERT_TRUE(server->Running()) << server->Error();
    const Bytes file = HandStored(TwoEntries());
    const std::string name = Serve("cut.dl", file);
    iPhoneWWW* request = Start(server->Url("/pieces/" + name + "?size=4096&cut=150000"));
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(ErrorOf(request), *ioskit::MakeURLError(ioskit::kURLErrorNetworkConnectionLost).localizedDescription);
    DownloadStream* stream = request->AttachedStream();
    ASSERT_NE(stream, nullptr);
    // The final piece was fed: the stream ends on its length check.
    request->FinishStream();
    EXPECT_TRUE(stream->Failed());
    EXPECT_EQ(stream->ErrorText(), kDownloadBadFileLength);
}

TEST_F(DownloadRequestTest, WithoutACrcTheRequestIsDoneBeforeItsLastByte)
{
    ASSERT_TRUE(server->Running()) << server->Error();
    // One level of two needed; the server never sends the rest, so done can only come from the first level.
    const Bytes file = HandStored(TwoEntries(), 1);
    const std::string name = Serve("early.dl", file);
    iPhoneWWW* request =
        Start(server->Url("/pieces/" + name + "?size=4096&hold=1&cut=" + std::to_string(2 * kDownloadBlockSize)));
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_FALSE(request->TransferFinished());
    EXPECT_EQ(ErrorOf(request), "");
    EXPECT_EQ(request->AttachedStream()->LevelsComplete(), 1);
    EXPECT_LT(request->DataLength(), static_cast<int32_t>(file.size()));
    EXPECT_EQ(request->ExpectedLength(), file.size());
}

TEST_F(DownloadRequestTest, ACachedRequestGoesOnInMemoryUncached)
{
    ASSERT_TRUE(server->Running()) << server->Error();
    const std::string name = Serve("cached.dl", HandCompressed(TwoEntries()));
    iPhoneWWW* request = Start(server->Url("/files/" + name), FilesCrc(TwoEntries()), true);
    EXPECT_TRUE(request->UsesCache());  // no stream yet: the request's own flag
    ASSERT_TRUE(RunUntilDone(request));
    EXPECT_EQ(ErrorOf(request), "");
    request->FinishStream();
    EXPECT_FALSE(request->UsesCache());
    const DownloadResult result = CollectResult(request->AttachedStream());
    EXPECT_EQ(result.names, (std::vector<std::string>{"alpha.txt", "dir/beta.bin"}));
    EXPECT_EQ(result.files.at("dir/beta.bin"), TwoEntries()[1].bytes);
}
