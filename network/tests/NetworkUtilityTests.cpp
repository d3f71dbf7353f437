// Network utility tests: local addresses over injected and real interface lists, resolving, the checksum.
#include "network/NetworkUtility.h"

#include "kits/net/SystemAddress.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An interface list built in memory, linked in the order entries were added.
class FakeInterfaces {
public:
    void Add(const char* name, const char* ipv4, bool up = true) {
        Entry& entry = entries.emplace_back();
        entry.name = name;
        entry.address.sin_family = AF_INET;
        inet_pton(AF_INET, ipv4, &entry.address.sin_addr);
        entry.flags = up ? static_cast<unsigned>(IFF_UP) : 0u;
    }
    void AddWithoutAddress(const char* name) {
        Entry& entry = entries.emplace_back();
        entry.name = name;
        entry.hasAddress = false;
        entry.flags = static_cast<unsigned>(IFF_UP);
    }
    void AddIPv6(const char* name) {
        Entry& entry = entries.emplace_back();
        entry.name = name;
        entry.ipv6 = true;
        entry.flags = static_cast<unsigned>(IFF_UP);
    }
    const ifaddrs* List() {
        nodes.assign(entries.size(), ifaddrs{});
        for (size_t i = 0; i < entries.size(); ++i) {
            Entry& entry = entries[i];
            nodes[i].ifa_name = const_cast<char*>(entry.name.c_str());
            nodes[i].ifa_flags = entry.flags;
            if (entry.ipv6) {
                entry.address6.sin6_family = AF_INET6;
                nodes[i].ifa_addr = reinterpret_cast<sockaddr*>(&entry.address6);
            } else if (entry.hasAddress) {
                nodes[i].ifa_addr = reinterpret_cast<sockaddr*>(&entry.address);
            }
            nodes[i].ifa_next = i + 1 < entries.size() ? &nodes[i + 1] : nullptr;
        }
        return nodes.empty() ? nullptr : nodes.data();
    }

private:
    struct Entry {
        std::string name;
        sockaddr_in address{};
        sockaddr_in6 address6{};
        unsigned flags = 0;
        bool hasAddress = true;
        bool ipv6 = false;
    };
    std::vector<Entry> entries;
    std::vector<ifaddrs> nodes;
};

const char* SystemToText(int family, const void* address, char* text, uint32_t textBytes) {
    return inet_ntop(family, address, text, textBytes);
}

// Fails for 10.0.0.3 only.
const char* FailingOnThird(int family, const void* address, char* text, uint32_t textBytes) {
    in_addr third{};
    inet_pton(AF_INET, "10.0.0.3", &third);
    if (std::memcmp(address, &third, sizeof third) == 0) return nullptr;
    return inet_ntop(family, address, text, textBytes);
}

std::vector<std::string> Slots(const char (&buffer)[kLocalIPAddressBufferBytes], int count) {
    std::vector<std::string> texts;
    for (int i = 0; i < count; ++i) texts.emplace_back(buffer + i * kLocalIPAddressSlotBytes);
    return texts;
}

std::vector<std::string> Range(int first, int last, int skip = 0) {
    std::vector<std::string> texts;
    for (int i = first; i <= last; ++i)
        if (i != skip) texts.push_back("10.0.0." + std::to_string(i));
    return texts;
}

}  // namespace

TEST(GetLocalIPAddresses, InjectedLists) {
    FakeInterfaces interfaces;
    interfaces.Add("lo", "127.0.0.1");
    interfaces.AddWithoutAddress("tun0");
    interfaces.Add("down0", "192.168.9.9", false);
    interfaces.AddIPv6("eth6");
    for (int i = 1; i <= 11; ++i) interfaces.Add(("eth" + std::to_string(i)).c_str(), ("10.0.0." + std::to_string(i)).c_str());

    struct ListCase {
        const char* name;
        AddressToTextFunction toText;
        std::vector<std::string> expected;
        const char* consoleLine;
    };
    const ListCase cases[] = {
        {"loopback and eleven others give ten", SystemToText, Range(1, 10), nullptr},
        {"a failed conversion skips its entry", FailingOnThird, Range(1, 11, 3), "eth3: inet_ntop failed!\n"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture capture;
        char buffer[kLocalIPAddressBufferBytes];
        std::memset(buffer, 0x55, sizeof buffer);  // the walk zeroes it first
        const int count = CollectLocalIPAddresses(interfaces.List(), buffer, c.toText);
        ASSERT_EQ(count, 10);
        EXPECT_EQ(Slots(buffer, count), c.expected);
        if (c.consoleLine) {
            EXPECT_EQ(capture.Count(c.consoleLine), 1);
        }
        // Every slot is zero past its text.
        for (int slot = 0; slot < count; ++slot) {
            const char* text = buffer + slot * kLocalIPAddressSlotBytes;
            for (size_t i = std::strlen(text); i < kLocalIPAddressSlotBytes; ++i) ASSERT_EQ(text[i], 0);
        }
    }

    char buffer[kLocalIPAddressBufferBytes];
    EXPECT_EQ(CollectLocalIPAddresses(nullptr, buffer, SystemToText), 0);
    FakeInterfaces onlyLoopback;
    onlyLoopback.Add("lo", "127.0.0.1");
    EXPECT_EQ(CollectLocalIPAddresses(onlyLoopback.List(), buffer, SystemToText), 0);
    EXPECT_EQ(buffer[0], 0);  // the loopback's text did not stay
}

TEST(GetLocalIPAddresses, ThisMachinesList) {
    char buffer[kLocalIPAddressBufferBytes];
    const int count = GetLocalIPAddresses(buffer);
    ASSERT_GE(count, 0);
    ASSERT_LE(count, kMaxLocalIPAddresses);
    for (const std::string& text : Slots(buffer, count)) {
        in_addr parsed{};
        EXPECT_EQ(inet_pton(AF_INET, text.c_str(), &parsed), 1) << text;
        EXPECT_NE(text, "127.0.0.1");
    }
    for (int i = count * kLocalIPAddressSlotBytes; i < kLocalIPAddressBufferBytes; ++i) ASSERT_EQ(buffer[i], 0);
}

TEST(ResolveAddressIfUnset, LeavesSetAddressesAloneAndResolvesUnsetOnes) {
    const char* kError = "Cannot resolve master server address, you must be connected to the internet before using "
                         "it or set the address to something accessible to you.";
    tavix::net::SystemAddress set(0, 23466);
    ASSERT_TRUE(set.SetBinaryAddress("10.1.2.3"));
    ResolveAddressIfUnset(set, "localhost", kError);  // the host setting changed; the address stays
    EXPECT_EQ(set.ToString(), "10.1.2.3:23466");

    tavix::net::SystemAddress unset(0, 23466);
    ResolveAddressIfUnset(unset, "localhost", kError);
    EXPECT_EQ(unset.ToString(), "127.0.0.1:23466");

    LogCapture capture;
    tavix::net::SystemAddress unresolvable(0, 10746);
    ResolveAddressIfUnset(unresolvable, "", kError);
    EXPECT_EQ(unresolvable.binaryAddress, 0u);
    EXPECT_EQ(unresolvable.port, 10746);
    EXPECT_EQ(capture.Count(kError), 1);
}

TEST(InternetChecksum, Table) {
    struct ChecksumCase {
        const char* name;
        std::vector<uint8_t> bytes;
        uint16_t expected;  // summed as machine-order (little-endian) words
    };
    const ChecksumCase cases[] = {
        {"empty", {}, 0xFFFF},
        {"one word", {0x01, 0x02}, 0xFDFE},                   // ~0x0201
        {"odd byte added as its value", {0x01, 0x02, 0xFF}, 0xFCFF},  // ~(0x0201 + 0xFF)
        {"carries fold", {0xFF, 0xFF, 0xFF, 0xFF}, 0x0000},   // 0x1FFFE folds to 0xFFFF
        {"carry into the low word", {0x00, 0x80, 0x00, 0x80, 0x01, 0x00}, 0xFFFD},  // 0x10001 folds to 0x0002
    };
    for (const ChecksumCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InternetChecksum(c.bytes.data(), c.bytes.size()), c.expected);
    }
}
