// ByteStreamReader: the visitor that reads a class's fields from a binary block stream.
#include "serialize/ByteStreamReader.h"
#include "serialize/FileReference.h"

#include "core/Log.h"

const uint8_t* ByteStreamReader::FetchPendingImageArray(size_t elementBytes, uint32_t& outCount)
{
    uint32_t offset = 0;
    m_Stream.Read(outCount);
    m_Stream.Read(offset);
    const uint64_t sizeBytes = SaturatedProduct(outCount, elementBytes);
    // A size beyond 32 bits cannot lie in any image; the image check refuses it with the largest size.
    const uint8_t* bytes =
        m_Stream.GetResourceImageData(offset, sizeBytes > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(sizeBytes));
    m_Stream.ClearPendingResourceImage();
    return bytes;
}

void ByteStreamReader::ReadString(std::string& data)
{
    if (m_Stream.GetPendingResourceImage() != nullptr)
    {
        // The string keeps its value; the image range is only checked.
        uint32_t count = 0;
        FetchPendingImageArray(1, count);
        return;
    }
    uint32_t length = 0;
    if (!ReadCount(length, 1))
    {
        data.clear();
        return;
    }
    // A fresh buffer: never one shared with another string. Bytes that lie in the locked block are copied once,
    // without filling the buffer first.
    if (const uint8_t* bytes = m_Stream.TakeInBlock(length))
    {
        std::string read(reinterpret_cast<const char*>(bytes), length);
        data.swap(read);
        return;
    }
    std::string read(length, '\0');
    if (length != 0)
        ReadRawBytes(read.data(), length);
    data.swap(read);
}

void ByteStreamReader::ReadStringArray(std::vector<std::string>& data)
{
    uint32_t count = 0;
    if (!ReadCount(count, SerializeTraits<std::string>::kMinStoredBytes))
    {
        data.clear();
        return;
    }
    data.resize(count);
    for (std::string& element : data)
    {
        ReadString(element);
        Align();
    }
}

InstanceID ByteStreamReader::FileReferenceInstanceID(int32_t fileID, int32_t pathID)
{
    FileReference reference;
    reference.fileID = fileID;
    reference.pathID = pathID;
    InstanceID instanceID = 0;
    FileReferenceToInstanceID(reference, instanceID);
    return instanceID;
}

void ByteStreamReader::TypelessDataSize(uint32_t& outSize, const char*, uint32_t)
{
    ReadCount(outSize, 1);
}

void ByteStreamReader::TypelessDataBytes(uint32_t size, void* destination)
{
    if (size == 0)
        return;
    if (destination != nullptr)
        ReadRawBytes(destination, size);
    else
        m_Stream.Skip(size);
    Align();
}

void ByteStreamReader::TransferResourceBytes(ResourceBytes& data)
{
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t inlineCount = 0;
    m_Stream.Read(offset);
    m_Stream.Read(size);
    if (!ReadCount(inlineCount, 1))
    {
        data.Clear();
        return;
    }
    if (inlineCount != 0)
    {
        if (uint8_t* destination = data.Allocate(inlineCount))
            ReadRawBytes(destination, inlineCount);
        else
            m_Stream.Skip(inlineCount);
        Align();
        return;
    }
    if (size == 0 || m_Stream.HasError())
    {
        data.Clear();
        return;
    }
    // The stored size is checked against the resource file before it sizes anything.
    ResourceImage* image = m_Stream.ResourceImageForRange(kResourceImageStreamed, offset, size);
    uint8_t* destination = image != nullptr ? data.Allocate(size) : nullptr;
    if (destination != nullptr && image->ReadBytes(offset, size, destination))
        return;
    if (destination != nullptr)
        ErrorString("Resource image couldn't be loaded completely");
    data.Clear();
}
