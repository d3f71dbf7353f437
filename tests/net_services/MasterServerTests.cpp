// The master-server interface against our master server on 127.0.0.1: registration and its row, updates, queries
// and the reply records, redirects, refusals, losses and the reset; times run on the stepped wall clock.
#include "tests/net_services/NetServicesFixture.h"

#include <cstring>

#include "kits/net/BitStream.h"
#include "core/Log.h"
#include "kits/net/MessageIdentifiers.h"
#include "tests/support/LogCapture.h"
#include "tools/netservices/MasterServer.h"

using tavix::net::BitStream;
using tavix::net::DataTable;
using tavix::net::SystemAddress;
using tavix::net::TableCell;
using tavix::services::MasterServer;

namespace
{
const uint16_t kMaxConnections = 8;

std::string Slots(const std::vector<std::string>& texts, size_t slotCount)
{
    std::string bytes(slotCount * 16, '\0');
    for (size_t i = 0; i < texts.size(); ++i)
        std::memcpy(&bytes[i * 16], texts[i].data(), texts[i].size());
    return bytes;
}

// A reply table in the master server's layout: four own columns, the eight registered ones, the host text.
DataTable ReplyTable()
{
    DataTable table;
    for (const auto& [name, type] : std::vector<std::pair<const char*, uint8_t>>{
             {"a", 1}, {"b", 0}, {"c", 1}, {"d", 0}, {"NAT", 0}, {"Game name", 1}, {"Connected players", 0},
             {"Player limit", 0}, {"Password protected", 0}, {"IP address", 2}, {"Port", 0}, {"Comment", 1},
             {"Host text", 1}})
        table.columns.push_back({name, type});
    return table;
}

tavix::net::TableRow ReplyRow(uint32_t id, double nat, const std::string& name, double players, double limit,
                              double password, const std::string& ip, double port, const std::string& comment,
                              const std::string& hostText)
{
    tavix::net::TableRow row;
    row.rowID = id;
    row.cells.resize(13);
    row.cells[0].SetText("own");
    row.cells[1].SetNumeric(99);
    row.cells[4].SetNumeric(nat);
    if (!name.empty())
        row.cells[5].SetText(name);
    row.cells[6].SetNumeric(players);
    row.cells[7].SetNumeric(limit);
    row.cells[8].SetNumeric(password);
    row.cells[9].SetBinary(ip.data(), static_cast<uint32_t>(ip.size()));
    row.cells[10].SetNumeric(port);
    if (!comment.empty())
        row.cells[11].SetText(comment);
    row.cells[12].SetText(hostText);
    return row;
}

std::vector<uint8_t> Bytes(const BitStream& stream)
{
    return std::vector<uint8_t>(stream.GetData(), stream.GetData() + stream.GetNumberOfBytesUsed());
}

int CountEvents(const std::string& event)
{
    int count = 0;
    for (const std::string& text : gProbeEvents)
        count += text == event ? 1 : 0;
    return count;
}
} // namespace

class MasterServerTest : public NetServicesTest
{
protected:
    void SetUp() override
    {
        NetServicesTest::SetUp();
        AddProbe(MakeGameObject("Listener"), "probe");
        gProbeEvents.clear();
        ASSERT_TRUE(master.Start(0));
        host = MakeManager();
        Use(host);
        MakeMasterServerInterface();
        masterServer->SetMasterServerAddress(Loopback(master.GetPort()));
    }
    void StartHost(const std::string& password = "")
    {
        Use(host);
        ASSERT_TRUE(host->StartServer(0, kMaxConnections, password, "127.0.0.1"));
        gProbeEvents.clear();
    }
    bool PumpAll(const std::function<bool()>& condition, MasterServer* other = nullptr,
                 std::vector<NetworkManager*> managers = {})
    {
        if (managers.empty())
            managers = {host};
        return Pump(managers, {[this] { master.Update(); }, [other] {
                                 if (other != nullptr)
                                     other->Update();
                             }},
                    condition);
    }
    const tavix::net::TableRow* OnlyRow(const MasterServer& server, const std::string& type)
    {
        const DataTable* table = server.FindTable(type);
        return table != nullptr && table->rows.size() == 1 ? &table->rows[0] : nullptr;
    }
    // Registers and waits for the identifier; the clock then moves on past the two-second spacing.
    void RegisterAndWait(const std::string& type, const std::string& name, const std::string& comment)
    {
        masterServer->RegisterHost(type, name, comment);
        ASSERT_TRUE(PumpAll([this] { return masterServer->GetIdentifier() != -1; }));
        TakeRowUpdates(host->GetPeer());
        gTestWallClock += 3;
    }

    MasterServer master;
    NetworkManager* host = nullptr;
};

TEST_F(MasterServerTest, RegistrationWaitsForTheConnectionAndSendsOneRowWithTheHostsValues)
{
    StartHost();
    masterServer->RegisterHost("Tavix Arena", "Evening game", "bring friends");
    EXPECT_TRUE(masterServer->IsRegistrationPending());
    EXPECT_TRUE(TakeRowUpdates(host->GetPeer()).empty()) << "nothing goes out before the connection";
    // Asked again while connecting: ignored.
    masterServer->RegisterHost("Tavix Arena", "Other name", "other");

    ASSERT_TRUE(PumpAll([this] { return masterServer->GetIdentifier() != -1; }));
    const auto updates = TakeRowUpdates(host->GetPeer());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_FALSE(updates[0].hasRowID);
    EXPECT_EQ(updates[0].tableName, "Tavix Arena");
    ASSERT_EQ(updates[0].cells.size(), 8u);
    const std::vector<std::pair<const char*, uint8_t>> columns = {
        {"NAT", 0}, {"Game name", 1}, {"Connected players", 0}, {"Player limit", 0}, {"Password protected", 0},
        {"IP address", 2}, {"Port", 0}, {"Comment", 1}};
    for (size_t i = 0; i < columns.size(); ++i)
    {
        EXPECT_EQ(updates[0].cells[i].columnName, columns[i].first) << i;
        EXPECT_EQ(updates[0].cells[i].columnType, columns[i].second) << i;
    }
    const auto& cells = updates[0].cells;
    EXPECT_EQ(cells[0].cell.numeric, 0.0);
    EXPECT_EQ(cells[1].cell.bytes, "Evening game");
    EXPECT_EQ(cells[2].cell.numeric, 0.0 + 1);               // no clients, plus the host itself
    EXPECT_EQ(cells[3].cell.numeric, kMaxConnections + 1.0);
    EXPECT_EQ(cells[4].cell.numeric, 0.0);
    EXPECT_EQ(cells[5].cell.bytes, Slots({kTestLocalAddresses[0], kTestLocalAddresses[1]}, 2));
    EXPECT_EQ(cells[6].cell.numeric, static_cast<double>(host->GetListenPort()));
    EXPECT_EQ(cells[7].cell.bytes, "bring friends");
    EXPECT_EQ(CountEvents("probe OnMasterServerEvent 3"), 1);
    EXPECT_TRUE(masterServer->IsRegistered());

    // The master server holds the row under the identifier it gave.
    const tavix::net::TableRow* row = OnlyRow(master, "Tavix Arena");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(static_cast<int32_t>(row->rowID), masterServer->GetIdentifier());
    EXPECT_EQ(row->cells[MasterServer::kOwnColumnCount + 1].bytes, "Evening game");

    // Within two seconds a second registration sends nothing; after them it sends, with unchanged values too.
    gTestWallClock += 1;
    masterServer->RegisterHost("Tavix Arena", "Evening game", "bring friends");
    EXPECT_TRUE(TakeRowUpdates(host->GetPeer()).empty());
    gTestWallClock += 2;
    masterServer->RegisterHost("Tavix Arena", "Evening game", "bring friends");
    EXPECT_EQ(TakeRowUpdates(host->GetPeer()).size(), 1u);
}

TEST_F(MasterServerTest, AChangedCommentSendsAllEightCellsUnderTheIdentifier)
{
    StartHost("secret");
    RegisterAndWait("Tavix Arena", "Evening game", "first");
    const int32_t identifier = masterServer->GetIdentifier();
    ASSERT_NE(identifier, -1);

    masterServer->SendHostUpdate();
    EXPECT_TRUE(TakeRowUpdates(host->GetPeer()).empty()) << "unchanged values send nothing";

    // A new comment comes with a registration, which sends the full row.
    gTestWallClock += 3;
    masterServer->RegisterHost("Tavix Arena", "Evening game", "second");
    auto updates = TakeRowUpdates(host->GetPeer());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_FALSE(updates[0].hasRowID) << "a registration sends without the row ID";
    ASSERT_EQ(updates[0].cells.size(), 8u);
    EXPECT_EQ(updates[0].cells[7].cell.bytes, "second");
    EXPECT_EQ(updates[0].cells[1].cell.bytes, "Evening game");
    // The master server keeps one row for the host, under the same identifier, now with the new comment.
    ASSERT_TRUE(PumpAll([this] {
        const tavix::net::TableRow* row = OnlyRow(master, "Tavix Arena");
        return row != nullptr && row->cells[MasterServer::kOwnColumnCount + 7].bytes == "second";
    }));
    EXPECT_EQ(static_cast<int32_t>(OnlyRow(master, "Tavix Arena")->rowID), identifier);

    gTestWallClock += 3;
    masterServer->SetDedicatedServer(true);  // changes the player counts
    masterServer->SendHostUpdate();
    updates = TakeRowUpdates(host->GetPeer());
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_TRUE(updates[0].hasRowID);
    EXPECT_EQ(static_cast<int32_t>(updates[0].rowID), masterServer->GetIdentifier());
    ASSERT_EQ(updates[0].cells.size(), 8u);
    EXPECT_EQ(updates[0].cells[2].cell.numeric, 0.0);
    EXPECT_EQ(updates[0].cells[3].cell.numeric, static_cast<double>(kMaxConnections));
    EXPECT_EQ(updates[0].cells[4].cell.numeric, 1.0) << "the host has a password";
    EXPECT_EQ(updates[0].cells[7].cell.bytes, "second");
}

TEST_F(MasterServerTest, PeriodicUpdatesWaitForTheIntervalAndAGameNameOfTwoCharacters)
{
    struct Case
    {
        const char* name;
        int64_t secondsLater;
        bool sends;
    };
    for (const Case& c : {Case{"Evening game", 10, false}, Case{"Evening game", 11, true}, Case{"Ab", 11, true},
                          Case{"A", 11, false}, Case{"A", 40, false}})
    {
        SCOPED_TRACE(std::string(c.name) + " after " + std::to_string(c.secondsLater));
        StartHost();
        RegisterAndWait("Tavix Arena", c.name, "comment");
        const int64_t registered = masterServer->GetLastRegistrationTime();
        ASSERT_EQ(masterServer->GetUpdateInterval(), 10);
        // A change the update would carry: the host's own player no longer counts.
        masterServer->SetDedicatedServer(true);
        gTestWallClock = registered + c.secondsLater;
        masterServer->Update();
        EXPECT_EQ(TakeRowUpdates(host->GetPeer()).size(), c.sends ? 1u : 0u);
        masterServer->SetDedicatedServer(false);
        host->Disconnect(0, true);
        ClearSent();
        gTestWallClock += 3;
    }
}

TEST_F(MasterServerTest, RegistrationRefusalsNameTheirFaultAndSendNothing)
{
    struct Case
    {
        const char* type;
        const char* name;
        bool running;
        const char* text;
        int32_t event;
    };
    for (const Case& c : {Case{"", "Game", true, "Empty game type given during host registration, aborting", 0},
                          Case{"Type", "", true, "Empty game name given during host registration, aborting", 1},
                          Case{"Type", "Game", false, "It's not possible to register a host until it is running.", 2}})
    {
        SCOPED_TRACE(c.text);
        if (c.running)
            StartHost();
        LogCapture log;
        gProbeEvents.clear();
        masterServer->RegisterHost(c.type, c.name, "comment");
        EXPECT_EQ(log.Count(c.text), 1);
        EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnMasterServerEvent " + std::to_string(c.event)}));
        EXPECT_FALSE(masterServer->IsRegistrationPending());
        EXPECT_TRUE(TakeRowUpdates(host->GetPeer()).empty());
        EXPECT_TRUE(masterServer->GetGameType().empty());
        host->Disconnect(0, true);
    }
}

TEST_F(MasterServerTest, TheRegistrationLineTellsNATAndPassword)
{
    struct Case
    {
        int32_t useNAT;
        const char* password;
        const char* expected;
    };
    for (const Case& c :
         {Case{1, "", "registering a NAT assisted game as\n \"Evening game\", 1, 9, not password protected, \"hi\""},
          Case{0, "pw", "registering a non-NAT assisted game as\n \"Evening game\", 1, 9, password protected, \"hi\""}})
    {
        SCOPED_TRACE(c.expected);
        StartHost(c.password);
        host->SetUseNAT(c.useNAT);
        host->SetDebugLevel(2);
        LogCapture log;
        masterServer->RegisterHost("Tavix Arena", "Evening game", "hi");
        ASSERT_TRUE(PumpAll([this] { return masterServer->GetIdentifier() != -1; }));
        EXPECT_EQ(log.Count(std::string("Sent host registration to master server, ") + c.expected), 1) << log.All();
        EXPECT_EQ(TakeRowUpdates(host->GetPeer()).at(0).cells[0].cell.numeric, c.useNAT);
        host->Disconnect(0, true);
        gTestWallClock += 3;
    }
}

TEST_F(MasterServerTest, AReplyTableBecomesHostRecordsCellByCell)
{
    masterServer->QueryHostList("Tavix Arena");  // stores the game type the records carry
    DataTable table = ReplyTable();
    table.rows.push_back(ReplyRow(4, 1, "First", 3, 17, 1, Slots({"10.1.2.3", "172.16.0.9"}, 3), 25000.9, "c1", "g1"));
    table.rows.push_back(ReplyRow(5, 0, "Bad addresses", 1, 2, 0, std::string(33, 'x'), 25001, "", "g2"));
    table.rows.push_back(ReplyRow(6, 0, "No port", 1, 2, 0, Slots({"10.0.0.1"}, 1), 0, "c3", "g3"));
    table.rows.push_back(ReplyRow(7, 0, "", 1, 2, 0, Slots({"10.0.0.2"}, 1), 25003, "c4", "g4"));
    table.rows.push_back(ReplyRow(8, 0, "Last", -2.7, 4, 0, Slots({"", "10.0.0.3"}, 2), 25004, "c5", "g5"));
    BitStream reply;
    reply.Write(static_cast<uint8_t>(tavix::net::ID_DATABASE_QUERY_REPLY));
    tavix::net::WriteDataTable(reply, table);

    LogCapture log;
    gProbeEvents.clear();
    Deliver(Bytes(reply));
    EXPECT_EQ(log.Count("Malformed data inside IP information packet. Size was 33.000000"), 1) << log.All();
    EXPECT_EQ(log.Count("Received malformed data in the host list from the master server"), 2);
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnMasterServerEvent 4"}));

    const std::vector<HostData>& hosts = masterServer->GetHostList();
    ASSERT_EQ(hosts.size(), 3u);
    EXPECT_EQ(hosts[0].useNat, 1);
    EXPECT_EQ(hosts[0].gameType, "Tavix Arena");
    EXPECT_EQ(hosts[0].gameName, "First");
    EXPECT_EQ(hosts[0].connectedPlayers, 3);
    EXPECT_EQ(hosts[0].playerLimit, 17);
    EXPECT_TRUE(hosts[0].passwordProtected);
    EXPECT_EQ(hosts[0].IP, (std::vector<std::string>{"10.1.2.3", "172.16.0.9"}));
    EXPECT_EQ(hosts[0].port, 25000) << "numbers are truncated";
    EXPECT_EQ(hosts[0].comment, "c1");
    EXPECT_EQ(hosts[0].guid, "g1");
    EXPECT_EQ(hosts[1].gameName, "Bad addresses");
    EXPECT_TRUE(hosts[1].IP.empty());
    EXPECT_EQ(hosts[1].comment, "");
    EXPECT_EQ(hosts[2].gameName, "Last");
    EXPECT_EQ(hosts[2].connectedPlayers, -2) << "toward zero";
    EXPECT_TRUE(hosts[2].IP.empty()) << "the first slot is empty";

    // An unreadable table leaves the list empty and still gives the event.
    gProbeEvents.clear();
    std::vector<uint8_t> cut = Bytes(reply);
    cut.resize(cut.size() / 2);
    Deliver(cut);
    EXPECT_TRUE(masterServer->GetHostList().empty());
    EXPECT_EQ(gProbeEvents, (std::vector<std::string>{"probe OnMasterServerEvent 4"}));
}

TEST_F(MasterServerTest, AQueryThroughTheQueryPeerListsTheRegisteredHost)
{
    StartHost();
    RegisterAndWait("Tavix Arena", "Evening game", "come in");
    masterServer->QueryHostList("Tavix Arena");
    EXPECT_TRUE(masterServer->IsQueryPending());
    // A second query while the first connects is ignored, but moves the last query time.
    gTestWallClock += 5;
    masterServer->QueryHostList("Other type");
    EXPECT_EQ(masterServer->GetLastQueryTime(), gTestWallClock);
    EXPECT_EQ(masterServer->GetGameType(), "Tavix Arena");

    ASSERT_TRUE(PumpAll([this] { return CountEvents("probe OnMasterServerEvent 4") == 1; }));
    ASSERT_EQ(masterServer->GetHostList().size(), 1u);
    const HostData& found = masterServer->GetHostList()[0];
    EXPECT_EQ(found.gameName, "Evening game");
    EXPECT_EQ(found.comment, "come in");
    EXPECT_EQ(found.port, host->GetListenPort());
    EXPECT_EQ(found.connectedPlayers, 1);
    EXPECT_EQ(found.playerLimit, kMaxConnections + 1);
    EXPECT_EQ(found.IP, (std::vector<std::string>{kTestLocalAddresses[0], kTestLocalAddresses[1]}));
    EXPECT_EQ(found.guid, host->GetPeer()->GetMyGUID().ToString());
    EXPECT_EQ(TakeSent(masterServer->GetQueryPeer(), {tavix::net::ID_DATABASE_QUERY_REQUEST}).size(), 1u);
}

TEST_F(MasterServerTest, TheQueryPeerStopsAfterTwentyIdleSeconds)
{
    masterServer->QueryHostList("Tavix Arena");
    ASSERT_TRUE(PumpAll([this] { return CountEvents("probe OnMasterServerEvent 4") == 1; }));
    const int64_t queried = masterServer->GetLastQueryTime();
    gTestWallClock = queried + 20;
    masterServer->Update();
    EXPECT_TRUE(masterServer->GetQueryPeer()->IsActive());
    gTestWallClock = queried + 21;
    masterServer->Update();
    EXPECT_FALSE(masterServer->GetQueryPeer()->IsActive());
}

TEST_F(MasterServerTest, ARedirectMovesRegistrationQueriesAndTheFacilitator)
{
    MasterServer second;
    ASSERT_TRUE(second.Start(0));
    const SystemAddress facilitator = Loopback(50123);
    master.SetRedirect(Loopback(second.GetPort()), facilitator);
    StartHost();
    LogCapture log;
    host->SetDebugLevel(1);
    // The redirect arrives right after the registration; the row still reaches the new master server.
    masterServer->RegisterHost("Tavix Arena", "Evening game", "moved");
    ASSERT_TRUE(PumpAll([&] { return OnlyRow(second, "Tavix Arena") != nullptr; }, &second));
    EXPECT_EQ(masterServer->GetMasterServerAddress(), Loopback(second.GetPort()));
    EXPECT_EQ(host->GetFacilitatorAddress(), facilitator);
    EXPECT_EQ(host->GetPreviousMasterServerAddress(), Loopback(master.GetPort()));
    EXPECT_EQ(log.Count("Redirecting master server host updates to 127.0.0.1:" + std::to_string(second.GetPort())), 1);
    EXPECT_EQ(log.Count("Changing facilitator location to 127.0.0.1:50123"), 1);

    // A client (the manager in slot 13 runs no server) asks the first master server; its query is repeated at
    // the new address and finds the row there.
    NetworkManager* client = MakeManager();
    client->SetDebugLevel(1);
    masterServer->SetMasterServerAddress(Loopback(master.GetPort()));
    Use(client);
    masterServer->QueryHostList("Tavix Arena");
    ASSERT_TRUE(PumpAll([] { return CountEvents("probe OnMasterServerEvent 4") == 1; }, &second, {client}));
    EXPECT_EQ(log.Count("Redirecting master server host list queries to 127.0.0.1:" +
                        std::to_string(second.GetPort())),
              1);
    EXPECT_EQ(masterServer->GetMasterServerAddress(), Loopback(second.GetPort()));
    ASSERT_EQ(masterServer->GetHostList().size(), 1u);
    EXPECT_EQ(masterServer->GetHostList()[0].comment, "moved");
}

TEST_F(MasterServerTest, TextsRefusalsBansAndLossesReachTheLogAndTheScripts)
{
    // A text, also one whose length runs beyond the packet.
    {
        LogCapture log;
        BitStream text;
        text.Write(static_cast<uint8_t>(202));
        text.Write(static_cast<uint32_t>(5));
        text.Write(reinterpret_cast<const uint8_t*>("hello"), 5);
        Deliver(Bytes(text));
        std::vector<uint8_t> longer = {202, 0, 0, 1, 0, 'a', 'b'};
        Deliver(longer);
        EXPECT_EQ(log.Count("Message from master server: hello"), 1);
        EXPECT_EQ(log.Count("Message from master server: ab"), 1);
        for (const CapturedLine& line : log.Lines())
            EXPECT_EQ(line.printType, kConsoleLog) << "a plain log line: " << line.text;
    }
    // Refusals of the master server, as it sends them.
    struct Refusal
    {
        std::function<void(MasterServer&)> configure;
        const char* text;
    };
    for (const Refusal& refusal : {Refusal{[](MasterServer& m) { m.RefuseGameType("Tavix Arena"); },
                                           "Unkown game type"},
                                   Refusal{[](MasterServer& m) { m.SetPassword("master key"); },
                                           "Incorrect master server password"}})
    {
        SCOPED_TRACE(refusal.text);
        MasterServer refusing;
        ASSERT_TRUE(refusing.Start(0));
        refusal.configure(refusing);
        masterServer->SetMasterServerAddress(Loopback(refusing.GetPort()));
        LogCapture log;
        masterServer->QueryHostList("Tavix Arena");
        ASSERT_TRUE(PumpAll([&] { return log.Contains(refusal.text); }, &refusing));
        EXPECT_TRUE(masterServer->GetHostList().empty());
        masterServer->ShutdownQueryPeer();
        gTestWallClock += 3;
    }
    // Losses and the kit's failures, by first byte, as a client sees them.
    struct Loss
    {
        uint8_t identifier;
        const char* text;
        const char* event;
    };
    for (const Loss& loss : {Loss{20, "Connection with master server lost", "probe OnDisconnectedFromMasterServer 20"},
                             Loss{19, nullptr, "probe OnDisconnectedFromMasterServer 19"},
                             Loss{22, "Temporarily banned from the master server",
                                  "probe OnFailedToConnectToMasterServer 22"},
                             Loss{15, "Failed to connect to master server at",
                                  "probe OnFailedToConnectToMasterServer 15"}})
    {
        SCOPED_TRACE(loss.event);
        LogCapture log;
        gProbeEvents.clear();
        Deliver({loss.identifier});
        if (loss.text != nullptr)
        {
            EXPECT_EQ(log.Count(loss.text), 1);
        }
        EXPECT_EQ(gProbeEvents, (std::vector<std::string>{loss.event}));
    }
}

TEST_F(MasterServerTest, ABannedHostHearsTwentyTwo)
{
    master.Ban("127.0.0.1");
    StartHost();
    LogCapture log;
    masterServer->RegisterHost("Tavix Arena", "Evening game", "c");
    ASSERT_TRUE(PumpAll([] { return CountEvents("probe OnFailedToConnectToMasterServer 22") == 1; }));
    EXPECT_EQ(log.Count("Temporarily banned from the master server"), 1);
    EXPECT_EQ(master.FindTable("Tavix Arena"), nullptr);
}

TEST_F(MasterServerTest, AServerThatLosesTheMasterServerReconnectsAndResends)
{
    StartHost();
    RegisterAndWait("Tavix Arena", "Evening game", "c");
    // The connection goes without a word; then the kit reports it lost.
    host->GetPeer()->CloseConnection(masterServer->GetMasterServerAddress(), false);
    ASSERT_TRUE(PumpAll([this] { return !host->GetPeer()->IsConnected(masterServer->GetMasterServerAddress()); }));
    gProbeEvents.clear();
    Deliver({tavix::net::ID_CONNECTION_LOST});
    EXPECT_TRUE(masterServer->IsRegistrationPending());
    EXPECT_TRUE(gProbeEvents.empty()) << "a server only logs";
    ASSERT_TRUE(PumpAll([this] { return !TakeRowUpdates(host->GetPeer()).empty(); }));
    EXPECT_TRUE(masterServer->IsRegistered());
}

TEST_F(MasterServerTest, DisconnectRemovesTheRowAndResetRestoresTheDefaults)
{
    StartHost();
    RegisterAndWait("Tavix Arena", "Evening game", "c");
    ASSERT_NE(OnlyRow(master, "Tavix Arena"), nullptr);
    host->Disconnect(100, true);
    EXPECT_EQ(masterServer->GetIdentifier(), -1);
    EXPECT_FALSE(masterServer->IsRegistered());
    ASSERT_TRUE(PumpAll([this] { return master.FindTable("Tavix Arena")->rows.empty(); }));

    masterServer->SetUpdateInterval(3);
    masterServer->SetDedicatedServer(true);
    masterServer->QueryHostList("Tavix Arena");
    masterServer->Reset();
    EXPECT_EQ(masterServer->GetMasterServerAddress(), SystemAddress(0, 23466));
    EXPECT_EQ(masterServer->GetUpdateInterval(), 10);
    EXPECT_FALSE(masterServer->GetDedicatedServer());
    EXPECT_FALSE(masterServer->IsQueryPending());
    EXPECT_FALSE(masterServer->IsRegistrationPending());
    EXPECT_EQ(masterServer->GetIdentifier(), -1);
    EXPECT_TRUE(masterServer->GetGameType().empty());
    EXPECT_FALSE(masterServer->GetQueryPeer()->IsActive());
}
