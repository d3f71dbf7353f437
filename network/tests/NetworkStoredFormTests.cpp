// Stored forms of the network view and the network manager against hand-written bytes, read back, and their type
// trees' shape.
#include "network/tests/NetworkTestFixture.h"

#include "object/tests/StoredFormSupport.h"

#include <cstring>

namespace
{
std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

std::vector<uint8_t> Words(std::initializer_list<uint32_t> words)
{
    StoredBytes bytes;
    for (uint32_t word : words)
        bytes.Int(static_cast<int32_t>(word));
    return bytes.bytes;
}
} // namespace

TEST_F(NetworkTest, NetworkViewStoredFormLeavesThePrefixOut)
{
    NetworkManager* manager = MakeManager();
    Use(manager);
    GameObject* holder = MakeGameObject("Holder");
    Component* observed = holder->FindComponentDerivedFrom(ClassIDs::Transform);
    NetworkView* view = AddView(holder, observed, 2, NetworkViewID(7, 300, 1));
    const uint32_t ownerID = static_cast<uint32_t>(holder->GetInstanceID());
    const uint32_t observedID = static_cast<uint32_t>(observed->GetInstanceID());
    // Behaviour part (owner reference, enabled byte and padding), mode, observed reference, m_ID, m_Type.
    const std::vector<uint8_t> expected = StoredBytes().Int(static_cast<int32_t>(ownerID)).Int(0).Byte(1).Align().bytes;
    const std::vector<uint8_t> own = Words({2, observedID, 0, 300, 1});
    EXPECT_EQ(WriteStoredForm(*view), Join({expected, own}));

    NetworkView* read = AddView(MakeGameObject("Reader"), nullptr, 1, NetworkViewID());
    const std::vector<uint8_t> stored = Join({expected, Words({0, observedID, 0, 44, 0})});
    EXPECT_EQ(ReadStoredForm(*read, stored), stored.size());
    EXPECT_EQ(read->GetStateSynchronization(), 0);
    EXPECT_EQ(read->GetObserved(), observed);
    EXPECT_EQ(read->GetViewID(), NetworkViewID(0, 44, 0));

    const std::string tree = DumpStoredTypeTree(*view);
    const size_t modeAt = tree.find("  m_StateSynchronization int");
    const size_t observedAt = tree.find("  m_Observed PPtr<Component>");
    const size_t idAt = tree.find("  m_ViewID NetworkViewID 8 0x10\n    m_ID unsigned int 4 0x10\n    m_Type unsigned int 4 0x10");
    EXPECT_TRUE(tree.rfind("Base NetworkView", 0) == 0) << tree;
    EXPECT_TRUE(modeAt != std::string::npos && observedAt > modeAt && idAt > observedAt && idAt != std::string::npos)
        << tree;
}

TEST_F(NetworkTest, NetworkManagerSettingsKeepTheirGUIDOrder)
{
    NetworkManager* manager = MakeManager();
    GameObject* low = MakeGameObject("Low");
    GameObject* high = MakeGameObject("High");
    manager->SetDebugLevel(2);
    manager->SetSendRate(20.0f);
    // Given high first: the second word decides, compared unsigned (0x80000000 sorts after 5).
    AssetGUID highGUID{{1, 0x80000000u, 0, 0}};
    AssetGUID lowGUID{{1, 5, 9, 9}};
    manager->m_AssetToPrefab[highGUID] = PPtr<GameObject>(high);
    manager->m_AssetToPrefab[lowGUID] = PPtr<GameObject>(low);
    uint32_t rateBits;
    const float rate = 20.0f;
    std::memcpy(&rateBits, &rate, 4);
    const uint32_t lowID = static_cast<uint32_t>(low->GetInstanceID());
    const uint32_t highID = static_cast<uint32_t>(high->GetInstanceID());
    const std::vector<uint8_t> expected =
        Words({2, rateBits, 2, 1, 5, 9, 9, lowID, 0, 1, 0x80000000u, 0, 0, highID, 0});
    EXPECT_EQ(WriteStoredForm(*manager), expected);

    NetworkManager* read = MakeManager();
    EXPECT_EQ(ReadStoredForm(*read, expected), expected.size());
    read->OnAfterLoad(0);
    EXPECT_EQ(read->GetDebugLevel(), 2);
    EXPECT_EQ(read->GetSendRate(), 20.0f);
    ASSERT_EQ(read->m_AssetToPrefab.size(), 2u);
    EXPECT_EQ(read->m_AssetToPrefab.begin()->first, lowGUID);
    EXPECT_EQ(read->m_PrefabToAsset.at(high->GetInstanceID()), highGUID);
    EXPECT_EQ(read->m_PrefabToAsset.at(low->GetInstanceID()), lowGUID);

    const std::string tree = DumpStoredTypeTree(*manager);
    EXPECT_NE(tree.find("  m_AssetToPrefab map -1 0x1\n"
                        "    Array Array -1 0x1 array\n"
                        "      size int 4 0x1\n"
                        "      data pair 24 0x1\n"
                        "        first GUID 16 0x1\n"
                        "          data[0] unsigned int 4 0x1\n"),
              std::string::npos)
        << tree;
    EXPECT_NE(tree.find("        second PPtr<GameObject> 8 0x1\n"
                        "          m_FileID int 4 0x1\n"
                        "          m_PathID int 4 0x1\n"),
              std::string::npos)
        << tree;
}
