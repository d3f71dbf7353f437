// DataResourceRanges: resource-file byte ranges in dumps, read as ranges and restored as bytes.
#include "tools/DataResourceRanges.h"

#include <cstdint>
#include <vector>

#include "core/CheckedSize.h"
#include "core/FormatString.h"
#include "persistence/AssetFile.h"
#include "serialize/JSONValue.h"
#include "serialize/ResourceImage.h"
#include "serialize/TypeTree.h"

// Swaps a byte array field of a class tree for a pair of numbers, and later swaps that pair in the
// dump's document for the bytes it points at. The tree is changed first, so that a reader
// following it takes eight bytes for the field. The restoring step then knows such a field by its
// value being an object and not an array. Both steps share the member names size and offset, which
// must stay equal in the two.
void ReadFieldAsResourceRange(TypeTree& tree, const char* fieldName, const char* typeName)
{
    for (TypeTree& field : tree.m_Children)
    {
        if (field.m_Name != fieldName)
            continue;
        // The array's own children must go before the pair is added, or the tree would describe
        // both. The 8 bytes are the two 4-byte parts, size first.
        field.m_Children.clear();
        field.m_Type = typeName;
        field.m_ByteSize = 8;
        field.m_MetaFlag = 0;
        for (const char* name : {"size", "offset"})
        {
            TypeTree& part = field.AddChild();
            part.m_Name = name;
            part.m_Type = "unsigned int";
            part.m_ByteSize = 4;
        }
    }
}

bool RestoreResourceRangeBytes(JSONValue& document, AssetFile& file, const char* className, const char* fieldName,
                               const char* what, std::string& outError)
{
    const int64_t objectsAt = document.FindIndex("objects");
    if (objectsAt < 0)
        return true;
    JSONValue& objects = document[size_t(objectsAt)];
    ResourceImage* image = file.GetResourceImages()[kResourceImageStreamed];
    for (size_t i = 0; i < objects.Size(); ++i)
    {
        const JSONValue* described = objects[i].Find("class");
        const int64_t fieldsAt = objects[i].FindIndex("fields");
        if (described == nullptr || described->GetText() != className || fieldsAt < 0)
            continue;
        JSONValue& fields = objects[i][size_t(fieldsAt)];
        const JSONValue* stored = fields.IsObject() ? fields.Find(fieldName) : nullptr;
        if (stored == nullptr || !stored->IsObject())
            continue;
        uint64_t size = 0;
        uint64_t offset = 0;
        const JSONValue* sizeValue = stored->Find("size");
        const JSONValue* offsetValue = stored->Find("offset");
        // A missing or non-numeric size counts as 0, but the offset is still required.
        if (sizeValue == nullptr || !sizeValue->GetUnsigned(size))
            size = 0;
        // The stored range is checked against the resource file before its bytes are set aside: a damaged size
        // would otherwise take gigabytes.
        const bool placed = image != nullptr && offsetValue != nullptr && offsetValue->GetUnsigned(offset) &&
                            RangeInside(offset, size, image->GetSize());
        std::vector<uint8_t> bytes(placed ? size_t(size) : 0);
        if (!placed || !image->ReadBytes(uint32_t(offset), uint32_t(size), bytes.data()))
        {
            outError = FormatString("objects[%zu]: the %s's %llu bytes at %llu are not in the resource file", i, what,
                                    static_cast<unsigned long long>(size), static_cast<unsigned long long>(offset));
            return false;
        }
        JSONValue array = JSONValue::MakeArray();
        for (uint8_t byte : bytes)
            array.Append(JSONValue::MakeInteger(byte));
        // Replaces the object that `stored`, `sizeValue` and `offsetValue` point into, so none of
        // them may be used after this. A size of 3 at offset 16 becomes an array of the three
        // bytes 16 to 18.
        fields.Set(fieldName, std::move(array));
    }
    return true;
}
