// AssetFileWriter: writes objects into a new asset file of the format AssetFile reads (version 9).
#include "persistence/AssetFileWriter.h"

#include <cstring>

#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/PathNameUtility.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/Object.h"
#include "object/PersistentObjectLoader.h"
#include "serialize/BlockMemoryCacheWriter.h"
#include "serialize/ByteStreamWriter.h"
#include "serialize/MemoryCacherReadBlocks.h"

namespace
{
// Object data starts at multiples of this from the data offset, which is itself a multiple of it.
constexpr size_t kAssetWriterObjectAlignment = 8;
constexpr size_t kAssetWriterDataAlignment = 16;

// The hook is a plain function without a context argument, so it finds its writer through this
// pointer. There is one for the whole process: writes must not overlap or nest.
const AssetFileWriter* gActiveAssetFileWriter = nullptr;

// Dereferences the pointer unchecked, so it may run only while an AssetWriterReferenceScope
// exists.
void AssetWriterInstanceIDToFileReference(InstanceID instanceID, FileReference& outReference)
{
    gActiveAssetFileWriter->MapReference(instanceID, outReference);
}

// Installs the writer's reference mapping for the duration of one write, then restores the previous hooks.
class AssetWriterReferenceScope
{
public:
    // The current hooks are copied first and just one of them is replaced, so the others keep
    // working during the write.
    explicit AssetWriterReferenceScope(const AssetFileWriter& writer) : m_Previous(GetPersistentObjectLoader())
    {
        gActiveAssetFileWriter = &writer;
        PersistentObjectLoader loader = m_Previous;
        loader.instanceIDToFileReference = &AssetWriterInstanceIDToFileReference;
        SetPersistentObjectLoader(loader);
    }
    ~AssetWriterReferenceScope()
    {
        // The old hooks come back before the pointer is cleared, so the installed hook does not
        // meet a null writer.
        SetPersistentObjectLoader(m_Previous);
        gActiveAssetFileWriter = nullptr;
    }

private:
    PersistentObjectLoader m_Previous;
};

// Lowest byte first: 0x01020304 is appended as 04 03 02 01.
void AssetWriterAppendLittle32(std::vector<uint8_t>& bytes, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

// The zero byte marks the end, so an empty text still takes one byte, and a text must not contain
// a zero itself.
void AssetWriterAppendText(std::vector<uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
}

// Highest byte first. The header numbers use this order, unlike the metadata after them.
void AssetWriterStoreBig32(uint8_t* destination, uint32_t value)
{
    destination[0] = static_cast<uint8_t>(value >> 24);
    destination[1] = static_cast<uint8_t>(value >> 16);
    destination[2] = static_cast<uint8_t>(value >> 8);
    destination[3] = static_cast<uint8_t>(value);
}

// Must run inside an AssetWriterReferenceScope, so that the object's references are mapped by this
// writer. Data meant for the resource file goes to resourceFileBytes, which successive objects
// share. The object's own bytes are copied out because the cacher holding them ends with this
// function.
std::vector<uint8_t> AssetWriterSerializeObject(Object& object, std::vector<uint8_t>* resourceFileBytes)
{
    BlockMemoryCacheWriter cacher(kMemSerialization);
    ByteStreamWriter writer(kTransferFileReferences, kAssetFileTargetPlatform);
    writer.SetResourceFile(resourceFileBytes);
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    writer.GetStream().Complete();
    std::vector<uint8_t> bytes(cacher.GetFileLength());
    MemoryCacherReadBlocks reader(cacher.GetBlocks(), cacher.GetFileLength(), cacher.GetCacheSize());
    reader.DirectRead(bytes.data(), 0, bytes.size());
    return bytes;
}

// Written aside and renamed over the old file: a reader may have the old one mapped, and a file shortened in
// place under a mapping faults its reader.
bool AssetWriterWriteWholeFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // The cast to 32 bits relies on WriteToBytes having refused both asset and resource data above
    // INT32_MAX.
    if (WriteBufferToFile(bytes.data(), static_cast<int32_t>(bytes.size()), path))
        return true;
    ErrorString(FormatString("Could not write the file '%s'.", path.c_str()).c_str());
    return false;
}

size_t AssetWriterAlignUp(size_t value, size_t alignment)
{
    // With alignment 8, 13 becomes (13 + 7) / 8 * 8 = 16, while 0 and 16 stay unchanged.
    return (value + alignment - 1) / alignment * alignment;
}
} // namespace

// Refuses a local ID already taken and any that is not positive, 0 being the null reference. The
// object is kept by address and serialized at write time, so it must outlive every write, and
// changes made to it before then are written.
bool AssetFileWriter::AddObject(Object& object, int32_t localID)
{
    if (localID <= 0 || m_Objects.count(localID) != 0)
        return false;
    m_Objects.emplace(localID, &object);
    m_LocalIDs.emplace(object.GetInstanceID(), localID);
    return true;
}

int32_t AssetFileWriter::AddExternalReference(const FileIdentifier& identifier)
{
    m_ExternalReferences.push_back(identifier);
    // The size after adding gives numbers from 1: the first external file is 1, leaving 0 for this
    // file.
    return static_cast<int32_t>(m_ExternalReferences.size());
}

// fileID is a number returned by AddExternalReference. Mapping the same instance ID again replaces
// the earlier target.
void AssetFileWriter::MapExternalObject(InstanceID instanceID, int32_t fileID, int32_t pathID)
{
    m_ExternalObjects[instanceID] = {fileID, pathID};
}

// Objects added to this writer win over external ones with the same instance ID. An ID found in
// neither table is written like ID 0, as a default reference, without a report.
void AssetFileWriter::MapReference(InstanceID instanceID, FileReference& outReference) const
{
    outReference = FileReference{};
    if (instanceID == 0)
        return;
    if (auto local = m_LocalIDs.find(instanceID); local != m_LocalIDs.end())
        outReference.pathID = local->second;
    else if (auto external = m_ExternalObjects.find(instanceID); external != m_ExternalObjects.end())
        outReference = FileReference{external->second.first, external->second.second};
}

bool AssetFileWriter::WriteToBytes(std::vector<uint8_t>& outBytes) const
{
    return WriteToBytes(outBytes, nullptr);
}

// Every object is serialized first, because the object table needs their sizes and stands before
// the data in the file. The size checks precede the first change to outBytes, so a refused write
// leaves it untouched, though outResourceFileBytes may already be filled.
bool AssetFileWriter::WriteToBytes(std::vector<uint8_t>& outBytes, std::vector<uint8_t>* outResourceFileBytes) const
{
    if (outResourceFileBytes != nullptr)
        outResourceFileBytes->clear();
    std::vector<std::vector<uint8_t>> objectBytes;
    {
        AssetWriterReferenceScope scope(*this);
        // objectBytes and starts are matched to the objects by position, so this loop and the
        // table loop below must go through m_Objects in the same order.
        for (const auto& [localID, object] : m_Objects)
            objectBytes.push_back(AssetWriterSerializeObject(*object, outResourceFileBytes));
    }
    // Offsets into the resource file are stored in 32 bits, and files are written in one piece of at most 2 GB.
    if (outResourceFileBytes != nullptr && outResourceFileBytes->size() > INT32_MAX)
    {
        ErrorString(FormatString("The resource file is too large to write (%zu bytes).", outResourceFileBytes->size())
                        .c_str());
        return false;
    }

    // Offsets of each object from the data offset.
    std::vector<uint32_t> starts;
    size_t dataBytes = 0;
    for (const std::vector<uint8_t>& bytes : objectBytes)
    {
        // Objects of 13, 5 and 8 bytes start at 0, 16 and 24, and dataBytes ends at 32. No padding
        // follows the last object.
        dataBytes = AssetWriterAlignUp(dataBytes, kAssetWriterObjectAlignment);
        // A start too large for 32 bits would be cut here, but the file size is then above
        // INT32_MAX as well and the write is refused below.
        starts.push_back(static_cast<uint32_t>(dataBytes));
        dataBytes += bytes.size();
    }

    std::vector<uint8_t> metadata;
    AssetWriterAppendText(metadata, kAssetFileEngineVersion);
    AssetWriterAppendLittle32(metadata, static_cast<uint32_t>(kAssetFileTargetPlatform));
    AssetWriterAppendLittle32(metadata, m_TypeTreeFlag ? 1 : 0);
    AssetWriterAppendLittle32(metadata, 0);  // local IDs take 4 bytes
    AssetWriterAppendLittle32(metadata, static_cast<uint32_t>(m_Objects.size()));
    size_t index = 0;
    for (const auto& [localID, object] : m_Objects)
    {
        const int32_t classID = object->GetClassID();
        AssetWriterAppendLittle32(metadata, static_cast<uint32_t>(localID));
        AssetWriterAppendLittle32(metadata, starts[index]);
        AssetWriterAppendLittle32(metadata, static_cast<uint32_t>(objectBytes[index].size()));
        AssetWriterAppendLittle32(metadata, static_cast<uint32_t>(classID));
        // The class ID is stored a second time in 16 bits, low byte first: 300 becomes 2C 01. With
        // the two bytes after it, each table entry takes 20 bytes.
        metadata.push_back(static_cast<uint8_t>(classID));
        metadata.push_back(static_cast<uint8_t>(classID >> 8));
        metadata.push_back(0);  // not destroyed
        metadata.push_back(0);
        ++index;
    }
    AssetWriterAppendLittle32(metadata, static_cast<uint32_t>(m_ExternalReferences.size()));
    // The position in this list is what file numbers in references count on, so entries go out in
    // the order they were added.
    for (const FileIdentifier& identifier : m_ExternalReferences)
    {
        AssetWriterAppendText(metadata, "");
        for (uint32_t word : identifier.guid)
            AssetWriterAppendLittle32(metadata, word);
        AssetWriterAppendLittle32(metadata, static_cast<uint32_t>(identifier.type));
        AssetWriterAppendText(metadata, identifier.pathName);
    }
    AssetWriterAppendText(metadata, "");

    // Header and metadata of 1234 bytes together put the data at 1248.
    const size_t dataOffset = AssetWriterAlignUp(kAssetFileHeaderBytes + metadata.size(), kAssetWriterDataAlignment);
    const size_t fileSize = dataOffset + dataBytes;
    if (fileSize > INT32_MAX)
    {
        ErrorString(FormatString("The asset file is too large to write (%zu bytes).", fileSize).c_str());
        return false;
    }
    // Filling with zeros first settles the gaps before the data and between objects, which nothing
    // below writes.
    outBytes.assign(fileSize, 0);
    // Counts the metadata alone, without the header or the padding up to the data offset.
    AssetWriterStoreBig32(&outBytes[0], static_cast<uint32_t>(metadata.size()));
    AssetWriterStoreBig32(&outBytes[4], static_cast<uint32_t>(fileSize));
    AssetWriterStoreBig32(&outBytes[8], kAssetFileCurrentVersion);
    AssetWriterStoreBig32(&outBytes[12], static_cast<uint32_t>(dataOffset));
    outBytes[16] = 0;  // little-endian metadata
    memcpy(&outBytes[kAssetFileHeaderBytes], metadata.data(), metadata.size());
    for (size_t i = 0; i < objectBytes.size(); ++i)
        if (!objectBytes[i].empty())
            memcpy(&outBytes[dataOffset + starts[i]], objectBytes[i].data(), objectBytes[i].size());
    return true;
}

bool AssetFileWriter::WriteToFile(const std::string& path) const
{
    std::vector<uint8_t> bytes;
    std::vector<uint8_t> resourceFileBytes;
    // Both files are complete in memory before anything on disk is touched, so a refused write
    // leaves the old files in place.
    if (!WriteToBytes(bytes, &resourceFileBytes))
        return false;
    // The resource file goes first, so that an asset file never names bytes its resource file does not hold yet;
    // a resource file left from an earlier write goes when this file has none.
    const std::string resourcePath = AppendPathExtension(path, kResourceImageExtensions[kResourceImageStreamed]);
    if (!resourceFileBytes.empty() && !AssetWriterWriteWholeFile(resourcePath, resourceFileBytes))
        return false;
    // The check also keeps a folder of that name from being deleted.
    if (resourceFileBytes.empty() && IsRegularFile(resourcePath))
        DeleteFileOrDirectory(resourcePath);
    return AssetWriterWriteWholeFile(path, bytes);
}
