// BinaryReader and BinaryWriter: little-endian values and strings with 7-bit encoded byte lengths
// over a stream.
#pragma once

#include "kits/ravlex/Stream.h"

namespace ravlex {

// Reading past the end raises EndOfStreamException "Unable to read beyond the end of the stream.".
struct BinaryReader : Object {
    Stream* m_stream = nullptr;

    BinaryReader() = default;
    explicit BinaryReader(Stream* input); // ArgumentNullException for null, ArgumentException when unreadable
    Stream* BaseStream() { return m_stream; }
    bool ReadBoolean() { return ReadByte() != 0; }
    uint8_t ReadByte();
    int8_t ReadSByte() { return static_cast<int8_t>(ReadByte()); }
    int16_t ReadInt16();
    uint16_t ReadUInt16() { return static_cast<uint16_t>(ReadInt16()); }
    int32_t ReadInt32();
    uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadInt32()); }
    int64_t ReadInt64();
    uint64_t ReadUInt64() { return static_cast<uint64_t>(ReadInt64()); }
    float ReadSingle();
    double ReadDouble();
    ArrayOf<uint8_t>* ReadBytes(int32_t count); // fewer bytes at the end of the stream
    // A 7-bit encoded byte length, then that many UTF-8 bytes; a length past five bytes raises
    // FormatException, a negative one IOException.
    String* ReadString();
    int32_t Read7BitEncodedInt();
    void Close();

private:
    void FillExactly(uint8_t* out, int32_t count);
    template <class T>
    T ReadLittleEndian();
};

struct BinaryWriter : Object {
    Stream* OutStream = nullptr;

    BinaryWriter() = default;
    explicit BinaryWriter(Stream* output); // ArgumentNullException for null, ArgumentException when unwritable
    Stream* BaseStream() { return OutStream; }
    void Write(bool value) { Write(static_cast<uint8_t>(value ? 1 : 0)); }
    void Write(uint8_t value);
    void Write(int8_t value) { Write(static_cast<uint8_t>(value)); }
    void Write(int16_t value);
    void Write(uint16_t value) { Write(static_cast<int16_t>(value)); }
    void Write(int32_t value);
    void Write(uint32_t value) { Write(static_cast<int32_t>(value)); }
    void Write(int64_t value);
    void Write(uint64_t value) { Write(static_cast<int64_t>(value)); }
    void Write(float value);
    void Write(double value);
    void Write(const ArrayOf<uint8_t>* buffer);
    void Write(const ArrayOf<uint8_t>* buffer, int32_t index, int32_t count);
    void Write(const String* value); // ArgumentNullException for null
    void Write7BitEncodedInt(int32_t value);
    int64_t Seek(int32_t offset, SeekOrigin origin) { return OutStream->Seek(offset, origin); }
    void Flush() { OutStream->Flush(); }
    void Close();

private:
    void WriteRaw(const void* bytes, int32_t count);
    template <class T>
    void WriteLittleEndian(T value);
};

} // namespace ravlex

RAVLEX_DECLARE_CLASS(ravlex::BinaryReader)
RAVLEX_DECLARE_CLASS(ravlex::BinaryWriter)
