// AssetFile: the open form of one serialized asset file: header, metadata, object table and external references.
#include "persistence/AssetFile.h"

#include <algorithm>
#include <cstring>

#include "core/CheckedSize.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/ThreadNewLabel.h"
#include "object/ClassRegistry.h"
#include "object/Object.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/FileCacherRead.h"
#include "serialize/MappedFileCacher.h"
#include "serialize/MemoryCacherReadBlocks.h"
#include "serialize/TransferFlags.h"

const char kAssetFileEngineVersion[] = "1.0.0f1";

namespace
{
// Classes 1012 and 1011 are one class to this reader.
constexpr int32_t kAssetFileMergedClassID = 1012;
constexpr int32_t kAssetFileMergedIntoClassID = 1011;
constexpr uint32_t kAssetFileAllHideFlags = 0xF;

uint32_t AssetFileReadBigEndian32(const uint8_t* bytes)
{
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) | uint32_t(bytes[3]);
}

template <class T, bool BigEndian>
T AssetFileDecode(const uint8_t* bytes)
{
    uint8_t raw[sizeof(T)];
    memcpy(raw, bytes, sizeof(T));
    if constexpr (BigEndian)
        std::reverse(raw, raw + sizeof(T));
    T value;
    memcpy(&value, raw, sizeof(T));
    return value;
}

// One row of the object table as stored; the byte start is still relative to the data offset.
template <bool BigEndian>
AssetObjectEntry AssetFileDecodeRow(const uint8_t* row, bool wideIDs, uint32_t& outByteStart)
{
    AssetObjectEntry entry;
    if (wideIDs)
    {
        // Each half is swapped on its own; the low half comes first in a little-endian file.
        entry.localID = static_cast<int32_t>(AssetFileDecode<uint32_t, BigEndian>(row + (BigEndian ? 4 : 0)));
        row += 8;
    }
    else
    {
        entry.localID = AssetFileDecode<int32_t, BigEndian>(row);
        row += 4;
    }
    outByteStart = AssetFileDecode<uint32_t, BigEndian>(row);
    entry.byteSize = AssetFileDecode<uint32_t, BigEndian>(row + 4);
    entry.typeID = AssetFileDecode<int32_t, BigEndian>(row + 8);
    entry.classID = AssetFileDecode<int16_t, BigEndian>(row + 12);
    entry.destroyed = AssetFileDecode<uint16_t, BigEndian>(row + 14);
    return entry;
}

// The table's rows into entries, with their byte starts made absolute; false at the first row whose range leaves
// the file. One instance per byte order and ID width, so the loop over the rows tests neither.
template <bool BigEndian, bool WideIDs>
bool AssetFileDecodeTable(const uint8_t* row, int32_t count, int64_t dataOffset, uint64_t limit,
                          LabeledArray<AssetObjectEntry>& outEntries)
{
    constexpr size_t kRowBytes = (WideIDs ? 8 : 4) + 16;
    if (count == 0)
        return true;
    AssetObjectEntry* entries = outEntries.AppendSlots(static_cast<uint64_t>(count));
    if (entries == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i, row += kRowBytes)
    {
        uint32_t byteStart = 0;
        AssetObjectEntry entry = AssetFileDecodeRow<BigEndian>(row, WideIDs, byteStart);
        const int64_t startFromS = int64_t(byteStart) + dataOffset;
        if (static_cast<int32_t>(startFromS) < 0 || static_cast<int32_t>(entry.byteSize) < 0 ||
            !RangeInside(uint64_t(startFromS), entry.byteSize, limit))
        {
            // The table keeps the rows before it, as read.
            outEntries.ResizeDown(static_cast<uint64_t>(entries - outEntries.Data()) + static_cast<uint64_t>(i));
            return false;
        }
        entry.byteStart = static_cast<uint32_t>(startFromS);
        if (entry.typeID == kAssetFileMergedClassID)
            entry.typeID = kAssetFileMergedIntoClassID;
        if (entry.classID == kAssetFileMergedClassID)
            entry.classID = kAssetFileMergedIntoClassID;
        entries[i] = entry;
    }
    return true;
}

// A bounded cursor over the metadata block; the big-endian mirror swaps every integer it reads. Any read past
// the block fails the cursor, and every later read then yields zero.
class AssetMetadataCursor
{
public:
    AssetMetadataCursor(const uint8_t* bytes, size_t size, bool bigEndian)
        : m_Bytes(bytes), m_Size(size), m_BigEndian(bigEndian)
    {
    }

    bool Ok() const { return !m_Failed; }
    size_t BytesLeft() const { return m_Failed ? 0 : m_Size - m_Position; }
    void Fail() { m_Failed = true; }

    template <class T>
    T Read()
    {
        uint8_t raw[sizeof(T)] = {};
        if (!Take(raw, sizeof(T)))
            return T(0);
        if (m_BigEndian)
            std::reverse(raw, raw + sizeof(T));
        T value;
        memcpy(&value, raw, sizeof(T));
        return value;
    }
    // The next size bytes of the block, and the cursor past them; null (and the cursor failed) when they do not fit.
    const uint8_t* TakeBytes(size_t size)
    {
        if (m_Failed || size > m_Size - m_Position)
        {
            m_Failed = true;
            return nullptr;
        }
        const uint8_t* bytes = m_Bytes + m_Position;
        m_Position += size;
        return bytes;
    }
    // Bytes up to the first zero or the end of the block; the zero is skipped.
    std::string ReadText()
    {
        if (m_Failed)
            return std::string();
        const uint8_t* start = m_Bytes + m_Position;
        const uint8_t* end = m_Bytes + m_Size;
        const uint8_t* zero = std::find(start, end, uint8_t(0));
        std::string text(reinterpret_cast<const char*>(start), static_cast<size_t>(zero - start));
        m_Position = zero == end ? m_Size : static_cast<size_t>(zero - m_Bytes) + 1;
        return text;
    }

private:
    bool Take(void* destination, size_t size)
    {
        if (m_Failed || size > m_Size - m_Position)
        {
            m_Failed = true;
            return false;
        }
        memcpy(destination, m_Bytes + m_Position, size);
        m_Position += size;
        return true;
    }

    const uint8_t* m_Bytes = nullptr;
    size_t m_Size = 0;
    size_t m_Position = 0;
    bool m_BigEndian = false;
    bool m_Failed = false;
};

// The text passes when it is the engine's own, or when its second line is exactly "1".
bool AssetFileEngineVersionAccepted(const std::string& text)
{
    if (text == kAssetFileEngineVersion)
        return true;
    const size_t lineBreak = text.find('\n');
    return lineBreak != std::string::npos && text.compare(lineBreak + 1, std::string::npos, "1") == 0;
}

void AssetFileReportCorrupted(const std::string& path)
{
    ErrorString(FormatString("Failed to read file '%s' because it is corrupted.", path.c_str()).c_str());
}
} // namespace

struct AssetFile::MetadataLayout
{
    uint32_t version = 0;
    uint32_t dataOffset = 0;
    uint64_t limit = 0;  // object ranges must end at or before this offset from S
};

AssetFile::AssetFile() : m_Objects(kMemSerialization)
{
}

AssetFile::~AssetFile()
{
    m_Cacher.reset();
    m_Objects.FreeStorage();
}

bool AssetFile::InitializeRead(const std::string& path, ResourceImage* const images[kResourceImageKindCount],
                               size_t cacheBlockSize, int32_t cacheBlockCount, uint32_t options, int32_t startOffset)
{
    m_PathName = path;
    m_StartOffset = startOffset;
    // One mapping of the whole file; a file that cannot be mapped is read through the block cache, which also
    // reports a file that cannot be opened.
    m_MappedBytes = nullptr;
    if (MappedFileCacher* mapped = MappedFileCacher::Open(path))
    {
        m_Cacher.reset(mapped);
        m_MappedBytes = static_cast<const uint8_t*>(mapped->GetAddressOfMemory());
    }
    else
        m_Cacher = std::make_unique<FileCacherRead>(path, cacheBlockSize, cacheBlockCount);
    m_StreamSource = BlockStreamSource::Of(m_Cacher.get());
    // The mapping lives as long as the cacher and never moves: objects are read straight from it.
    m_StreamSource.wholeSource = const_cast<uint8_t*>(m_MappedBytes);
    for (int32_t kind = 0; kind < kResourceImageKindCount; ++kind)
        m_ResourceImages[kind] = images != nullptr ? images[kind] : nullptr;
    m_Options = options | kAssetFileOptionOpened;
    return ReadHeader();
}

bool AssetFile::InitializeFromMemory(const std::string& path, uint8_t* const* blocks, size_t byteCount,
                                     int32_t startOffset, uint32_t options,
                                     ResourceImage* const images[kResourceImageKindCount])
{
    m_PathName = path;
    for (int32_t kind = 0; kind < kResourceImageKindCount; ++kind)
        m_ResourceImages[kind] = images != nullptr ? images[kind] : nullptr;
    m_StartOffset = startOffset;
    m_LoadedFromMemory = true;
    m_MappedBytes = nullptr;
    m_Cacher =
        std::make_unique<MemoryCacherReadBlocks>(blocks, byteCount, MemoryCacherReadBlocks::kMemoryFileBlockSize);
    m_StreamSource = BlockStreamSource::Of(m_Cacher.get());
    m_Options = options | kAssetFileOptionOpened;
    return ReadHeader();
}

bool AssetFile::ReadHeader()
{
    m_OpenFailure.clear();
    const size_t sourceLength = m_Cacher->GetFileLength();
    const uint64_t start = static_cast<uint64_t>(static_cast<uint32_t>(m_StartOffset));
    if (m_StartOffset < 0 || start + kAssetFileHeaderBytes > sourceLength)
        return RefuseOpen(sourceLength == 0 ? std::string("the file is empty")
                                            : FormatString("the file is too short for an asset file header (%zu bytes)",
                                                           sourceLength));
    uint8_t header[kAssetFileHeaderBytes];
    m_Cacher->DirectRead(header, start, kAssetFileHeaderBytes);
    const uint32_t metadataSize = AssetFileReadBigEndian32(header + 0);
    const uint32_t fileSize = AssetFileReadBigEndian32(header + 4);
    const uint32_t version = AssetFileReadBigEndian32(header + 8);
    const uint32_t headerDataOffset = AssetFileReadBigEndian32(header + 12);
    if (metadataSize == 0xFFFFFFFFu || version == 1 || version > kAssetFileCurrentVersion)
        return RefuseOpen(FormatString("the header is not an asset file header of a known version (version %u)",
                                       version));

    MetadataLayout layout;
    layout.version = version;
    uint64_t metadataPosition = 0;
    uint64_t metadataBytes = 0;
    uint8_t endianness = 0;
    if (version >= 9)
    {
        if (start + fileSize > sourceLength)
            return RefuseTruncated(fileSize, sourceLength - start);
        if (headerDataOffset > fileSize)
            return RefuseOpen(FormatString("the header's data offset %u lies past its file size %u", headerDataOffset,
                                           fileSize));
        endianness = header[16];
        metadataPosition = start + kAssetFileHeaderBytes;
        metadataBytes = metadataSize;
        layout.dataOffset = headerDataOffset;
        layout.limit = fileSize;
        // The block must lie inside the data too, or the copy below would read past the source.
        if (metadataPosition + metadataBytes > start + fileSize)
            return RefuseOpen(FormatString("the header's metadata size %u does not fit its file size %u",
                                           metadataSize, fileSize));
    }
    else
    {
        if (start + fileSize > sourceLength)
            return RefuseTruncated(fileSize, sourceLength - start);
        if (metadataSize == 0 || metadataSize > fileSize)
            return RefuseOpen(FormatString("the header's metadata size %u does not fit its file size %u",
                                           metadataSize, fileSize));
        const uint64_t endiannessPosition = start + fileSize - metadataSize;
        m_Cacher->DirectRead(&endianness, endiannessPosition, 1);
        metadataPosition = endiannessPosition + 1;
        metadataBytes = metadataSize - 1;
        layout.dataOffset = 0;
        layout.limit = fileSize - metadataSize;
    }
    if (endianness > 1)
        return RefuseOpen(FormatString("the metadata's byte order mark is %u, not 0 or 1", unsigned(endianness)));
    m_BigEndian = endianness == 1;

    // The checks above keep the block inside the source. A mapped file is parsed where it lies; any other source
    // is copied out first. A metadata block larger than 4 GiB cannot exist here: the file size bounds it.
    uint8_t* copied = nullptr;
    const uint8_t* metadata =
        m_MappedBytes != nullptr && metadataBytes != 0 ? m_MappedBytes + metadataPosition : nullptr;
    if (metadata == nullptr && metadataBytes != 0)
    {
        copied = static_cast<uint8_t*>(
            AllocWithLabel(metadataBytes, 16, kMemSerialization, kAllocateOptionNone, __FILE__, __LINE__));
        if (copied == nullptr)
            return RefuseOpen("there is no memory for its metadata");
        m_Cacher->DirectRead(copied, metadataPosition, metadataBytes);
        metadata = copied;
    }
    const bool parsed = ParseMetadata(metadata, metadataBytes, layout);
    if (copied != nullptr)
        FreeWithLabel(copied, kMemSerialization);
    if (!parsed)
    {
        AssetFileReportCorrupted(m_PathName);
        if (m_OpenFailure.empty())
            m_OpenFailure = "its metadata is corrupted";
        return false;
    }
    // No byte-swapping object reader exists: a big-endian file with objects to read is refused rather than
    // loaded as default-valued objects.
    if (m_BigEndian && std::any_of(m_Objects.begin(), m_Objects.end(),
                                   [](const AssetObjectEntry& entry) { return entry.destroyed == 0; }))
    {
        ErrorString(FormatString("The file '%s' stores its objects big-endian, which this platform cannot read.",
                                 m_PathName.c_str())
                        .c_str());
        return RefuseOpen("its objects are stored big-endian");
    }
    return true;
}

bool AssetFile::RefuseOpen(const std::string& reason)
{
    m_OpenFailure = reason;
    return false;
}

bool AssetFile::RefuseTruncated(uint64_t headerFileSize, uint64_t sourceBytes)
{
    return RefuseOpen(FormatString("the file is truncated: its header gives %llu bytes, the file holds %llu",
                                   static_cast<unsigned long long>(headerFileSize),
                                   static_cast<unsigned long long>(sourceBytes)));
}

bool AssetFile::ParseMetadata(const uint8_t* metadata, size_t size, const MetadataLayout& layout)
{
    AssetMetadataCursor cursor(metadata, size, m_BigEndian);
    const uint32_t version = layout.version;
    if (version >= 7)
        m_EngineVersion = cursor.ReadText();
    if (version >= 8)
    {
        m_TargetPlatform = cursor.Read<int32_t>();
        if (!cursor.Ok())
            return false;
        if (m_TargetPlatform != kAssetFileTargetPlatform)
        {
            ErrorString(FormatString("The file can not be loaded because it was created for another build target "
                                     "that is not compatible with this platform.\nPlease make sure to build asset "
                                     "bundles using the build target platform that it is used by.\nFile's Build "
                                     "target is: %d\n",
                                     m_TargetPlatform)
                            .c_str());
            m_OpenFailure = FormatString("it was built for target platform %d", m_TargetPlatform);
            return false;
        }
    }
    const uint32_t typeTreeFlag = cursor.Read<uint32_t>();
    if (!cursor.Ok())
        return false;
    if (typeTreeFlag != 0)
        ErrorString("Serialized file contains typetrees but the target can't use them. Will ignore typetrees.");
    const uint32_t wideIDs = version >= 7 ? cursor.Read<uint32_t>() : 0;

    // A count must fit the bytes left before it sizes the table.
    const size_t entryBytes = (wideIDs != 0 ? 8 : 4) + 16;
    const int32_t objectCount = cursor.Read<int32_t>();
    if (!cursor.Ok() || objectCount < 0 || static_cast<size_t>(objectCount) > cursor.BytesLeft() / entryBytes)
        return false;
    m_Objects.Reserve(static_cast<uint64_t>(objectCount));
    // The count check above makes the whole table lie in the block: its rows are decoded in place.
    const uint8_t* row = objectCount != 0 ? cursor.TakeBytes(static_cast<size_t>(objectCount) * entryBytes) : nullptr;
    if (objectCount != 0 && row == nullptr)
        return false;
    const int64_t dataOffset = int64_t(layout.dataOffset);
    auto* const decodeTable =
        m_BigEndian ? (wideIDs != 0 ? &AssetFileDecodeTable<true, true> : &AssetFileDecodeTable<true, false>)
                    : (wideIDs != 0 ? &AssetFileDecodeTable<false, true> : &AssetFileDecodeTable<false, false>);
    if (!decodeTable(row, objectCount, dataOffset, layout.limit, m_Objects))
        return false;

    if (typeTreeFlag == 0 && objectCount != 0 && (m_Options & kAssetFileOptionBuiltinResources) == 0 &&
        !AssetFileEngineVersionAccepted(m_EngineVersion))
    {
        const std::string message = std::string("Invalid serialized file version. File: \"") +
                                    m_PathName + "\". Expected version: " + kAssetFileEngineVersion +
                                    ". Actual version: " + m_EngineVersion + ".";
        ErrorString(message.c_str());
        m_OpenFailure = "its engine version \"" + m_EngineVersion + "\" is not " + kAssetFileEngineVersion;
        return false;
    }

    // Each reference takes at least its path's terminator (and its GUID and type from version 5).
    const int32_t referenceCount = cursor.Read<int32_t>();
    const size_t minReferenceBytes = version >= 6 ? 22 : version == 5 ? 21 : 1;
    if (!cursor.Ok() || referenceCount < 0 || static_cast<size_t>(referenceCount) > cursor.BytesLeft() / minReferenceBytes)
        return false;
    for (int32_t i = 0; i < referenceCount; ++i)
    {
        FileIdentifier identifier;
        if (version >= 6)
            cursor.ReadText();
        if (version >= 5)
        {
            for (uint32_t& word : identifier.guid)
                word = cursor.Read<uint32_t>();
            identifier.type = cursor.Read<int32_t>();
        }
        identifier.pathName = cursor.ReadText();
        if (!cursor.Ok())
            return false;
        m_ExternalReferences.push_back(std::move(identifier));
    }
    if (version >= 5)
        cursor.ReadText();
    return cursor.Ok();
}

const AssetObjectEntry* AssetFile::FindEntry(int32_t localID) const
{
    const AssetObjectEntry* begin = m_Objects.Data();
    const AssetObjectEntry* end = begin + m_Objects.Size();
    const AssetObjectEntry* found = std::lower_bound(
        begin, end, localID, [](const AssetObjectEntry& entry, int32_t id) { return entry.localID < id; });
    return found != end && found->localID == localID ? found : nullptr;
}

const AssetObjectEntry* AssetFile::FindEntryAfterHint(int32_t localID, uint64_t& inOutHint) const
{
    const AssetObjectEntry* found = FindEntry(localID);
    if (found != nullptr)
        inOutHint = static_cast<uint64_t>(found - m_Objects.Data()) + 1;
    return found;
}

void AssetFile::ReadObject(int32_t localID, InstanceID instanceID, ObjectCreationMode mode, bool persistent,
                           Object*& inOutObject)
{
    if (const AssetObjectEntry* entry = FindEntry(localID))
        ReadObjectEntry(*entry, instanceID, mode, persistent, inOutObject);
}

void AssetFile::ReadObjectEntry(const AssetObjectEntry& entryRef, InstanceID instanceID, ObjectCreationMode mode,
                                bool persistent, Object*& inOutObject)
{
    const AssetObjectEntry* entry = &entryRef;
    if (entry->destroyed != 0)
        return;
    if (inOutObject == nullptr)
    {
        inOutObject = Object::CreateFromClassID(entry->classID, instanceID, kMemBaseObject, mode);
        if (inOutObject == nullptr)
        {
            ErrorString(FormatString("Could not produce class with ID %d", entry->classID).c_str());
            return;
        }
    }
    Object& object = *inOutObject;
    object.SetPersistent(persistent);

    // Big-endian files are refused at open (no byte-swapping object reader exists), so every file here is
    // little-endian.
    uint32_t readerOptions = m_Options | kTransferFileReferences;
    if (mode == kCreateObjectFromNonMainThread)
        readerOptions |= kTransferLoadingThread;
    ByteStreamReader reader(readerOptions);
    const size_t start = static_cast<size_t>(m_StartOffset) + entry->byteStart;
    reader.SetSameFileIDRange(m_SameFileFirstID, m_SameFileHighestLocalID);
    reader.GetStream().Init(m_StreamSource, start, entry->byteSize);
    reader.GetStream().SetAlignmentOrigin(static_cast<size_t>(m_StartOffset));
    reader.GetStream().SetResourceImages(m_ResourceImages);
    {
        // The texts and arrays the object reads are its own memory: they come from its label's allocator (small
        // ones from the thread's span, without the general new's record of every block). Temporary memory cannot
        // hold them: it must be freed on the thread that made it.
        const MemoryLabel label = object.GetAllocationLabel();
        ThreadNewLabelScope newLabel(label != kMemTempAlloc ? label : kMemNewDelete);
        object.SerializeRead(reader);
    }
    int32_t outOfFilePathID = 0;
    if (reader.GetOutOfFileReference(outOfFilePathID))
        ErrorString(FormatString("The %s with path ID %d refers to path ID %d in its own file, which holds no object "
                                 "there; the reference is left empty.",
                                 ClassRegistry::GetClassName(entry->classID).c_str(), entry->localID, outOfFilePathID)
                        .c_str());
    const size_t bytesRead = reader.GetStream().End() - start;
    if (bytesRead != entry->byteSize)
    {
        const int read = static_cast<int>(bytesRead);
        const int expected = static_cast<int>(entry->byteSize);
        if (entry->classID == ClassIDs::MonoBehaviour)
            ErrorString(FormatString("A script behaviour has a different serialization layout when loading. (Read %d "
                                     "bytes but expected %d bytes)\nDid you #ifdef TAVIX_EDITOR a section of your "
                                     "serialized properties in any of your scripts?",
                                     read, expected)
                            .c_str());
        else
            ErrorString(FormatString("Mismatched serialization in the builtin class '%s'. (Read %d bytes but expected "
                                     "%d bytes)",
                                     ClassRegistry::GetClassName(entry->classID).c_str(), read, expected)
                            .c_str());
    }
    if ((m_Options & kAssetFileOptionBuiltinResources) != 0)
        object.Object::SetHideFlags(kAssetFileAllHideFlags);
}

bool AssetFile::IsObjectPresent(int32_t localID) const
{
    const AssetObjectEntry* entry = FindEntry(localID);
    return entry != nullptr && entry->destroyed == 0;
}

int32_t AssetFile::GetObjectClassID(int32_t localID) const
{
    const AssetObjectEntry* entry = FindEntry(localID);
    return entry != nullptr ? entry->classID : 0;
}

void AssetFile::ListLoadableObjects(std::vector<int32_t>& outLocalIDs) const
{
    // Written in place and trimmed after: a level lists hundreds of thousands of objects.
    const size_t start = outLocalIDs.size();
    outLocalIDs.resize(start + m_Objects.Size());
    int32_t* out = outLocalIDs.data() + start;
    size_t listed = 0;
    // Files hold long runs of one class: its registry answer is kept from one entry to the next.
    int32_t checkedClassID = -1;
    bool loadable = false;
    for (const AssetObjectEntry& entry : m_Objects)
    {
        if (entry.destroyed != 0)
            continue;
        if (entry.classID != checkedClassID)
        {
            const ClassRegistryEntry* registered = ClassRegistry::FindClass(entry.classID);
            checkedClassID = entry.classID;
            loadable = registered != nullptr && registered->factory != nullptr;
        }
        if (loadable)
            out[listed++] = entry.localID;
    }
    outLocalIDs.resize(start + listed);
}

int32_t AssetFile::GetHighestLocalID() const
{
    return m_Objects.Empty() ? 0 : m_Objects[m_Objects.Size() - 1].localID;
}

bool AssetFile::MarkObjectDestroyed(int32_t localID)
{
    m_Dirty = true;
    AssetObjectEntry* begin = m_Objects.Data();
    AssetObjectEntry* end = begin + m_Objects.Size();
    AssetObjectEntry* found = std::lower_bound(
        begin, end, localID, [](const AssetObjectEntry& entry, int32_t id) { return entry.localID < id; });
    if (found != end && found->localID == localID)
    {
        found->destroyed = 1;
        return true;
    }
    AssetObjectEntry entry;
    entry.localID = localID;
    entry.destroyed = 1;
    m_Objects.InsertRange(static_cast<uint64_t>(found - begin), &entry, &entry + 1);
    return false;
}

void AssetFile::AddExternalReference(const FileIdentifier& identifier)
{
    m_ExternalReferences.push_back(identifier);
}
