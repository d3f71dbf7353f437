// ByteStreamWriter: the visitor that writes a class's fields to a binary block stream.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "serialize/BlockStreamWriter.h"
#include "serialize/ResourceBytes.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferFlags.h"

class ByteStreamWriter
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsBuildingTypeTree = false;

    // The target code is for classes to consult (cloning passes -2); the writer does not interpret it.
    ByteStreamWriter(uint32_t options, int32_t targetCode) : m_Options(options), m_TargetCode(targetCode) {}

    uint32_t GetOptions() const { return m_Options; }
    int32_t GetTargetCode() const { return m_TargetCode; }
    // The caller initialises the stream on its cacher before the transfer and completes it afterwards.
    BlockStreamWriter& GetStream() { return m_Stream; }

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
            m_Stream.WriteByte(data ? 1 : 0);
        else
            m_Stream.Write(data);
    }
    template <class P>
    void TransferDescribedPrimitive(void* address, const char*, uint32_t)
    {
        P value;
        memcpy(&value, address, sizeof(P));
        TransferBasicData(value);
    }
    void TransferString(std::string& data) { WriteString(data); }
    template <class Container>
    void TransferSTLStyleArray(Container& data)
    {
        using Element = std::remove_const_t<typename Container::value_type>;
        const uint32_t count = static_cast<uint32_t>(data.size());
        m_Stream.Write(count);
        if constexpr (std::is_arithmetic_v<Element> && !std::is_same_v<Element, bool> &&
                      requires { data.data(); })
            m_Stream.WriteDirect(data.data(), count * sizeof(Element));
        else
            for (auto& element : data)
                Transfer(const_cast<Element&>(element), "data");
    }
    template <class Map>
    void TransferSTLStyleMap(Map& data)
    {
        const uint32_t count = static_cast<uint32_t>(data.size());
        m_Stream.Write(count);
        for (auto& [key, value] : data)
        {
            typename Map::key_type keyCopy = key;
            Transfer(keyCopy, "first");
            Transfer(value, "second");
        }
    }
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        WritePPtrInstanceID(data.GetInstanceID());
    }
    void TypelessDataSize(uint32_t& size, const char* = nullptr, uint32_t = 0) { m_Stream.Write(size); }
    void TypelessDataBytes(uint32_t size, const void* source);
    void AddNodeMetaFlags(uint32_t) {}
    void SetVersion(int32_t) {}
    void Align() { m_Stream.Align(); }

    // Into the resource file when one is set (SetResourceFile), else inline in the data.
    void TransferResourceBytes(ResourceBytes& data);
    // The bytes of the resource file being written beside the asset file; borrowed while the writer writes.
    void SetResourceFile(std::vector<uint8_t>* resourceFileBytes) { m_ResourceFile = resourceFileBytes; }
    bool HasResourceFile() const { return m_ResourceFile != nullptr; }
    // Appends the bytes to the resource file (which must be set) at its next aligned place; answers their offset.
    uint32_t AppendToResourceFile(const uint8_t* bytes, uint32_t size);

    void WriteString(const std::string& data);
    void WriteStringArray(const std::vector<std::string>& data);
    void WritePPtrInstanceID(InstanceID instanceID);

private:
    uint32_t m_Options = 0;
    uint32_t m_Reserved = 0;  // set to 0; nothing reads it
    BlockStreamWriter m_Stream;
    int32_t m_TargetCode = 0;
    std::vector<uint8_t>* m_ResourceFile = nullptr;
};
