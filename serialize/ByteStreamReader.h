// ByteStreamReader: the visitor that reads a class's fields from a binary block stream.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "serialize/BlockStreamReader.h"
#include "serialize/MinStoredBytes.h"
#include "serialize/ResourceBytes.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferFlags.h"

// Every stored count is bounded by the bytes left in the object's range before it sizes a container; a count
// that cannot fit fails the stream as a read past the range would, and the container is left empty.
class ByteStreamReader
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsBuildingTypeTree = false;

    // The caller sets up the stream (GetStream().Init) before the transfer and ends it afterwards.
    explicit ByteStreamReader(uint32_t options) : m_Options(options) {}

    uint32_t GetOptions() const { return m_Options; }
    BlockStreamReader& GetStream() { return m_Stream; }
    // While the file being read has its objects' instance IDs laid out as first + 2 x local ID for the local IDs
    // 0 to highestLocalID, a reference into the same file (file ID 0) is that ID without asking the file-reference
    // mapping, which answers the same. A same-file reference outside that range names no object the file can have:
    // it reads as empty and is counted (GetOutOfFileReference). first 0 (the default) asks the mapping for every
    // reference.
    void SetSameFileIDRange(InstanceID first, int32_t highestLocalID)
    {
        m_SameFileFirstID = first;
        m_SameFileHighestLocalID = highestLocalID;
    }
    // The first same-file reference read that lay outside the range, if any: true, with its path ID.
    bool GetOutOfFileReference(int32_t& outPathID) const
    {
        outPathID = m_OutOfFilePathID;
        return m_OutOfFileReferences != 0;
    }

    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t = 0)
    {
        SerializeTraits<T>::Transfer(data, *this);
    }
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }
    template <class T>
    void TransferBasicData(T& data)
    {
        if constexpr (std::is_same_v<T, bool>)
        {
            // Any non-zero byte is true; a bool never holds another value.
            uint8_t byte = 0;
            m_Stream.ReadByte(byte);
            data = byte != 0;
        }
        else
            m_Stream.Read(data);
    }
    template <class P>
    void TransferDescribedPrimitive(void* address, const char*, uint32_t)
    {
        P value{};
        TransferBasicData(value);
        memcpy(address, &value, sizeof(P));
    }
    void TransferString(std::string& data) { ReadString(data); }
    template <class Container>
    void TransferSTLStyleArray(Container& data);
    template <class Map>
    void TransferSTLStyleMap(Map& data);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        data.SetInstanceID(ReadPPtrInstanceID());
    }
    void TypelessDataSize(uint32_t& outSize, const char* name = nullptr, uint32_t metaFlags = 0);
    // Size 0 does nothing; a null destination skips the bytes. Aligns afterwards.
    void TypelessDataBytes(uint32_t size, void* destination);
    void AddNodeMetaFlags(uint32_t) {}
    void SetVersion(int32_t) {}
    void Align() { m_Stream.Align(); }

    void ReadString(std::string& data);
    void ReadStringArray(std::vector<std::string>& data);
    void ReadRawBytes(void* destination, size_t size) { m_Stream.ReadDirect(destination, size); }
    // Inline but for a reference into another file (or into this one without a preallocated range).
    InstanceID ReadPPtrInstanceID()
    {
        int32_t first = 0;
        int32_t second = 0;
        m_Stream.Read(first);
        m_Stream.Read(second);
        if ((m_Options & kTransferFileReferences) == 0)
            return first;
        if (second == 0)
            return 0;
        if (first == 0 && m_SameFileFirstID != 0)
        {
            if (second > 0 && second <= m_SameFileHighestLocalID)
                return m_SameFileFirstID + 2 * second;
            return OutOfFileReference(second);
        }
        return FileReferenceInstanceID(first, second);
    }
    // The image the next big array comes from (ResourceImageKind).
    void SelectResourceImage(int32_t kind) { m_Stream.SelectResourceImage(kind); }
    // From the resource file ("resS") in one read into the array's fresh memory, or from the inline bytes.
    void TransferResourceBytes(ResourceBytes& data);

    // With an image pending: reads count and offset, fetches count × elementBytes from the image and clears
    // the pending image. Null when the range was refused.
    const uint8_t* FetchPendingImageArray(size_t elementBytes, uint32_t& outCount);

private:
    bool ReadCount(uint32_t& outCount, size_t minElementBytes)
    {
        m_Stream.Read(outCount);
        if (m_Stream.CheckCount(outCount, minElementBytes))
            return true;
        outCount = 0;
        return false;
    }
    // The instance ID of a stored reference through the file-reference mapping.
    static InstanceID FileReferenceInstanceID(int32_t fileID, int32_t pathID);
    InstanceID OutOfFileReference(int32_t pathID)
    {
        if (m_OutOfFileReferences++ == 0)
            m_OutOfFilePathID = pathID;
        return 0;
    }

    uint32_t m_Options = 0;
    uint32_t m_Reserved = 0;  // set to 0 by every creator; nothing reads it
    InstanceID m_SameFileFirstID = 0;
    int32_t m_SameFileHighestLocalID = 0;
    int32_t m_OutOfFileReferences = 0;
    int32_t m_OutOfFilePathID = 0;
    BlockStreamReader m_Stream;
};

template <class Container>
void ByteStreamReader::TransferSTLStyleArray(Container& data)
{
    using Element = std::remove_const_t<typename Container::value_type>;
    if (m_Stream.GetPendingResourceImage() != nullptr)
    {
        uint32_t count = 0;
        const uint8_t* bytes = FetchPendingImageArray(sizeof(Element), count);
        // Only a byte array takes its bytes from the image; other arrays keep their contents.
        if constexpr (std::is_same_v<Container, std::vector<uint8_t>>)
            if (bytes != nullptr)
                data.assign(bytes, bytes + count);
        return;
    }
    uint32_t count = 0;
    if (!ReadCount(count, MinStoredBytes<Element>()))
    {
        data.clear();
        return;
    }
    if constexpr (requires { data.resize(count); })
    {
        data.resize(count);
        if constexpr (std::is_arithmetic_v<Element> && !std::is_same_v<Element, bool>)
            ReadRawBytes(data.data(), count * sizeof(Element));
        else
            for (auto& element : data)
                Transfer(element, "data");
    }
    else
    {
        data.clear();
        for (uint32_t i = 0; i < count; ++i)
        {
            Element element{};
            Transfer(element, "data");
            data.insert(std::move(element));
        }
    }
}

template <class Map>
void ByteStreamReader::TransferSTLStyleMap(Map& data)
{
    using Element = std::pair<typename Map::key_type, typename Map::mapped_type>;
    if (m_Stream.GetPendingResourceImage() != nullptr)
    {
        uint32_t count = 0;
        FetchPendingImageArray(sizeof(Element), count);
        return;
    }
    uint32_t count = 0;
    data.clear();
    if (!ReadCount(count, MinStoredBytes<Element>()))
        return;
    for (uint32_t i = 0; i < count; ++i)
    {
        Element element{};
        Transfer(element, "data");
        data.insert(std::move(element));
    }
}
