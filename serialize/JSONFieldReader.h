// JSONFieldReader: the visitor that fills a class's fields from a JSON description, by serialized field name.
#pragma once

#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "serialize/JSONValue.h"
#include "serialize/ResourceBytes.h"
#include "serialize/SerializeTraits.h"
#include "serialize/TransferFlags.h"

// Turns a JSON reference ("@name", {"file": N, "pathID": P}, null) into an instance ID; false with a reason.
class JSONReferenceResolver
{
public:
    virtual ~JSONReferenceResolver() = default;
    virtual bool ResolveReference(const JSONValue& value, InstanceID& outInstanceID, std::string& outError) = 0;
    // Whether the resolved, non-zero ID may stand in a field that takes the referenced class; false with a reason.
    // Objects the resolver cannot see pass (object/PPtr.h's CheckLoadedReferenceClass is the usual answer).
    virtual bool CheckReferencedClass(InstanceID instanceID, int32_t referencedClassID, std::string& outError) = 0;
};

// A structure is a JSON object of its fields; a field left out keeps its current value. A container is a JSON
// array (a map's elements are {"first": .., "second": ..}), a string a JSON string, a typeless blob an array of
// bytes. A member that names no field, or a value of the wrong kind or out of the field's range, is an error:
// the first one is kept with its path ("m_Children[2].m_Name: expected a string") and the rest of the visit
// changes nothing more.
class JSONFieldReader
{
public:
    static constexpr bool kIsReading = true;
    static constexpr bool kIsWriting = false;
    static constexpr bool kIsRemapping = false;
    static constexpr bool kIsBuildingTypeTree = false;

    // Both are borrowed for the reader's life; the resolver may be null when no reference is given.
    JSONFieldReader(const JSONValue& fields, JSONReferenceResolver* resolver);

    uint32_t GetOptions() const { return kTransferFileReferences; }
    bool Ok() const { return m_Error.empty(); }
    const std::string& GetError() const { return m_Error; }

    template <class T>
    void Transfer(T& data, const char* name = nullptr, uint32_t metaFlags = 0)
    {
        // A name-less transfer fills the current value itself.
        if (name == nullptr)
        {
            if (Ok())
                SerializeTraits<T>::Transfer(data, *this);
            return;
        }
        if (!EnterMember(name))
            return;
        // A one-byte integer that holds a bool takes true and false, as the dump shows it, or its number.
        if constexpr (std::is_integral_v<T> && sizeof(T) == 1)
        {
            if ((metaFlags & kMetaIntegerHoldsBool) != 0 && m_Frames.back().value->IsBool())
            {
                data = m_Frames.back().value->GetBool() ? 1 : 0;
                m_Frames.back().takenWhole = true;
                LeaveValue();
                return;
            }
        }
        SerializeTraits<T>::Transfer(data, *this);
        LeaveValue();
    }
    template <class T>
    void TransferRoot(T& object)
    {
        object.Transfer(*this);
        CheckRootMembersUsed();
    }
    // A member of the description that no field took is an error; also for a class with no stored fields,
    // whose transfer never runs. Not while the root's leftover members are left to the caller.
    void CheckRootMembersUsed()
    {
        if (!m_LeaveUnusedRootMembers)
            CheckMembersUsed(m_Frames.front());
    }
    // For objects whose stored fields are only partly the class's own (a script component's script fields): the
    // root members no field takes are no error, and GetUnusedRootMembers names them afterwards.
    void LeaveUnusedRootMembers() { m_LeaveUnusedRootMembers = true; }
    // A root field missing from the description is also looked for under the old names the class registered
    // (serialize/FieldRenames.h). The text is kept by pointer.
    void SetRenamedFieldsClass(const char* className) { m_RenamedFieldsClass = className; }
    std::vector<size_t> GetUnusedRootMembers() const;
    template <class T>
    void TransferBasicData(T& data)
    {
        if (!Ok())
            return;
        const JSONValue& value = *m_Frames.back().value;
        if constexpr (std::is_same_v<T, bool>)
        {
            if (!value.IsBool())
                return Fail("expected true or false");
            data = value.GetBool();
        }
        else if constexpr (std::is_floating_point_v<T>)
        {
            T read{};
            bool ok = false;
            if constexpr (std::is_same_v<T, float>)
                ok = value.GetFloat(read);
            else
                ok = value.GetDouble(read);
            if (!ok)
                return Fail("expected a number");
            data = read;
        }
        else if constexpr (std::is_signed_v<T>)
        {
            int64_t read = 0;
            if (!value.GetInteger(read) || read < std::numeric_limits<T>::min() || read > std::numeric_limits<T>::max())
                return FailRange(value, BasicTypeName<T>());
            data = static_cast<T>(read);
        }
        else
        {
            uint64_t read = 0;
            if (!value.GetUnsigned(read) || read > std::numeric_limits<T>::max())
                return FailRange(value, BasicTypeName<T>());
            data = static_cast<T>(read);
        }
    }
    template <class P>
    void TransferDescribedPrimitive(void* address, const char* name, uint32_t)
    {
        if (!EnterMember(name))
            return;
        P value;
        memcpy(&value, address, sizeof(P));
        TransferBasicData(value);
        memcpy(address, &value, sizeof(P));
        LeaveValue();
    }
    // A JSON string, or {"textFile": PATH}: the whole file, found like a data file and confined to the
    // description's folder.
    void TransferString(std::string& data);
    template <class Container>
    void TransferSTLStyleArray(Container& data);
    template <class Map>
    void TransferSTLStyleMap(Map& data);
    template <class T>
    void TransferPPtr(PPtr<T>& data)
    {
        InstanceID instanceID = 0;
        if (ResolveReference(instanceID, ReferencedClassID<T>::value))
            data.SetInstanceID(instanceID);
    }
    // {"file": PATH} (the whole file), {"file": PATH, "offset": O, "size": N} (a part of it) or {"bytes": [..]}.
    // A relative path is taken from the folder SetDataFileFolder gives.
    void TransferResourceBytes(ResourceBytes& data);
    void SetDataFileFolder(const std::string& folder) { m_DataFileFolder = folder; }

    // A JSON array of byte values; a blob left out has size 0.
    void TypelessDataSize(uint32_t& outSize, const char* name = nullptr, uint32_t metaFlags = 0);
    void TypelessDataBytes(uint32_t size, void* destination);
    void AddNodeMetaFlags(uint32_t) {}
    void SetVersion(int32_t) {}
    void Align() {}

private:
    struct Frame
    {
        const JSONValue* value = nullptr;
        std::vector<bool> usedMembers;  // objects: which members a field took
        bool takenWhole = false;        // a leaf or reference took the value as it is
        std::string path;
    };

    // Opens the named member of the current object; false (and nothing opened) when it is absent or the
    // reader has failed.
    bool EnterMember(const char* name);
    void TransferStringFromTextFile(std::string& data);
    void EnterElement(const JSONValue& element, size_t index);
    void LeaveValue();
    void CheckMembersUsed(const Frame& frame);
    // The current JSON array, element by element, into the emptied container.
    template <class Element, class Container>
    void ReadElements(Container& data, const char* expected);
    bool ExpectCurrent(JSONKind kind, const char* what);
    // Also refuses an object of this file whose class is not the field's (or derived from it).
    bool ResolveReference(InstanceID& outInstanceID, int32_t referencedClassID);
    void Fail(const std::string& what);
    void FailRange(const JSONValue& value, const char* typeName);

    JSONReferenceResolver* m_Resolver = nullptr;
    std::vector<Frame> m_Frames;            // the root description first
    std::vector<uint8_t> m_PendingTypeless;
    std::string m_DataFileFolder;
    std::string m_Error;
    bool m_LeaveUnusedRootMembers = false;
    const char* m_RenamedFieldsClass = nullptr;
};

template <class Element, class Container>
void JSONFieldReader::ReadElements(Container& data, const char* expected)
{
    if (!ExpectCurrent(JSONKind::Array, expected))
        return;
    const JSONValue& array = *m_Frames.back().value;
    data.clear();
    for (size_t i = 0; i < array.Size() && Ok(); ++i)
    {
        Element element{};
        EnterElement(array[i], i);
        SerializeTraits<Element>::Transfer(element, *this);
        LeaveValue();
        if constexpr (requires { data.push_back(std::move(element)); })
            data.push_back(std::move(element));
        else
            data.insert(std::move(element));
    }
}

template <class Container>
void JSONFieldReader::TransferSTLStyleArray(Container& data)
{
    ReadElements<std::remove_const_t<typename Container::value_type>>(data, "expected an array");
}

template <class Map>
void JSONFieldReader::TransferSTLStyleMap(Map& data)
{
    ReadElements<std::pair<typename Map::key_type, typename Map::mapped_type>>(
        data, "expected an array of {\"first\", \"second\"} pairs");
}
