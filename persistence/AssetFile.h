// AssetFile: the open form of one serialized asset file: header, metadata, object table and external references.
//
// Header (20 bytes at the start offset S, every integer big-endian):
//   0   uint32  metadata size
//   4   uint32  file size (serialized data from S)
//   8   uint32  format version (9 is written; 2..9 are read)
//   12  uint32  data offset (version 9 only)
//   16  uint8   metadata endianness: 0 little, 1 big (version 9 only)
//   17  3 bytes reserved
// Version 9 keeps the metadata right after the header; older versions keep it at the end of the data, led by
// its endianness byte. The metadata lists the engine version text (7+), target platform (8+), type-tree flag,
// wide-ID flag (7+), the object table, the external references and a trailing text (5+).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/LabeledArray.h"
#include "object/ObjectDefs.h"
#include "serialize/BlockStreamReader.h"
#include "serialize/ResourceImage.h"

class CacheReaderBase;
class Object;

// The engine's release version text: written into every asset file we make and required of files we read.
extern const char kAssetFileEngineVersion[];
constexpr int32_t kAssetFileTargetPlatform = 9;
constexpr uint32_t kAssetFileCurrentVersion = 9;
constexpr uint32_t kAssetFileHeaderBytes = 20;

enum AssetFileOptions : uint32_t
{
    kAssetFileOptionOpened = 0x100,            // added to the caller's options by every open
    kAssetFileOptionBuiltinResources = 0x1000000,
};

// One external reference: another asset file this file's references name by position (file ID n is entry n - 1).
struct FileIdentifier
{
    std::string pathName;
    int32_t type = 0;
    uint32_t guid[4] = {};
};

// One row of the object table; byte start already includes the data offset.
struct AssetObjectEntry
{
    int32_t localID = 0;
    uint32_t byteStart = 0;
    uint32_t byteSize = 0;
    int32_t typeID = 0;
    int16_t classID = 0;
    uint16_t destroyed = 0;
};

class AssetFile
{
public:
    AssetFile();
    ~AssetFile();
    AssetFile(const AssetFile&) = delete;
    AssetFile& operator=(const AssetFile&) = delete;

    // Opens a file on disk through a block cache; false when the header or metadata is refused.
    bool InitializeRead(const std::string& path, ResourceImage* const images[kResourceImageKindCount],
                        size_t cacheBlockSize, int32_t cacheBlockCount, uint32_t options, int32_t startOffset);
    // Opens bytes already in memory (blocks of 102400 bytes owned by the caller), with the side images the caller
    // keeps alive as long as the file (null, or entries of it null, when there are none).
    bool InitializeFromMemory(const std::string& path, uint8_t* const* blocks, size_t byteCount, int32_t startOffset,
                              uint32_t options, ResourceImage* const images[kResourceImageKindCount] = nullptr);

    // Reads the object of the local ID into the given object, or into a new one of the entry's class when null.
    // An absent or destroyed entry leaves the object as given.
    void ReadObject(int32_t localID, InstanceID instanceID, ObjectCreationMode mode, bool persistent,
                    Object*& inOutObject);
    // The same for an entry of this file's table (found once by the caller).
    void ReadObjectEntry(const AssetObjectEntry& entry, InstanceID instanceID, ObjectCreationMode mode,
                         bool persistent, Object*& inOutObject);
    bool IsObjectPresent(int32_t localID) const;
    // The caller made sure the entry is present.
    int32_t GetObjectClassID(int32_t localID) const;
    // Table order; entries not destroyed whose class has a factory.
    void ListLoadableObjects(std::vector<int32_t>& outLocalIDs) const;
    int32_t GetHighestLocalID() const;
    // True when the entry existed; otherwise a destroyed entry is inserted in order.
    bool MarkObjectDestroyed(int32_t localID);
    void AddExternalReference(const FileIdentifier& identifier);

    const LabeledArray<AssetObjectEntry>& GetObjects() const { return m_Objects; }
    // File ID n names external reference n - 1; records never move while the file is open.
    const std::deque<FileIdentifier>& GetExternalReferences() const { return m_ExternalReferences; }
    const AssetObjectEntry* FindEntry(int32_t localID) const;
    // For local IDs asked in table order: the entry at inOutHint is tried before the table is searched; the hint
    // moves past the entry found.
    const AssetObjectEntry* FindEntryFrom(int32_t localID, uint64_t& inOutHint) const
    {
        if (inOutHint < m_Objects.Size() && m_Objects[inOutHint].localID == localID)
            return &m_Objects[inOutHint++];
        return FindEntryAfterHint(localID, inOutHint);
    }
    CacheReaderBase* GetCacher() const { return m_Cacher.get(); }
    // While a read lays this file's objects out as first + 2 x local ID for the local IDs 0 to highestLocalID (a
    // preallocated range), its objects' references into the file resolve without the file-reference mapping, and
    // one outside the range is reported and left empty; first 0 ends that.
    void SetSameFileIDRange(InstanceID first, int32_t highestLocalID)
    {
        m_SameFileFirstID = first;
        m_SameFileHighestLocalID = highestLocalID;
    }
    int32_t GetStartOffset() const { return m_StartOffset; }
    // The side files handed to InitializeRead, by kind (entries may be null); objects read outside LoadObject take them.
    ResourceImage* const* GetResourceImages() const { return m_ResourceImages; }
    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    const std::string& GetEngineVersion() const { return m_EngineVersion; }
    bool IsBigEndian() const { return m_BigEndian; }
    bool IsDirty() const { return m_Dirty; }
    bool IsLoadedFromMemory() const { return m_LoadedFromMemory; }
    // Why the last open was refused, in words for a message ("the file is empty"); empty after a successful one.
    const std::string& GetOpenFailure() const { return m_OpenFailure; }

private:
    struct MetadataLayout;
    // FindEntryFrom when the hinted entry is not the one asked for.
    const AssetObjectEntry* FindEntryAfterHint(int32_t localID, uint64_t& inOutHint) const;
    bool ReadHeader();
    // Keep the reason and return false.
    bool RefuseOpen(const std::string& reason);
    bool RefuseTruncated(uint64_t headerFileSize, uint64_t sourceBytes);
    bool ParseMetadata(const uint8_t* metadata, size_t size, const MetadataLayout& layout);

    int32_t m_StartOffset = 0;
    LabeledArray<AssetObjectEntry> m_Objects;  // ascending local IDs as stored; searched, never sorted
    bool m_BigEndian = false;
    bool m_Dirty = false;
    bool m_LoadedFromMemory = false;
    uint32_t m_Options = 0;
    int32_t m_TargetPlatform = -2;             // -2 until the metadata is read
    std::deque<FileIdentifier> m_ExternalReferences;
    std::unique_ptr<CacheReaderBase> m_Cacher;
    BlockStreamSource m_StreamSource;          // the cacher's, for every object read
    const uint8_t* m_MappedBytes = nullptr;    // the whole file when it is mapped; the metadata is parsed there
    InstanceID m_SameFileFirstID = 0;
    int32_t m_SameFileHighestLocalID = 0;
    ResourceImage* m_ResourceImages[kResourceImageKindCount] = {};  // not owned
    std::string m_EngineVersion;               // as stored; empty below version 7
    std::string m_OpenFailure;
    std::string m_PathName;                    // as opened, for the messages: a memory source has no path of its own
};
