// AssetFileWriter: writes objects into a new asset file of the format AssetFile reads (version 9).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "object/ObjectDefs.h"
#include "persistence/AssetFile.h"

class Object;
struct FileReference;

// The file is version 9 with a big-endian header, little-endian metadata carrying the engine version text and
// target platform 9, and each object's bytes as its own SerializeWrite produces them with file references.
// References to objects added here are stored as (0, local ID); to objects mapped onto an external file as
// (file ID, path ID); any other reference is stored as null.
class AssetFileWriter
{
public:
    AssetFileWriter() = default;
    AssetFileWriter(const AssetFileWriter&) = delete;
    AssetFileWriter& operator=(const AssetFileWriter&) = delete;

    // False when the local ID is not positive or is taken; the object is borrowed until the file is written.
    bool AddObject(Object& object, int32_t localID);
    // The file ID that references into this file use: 1 for the first.
    int32_t AddExternalReference(const FileIdentifier& identifier);
    // An instance ID that stands for object pathID of external file fileID.
    void MapExternalObject(InstanceID instanceID, int32_t fileID, int32_t pathID);
    // Sets only the metadata's type-tree flag: the format has no place for the trees themselves, and readers
    // then skip the engine-version check.
    void SetTypeTreeFlag(bool typeTreeFlag) { m_TypeTreeFlag = typeTreeFlag; }

    // Main thread: the objects' references are mapped through the persistent-object hooks while they are
    // written. False when an object is too large for the format.
    bool WriteToBytes(std::vector<uint8_t>& outBytes) const;
    // The same with the byte arrays that go to the resource file (ResourceBytes fields) in outResourceFileBytes;
    // with null they stay in the objects' data.
    bool WriteToBytes(std::vector<uint8_t>& outBytes, std::vector<uint8_t>* outResourceFileBytes) const;
    // False (after a message) when the file cannot be written. The resource file, when any object has bytes
    // for it, is written beside it as "<path>.resS", where the persistent manager finds it.
    bool WriteToFile(const std::string& path) const;

    // The stored form of a reference while this writer writes.
    void MapReference(InstanceID instanceID, FileReference& outReference) const;

private:
    std::map<int32_t, Object*> m_Objects;                  // by local ID, the table's order
    std::map<InstanceID, int32_t> m_LocalIDs;              // instance ID to local ID
    std::map<InstanceID, std::pair<int32_t, int32_t>> m_ExternalObjects;  // to (file ID, path ID)
    std::vector<FileIdentifier> m_ExternalReferences;
    bool m_TypeTreeFlag = false;
};
