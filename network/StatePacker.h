// StatePacker: moves an observed object's values between memory and a message, in either direction, optionally
// against a state buffer of the values last sent or received, so an unchanged value costs one bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tavix::net { class BitStream; }
class NetworkViewID;
struct Vector3f;
struct Quaternionf;

// State-buffer records, back to back in call order, machine byte order: bool and byte 1 byte, int and float 4,
// view ID 12 (its three words). The buffer is read and rewritten in place; a record beyond the length the packer
// was made with counts as zero.
class StatePacker
{
public:
    StatePacker(tavix::net::BitStream& stream, std::vector<uint8_t>* stateBuffer, size_t bufferLength, bool reading);
    StatePacker(tavix::net::BitStream& stream, bool reading);

    void SerializeBool(bool& value);
    void SerializeByte(uint8_t& value);
    void SerializeInt(int32_t& value);
    // A max delta of zero or less never counts a value unchanged.
    void SerializeFloat(float& value, float maxDelta);
    void SerializeVector3(Vector3f& value, float maxDelta);
    void SerializeQuaternion(Quaternionf& value, float maxDelta);
    void SerializeViewID(NetworkViewID& value);
    // Raw bytes, never against the state buffer.
    void SerializeBytes(uint8_t* bytes, size_t length);

    bool IsReading() const { return m_Reading; }
    bool HasChanged() const { return m_Changed; }
    bool ReadOk() const { return m_ReadOk; }
    tavix::net::BitStream& GetStream() { return m_Stream; }

private:
    // The previous record of recordBytes at the read offset (zeros past the buffer length); advances the offset.
    void TakePrevious(void* out, size_t recordBytes);
    // The record now in force at the write offset, growing the buffer; advances the offset.
    void PutRecord(const void* record, size_t recordBytes);
    // Int, byte and float against the buffer: a change bit, then the value when changed.
    template <class T>
    void SerializeWithChangeBit(T& value, float maxDelta, bool compareWithDelta);
    // The value alone, without a state buffer.
    template <class T>
    void SerializeUnbuffered(T& value);
    template <class T>
    void WriteValue(const T& value);
    template <class T>
    bool ReadValue(T& value);

    tavix::net::BitStream& m_Stream;             // not owned
    size_t m_ReadOffset = 0;
    size_t m_BufferLength = 0;
    std::vector<uint8_t>* m_StateBuffer = nullptr;  // not owned; none without a state buffer
    size_t m_WriteOffset = 0;
    bool m_Changed = false;
    bool m_Reading = false;
    bool m_ReadOk = true;
};
