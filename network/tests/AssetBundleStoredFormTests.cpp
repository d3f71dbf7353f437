// The asset bundle's stored form against hand-written bytes, its type tree's names, types and order, a new bundle's
// defaults, reading over a bundle that already holds data, and the references its remap pass visits.
#include "network/AssetBundle.h"
#include "network/tests/NetworkTestFixture.h"

#include "object/ClassRegistry.h"
#include "object/DestroyObject.h"
#include "object/tests/StoredFormSupport.h"
#include "serialize/ReferenceRemapVisitor.h"
#include "tests/support/LogCapture.h"

#include <cctype>

#include <sstream>

namespace
{
// The dump with byte sizes and meta flags left out: "name type" per line, indented by depth, then the version.
std::string NamesAndTypes(const std::string& dump)
{
    std::istringstream lines(dump);
    std::string line;
    std::string out;
    while (std::getline(lines, line))
    {
        const size_t indent = line.find_first_not_of(' ');
        std::istringstream words(line.substr(indent));
        std::vector<std::string> parts;
        for (std::string word; words >> word;)
            parts.push_back(word);
        // name, type words up to the byte size, then flags and markers.
        std::string type;
        size_t index = 1;
        for (; index < parts.size() && !(parts[index] == "-1" || std::isdigit(static_cast<unsigned char>(parts[index][0])));
             ++index)
            type += (type.empty() ? "" : " ") + parts[index];
        out += std::string(indent, ' ') + parts[0] + " " + type;
        for (index += 2; index < parts.size(); ++index)
            if (parts[index][0] == 'v')
                out += " " + parts[index];
        out += "\n";
    }
    return out;
}

PPtr<Object> Reference(InstanceID id)
{
    PPtr<Object> reference;
    reference.SetInstanceID(id);
    return reference;
}

StoredBytes& AddReference(StoredBytes& bytes, InstanceID id)
{
    return bytes.Int(id).Int(0);
}

// The texts of a stored string node: the string, its array, size and char.
std::string StringNode(const std::string& indent, const std::string& name)
{
    return indent + name + " string\n" + indent + "  Array Array\n" + indent + "    size int\n" + indent +
           "    data char\n";
}

std::string ReferenceNode(const std::string& indent, const std::string& name)
{
    return indent + name + " PPtr<Object>\n" + indent + "  m_FileID int\n" + indent + "  m_PathID int\n";
}

std::string AssetInfoNode(const std::string& indent, const std::string& name)
{
    return indent + name + " AssetInfo\n" + indent + "  preloadIndex int\n" + indent + "  preloadSize int\n" +
           ReferenceNode(indent + "  ", "asset");
}

class AssetBundleStoredFormTest : public NetworkTest
{
protected:
    AssetBundle* MakeBundle()
    {
        auto* bundle = static_cast<AssetBundle*>(Object::CreateFromClassID(ClassIDs::AssetBundle, 0, 40, kCreateObjectDefault));
        created.push_back(bundle);
        return bundle;
    }

    // Two container entries under one key, one script row, two class rows; every value differs from the others.
    void Fill(AssetBundle& bundle)
    {
        bundle.SetName("Arena");
        bundle.m_PreloadTable = {Reference(40), Reference(42), Reference(44)};
        bundle.m_Container.insert({"hero", AssetInfo{0, 2, Reference(40)}});
        bundle.m_Container.insert({"hero", AssetInfo{2, 1, Reference(44)}});
        bundle.m_MainAsset = AssetInfo{1, 2, Reference(42)};
        bundle.m_ScriptCompatibility = {AssetBundleScriptInfo{"Probe", "Game", "Assembly-CSharp.dll", 0xA1B2C3D4u}};
        bundle.m_ClassCompatibility = {{1, 5u}, {114, 0x80000001u}};
        bundle.m_RuntimeCompatibility = 9;
    }

    static std::vector<uint8_t> FilledBytes()
    {
        StoredBytes bytes;
        bytes.String("Arena");                                    // m_Name
        bytes.Int(3);                                             // m_PreloadTable: count, three references
        AddReference(bytes, 40);
        AddReference(bytes, 42);
        AddReference(bytes, 44);
        bytes.Int(2);                                             // m_Container: count, then (key, AssetInfo) pairs
        bytes.String("hero").Int(0).Int(2);
        AddReference(bytes, 40);
        bytes.String("hero").Int(2).Int(1);
        AddReference(bytes, 44);
        bytes.Int(1).Int(2);                                      // m_MainAsset
        AddReference(bytes, 42);
        bytes.Int(1).String("Probe").String("Game").String("Assembly-CSharp.dll").Int(static_cast<int32_t>(0xA1B2C3D4u));
        bytes.Int(2).Int(1).Int(5).Int(114).Int(static_cast<int32_t>(0x80000001u));  // m_ClassCompatibility
        bytes.Int(9);                                             // m_RuntimeCompatibility
        return bytes.bytes;
    }
};

TEST_F(AssetBundleStoredFormTest, ANewBundleHasTheFactoryDefaults)
{
    AssetBundle* bundle = MakeBundle();
    ASSERT_NE(bundle, nullptr);
    EXPECT_EQ(bundle->GetClassID(), 142);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(ClassIDs::AssetBundle), ClassIDs::NamedObject);
    EXPECT_EQ(ClassRegistry::GetClassName(ClassIDs::AssetBundle), "AssetBundle");
    EXPECT_EQ(bundle->GetHideFlags(), 4);
    EXPECT_EQ(bundle->m_RuntimeCompatibility, 1u);
    EXPECT_TRUE(bundle->m_PreloadTable.empty());
    EXPECT_TRUE(bundle->m_Container.empty());
    EXPECT_TRUE(bundle->m_ScriptCompatibility.empty());
    EXPECT_TRUE(bundle->m_ClassCompatibility.empty());
    EXPECT_EQ(bundle->m_MainAsset.preloadIndex, 0);
    EXPECT_EQ(bundle->m_MainAsset.preloadSize, 0);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 0);
    EXPECT_TRUE(bundle->SkipReferenceScan());
}

TEST_F(AssetBundleStoredFormTest, WritesTheFieldsInStoredOrder)
{
    AssetBundle* bundle = MakeBundle();
    Fill(*bundle);
    EXPECT_EQ(WriteStoredForm(*bundle), FilledBytes());
}

TEST_F(AssetBundleStoredFormTest, ReadingReplacesEverythingAndKeepsEqualKeysInStoredOrder)
{
    AssetBundle* read = MakeBundle();
    // Left-overs that reading must drop: an entry under another key and one under the same key.
    read->m_Container.insert({"old", AssetInfo{7, 7, Reference(7)}});
    read->m_Container.insert({"hero", AssetInfo{8, 8, Reference(8)}});
    read->m_PreloadTable = {Reference(9)};
    const std::vector<uint8_t> bytes = FilledBytes();
    ASSERT_EQ(ReadStoredForm(*read, bytes), bytes.size());

    EXPECT_STREQ(read->GetName(), "Arena");
    ASSERT_EQ(read->m_PreloadTable.size(), 3u);
    EXPECT_EQ(read->m_PreloadTable[2].GetInstanceID(), 44);
    ASSERT_EQ(read->m_Container.size(), 2u);
    auto entry = read->m_Container.begin();
    EXPECT_EQ(entry->first, "hero");
    EXPECT_EQ(entry->second.preloadIndex, 0);
    EXPECT_EQ(entry->second.asset.GetInstanceID(), 40);
    ++entry;
    EXPECT_EQ(entry->second.preloadIndex, 2);
    EXPECT_EQ(entry->second.preloadSize, 1);
    EXPECT_EQ(entry->second.asset.GetInstanceID(), 44);
    EXPECT_EQ(read->m_MainAsset.preloadIndex, 1);
    EXPECT_EQ(read->m_MainAsset.asset.GetInstanceID(), 42);
    ASSERT_EQ(read->m_ScriptCompatibility.size(), 1u);
    EXPECT_EQ(read->m_ScriptCompatibility[0].assemblyName, "Assembly-CSharp.dll");
    EXPECT_EQ(read->m_ScriptCompatibility[0].hash, 0xA1B2C3D4u);
    EXPECT_EQ(read->m_ClassCompatibility, (std::vector<std::pair<int32_t, uint32_t>>{{1, 5u}, {114, 0x80000001u}}));
    EXPECT_EQ(read->m_RuntimeCompatibility, 9u);
}

TEST_F(AssetBundleStoredFormTest, ReadingSetsTheRuntimeCompatibilityToZeroBeforeTheStoredValue)
{
    // Cut off before the last word: the reader fails there and the field keeps what reading set it to.
    std::vector<uint8_t> bytes = FilledBytes();
    bytes.resize(bytes.size() - 4);
    AssetBundle* read = MakeBundle();
    ASSERT_EQ(read->m_RuntimeCompatibility, 1u);
    LogCapture capture;
    ReadStoredForm(*read, bytes);
    EXPECT_EQ(read->m_RuntimeCompatibility, 0u);
    EXPECT_TRUE(capture.Contains("[Position out of bounds! " + std::to_string(bytes.size() + 4) + " > " +
                                 std::to_string(bytes.size()) + "]"));
}

TEST_F(AssetBundleStoredFormTest, TypeTreeNamesTypesAndOrder)
{
    AssetBundle* bundle = MakeBundle();
    std::string expected = "Base AssetBundle v3\n";
    expected += StringNode("  ", "m_Name");
    expected += "  m_PreloadTable vector\n    Array Array\n      size int\n" + ReferenceNode("      ", "data");
    expected += "  m_Container map\n    Array Array\n      size int\n      data pair\n" +
                StringNode("        ", "first") + AssetInfoNode("        ", "second");
    expected += AssetInfoNode("  ", "m_MainAsset");
    expected += "  m_ScriptCompatibility vector\n    Array Array\n      size int\n      data AssetBundleScriptInfo\n" +
                StringNode("        ", "className") + StringNode("        ", "nameSpace") +
                StringNode("        ", "assemblyName") + "        hash unsigned int\n";
    expected += "  m_ClassCompatibility vector\n    Array Array\n      size int\n      data pair\n"
                "        first int\n        second unsigned int\n";
    expected += "  m_RuntimeCompatibility unsigned int\n";
    EXPECT_EQ(NamesAndTypes(DumpStoredTypeTree(*bundle)), expected);
}

// Adds 1000 to every ID it is handed and records the IDs in visiting order.
class ShiftingFunctor : public GenerateIDFunctor
{
public:
    InstanceID GenerateInstanceID(InstanceID instanceID, uint32_t) override
    {
        seen.push_back(instanceID);
        return instanceID + 1000;
    }
    std::vector<InstanceID> seen;
};

TEST_F(AssetBundleStoredFormTest, RemappingVisitsThePreloadTableTheContainerAssetsAndTheMainAsset)
{
    AssetBundle* bundle = MakeBundle();
    Fill(*bundle);
    // Without write-back the IDs stay; the second pass writes the shifted ones back.
    for (bool writeBack : {false, true})
    {
        SCOPED_TRACE(writeBack);
        ShiftingFunctor functor;
        ReferenceRemapVisitor remapper(0, writeBack);
        remapper.SetGenerateIDFunctor(&functor);
        bundle->SerializeRemap(remapper);
        // Preload rows, then the two container assets in container order, then the main asset; the integer
        // fields and compatibility rows are not references.
        EXPECT_EQ(functor.seen, (std::vector<InstanceID>{40, 42, 44, 40, 44, 42}));
    }
    EXPECT_EQ(bundle->m_PreloadTable[0].GetInstanceID(), 1040);
    EXPECT_EQ(bundle->m_Container.begin()->second.asset.GetInstanceID(), 1040);
    EXPECT_EQ(std::next(bundle->m_Container.begin())->second.asset.GetInstanceID(), 1044);
    EXPECT_EQ(bundle->m_MainAsset.asset.GetInstanceID(), 1042);
    EXPECT_EQ(bundle->m_MainAsset.preloadIndex, 1) << "only references are remapped";
}

TEST_F(AssetBundleStoredFormTest, DestroyingABundleDirectlyIsRefused)
{
    AssetBundle* bundle = MakeBundle();
    const InstanceID id = bundle->GetInstanceID();
    LogCapture capture;
    DestroyObjectWithChecks(bundle, false);
    EXPECT_NE(FindLoadedObject(id), nullptr);
    EXPECT_EQ(capture.Count("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to "
                            "destroy an asset bundle."),
              1);
}
} // namespace
