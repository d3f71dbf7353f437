// PersistentManagerTestSupport: hand-written asset files on disk and a fixture owning the global manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "persistence/PathNamePersistentManager.h"
#include "persistence/tests/AssetFileTestSupport.h"

// One stored AssetTestObject: its table row and its fields; the reference is stored as (refFile, refPath).
struct StoredEntry
{
    int32_t localID = 0;
    int16_t classID = ClassIDs::TextAsset;
    int32_t value = 0;
    std::string label;
    int32_t refFile = 0;
    int32_t refPath = 0;
};

// A version 9 file from the format tables: header, metadata with the table and the external paths (type 0,
// zero GUID), then each object's bytes at an 8-byte boundary from the 16-byte aligned data offset.
std::vector<uint8_t> BuildAssetBytes(const std::vector<StoredEntry>& entries,
                                     const std::vector<std::string>& externalPaths = {});

// A fresh temporary folder set as the base directory and a fresh global persistent manager; the folder's
// absolute path (no trailing "/"), or empty when it could not be made.
std::string SetUpPersistentFolder();
// Unloads every live object without touching its file, destroys the global manager, forgets the base directory
// and removes the folder.
void TearDownPersistentFolder(const std::string& folder);

// Runs each test in a fresh folder set as the base directory, with a fresh global persistent manager.
class PersistentManagerTest : public AssetFileTest
{
protected:
    void SetUp() override;
    void TearDown() override;
    std::vector<int32_t> StoredClassIDs() const override;

    // Writes the bytes under the folder; returns the absolute path.
    std::string WriteFile(const std::string& name, const std::vector<uint8_t>& bytes) const;
    PersistentManager& Manager() { return *PersistentManager::GetGlobal(); }
    static AssetTestObject* AsTest(Object* object) { return static_cast<AssetTestObject*>(object); }

    std::string m_Folder;  // absolute, no trailing "/"
};
