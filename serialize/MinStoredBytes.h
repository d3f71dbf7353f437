// MinStoredBytes: the fewest bytes one stored value of a type takes, derived from the type's own transfer.
//
// Stored counts are bounded by the bytes left divided by this figure before a container is sized, so a structure
// must not pass at one byte per element: a count that the file cannot hold would size the container first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "serialize/SerializeTraits.h"

template <class T>
class PPtr;

// Walks a default value of a type the way the writer does and adds up the bytes that every stored value of it
// takes at the least: each primitive its size, each count or length its 4 bytes (containers counted empty), each
// reference its 8. Alignment padding is left out, so the figure never exceeds a real value's stored size.
class MinStoredBytesCounter
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsBuildingTypeTree = false;

    size_t GetBytes() const { return m_Bytes; }
    uint32_t GetOptions() const { return 0; }
    bool GetWriteBack() const { return false; }

    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0)
    {
        // A type with a fixed figure is not walked (containers would count their elements).
        if constexpr (SerializeTraits<T>::kMinStoredBytes != 0)
            m_Bytes += SerializeTraits<T>::kMinStoredBytes;
        else
            SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }
    template <class T>
    void TransferBasicData(T&)
    {
        m_Bytes += sizeof(T);
    }
    template <class P>
    void TransferDescribedPrimitive(void*, const char*, uint32_t)
    {
        m_Bytes += sizeof(P);
    }
    void TransferString(std::string&) { m_Bytes += 4; }
    template <class Container>
    void TransferSTLStyleArray(Container&)
    {
        m_Bytes += 4;
    }
    template <class Map>
    void TransferSTLStyleMap(Map&)
    {
        m_Bytes += 4;
    }
    template <class T>
    void TransferPPtr(PPtr<T>&)
    {
        m_Bytes += 8;
    }
    void TypelessDataSize(uint32_t&, const char* = nullptr, uint32_t = 0) { m_Bytes += 4; }
    void TypelessDataBytes(uint32_t, const void*) {}
    void AddNodeMetaFlags(uint32_t) {}
    void SetVersion(int32_t) {}
    void Align() {}

private:
    size_t m_Bytes = 0;
};

// Fixed figures come from the traits; a structure's (traits figure 0) is derived once from its transfer.
template <class T>
size_t MinStoredBytes()
{
    if constexpr (SerializeTraits<T>::kMinStoredBytes != 0)
        return SerializeTraits<T>::kMinStoredBytes;
    else
    {
        static const size_t bytes = [] {
            T value{};
            MinStoredBytesCounter counter;
            SerializeTraits<T>::Transfer(value, counter);
            // A structure that stores nothing still takes a step per element.
            return counter.GetBytes() != 0 ? counter.GetBytes() : size_t(1);
        }();
        return bytes;
    }
}
