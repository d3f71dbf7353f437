// BinaryReader and BinaryWriter: System.IO's binary value readers and writers.
#include "kits/ravlex/BinaryReader.h"

#include "kits/ravlex/Encoding.h"

#include <cstring>

namespace ravlex {

namespace {

[[noreturn]] void BinaryRaiseEnd()
{
    Raise<EndOfStreamException>("Unable to read beyond the end of the stream.");
}

template <class T>
T BinaryFromLittleEndian(const uint8_t* bytes)
{
    uint64_t bits = 0;
    for (size_t i = 0; i < sizeof(T); ++i)
        bits |= static_cast<uint64_t>(bytes[i]) << (8 * i);
    T value;
    std::memcpy(&value, &bits, sizeof(T)); // little-endian host: the low bytes hold the value
    return value;
}

template <class T>
void BinaryToLittleEndian(T value, uint8_t* out)
{
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

} // namespace

template <class T>
T BinaryReader::ReadLittleEndian()
{
    uint8_t bytes[sizeof(T)];
    FillExactly(bytes, static_cast<int32_t>(sizeof(T)));
    return BinaryFromLittleEndian<T>(bytes);
}

BinaryReader::BinaryReader(Stream* input)
{
    if (!input)
        Raise<ArgumentNullException>("Value cannot be null.");
    if (!input->CanRead())
        Raise<ArgumentException>("Stream was not readable.");
    m_stream = input;
}

void BinaryReader::FillExactly(uint8_t* out, int32_t count)
{
    if (!m_stream)
        Raise<ObjectDisposedException>("Cannot access a closed file.");
    ArrayOf<uint8_t>* buffer = NewArray<uint8_t>(count);
    int32_t filled = 0;
    while (filled < count) {
        const int32_t read = m_stream->Read(buffer, filled, count - filled);
        if (read == 0)
            BinaryRaiseEnd();
        filled += read;
    }
    std::memcpy(out, buffer->Elements(), static_cast<size_t>(count));
}

uint8_t BinaryReader::ReadByte()
{
    if (!m_stream)
        Raise<ObjectDisposedException>("Cannot access a closed file.");
    const int32_t value = m_stream->ReadByte();
    if (value < 0)
        BinaryRaiseEnd();
    return static_cast<uint8_t>(value);
}

int16_t BinaryReader::ReadInt16()
{
    return ReadLittleEndian<int16_t>();
}

int32_t BinaryReader::ReadInt32()
{
    return ReadLittleEndian<int32_t>();
}

int64_t BinaryReader::ReadInt64()
{
    return ReadLittleEndian<int64_t>();
}

float BinaryReader::ReadSingle()
{
    return ReadLittleEndian<float>();
}

double BinaryReader::ReadDouble()
{
    return ReadLittleEndian<double>();
}

ArrayOf<uint8_t>* BinaryReader::ReadBytes(int32_t count)
{
    if (count < 0)
        Raise<ArgumentOutOfRangeException>("Non-negative number required.");
    if (!m_stream)
        Raise<ObjectDisposedException>("Cannot access a closed file.");
    // Grow in steps, so a huge count from a damaged file does not allocate before the bytes exist.
    MemoryStream* gathered = New<MemoryStream>();
    ArrayOf<uint8_t>* chunk = NewArray<uint8_t>(std::min(count, 65536));
    int32_t remaining = count;
    while (remaining > 0) {
        const int32_t read = m_stream->Read(chunk, 0, std::min(remaining, chunk->Length()));
        if (read == 0)
            break;
        gathered->Write(chunk, 0, read);
        remaining -= read;
    }
    return gathered->ToArray();
}

int32_t BinaryReader::Read7BitEncodedInt()
{
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const uint8_t byte = ReadByte();
        value |= static_cast<uint32_t>(byte & 0x7F) << shift;
        if ((byte & 0x80) == 0)
            return static_cast<int32_t>(value);
    }
    Raise<FormatException>("Too many bytes in what should have been a 7 bit encoded Int32.");
}

String* BinaryReader::ReadString()
{
    const int32_t length = Read7BitEncodedInt();
    if (length < 0) {
        const std::string message = "BinaryReader encountered an invalid string length of " + std::to_string(length) + " characters.";
        Raise<IOException>(message.c_str());
    }
    ArrayOf<uint8_t>* bytes = ReadBytes(length);
    if (bytes->Length() != length)
        BinaryRaiseEnd();
    return StringNewUtf16(DecodeUtf8(bytes->Elements(), static_cast<size_t>(length)));
}

void BinaryReader::Close()
{
    if (m_stream)
        m_stream->Close();
    m_stream = nullptr;
}

BinaryWriter::BinaryWriter(Stream* output)
{
    if (!output)
        Raise<ArgumentNullException>("Value cannot be null.");
    if (!output->CanWrite())
        Raise<ArgumentException>("Stream was not writable.");
    OutStream = output;
}

template <class T>
void BinaryWriter::WriteLittleEndian(T value)
{
    uint8_t bytes[sizeof(T)];
    BinaryToLittleEndian(value, bytes);
    WriteRaw(bytes, static_cast<int32_t>(sizeof(T)));
}

void BinaryWriter::WriteRaw(const void* bytes, int32_t count)
{
    if (!OutStream)
        Raise<ObjectDisposedException>("Cannot access a closed file.");
    ArrayOf<uint8_t>* buffer = NewArray<uint8_t>(count);
    std::memcpy(buffer->Elements(), bytes, static_cast<size_t>(count));
    OutStream->Write(buffer, 0, count);
}

void BinaryWriter::Write(uint8_t value)
{
    if (!OutStream)
        Raise<ObjectDisposedException>("Cannot access a closed file.");
    OutStream->WriteByte(value);
}

void BinaryWriter::Write(int16_t value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::Write(int32_t value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::Write(int64_t value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::Write(float value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::Write(double value)
{
    WriteLittleEndian(value);
}

void BinaryWriter::Write(const ArrayOf<uint8_t>* buffer)
{
    if (!buffer)
        Raise<ArgumentNullException>("Value cannot be null.");
    Write(buffer, 0, buffer->Length());
}

void BinaryWriter::Write(const ArrayOf<uint8_t>* buffer, int32_t index, int32_t count)
{
    if (!OutStream)
        Raise<ObjectDisposedException>("Cannot access a closed file.");
    OutStream->Write(buffer, index, count);
}

void BinaryWriter::Write(const String* value)
{
    if (!value)
        Raise<ArgumentNullException>("Value cannot be null.");
    const std::string bytes = EncodeUtf8(value->View());
    Write7BitEncodedInt(static_cast<int32_t>(bytes.size()));
    WriteRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
}

void BinaryWriter::Write7BitEncodedInt(int32_t value)
{
    uint32_t bits = static_cast<uint32_t>(value);
    while (bits >= 0x80) {
        Write(static_cast<uint8_t>(bits | 0x80));
        bits >>= 7;
    }
    Write(static_cast<uint8_t>(bits));
}

void BinaryWriter::Close()
{
    if (OutStream)
        OutStream->Close();
    OutStream = nullptr;
}

} // namespace ravlex

using ravlex::kCorlibAssembly;

RAVLEX_DEFINE_CLASS(ravlex::BinaryReader, kCorlibAssembly, "System.IO", "BinaryReader")
{
    using ravlex::BinaryReader;
    b.Field("m_stream", &BinaryReader::m_stream, ravlex::FieldAttributes::Private);
    b.Method("get_BaseStream", &BinaryReader::BaseStream);
    b.Method("ReadBoolean", &BinaryReader::ReadBoolean);
    b.Method("ReadByte", &BinaryReader::ReadByte);
    b.Method("ReadSByte", &BinaryReader::ReadSByte);
    b.Method("ReadInt16", &BinaryReader::ReadInt16);
    b.Method("ReadUInt16", &BinaryReader::ReadUInt16);
    b.Method("ReadInt32", &BinaryReader::ReadInt32);
    b.Method("ReadUInt32", &BinaryReader::ReadUInt32);
    b.Method("ReadInt64", &BinaryReader::ReadInt64);
    b.Method("ReadUInt64", &BinaryReader::ReadUInt64);
    b.Method("ReadSingle", &BinaryReader::ReadSingle);
    b.Method("ReadDouble", &BinaryReader::ReadDouble);
    b.Method("ReadBytes", &BinaryReader::ReadBytes);
    b.Method("ReadString", &BinaryReader::ReadString);
    b.Method("Read7BitEncodedInt", &BinaryReader::Read7BitEncodedInt);
    b.Method("Close", &BinaryReader::Close);
}
RAVLEX_DEFINE_CLASS(ravlex::BinaryWriter, kCorlibAssembly, "System.IO", "BinaryWriter")
{
    using ravlex::BinaryWriter;
    using ravlex::ArrayOf;
    b.Field("OutStream", &BinaryWriter::OutStream, ravlex::FieldAttributes::Family);
    b.Method("get_BaseStream", &BinaryWriter::BaseStream);
    b.Method("Write", static_cast<void (BinaryWriter::*)(bool)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(uint8_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(int8_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(int16_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(uint16_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(int32_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(uint32_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(int64_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(uint64_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(float)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(double)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(const ArrayOf<uint8_t>*)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(const ArrayOf<uint8_t>*, int32_t, int32_t)>(&BinaryWriter::Write));
    b.Method("Write", static_cast<void (BinaryWriter::*)(const ravlex::String*)>(&BinaryWriter::Write));
    b.Method("Write7BitEncodedInt", &BinaryWriter::Write7BitEncodedInt);
    b.Method("Seek", &BinaryWriter::Seek);
    b.Method("Flush", &BinaryWriter::Flush);
    b.Method("Close", &BinaryWriter::Close);
}
