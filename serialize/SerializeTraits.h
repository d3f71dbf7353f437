// SerializeTraits: the stored type name and the transfer of every field type, shared by every visitor kind.
//
// A visitor kind (TypeTreeBuilder, ByteStreamReader, ByteStreamWriter, ReferenceRemapVisitor, JSONFieldReader, and
// any later one) provides these members, which the traits below call:
//   Transfer(T&, name, metaFlags)          one named field: opens its node, runs SerializeTraits<T>::Transfer
//   TransferBasicData(T&)                  a primitive (arithmetic or bool) value
//   TransferDescribedPrimitive<P>(addr, name, metaFlags)  a primitive field of a described math value type
//   TransferString(std::string&)           the length and characters of a string (alignment follows)
//   TransferSTLStyleArray(C&), TransferSTLStyleMap(M&), TransferPPtr(PPtr<T>&)
//   AddNodeMetaFlags(flags), SetVersion(version), Align()
#pragma once

#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/AABB.h"
#include "core/ColorRGBA.h"
#include "core/Matrix4x4.h"
#include "core/Quaternion.h"
#include "core/Rect.h"
#include "core/SerializedValueTraits.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "core/Vector4.h"
#include "serialize/InstanceID.h"

// References to objects are the object system's (object/PPtr.h, which also gives them their traits); the visitors
// take them as templates and store their instance IDs.
template <class T>
class PPtr;
template <class T>
struct ReferencedClassID;

// A structure: its own `template <class TransferFunction> void Transfer(TransferFunction&)` and a static
// GetTypeString(). Specialisations below cover primitives, strings, containers and math values; references have
// theirs beside PPtr.
template <class T>
struct SerializeTraits
{
    static const char* GetTypeString() { return T::GetTypeString(); }
    // The fewest bytes one stored element can take, which bounds stored counts before containers are sized: 0
    // for a structure, whose figure MinStoredBytes derives from its transfer (serialize/MinStoredBytes.h).
    static constexpr size_t kMinStoredBytes = 0;
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        data.Transfer(transfer);
    }
};

template <class T>
constexpr const char* BasicTypeName()
{
    if constexpr (std::is_same_v<T, bool>)
        return "bool";
    else if constexpr (std::is_same_v<T, char>)
        return "char";
    else if constexpr (std::is_same_v<T, float>)
        return "float";
    else if constexpr (std::is_same_v<T, double>)
        return "double";
    else if constexpr (std::is_signed_v<T>)
    {
        if constexpr (sizeof(T) == 1)
            return "SInt8";
        else if constexpr (sizeof(T) == 2)
            return "SInt16";
        else if constexpr (sizeof(T) == 4)
            return "int";
        else
            return "SInt64";
    }
    else
    {
        if constexpr (sizeof(T) == 1)
            return "UInt8";
        else if constexpr (sizeof(T) == 2)
            return "UInt16";
        else if constexpr (sizeof(T) == 4)
            return "unsigned int";
        else
            return "UInt64";
    }
}

template <class T>
    requires std::is_arithmetic_v<T>
struct SerializeTraits<T>
{
    static const char* GetTypeString() { return BasicTypeName<T>(); }
    static constexpr size_t kMinStoredBytes = sizeof(T);
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.TransferBasicData(data);
    }
};

// 1 and 2-byte elements leave the stream unaligned; their containers align after the elements.
template <class T>
constexpr bool kAlignAfterElements = std::is_arithmetic_v<T> && sizeof(T) < 4;

template <>
struct SerializeTraits<std::string>
{
    static const char* GetTypeString() { return "string"; }
    static constexpr size_t kMinStoredBytes = 4;
    template <class TransferFunction>
    static void Transfer(std::string& data, TransferFunction& transfer)
    {
        transfer.TransferString(data);
        transfer.Align();
    }
};

template <class T, class Allocator>
struct SerializeTraits<std::vector<T, Allocator>>
{
    static const char* GetTypeString() { return "vector"; }
    static constexpr size_t kMinStoredBytes = 4;
    template <class TransferFunction>
    static void Transfer(std::vector<T, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        if constexpr (kAlignAfterElements<T>)
            transfer.Align();
    }
};

template <class T, class Compare, class Allocator>
struct SerializeTraits<std::set<T, Compare, Allocator>>
{
    static const char* GetTypeString() { return "set"; }
    static constexpr size_t kMinStoredBytes = 4;
    template <class TransferFunction>
    static void Transfer(std::set<T, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleArray(data);
        if constexpr (kAlignAfterElements<T>)
            transfer.Align();
    }
};

template <class First, class Second>
struct SerializeTraits<std::pair<First, Second>>
{
    static const char* GetTypeString() { return "pair"; }
    // Derived like a structure's when either half is one.
    static constexpr size_t kMinStoredBytes =
        SerializeTraits<First>::kMinStoredBytes == 0 || SerializeTraits<Second>::kMinStoredBytes == 0
            ? 0
            : SerializeTraits<First>::kMinStoredBytes + SerializeTraits<Second>::kMinStoredBytes;
    template <class TransferFunction>
    static void Transfer(std::pair<First, Second>& data, TransferFunction& transfer)
    {
        transfer.Transfer(data.first, "first");
        transfer.Transfer(data.second, "second");
    }
};

template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::map<Key, Value, Compare, Allocator>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr size_t kMinStoredBytes = 4;
    template <class TransferFunction>
    static void Transfer(std::map<Key, Value, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

// Equal keys are kept in stored order.
template <class Key, class Value, class Compare, class Allocator>
struct SerializeTraits<std::multimap<Key, Value, Compare, Allocator>>
{
    static const char* GetTypeString() { return "map"; }
    static constexpr size_t kMinStoredBytes = 4;
    template <class TransferFunction>
    static void Transfer(std::multimap<Key, Value, Compare, Allocator>& data, TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(data);
    }
};

// Math value types transfer by the stored names and fields that core describes beside each type.
template <class T>
concept DescribedValueType = requires { SerializedValueTraits<T>::kFields; };

// Value types that may appear as a field of another described value type ("m_Center" of an AABB).
template <class... Types>
struct DescribedValueTypeList
{
};
using NestedDescribedValueTypes = DescribedValueTypeList<Vector2f, Vector3f, Vector4f, Quaternionf, ColorRGBAf,
                                                         PackedColorRGBA, Rectf, AABB, Matrix4x4f>;

template <class TransferFunction, class First, class... Rest>
void TransferNestedDescribedValue(const SerializedFieldDesc& field, void* address, TransferFunction& transfer,
                                  DescribedValueTypeList<First, Rest...>)
{
    if (sizeof(First) == field.sizeBytes && strcmp(SerializedValueTraits<First>::kTypeName, field.typeName) == 0)
        transfer.Transfer(*static_cast<First*>(address), field.name, field.metaFlags);
    else if constexpr (sizeof...(Rest) != 0)
        TransferNestedDescribedValue(field, address, transfer, DescribedValueTypeList<Rest...>());
}

template <class TransferFunction>
void TransferDescribedField(const SerializedFieldDesc& field, void* address, TransferFunction& transfer)
{
    const char* type = field.typeName;
    const uint32_t flags = field.metaFlags;
    if (strcmp(type, "float") == 0)
        transfer.template TransferDescribedPrimitive<float>(address, field.name, flags);
    else if (strcmp(type, "int") == 0)
        transfer.template TransferDescribedPrimitive<int32_t>(address, field.name, flags);
    else if (strcmp(type, "unsigned int") == 0)
        transfer.template TransferDescribedPrimitive<uint32_t>(address, field.name, flags);
    else if (strcmp(type, "UInt16") == 0)
        transfer.template TransferDescribedPrimitive<uint16_t>(address, field.name, flags);
    else if (strcmp(type, "UInt8") == 0)
        transfer.template TransferDescribedPrimitive<uint8_t>(address, field.name, flags);
    else if (strcmp(type, "SInt16") == 0)
        transfer.template TransferDescribedPrimitive<int16_t>(address, field.name, flags);
    else if (strcmp(type, "SInt8") == 0)
        transfer.template TransferDescribedPrimitive<int8_t>(address, field.name, flags);
    else if (strcmp(type, "bool") == 0)
        transfer.template TransferDescribedPrimitive<bool>(address, field.name, flags);
    else
        TransferNestedDescribedValue(field, address, transfer, NestedDescribedValueTypes());
}

// Type names compared while compiling, so that a described type's own transfer picks each field's primitive once, at
// build time, as TransferDescribedField would at run time: copying a hierarchy transfers many such values.
constexpr bool DescribedTypeNameEquals(const char* a, const char* b)
{
    for (; *a != '\0' && *a == *b; ++a, ++b)
    {
    }
    return *a == *b;
}

enum class DescribedPrimitive
{
    kFloat,
    kInt32,
    kUInt32,
    kUInt16,
    kUInt8,
    kSInt16,
    kSInt8,
    kBool,
    kNone,
};

constexpr DescribedPrimitive ClassifyDescribedPrimitive(const char* type)
{
    constexpr struct
    {
        const char* name;
        DescribedPrimitive primitive;
    } kNames[] = {{"float", DescribedPrimitive::kFloat},   {"int", DescribedPrimitive::kInt32},
                  {"unsigned int", DescribedPrimitive::kUInt32}, {"UInt16", DescribedPrimitive::kUInt16},
                  {"UInt8", DescribedPrimitive::kUInt8},   {"SInt16", DescribedPrimitive::kSInt16},
                  {"SInt8", DescribedPrimitive::kSInt8},   {"bool", DescribedPrimitive::kBool}};
    for (const auto& entry : kNames)
        if (DescribedTypeNameEquals(type, entry.name))
            return entry.primitive;
    return DescribedPrimitive::kNone;
}

template <class T, size_t Index, class TransferFunction>
void TransferDescribedFieldAt(uint8_t* data, TransferFunction& transfer)
{
    constexpr const SerializedFieldDesc& field = SerializedValueTraits<T>::kFields[Index];
    constexpr DescribedPrimitive primitive = ClassifyDescribedPrimitive(field.typeName);
    void* address = data + field.offsetBytes;
    if constexpr (primitive == DescribedPrimitive::kFloat)
        transfer.template TransferDescribedPrimitive<float>(address, field.name, field.metaFlags);
    else if constexpr (primitive == DescribedPrimitive::kInt32)
        transfer.template TransferDescribedPrimitive<int32_t>(address, field.name, field.metaFlags);
    else if constexpr (primitive == DescribedPrimitive::kUInt32)
        transfer.template TransferDescribedPrimitive<uint32_t>(address, field.name, field.metaFlags);
    else if constexpr (primitive == DescribedPrimitive::kUInt16)
        transfer.template TransferDescribedPrimitive<uint16_t>(address, field.name, field.metaFlags);
    else if constexpr (primitive == DescribedPrimitive::kUInt8)
        transfer.template TransferDescribedPrimitive<uint8_t>(address, field.name, field.metaFlags);
    else if constexpr (primitive == DescribedPrimitive::kSInt16)
        transfer.template TransferDescribedPrimitive<int16_t>(address, field.name, field.metaFlags);
    else if constexpr (primitive == DescribedPrimitive::kSInt8)
        transfer.template TransferDescribedPrimitive<int8_t>(address, field.name, field.metaFlags);
    else if constexpr (primitive == DescribedPrimitive::kBool)
        transfer.template TransferDescribedPrimitive<bool>(address, field.name, field.metaFlags);
    else
        TransferNestedDescribedValue(field, address, transfer, NestedDescribedValueTypes());
}

template <class T, class TransferFunction, size_t... Index>
void TransferDescribedFields(uint8_t* data, TransferFunction& transfer, std::index_sequence<Index...>)
{
    (TransferDescribedFieldAt<T, Index>(data, transfer), ...);
}

template <DescribedValueType T>
struct SerializeTraits<T>
{
    using Description = SerializedValueTraits<T>;
    static const char* GetTypeString() { return Description::kTypeName; }
    static constexpr size_t kMinStoredBytes = sizeof(T);
    template <class TransferFunction>
    static void Transfer(T& data, TransferFunction& transfer)
    {
        transfer.AddNodeMetaFlags(Description::kNodeMetaFlags);
        if (Description::kNodeVersion != 1)
            transfer.SetVersion(Description::kNodeVersion);
        TransferDescribedFields<T>(reinterpret_cast<uint8_t*>(&data), transfer,
                                   std::make_index_sequence<sizeof(Description::kFields) / sizeof(SerializedFieldDesc)>());
    }
};
