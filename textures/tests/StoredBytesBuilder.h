// StoredBytesBuilder: little-endian stored rows written by hand for the texture classes' byte-exact tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Collects little-endian bytes in a growing vector through chained calls, so a test can spell out
// an expected stored form field by field. Padding is counted from the start of the buffer, so
// calls must follow the stored order.
class StoredBytesBuilder
{
public:
    StoredBytesBuilder& Word(uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            bytes.push_back(static_cast<uint8_t>(value >> (8 * i)));
        return *this;
    }
    StoredBytesBuilder& Float(float value)
    {
        uint32_t bits;
        memcpy(&bits, &value, 4);
        return Word(bits);
    }
    StoredBytesBuilder& Byte(uint8_t value)
    {
        bytes.push_back(value);
        return *this;
    }
    StoredBytesBuilder& Align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
        return *this;
    }
    StoredBytesBuilder& Text(const std::string& text)
    {
        // The count leaves out the padding: "graph" gives 5, its five characters and three zero
        // bytes, 12 bytes in all.
        Word(static_cast<uint32_t>(text.size()));
        bytes.insert(bytes.end(), text.begin(), text.end());
        return Align();
    }
    std::vector<uint8_t> bytes;
};
