// ByteStreamWriter: the visitor that writes a class's fields to a binary block stream.
#include "serialize/ByteStreamWriter.h"
#include "serialize/FileReference.h"

void ByteStreamWriter::TypelessDataBytes(uint32_t size, const void* source)
{
    m_Stream.WriteDirect(source, size);
    Align();
}

void ByteStreamWriter::WriteString(const std::string& data)
{
    const uint32_t length = static_cast<uint32_t>(data.size());
    m_Stream.Write(length);
    m_Stream.WriteDirect(data.data(), length);
}

void ByteStreamWriter::WriteStringArray(const std::vector<std::string>& data)
{
    const uint32_t count = static_cast<uint32_t>(data.size());
    m_Stream.Write(count);
    for (const std::string& element : data)
    {
        WriteString(element);
        Align();
    }
}

void ByteStreamWriter::WritePPtrInstanceID(InstanceID instanceID)
{
    FileReference reference;
    if ((m_Options & kTransferFileReferences) == 0)
        reference.fileID = instanceID;
    else if (instanceID != 0)
        InstanceIDToFileReference(instanceID, reference);
    m_Stream.Write(reference.fileID);
    m_Stream.Write(reference.pathID);
}

namespace
{
// Arrays start at multiples of this in the resource file.
constexpr size_t kResourceFileAlignment = 16;
} // namespace

uint32_t ByteStreamWriter::AppendToResourceFile(const uint8_t* bytes, uint32_t size)
{
    std::vector<uint8_t>& file = *m_ResourceFile;
    file.resize((file.size() + kResourceFileAlignment - 1) / kResourceFileAlignment * kResourceFileAlignment);
    const uint32_t offset = static_cast<uint32_t>(file.size());
    if (size != 0)
        file.insert(file.end(), bytes, bytes + size);
    return offset;
}

void ByteStreamWriter::TransferResourceBytes(ResourceBytes& data)
{
    const uint32_t size = data.Size();
    if (m_ResourceFile != nullptr && size != 0)
    {
        const uint32_t offset = AppendToResourceFile(data.Data(), size);
        m_Stream.Write(offset);
        m_Stream.Write(size);
        m_Stream.Write(uint32_t(0));
        return;
    }
    m_Stream.Write(uint32_t(ResourceBytes::kFromResourceFileOffset));
    m_Stream.Write(size);
    m_Stream.Write(size);
    m_Stream.WriteDirect(data.Data(), size);
    Align();
}
