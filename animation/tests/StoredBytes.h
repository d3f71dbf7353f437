// StoredBytes: little-endian stored bytes written by hand, field by field, for the animation tests' fixtures.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Little-endian stored bytes, written field by field from the stored order.
class StoredBytes
{
public:
    StoredBytes& U32(uint32_t value) { return Raw(&value, 4); }
    StoredBytes& I32(int32_t value) { return Raw(&value, 4); }
    StoredBytes& U16(uint16_t value) { return Raw(&value, 2); }
    StoredBytes& U8(uint8_t value) { return Raw(&value, 1); }
    StoredBytes& F(float value) { return Raw(&value, 4); }
    StoredBytes& Floats(std::initializer_list<float> values)
    {
        for (float value : values)
            F(value);
        return *this;
    }
    StoredBytes& Repeat(float value, int count)
    {
        for (int i = 0; i < count; ++i)
            F(value);
        return *this;
    }
    // An identity xform: translation 0, rotation (0, 0, 0, 1), scale 1, each four floats.
    StoredBytes& Identity() { return Floats({0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1}); }
    // Length, characters, zero bytes up to a multiple of 4.
    StoredBytes& Str(const std::string& text)
    {
        U32(static_cast<uint32_t>(text.size()));
        Raw(text.data(), text.size());
        return Align();
    }
    StoredBytes& Ref(int32_t fileID, int32_t pathID = 0) { return I32(fileID).I32(pathID); }
    StoredBytes& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    StoredBytes& Append(const std::vector<uint8_t>& more)
    {
        bytes.insert(bytes.end(), more.begin(), more.end());
        return *this;
    }
    std::vector<uint8_t> bytes;

private:
    StoredBytes& Raw(const void* data, size_t size)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.insert(bytes.end(), p, p + size);
        return *this;
    }
};
