// Tests of the persistent manager's file table and ID mapping: paths, IDs, lazy opening, closing and remaps.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/File.h"
#include "object/PersistentObjectLoader.h"
#include "persistence/AssetFile.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "persistence/tests/PersistentManagerTestSupport.h"
#include "object/tests/SerializeTestSupport.h"
#include "tests/support/LogCapture.h"

namespace
{
using PersistentFileTableTest = PersistentManagerTest;
} // namespace

TEST_F(PersistentFileTableTest, PathsThatDifferOnlyInLetterCaseAreOneFile)
{
    PersistentManager& manager = Manager();
    manager.Lock();
    EXPECT_EQ(manager.InsertPathName("Data/Level1.assets", false), -1);
    EXPECT_EQ(manager.InsertPathName("Data/Level1.assets", true), 0);
    EXPECT_EQ(manager.InsertPathName("mainData", true), 1);
    EXPECT_EQ(manager.InsertPathName("data/LEVEL1.assets", false), 0);
    FileIdentifier identifier;
    identifier.pathName = "MAINDATA";
    EXPECT_EQ(manager.InsertFileIdentifier(identifier, false), 1);
    EXPECT_EQ(manager.PathIDToPathName(0), "Data/Level1.assets");
    const FileIdentifier back = manager.PathIDToFileIdentifier(1);
    EXPECT_EQ(back.pathName, "mainData");
    EXPECT_EQ(back.type, 0);
    EXPECT_EQ(back.guid[0] | back.guid[1] | back.guid[2] | back.guid[3], 0u);
    EXPECT_EQ(manager.PathIDToPathName(2), "");
    manager.Unlock();
    // Asking does not register.
    EXPECT_FALSE(manager.IsFileOpen("other"));
    manager.Lock();
    EXPECT_EQ(manager.InsertPathName("other", false), -1);
    manager.Unlock();
}

TEST_F(PersistentFileTableTest, IDsStartAtTwoAndContinueAboveTenThousandOnceTheFloorIsRaised)
{
    WriteFile("mainData", BuildAssetBytes({{1, ClassIDs::TextAsset, 5, "a"}}));
    PersistentManager& manager = Manager();
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("mainData", 1), 2);
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("mainData", 2), 4);
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("MainData", 1), 2);
    // Handing out IDs opens nothing.
    EXPECT_FALSE(manager.IsFileOpen("mainData"));

    manager.RaiseInstanceIDFloor();
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("mainData", 3), 10002);
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("level0", 1), 10004);
    // Run-time IDs moved below -10000 at the same time.
    Object* runTime = Object::CreateFromClassID(ClassIDs::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    EXPECT_LE(runTime->GetInstanceID(), -10002);
}

TEST_F(PersistentFileTableTest, ReferenceResolvesOnDemandAndFilesOpenOnlyWhenAnObjectIsNeeded)
{
    // a.assets: 1 -> 2 (same file), 2 -> object 3 of b.assets, 4 -> file 2 (no such reference), 5 -> path 0
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 10, "one", 0, 2},
                                           {2, ClassIDs::TextAsset, 20, "two", 1, 3},
                                           {4, ClassIDs::TextAsset, 40, "four", 2, 9},
                                           {5, ClassIDs::TextAsset, 50, "five", 1, 0}},
                                          {"b.assets"}));
    WriteFile("b.assets", BuildAssetBytes({{3, ClassIDs::TextAsset, 30, "three"}}));
    PersistentManager& manager = Manager();
    const InstanceID firstID = manager.InstanceIDFromPathAndLocalID("a.assets", 1);
    EXPECT_EQ(firstID, 2);

    PPtr<Object> first(firstID);
    AssetTestObject* firstObject = AsTest(first);
    ASSERT_NE(firstObject, nullptr);
    EXPECT_EQ(firstObject->m_Value, 10);
    EXPECT_TRUE(firstObject->IsPersistent());
    EXPECT_EQ(FindLoadedObject(firstID), firstObject);
    EXPECT_EQ(AfterLoadCalls(), (std::vector<std::pair<InstanceID, int32_t>>{{2, 1}}));
    EXPECT_TRUE(manager.IsFileOpen("a.assets"));
    // Reading registered b.assets as the first external reference but did not open it.
    EXPECT_FALSE(manager.IsFileOpen("b.assets"));
    EXPECT_EQ(firstObject->m_Other.GetInstanceID(), 4);

    AssetTestObject* second = AsTest(firstObject->m_Other);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->m_Label, "two");
    EXPECT_EQ(second->m_Other.GetInstanceID(), 6);
    EXPECT_FALSE(manager.IsFileOpen("b.assets"));
    AssetTestObject* third = AsTest(second->m_Other);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->m_Value, 30);
    EXPECT_TRUE(manager.IsFileOpen("b.assets"));

    // A file ID missing from the table and a path ID of 0 both read as null.
    EXPECT_EQ(AsTest(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("a.assets", 4)))->m_Other.GetInstanceID(), 0);
    EXPECT_EQ(AsTest(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("a.assets", 5)))->m_Other.GetInstanceID(), 0);
    // No such object, and no such file: null without a message.
    LogCapture capture;
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("a.assets", 3))), nullptr);
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("missing.assets", 1))), nullptr);
    EXPECT_TRUE(capture.Texts().empty());
}

TEST_F(PersistentFileTableTest, ClosedFileReopensAndGivesTheObjectUnderItsOldID)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 10, "one"}}));
    PersistentManager& manager = Manager();
    const InstanceID instanceID = manager.InstanceIDFromPathAndLocalID("a.assets", 1);
    Object* loaded = PPtr<Object>(instanceID);
    ASSERT_NE(loaded, nullptr);
    manager.CloseFile("A.ASSETS");
    EXPECT_FALSE(manager.IsFileOpen("a.assets"));
    // The loaded object outlives its file.
    EXPECT_EQ(FindLoadedObject(instanceID), loaded);
    UnloadObjectNow(loaded);

    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("a.assets", 1), instanceID);
    AssetTestObject* again = AsTest(PPtr<Object>(instanceID));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->m_Label, "one");
    EXPECT_TRUE(manager.IsFileOpen("a.assets"));
    manager.CloseFile("never-registered");
}

TEST_F(PersistentFileTableTest, UnloadClosesDiskFilesAndKeepsFilesFromMemory)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "a"}}));
    WriteFile("b.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 2, "b"}}));
    PersistentManager& manager = Manager();
    manager.Lock();
    ASSERT_NE(manager.FindLoadedAssetFile("a.assets"), nullptr);
    ASSERT_NE(manager.FindLoadedAssetFile("b.assets"), nullptr);
    manager.Unlock();
    // The memory source's blocks, handed over as the download streams do.
    const std::vector<uint8_t> bytes = BuildAssetBytes({{7, ClassIDs::TextAsset, 3, "m"}});
    std::vector<uint8_t> block(102400, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    uint8_t* blockPointer = block.data();
    ASSERT_TRUE(manager.LoadFileFromMemory("Downloaded.assets", &blockPointer, 0, bytes.size()));
    EXPECT_TRUE(manager.IsLoadedFromMemory("Downloaded.assets"));
    EXPECT_FALSE(manager.IsLoadedFromMemory("downloaded.assets"));
    EXPECT_TRUE(manager.IsFileOpen("downloaded.assets"));
    AssetTestObject* fromMemory =
        AsTest(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("Downloaded.assets", 7)));
    ASSERT_NE(fromMemory, nullptr);
    EXPECT_EQ(fromMemory->m_Label, "m");

    LogCapture capture;
    manager.UnloadSerializedFiles();
    EXPECT_EQ(capture.Texts(), std::vector<std::string>{"Unloading 2 Unused Serialized files (Serialized files now "
                                                        "loaded: 1 / Dirty serialized files: 0)\n"});
    EXPECT_FALSE(manager.IsFileOpen("a.assets"));
    EXPECT_FALSE(manager.IsFileOpen("b.assets"));
    EXPECT_TRUE(manager.IsFileOpen("Downloaded.assets"));

    manager.CloseFile("Downloaded.assets");
    EXPECT_FALSE(manager.IsFileOpen("Downloaded.assets"));
    EXPECT_FALSE(manager.IsLoadedFromMemory("Downloaded.assets"));

    // Bytes the reader refuses leave the slot empty.
    std::vector<uint8_t> garbage(102400, 0xEE);
    uint8_t* garbagePointer = garbage.data();
    LogCapture refusal;
    EXPECT_FALSE(manager.LoadFileFromMemory("broken.assets", &garbagePointer, 0, 64));
    EXPECT_FALSE(manager.IsFileOpen("broken.assets"));
    EXPECT_FALSE(manager.IsLoadedFromMemory("broken.assets"));
}

// A file from memory that the reader refuses keeps its reason for the caller, and the messages name it by the path it
// was registered under.
TEST_F(PersistentFileTableTest, RefusedFileFromMemoryKeepsItsReasonAndIsNamedInTheMessages)
{
    PersistentManager& manager = Manager();
    std::vector<uint8_t> text(102400, 0);
    const std::string notes = "not an asset file, but notes beside the level\n";
    std::copy(notes.begin(), notes.end(), text.begin());
    uint8_t* textPointer = text.data();
    EXPECT_FALSE(manager.LoadFileFromMemory("notes.txt", &textPointer, 0, notes.size()));
    // "not " read as a big-endian word is the metadata size, "an a" the file size, "sset" the version.
    const uint32_t version = uint32_t('s') << 24 | uint32_t('s') << 16 | uint32_t('e') << 8 | uint32_t('t');
    EXPECT_EQ(manager.GetOpenFailure("notes.txt"),
              "the header is not an asset file header of a known version (version " + std::to_string(version) + ")");

    // A whole header over metadata whose object count is -1: version text (8 bytes), platform, type-tree flag and
    // wide-ID flag (4 each) put the count at byte 20 + 20.
    const std::vector<uint8_t> bytes = BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "a"}});
    std::vector<uint8_t> block(102400, 0);
    std::copy(bytes.begin(), bytes.end(), block.begin());
    std::fill(block.begin() + 40, block.begin() + 44, 0xFF);
    uint8_t* blockPointer = block.data();
    LogCapture capture;
    EXPECT_FALSE(manager.LoadFileFromMemory("garbled.assets", &blockPointer, 0, bytes.size()));
    EXPECT_EQ(manager.GetOpenFailure("garbled.assets"), "its metadata is corrupted");
    const std::vector<std::string> messages = LogMessages(capture.Texts());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Failed to read file '" + m_Folder + "/garbled.assets' because it is corrupted.");
}

// A download stream holds its files one after the other, so a file can start at any byte of the stream and run across
// a block boundary; its objects' padding is counted from where each object begins, not from the stream's start.
TEST_F(PersistentFileTableTest, FilesFromMemoryReadAlikeAtEveryStartOffset)
{
    const size_t blockSize = MemoryCacherReadBlocks::kMemoryFileBlockSize;
    // Labels of 1, 2 and 3 bytes leave 3, 2 and 1 bytes of padding before the reference after them.
    const std::vector<uint8_t> bytes = BuildAssetBytes({{1, ClassIDs::TextAsset, 11, "a", 0, 2},
                                                        {2, ClassIDs::TextAsset, -22, "bc", 0, 3},
                                                        {3, ClassIDs::TextAsset, 33, "def", 0, 1}});
    ASSERT_LT(bytes.size(), blockSize);
    PersistentManager& manager = Manager();
    for (const size_t start : {size_t(0), size_t(1), size_t(2), size_t(3), size_t(6), blockSize - bytes.size() / 2})
    {
        SCOPED_TRACE(start);
        std::vector<uint8_t> source(2 * blockSize, 0xCD);
        std::copy(bytes.begin(), bytes.end(), source.begin() + static_cast<std::ptrdiff_t>(start));
        uint8_t* blocks[] = {source.data(), source.data() + blockSize};
        const std::string path = "Streamed" + std::to_string(start) + ".assets";
        LogCapture capture;
        ASSERT_TRUE(manager.LoadFileFromMemory(path, blocks, static_cast<int32_t>(start), start + bytes.size()));
        const struct
        {
            int32_t localID;
            int32_t value;
            const char* label;
            int32_t referenced;
        } expected[] = {{1, 11, "a", 2}, {2, -22, "bc", 3}, {3, 33, "def", 1}};
        for (const auto& object : expected)
        {
            AssetTestObject* loaded = AsTest(PPtr<Object>(manager.InstanceIDFromPathAndLocalID(path, object.localID)));
            ASSERT_NE(loaded, nullptr);
            EXPECT_EQ(loaded->m_Value, object.value);
            EXPECT_EQ(loaded->m_Label, object.label);
            EXPECT_EQ(loaded->m_Other.GetInstanceID(), manager.InstanceIDFromPathAndLocalID(path, object.referenced));
        }
        EXPECT_EQ(capture.Texts(), std::vector<std::string>{});
        for (const auto& object : expected)
            UnloadObjectNow(PPtr<Object>(manager.InstanceIDFromPathAndLocalID(path, object.localID)));
        manager.CloseFile(path);
    }
}

TEST_F(PersistentFileTableTest, RemapsKeepTheFirstTargetAndBuiltinFilesHideTheirObjects)
{
    const std::string target = WriteFile("elsewhere/defaults", BuildAssetBytes({{3, ClassIDs::TextAsset, 9, "r"}}));
    PersistentManager& manager = Manager();
    manager.SetPathRemap("library/tavix default resources", target);
    manager.SetPathRemap("Library/Tavix Default Resources", "/ignored");
    EXPECT_EQ(manager.ResolvePath("LIBRARY/tavix default resources"), target);
    EXPECT_EQ(manager.ResolvePath("level0"), m_Folder + "/level0");
    EXPECT_EQ(manager.ResolvePath("/abs/level0"), "/abs/level0");

    AssetTestObject* builtin =
        AsTest(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("Library/tavix default resources", 3)));
    ASSERT_NE(builtin, nullptr);
    EXPECT_EQ(builtin->m_Value, 9);
    EXPECT_EQ(builtin->GetHideFlags(), 0xF);

    manager.SetPathRemap("LIBRARY/TAVIX DEFAULT RESOURCES", "");
    EXPECT_EQ(manager.ResolvePath("library/tavix default resources"), m_Folder + "/library/tavix default resources");

    const struct
    {
        const char* path;
        bool builtin;
    } builtinCases[] = {{"library/tavix default resources", true}, {"Library/Tavix_Web_Old", true},
                        {"library/tavix editor resources", true},  {"Resources/tavix_builtin_extra", false},
                        {"library/tavix default resources2", false}};
    for (const auto& c : builtinCases)
    {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsBuiltinResourceFile(c.path), c.builtin);
    }
}

TEST_F(PersistentFileTableTest, ExternalReferencesOutsideTheReadableFoldersAreRefused)
{
    const std::string cache = m_Folder + "-cache";
    std::filesystem::create_directories(cache);
    WriteFile("shared.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "shared"}}));
    // File IDs 1 to 5 in order; each object refers to object 1 of one of them.
    const std::vector<std::string> externals = {"shared.assets", "/etc/passwd", "../../outside.assets",
                                                cache + "/download.assets", "Managed/../../escape.assets"};
    std::vector<StoredEntry> entries;
    for (int32_t fileID = 1; fileID <= 5; ++fileID)
        entries.push_back({fileID, ClassIDs::TextAsset, fileID, "ref", fileID, 1});
    WriteFile("level0", BuildAssetBytes(entries, externals));

    PersistentManager& manager = Manager();
    manager.AddReadableFolder(cache);
    LogCapture capture;
    manager.Lock();
    ASSERT_NE(manager.FindLoadedAssetFile("level0"), nullptr);
    EXPECT_EQ(manager.InsertPathName("/etc/passwd", false), -1);
    EXPECT_EQ(manager.InsertPathName("../../outside.assets", false), -1);
    EXPECT_NE(manager.InsertPathName(cache + "/download.assets", false), -1);
    manager.Unlock();
    const std::string file = "The asset file \"level0\" refers to \"";
    const std::string tail = "\", which lies outside the data, cache and bundle folders; the reference is ignored.";
    EXPECT_EQ(LogMessages(capture.Texts()),
              (std::vector<std::string>{file + "/etc/passwd" + tail, file + "../../outside.assets" + tail,
                                        file + "Managed/../../escape.assets" + tail}));

    // A refused reference reads as null; the allowed ones keep their file IDs.
    const bool resolves[] = {true, false, false, true, false};
    for (int32_t fileID = 1; fileID <= 5; ++fileID)
    {
        SCOPED_TRACE(fileID);
        AssetTestObject* object = AsTest(PPtr<Object>(manager.InstanceIDFromPathAndLocalID("level0", fileID)));
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->m_Other.GetInstanceID() != 0, resolves[fileID - 1]);
    }
    std::filesystem::remove_all(cache);
}

TEST_F(PersistentFileTableTest, DetachingForgetsTheIDAndModeOneMarksTheObjectDestroyed)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "a"}, {2, ClassIDs::TextAsset, 2, "b"}}));
    PersistentManager& manager = Manager();
    // A live run-time object does not belong to a file: nothing happens.
    Object* runTime = Object::CreateFromClassID(ClassIDs::TextAsset, 0, kMemBaseObject, kCreateObjectDefault);
    manager.DetachObjectFromFile(runTime->GetInstanceID(), 1);
    EXPECT_EQ(FindLoadedObject(runTime->GetInstanceID()), runTime);

    const InstanceID firstID = manager.InstanceIDFromPathAndLocalID("a.assets", 1);
    Object* first = PPtr<Object>(firstID);
    ASSERT_NE(first, nullptr);
    // Deleting a persistent object for good detaches it with mode 1.
    DeleteObjectNow(first);
    EXPECT_FALSE(IsObjectAvailable(firstID));
    const InstanceID freshID = manager.InstanceIDFromPathAndLocalID("a.assets", 1);
    EXPECT_EQ(freshID, 4);
    EXPECT_FALSE(manager.IsObjectAvailable(freshID));
    EXPECT_EQ(static_cast<Object*>(PPtr<Object>(freshID)), nullptr);

    // Mode 0 only forgets the mapping: the object stays and is no longer persistent.
    const InstanceID secondID = manager.InstanceIDFromPathAndLocalID("a.assets", 2);
    Object* second = PPtr<Object>(secondID);
    ASSERT_NE(second, nullptr);
    manager.DetachObjectFromFile(secondID, 0);
    EXPECT_FALSE(second->IsPersistent());
    EXPECT_EQ(FindLoadedObject(secondID), second);
    EXPECT_EQ(secondID, 6);
    EXPECT_EQ(manager.InstanceIDFromPathAndLocalID("a.assets", 2), 8);
    EXPECT_TRUE(manager.IsObjectAvailable(8));
}

TEST_F(PersistentFileTableTest, ReferencesBeingWrittenGetFileIDsFromTheFileTable)
{
    WriteFile("a.assets", BuildAssetBytes({{1, ClassIDs::TextAsset, 1, "a", 0, 1}}, {"b.assets"}));
    PersistentManager& manager = Manager();
    const InstanceID inA = manager.InstanceIDFromPathAndLocalID("a.assets", 4);
    const InstanceID inB = manager.InstanceIDFromPathAndLocalID("b.assets", 6);
    const InstanceID inC = manager.InstanceIDFromPathAndLocalID("c.assets", 8);
    // The conversion works on the file being read; an object's after-load step runs while it is on top.
    struct Probe
    {
        InstanceID ids[4];
        FileReference references[4];
    } probe{{inA, inB, inC, 12345}, {}};
    static Probe* activeProbe = nullptr;
    activeProbe = &probe;
    manager.Lock();
    AssetFile* file = manager.FindLoadedAssetFile("a.assets");
    ASSERT_NE(file, nullptr);
    // Object reads push the file: read one, and convert from inside its reference read.
    PersistentObjectLoader previous = GetPersistentObjectLoader();
    PersistentObjectLoader probing = previous;
    static PersistentObjectLoader forwarded;
    forwarded = previous;
    probing.fileReferenceToInstanceID = [](const FileReference& reference, InstanceID& outInstanceID) {
        forwarded.fileReferenceToInstanceID(reference, outInstanceID);
        for (int i = 0; i < 4; ++i)
            activeProbe->references[i] = PersistentManager::GetGlobal()->InstanceIDToFileReference(activeProbe->ids[i]);
    };
    SetPersistentObjectLoader(probing);
    Object* object = manager.LoadObject(manager.InstanceIDFromPathAndLocalID("a.assets", 1));
    SetPersistentObjectLoader(previous);
    manager.Unlock();
    ASSERT_NE(object, nullptr);

    EXPECT_EQ(probe.references[0].fileID, 0);
    EXPECT_EQ(probe.references[0].pathID, 4);
    EXPECT_EQ(probe.references[1].fileID, 1);
    EXPECT_EQ(probe.references[1].pathID, 6);
    // A file the table lacks is appended as the next external reference.
    EXPECT_EQ(probe.references[2].fileID, 2);
    EXPECT_EQ(probe.references[2].pathID, 8);
    ASSERT_EQ(file->GetExternalReferences().size(), 2u);
    EXPECT_EQ(file->GetExternalReferences()[1].pathName, "c.assets");
    EXPECT_EQ(probe.references[3].fileID, 0);
    EXPECT_EQ(probe.references[3].pathID, 0);
}
