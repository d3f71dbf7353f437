// Ping tests: the echo request's bytes, the ping of 127.0.0.1 or its refusal, a silent target, single release.
#include "network/PingTime.h"

#include "core/Thread.h"
#include "network/NetworkUtility.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

// Runs the worker on an engine thread as the network manager does, and waits for it to end.
void RunWorker(PingTime* ping) {
    ping->Retain();  // the worker's hold
    Thread worker;
    worker.Run(PingThreadMain, ping);
    worker.WaitForExit();
}

bool IcmpSocketAllowed() {
    for (int type : {SOCK_DGRAM, SOCK_RAW}) {
        const int descriptor = socket(AF_INET, type, IPPROTO_ICMP);
        if (descriptor >= 0) {
            close(descriptor);
            return true;
        }
    }
    return false;
}

PingSocket RefusedSocket() {
    errno = EACCES;
    return PingSocket{};
}

// A raw socket of an unassigned protocol: nothing on the host answers it, and the only packet that comes back is
// the request itself, which the worker must not take for a reply. Needs the raw-network capability.
constexpr int kUnassignedProtocol = 253;
PingSocket SilentSocket() {
    PingSocket result;
    result.descriptor = socket(AF_INET, SOCK_RAW, kUnassignedProtocol);
    result.rawIcmp = true;
    return result;
}

bool RawSocketsAllowed() {
    const int descriptor = socket(AF_INET, SOCK_RAW, kUnassignedProtocol);
    if (descriptor < 0) return false;
    close(descriptor);
    return true;
}

class PingTest : public ::testing::Test {
protected:
    void TearDown() override { SetPingSocketOpener(nullptr); }
};

}  // namespace

TEST_F(PingTest, EchoRequestBytesAndChecksum) {
    uint8_t request[64];
    BuildEchoRequest(request);
    // Type 8, code 0, checksum, identifier 0, sequence 0, then 56 letters "X". The checksum by hand: little-endian
    // words 0x0008 + 28 x 0x5858 = 0x9A9A8, folded 0xA9B1, complemented 0x564E, stored low byte first.
    std::vector<uint8_t> expected = {0x08, 0x00, 0x4E, 0x56, 0x00, 0x00, 0x00, 0x00};
    expected.insert(expected.end(), 56, 'X');
    EXPECT_EQ(std::vector<uint8_t>(request, request + 64), expected);
    // The finished packet sums to all ones.
    EXPECT_EQ(InternetChecksum(request, 64), 0);
}

TEST_F(PingTest, Outcomes) {
    struct PingCase {
        const char* name;
        PingSocketOpener opener;  // null: the system's ICMP socket
        const char* address;
        bool expectDone;
        bool expectTime;  // a time of 0 or more; otherwise -1
    };
    const bool allowed = IcmpSocketAllowed();
    const PingCase cases[] = {
        // Where neither ICMP socket is allowed, the socket error path: not done, -1.
        {"loopback", nullptr, "127.0.0.1", allowed, allowed},
        {"socket refused", RefusedSocket, "127.0.0.1", false, false},
        {"no address: ends before any socket", RefusedSocket, "", false, false},
    };
    for (const PingCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetPingSocketOpener(c.opener);
        PingTime* ping = new PingTime(c.address);
        RunWorker(ping);
        EXPECT_EQ(ping->GetIsDone(), c.expectDone);
        if (c.expectTime) EXPECT_GE(ping->GetTime(), 0);
        else EXPECT_EQ(ping->GetTime(), -1);
        EXPECT_EQ(ping->GetAddressText(), c.address);
        ping->Release();  // the creator's hold: the last one (ASan reports a double or missing release)
    }
}

TEST_F(PingTest, TargetThatNeverAnswersGivesDoneAndMinusOne) {
    if (!RawSocketsAllowed()) GTEST_SKIP() << "no raw sockets here: the silent target cannot be built";
    SetPingSocketOpener(SilentSocket);
    PingTime* ping = new PingTime("127.0.0.1");
    RunWorker(ping);
    EXPECT_TRUE(ping->GetIsDone());
    EXPECT_EQ(ping->GetTime(), -1);
    ping->Release();
}

TEST_F(PingTest, MainThreadReadsWhileTheWorkerRuns) {
    if (!RawSocketsAllowed()) GTEST_SKIP() << "no raw sockets here";
    SetPingSocketOpener(SilentSocket);
    PingTime* ping = new PingTime("127.0.0.1");
    ping->Retain();
    Thread worker;
    worker.Run(PingThreadMain, ping);
    // The owner polls as the network manager does each frame (tsan checks the locking).
    while (!ping->GetIsDone() && worker.IsRunning()) (void)ping->GetTime();
    worker.WaitForExit();
    EXPECT_TRUE(ping->GetIsDone());
    ping->Release();
}
