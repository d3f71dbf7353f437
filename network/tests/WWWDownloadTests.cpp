// The web request's side of download files over the recording shell: when the header is decided, which bytes
// reach the stream, the stream's priority and the expected length its header gives.
#include "core/WWW.h"

#include "network/iPhoneWWW.h"
#include "network/tests/DownloadFixtures.h"
#include "network/tests/RecordingShellHttp.h"
#include "object/tests/GameObjectFixture.h"

using namespace downloadfixture;

class WWWDownloadTest : public GameObjectTest
{
public:
    void SetUp() override
    {
        GameObjectTest::SetUp();
        ForgetRecordedConnections();
        SetShellHttpCalls(RecordingCalls());
    }
    void TearDown() override
    {
        SetShellHttpCalls(ShellHttpCalls{});
        ForgetRecordedConnections();
        GameObjectTest::TearDown();
    }

    iPhoneWWW* Start(uint32_t crc = 0)
    {
        return static_cast<iPhoneWWW*>(WWW::StartRequest("http://host/d.dl", nullptr, -1, {}, false, 0, crc));
    }

    void Arrive(iPhoneWWW* request, const Bytes& file, size_t& at, size_t count)
    {
        RecordedConnection& connection = *gConnections.back();
        connection.data.insert(connection.data.end(), file.begin() + at, file.begin() + at + count);
        at += count;
        request->OnData(static_cast<int32_t>(connection.data.size()), 0);
    }
};

TEST_F(WWWDownloadTest, TheStreamAttachesWhenTheHeaderCompletesAndGetsEveryByteOnce)
{
    const Bytes file = HandCompressed(TwoEntries());
    const size_t headerSize = MakeHeader([] {
        HeaderFields fields;
        fields.signature = "TavixWeb";
        fields.levels = LevelsClosingEach(TwoEntries());
        fields.levelsNeeded = 2;
        return fields;
    }()).size();
    iPhoneWWW* request = Start(FilesCrc(TwoEntries()));
    request->OnResponse(200, 0, nullptr);
    size_t at = 0;
    Arrive(request, file, at, headerSize - 1);
    EXPECT_EQ(request->AttachedStream(), nullptr);  // one byte short: undecided
    EXPECT_EQ(request->ExpectedLength(), 0u);
    request->SetStreamPriority(0);
    Arrive(request, file, at, 1);
    DownloadStream* stream = request->AttachedStream();
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->ThreadPriority(), 0);  // the request's priority, applied at attachment
    request->SetStreamPriority(4);
    EXPECT_EQ(stream->ThreadPriority(), 4);
    // Without a Content-Length the header's complete size is the expected length, once the thread read it.
    Arrive(request, file, at, kDownloadBlockSize);
    ASSERT_TRUE(WaitFor([&] { return stream->HeaderParsed(); }));
    EXPECT_EQ(request->ExpectedLength(), file.size());
    while (at < file.size())
        Arrive(request, file, at, std::min<size_t>(5000, file.size() - at));
    EXPECT_FALSE(WWW::IsDone(request));  // the CRC waits for the final piece
    request->OnFinished();
    request->FinishStream();
    EXPECT_TRUE(WWW::IsDone(request));
    EXPECT_EQ(request->ErrorText(), nullptr);
    const DownloadResult result = CollectResult(stream);
    EXPECT_EQ(result.files.at("dir/beta.bin"), TwoEntries()[1].bytes);
    WWW::Release(request);
}

TEST_F(WWWDownloadTest, APlainBodyIsDecidedAtItsFirstBytesAndNeverAttaches)
{
    iPhoneWWW* request = Start();
    request->OnResponse(200, 0, nullptr);
    const Bytes plain = {'{', '"', 'a', '"', ':', '1', '}'};
    size_t at = 0;
    Arrive(request, plain, at, plain.size());
    request->OnFinished();
    EXPECT_EQ(request->AttachedStream(), nullptr);
    EXPECT_TRUE(WWW::IsDone(request));
    EXPECT_FALSE(request->UsesCache());
    WWW::Release(request);
}
