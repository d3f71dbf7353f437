// Stored forms of the network view and the network manager against hand-written bytes, read back, and their type
// trees' shape.
#include "network/tests/NetworkTestFixture.h"

#include "core/FormatString.h"
#include "object/ObjectTypeTree.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/Transfer.h"

#include <algorithm>
#include <cstring>

namespace
{
std::vector<uint8_t> Write(Object& object)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    writer.GetStream().Complete();
    std::vector<uint8_t> bytes(cacher.GetFileLength());
    MemoryCacherReadBlocks reader(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    reader.DirectRead(bytes.data(), 0, bytes.size());
    return bytes;
}

size_t Read(const std::vector<uint8_t>& bytes, Object& object)
{
    std::vector<uint8_t> block(std::max<size_t>(bytes.size(), 4), 0xEE);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* const blocks[] = {block.data()};
    MemoryCacherReadBlocks cacher(blocks, bytes.size(), block.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, bytes.size());
    object.SerializeRead(reader);
    return reader.GetStream().End();
}

// Little-endian words, then the extra bytes.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words, std::initializer_list<uint8_t> tail = {})
{
    std::vector<uint8_t> bytes;
    for (uint32_t word : words)
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(word >> shift));
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts)
{
    std::vector<uint8_t> bytes;
    for (const std::vector<uint8_t>& part : parts)
        bytes.insert(bytes.end(), part.begin(), part.end());
    return bytes;
}

void DumpNode(const TypeTree& node, int depth, std::string& out)
{
    out += std::string(depth * 2, ' ') + FormatString("%s %s 0x%x\n", node.m_Name.c_str(), node.m_Type.c_str(),
                                                      node.m_MetaFlag & 0x7F);
    for (const TypeTree& child : node.m_Children)
        DumpNode(child, depth + 1, out);
}

std::string TreeOf(Object& object)
{
    TypeTree tree;
    GenerateTypeTree(object, tree, 0);
    std::string out;
    DumpNode(tree, 0, out);
    return out;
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
    const std::vector<uint8_t> expected = Words({ownerID, 0}, {1, 0, 0, 0});
    const std::vector<uint8_t> own = Words({2, observedID, 0, 300, 1});
    EXPECT_EQ(Write(*view), Join({expected, own}));

    NetworkView* read = AddView(MakeGameObject("Reader"), nullptr, 1, NetworkViewID());
    const std::vector<uint8_t> stored = Join({expected, Words({0, observedID, 0, 44, 0})});
    EXPECT_EQ(Read(stored, *read), stored.size());
    EXPECT_EQ(read->GetStateSynchronization(), 0);
    EXPECT_EQ(read->GetObserved(), observed);
    EXPECT_EQ(read->GetViewID(), NetworkViewID(0, 44, 0));

    const std::string tree = TreeOf(*view);
    const size_t modeAt = tree.find("  m_StateSynchronization int");
    const size_t observedAt = tree.find("  m_Observed PPtr<Component>");
    const size_t idAt = tree.find("  m_ViewID NetworkViewID 0x10\n    m_ID unsigned int 0x10\n    m_Type unsigned int 0x10");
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
    EXPECT_EQ(Write(*manager), expected);

    NetworkManager* read = MakeManager();
    EXPECT_EQ(Read(expected, *read), expected.size());
    read->OnAfterLoad(0);
    EXPECT_EQ(read->GetDebugLevel(), 2);
    EXPECT_EQ(read->GetSendRate(), 20.0f);
    ASSERT_EQ(read->m_AssetToPrefab.size(), 2u);
    EXPECT_EQ(read->m_AssetToPrefab.begin()->first, lowGUID);
    EXPECT_EQ(read->m_PrefabToAsset.at(high->GetInstanceID()), highGUID);
    EXPECT_EQ(read->m_PrefabToAsset.at(low->GetInstanceID()), lowGUID);

    EXPECT_NE(TreeOf(*manager).find("  m_AssetToPrefab map 0x1\n"
                                    "    Array Array 0x1\n"
                                    "      size int 0x1\n"
                                    "      data pair 0x1\n"
                                    "        first GUID 0x1\n"
                                    "          data[0] unsigned int 0x1\n"),
              std::string::npos)
        << TreeOf(*manager);
}
