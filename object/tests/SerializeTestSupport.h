// SerializeTestSupport: a class exercising every field kind, and helpers to write and read an object's bytes.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "object/Object.h"
#include "object/PPtr.h"
#include "serialize/SerializeObject.h"
#include "serialize/tests/StreamTestSupport.h"

// Stands in for a stored class; borrows the class ID of TextAsset so it has a registered name.
class SerializeSample : public Object
{
    using Super = Object;

public:
    static constexpr int32_t kClassID = ClassIDs::TextAsset;

    SerializeSample(MemoryLabel label, ObjectCreationMode) : Object(label) {}
    int32_t GetClassID() const override { return kClassID; }

    DECLARE_OBJECT_SERIALIZE()

    bool m_First = false;
    bool m_Second = false;
    int32_t m_Count = 0;
    std::string m_Text;
    Vector3f m_Position;
    Quaternionf m_Rotation;
    Matrix4x4f m_Matrix;
    ColorRGBAf m_Color;
    Rectf m_Rect;
    PPtr<Object> m_Target;
    std::vector<PPtr<Object>> m_Dependencies;  // strong references
    std::vector<uint8_t> m_Bytes;
    std::map<std::string, int32_t> m_Table;
};

// A whole object written with a ByteStreamWriter, flat.
std::vector<uint8_t> WriteObjectToBytes(Object& object, uint32_t options);
// Reads the object from all the bytes; the bytes consumed.
size_t ReadObjectFromBytes(const std::vector<uint8_t>& bytes, Object& object, size_t blockSize, uint32_t options);
