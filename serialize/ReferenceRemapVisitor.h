// ReferenceRemapVisitor: the visitor that hands every object reference of a class to a GenerateIDFunctor.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "serialize/GenerateIDFunctor.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferFlags.h"

// A field's meta flags are pushed on the flag stack for the visit of the field, so the functor sees the
// flags of the field and of every field around it (an array of strong references passes kMetaStrongReference).
class ReferenceRemapVisitor
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = true;
    static constexpr bool kIsBuildingTypeTree = false;

    // The caller then sets the functor.
    ReferenceRemapVisitor(uint32_t options, bool writeBack);

    uint32_t GetOptions() const { return m_Options; }
    void SetGenerateIDFunctor(GenerateIDFunctor* functor) { m_Functor = functor; }
    GenerateIDFunctor* GetGenerateIDFunctor() const { return m_Functor; }
    bool GetWriteBack() const { return m_WriteBack; }

    void PushMetaFlags(uint32_t metaFlags);
    void PopMetaFlags();
    uint32_t GetCurrentMetaFlags() const { return m_CurrentMetaFlags; }

    template <class T>
    void Transfer(T& data, const char* = nullptr, uint32_t metaFlags = 0)
    {
        // Fields that can hold no reference are not walked.
        if constexpr (!std::is_arithmetic_v<T> && !std::is_same_v<T, std::string>)
        {
            if (metaFlags != 0)
                PushMetaFlags(metaFlags);
            SerializeTraits<T>::Transfer(data, *this);
            if (metaFlags != 0)
                PopMetaFlags();
        }
    }
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
    }
    template <class T>
    void TransferBasicData(T&)
    {
    }
    template <class P>
    void TransferDescribedPrimitive(void*, const char*, uint32_t)
    {
    }
    void TransferString(std::string&) {}
    template <class Container>
    void TransferSTLStyleArray(Container& data)
    {
        using Element = std::remove_const_t<typename Container::value_type>;
        if constexpr (std::is_arithmetic_v<Element> || std::is_same_v<Element, std::string>)
            return;
        else if constexpr (requires { data.resize(0); })
        {
            for (auto& element : data)
                Transfer(element, "data");
        }
        else
        {
            // Set elements are keys: remapped copies go into a rebuilt set.
            Container remapped;
            for (const auto& element : data)
            {
                Element copy = element;
                Transfer(copy, "data");
                remapped.insert(std::move(copy));
            }
            if (m_WriteBack)
                data.swap(remapped);
        }
    }
    template <class Map>
    void TransferSTLStyleMap(Map& data)
    {
        Map remapped;
        for (auto& [key, value] : data)
        {
            typename Map::key_type keyCopy = key;
            Transfer(keyCopy, "first");
            Transfer(value, "second");
            remapped.emplace(std::move(keyCopy), value);
        }
        if (m_WriteBack)
            data.swap(remapped);
    }
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        const InstanceID remapped = RemapInstanceID(data.GetInstanceID());
        if (m_WriteBack)
            data.SetInstanceID(remapped);
    }
    // One reference of a class that keeps an InstanceID outside a PPtr.
    InstanceID RemapInstanceID(InstanceID instanceID)
    {
        return m_Functor != nullptr ? m_Functor->GenerateInstanceID(instanceID, m_CurrentMetaFlags) : instanceID;
    }
    void TypelessDataSize(uint32_t&, const char* = nullptr, uint32_t = 0) {}
    void TypelessDataBytes(uint32_t, const void*) {}
    void AddNodeMetaFlags(uint32_t) {}
    void SetVersion(int32_t) {}
    void Align() {}

private:
    uint32_t m_Options = 0;
    uint32_t m_Reserved = 0;  // set to 0; nothing reads it
    GenerateIDFunctor* m_Functor = nullptr;
    std::vector<uint32_t> m_MetaFlagStack;  // starts as {0}; each entry ORs in the one below
    uint32_t m_CurrentMetaFlags = 0;        // the top of the stack
    bool m_WriteBack = false;
};
