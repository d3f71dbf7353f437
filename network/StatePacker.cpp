// StatePacker: moves an observed object's values between memory and a message, in either direction.
#include "network/StatePacker.h"

#include "core/Quaternion.h"
#include "core/Vector3.h"
#include "kits/net/BitStream.h"
#include "network/NetworkViewID.h"

#include <cmath>
#include <cstring>
#include <type_traits>

StatePacker::StatePacker(tavix::net::BitStream& stream, std::vector<uint8_t>* stateBuffer, size_t bufferLength,
                         bool reading)
    : m_Stream(stream), m_BufferLength(bufferLength), m_StateBuffer(stateBuffer), m_Reading(reading)
{
}

StatePacker::StatePacker(tavix::net::BitStream& stream, bool reading) : m_Stream(stream), m_Reading(reading)
{
}

void StatePacker::TakePrevious(void* out, size_t recordBytes)
{
    std::memset(out, 0, recordBytes);
    if (m_ReadOffset + recordBytes <= m_BufferLength && m_ReadOffset + recordBytes <= m_StateBuffer->size())
        std::memcpy(out, m_StateBuffer->data() + m_ReadOffset, recordBytes);
    m_ReadOffset += recordBytes;
}

void StatePacker::PutRecord(const void* record, size_t recordBytes)
{
    if (m_StateBuffer->size() < m_WriteOffset + recordBytes)
        m_StateBuffer->resize(m_WriteOffset + recordBytes);
    std::memcpy(m_StateBuffer->data() + m_WriteOffset, record, recordBytes);
    m_WriteOffset += recordBytes;
}

template <class T>
void StatePacker::WriteValue(const T& value)
{
    if constexpr (std::is_same_v<T, NetworkViewID>)
        value.WriteCompact(m_Stream);
    else
        m_Stream.Write(value);
}

template <class T>
bool StatePacker::ReadValue(T& value)
{
    if constexpr (std::is_same_v<T, NetworkViewID>)
    {
        NetworkViewID read;
        if (!read.ReadCompact(m_Stream))
            return false;
        value = read;
        return true;
    }
    else
        return m_Stream.Read(value);
}

template <class T>
void StatePacker::SerializeWithChangeBit(T& value, float maxDelta, bool compareWithDelta)
{
    T previous;
    TakePrevious(&previous, sizeof(T));
    if (!m_Reading)
    {
        bool unchanged;
        if constexpr (std::is_same_v<T, float>)
            unchanged = compareWithDelta && maxDelta > 0.0f && std::fabs(value - previous) < maxDelta;
        else
            unchanged = value == previous;
        if (unchanged)
        {
            m_Stream.Write0();
            PutRecord(&previous, sizeof(T));
            return;
        }
        m_Stream.Write1();
        WriteValue(value);
        PutRecord(&value, sizeof(T));
        m_Changed = true;
        return;
    }
    bool changedBit = false;
    if (!m_Stream.ReadBit(changedBit))
    {
        m_ReadOk = false;
        value = previous;
    }
    else if (changedBit)
    {
        if (!ReadValue(value))
            m_ReadOk = false;
    }
    else
        value = previous;
    PutRecord(&value, sizeof(T));
}

template <class T>
void StatePacker::SerializeUnbuffered(T& value)
{
    if (!m_Reading)
    {
        WriteValue(value);
        m_Changed = true;
    }
    else if (!ReadValue(value))
        m_ReadOk = false;
}

void StatePacker::SerializeBool(bool& value)
{
    if (m_StateBuffer == nullptr)
        return SerializeUnbuffered(value);
    uint8_t previous = 0;
    TakePrevious(&previous, 1);
    if (!m_Reading)
    {
        m_Stream.WriteBit(value);
        if ((previous != 0) != value)
            m_Changed = true;
    }
    else if (!m_Stream.ReadBit(value))
        m_ReadOk = false;
    const uint8_t record = value ? 1 : 0;
    PutRecord(&record, 1);
}

void StatePacker::SerializeByte(uint8_t& value)
{
    if (m_StateBuffer != nullptr)
        return SerializeWithChangeBit(value, 0.0f, false);
    SerializeUnbuffered(value);
}

void StatePacker::SerializeInt(int32_t& value)
{
    if (m_StateBuffer != nullptr)
        return SerializeWithChangeBit(value, 0.0f, false);
    SerializeUnbuffered(value);
}

void StatePacker::SerializeFloat(float& value, float maxDelta)
{
    if (m_StateBuffer != nullptr)
        return SerializeWithChangeBit(value, maxDelta, true);
    SerializeUnbuffered(value);
}

void StatePacker::SerializeVector3(Vector3f& value, float maxDelta)
{
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
}

void StatePacker::SerializeQuaternion(Quaternionf& value, float maxDelta)
{
    SerializeFloat(value.x, maxDelta);
    SerializeFloat(value.y, maxDelta);
    SerializeFloat(value.z, maxDelta);
    SerializeFloat(value.w, maxDelta);
}

void StatePacker::SerializeViewID(NetworkViewID& value)
{
    if (m_StateBuffer != nullptr)
        return SerializeWithChangeBit(value, 0.0f, false);
    SerializeUnbuffered(value);
}

void StatePacker::SerializeBytes(uint8_t* bytes, size_t length)
{
    if (!m_Reading)
    {
        m_Stream.Write(bytes, static_cast<uint32_t>(length));
        m_Changed = true;
    }
    else if (!m_Stream.Read(bytes, static_cast<uint32_t>(length)))
        m_ReadOk = false;
}
