// PersistentManagerTestSupport: hand-written asset files on disk and a fixture owning the global manager.
#include "persistence/tests/PersistentManagerTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "core/File.h"
#include "persistence/tests/PersistenceTeardown.h"

// Turns a list of entries into the bytes of one asset file, and gives each test a fresh temporary
// folder to keep such files in. Set-up makes the folder the base directory before it creates the
// manager, so tests write with WriteFile and then read by the bare file name. Tear-down unloads
// the objects and destroys the manager first, then deletes the folder.
std::vector<uint8_t> BuildAssetBytes(const std::vector<StoredEntry>& entries,
                                     const std::vector<std::string>& externalPaths)
{
    FixtureBytes metadata;
    metadata.Text("1.0.0f1").Little32(9).Little32(0).Little32(0).Little32(static_cast<uint32_t>(entries.size()));
    std::vector<std::vector<uint8_t>> objects;
    uint32_t offset = 0;
    for (const StoredEntry& entry : entries)
    {
        objects.push_back(AssetTestObjectBytes(entry.value, entry.label, entry.refFile, entry.refPath));
        const uint32_t size = static_cast<uint32_t>(objects.back().size());
        // local ID, byte start from the data offset, byte size, type ID, class ID, destroyed flag
        metadata.Little32(static_cast<uint32_t>(entry.localID)).Little32(offset).Little32(size);
        metadata.Little32(static_cast<uint32_t>(entry.classID)).Word16(static_cast<uint16_t>(entry.classID), false);
        metadata.Word16(0, false);
        // Offsets count from the start of the data, so they can be written before the metadata's
        // final size is known. Each object starts on a multiple of 8: 20 bytes at offset 0 put the
        // next one at 24.
        offset = (offset + size + 7) & ~7u;
    }
    metadata.Little32(static_cast<uint32_t>(externalPaths.size()));
    for (const std::string& path : externalPaths)
        metadata.Text("").Little32(0).Little32(0).Little32(0).Little32(0).Little32(0).Text(path);
    metadata.Text("");

    // Rounds header plus metadata up to a multiple of 16: 100 bytes of metadata give 135 & ~15 =
    // 128.
    const uint32_t dataOffset = static_cast<uint32_t>((20 + metadata.Size() + 15) & ~size_t(15));
    FixtureBytes file;
    // These five words are the 20 header bytes counted above. After the loop, offset is the padded
    // end of the last object, so the second word is the whole file's size.
    file.Big32(static_cast<uint32_t>(metadata.Size())).Big32(dataOffset + offset).Big32(9).Big32(dataOffset);
    file.Big32(0).Append(metadata.Bytes()).PadTo(dataOffset);
    // The padding must repeat the rounding used for the recorded offsets. C++17 runs Append before
    // it evaluates the argument, so file.Size() already includes this object.
    for (const std::vector<uint8_t>& object : objects)
        file.Append(object).PadTo(((file.Size() - dataOffset + 7) & ~size_t(7)) + dataOffset);
    file.PadTo(dataOffset + offset);
    return file.Bytes();
}

std::string SetUpPersistentFolder()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tavix-persistent-XXXXXX").string();
    // mkdtemp replaces the X's in place, so pattern then holds the real path.
    if (mkdtemp(pattern.data()) == nullptr)
        return std::string();
    SetBaseDirectory(pattern);
    CreatePersistentManager();
    return pattern;
}

void TearDownPersistentFolder(const std::string& folder)
{
    // Objects still queued are freed by the manager; the others are unloaded without touching their files.
    UnloadObjectsAndPersistence();
    std::error_code ignored;
    // The name is empty when set-up failed. The error code keeps a failed deletion from throwing.
    if (!folder.empty())
        std::filesystem::remove_all(folder, ignored);
}

void PersistentManagerTest::SetUp()
{
    AssetFileTest::SetUp();
    m_Folder = SetUpPersistentFolder();
    ASSERT_FALSE(m_Folder.empty());
}

void PersistentManagerTest::TearDown()
{
    TearDownPersistentFolder(m_Folder);
    AssetFileTest::TearDown();
}

// Tests also store entries of GameManager and class 200, absent here, and expect those to be
// unavailable.
std::vector<int32_t> PersistentManagerTest::StoredClassIDs() const
{
    return {ClassIDs::TextAsset, ClassIDs::TimeManager, ClassIDs::Rigidbody, ClassIDs::GameObject};
}

std::string PersistentManagerTest::WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const
{
    const std::string path = m_Folder + "/" + name;
    // Lets a name contain subfolders.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    // An existing file is replaced, and the stream's destructor flushes the bytes before the
    // caller can read them.
    std::ofstream stream(path, std::ios::binary | std::ios::trunc);
    stream.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return path;
}
