// MemoryStream: the growable byte stream cooked collision data is written to and read from.
#pragma once

#include <cstdint>

#include "kits/physics/Cooking.h"

class MemoryStream : public physkit::Stream
{
public:
    // Over caller data (not owned: the stream never frees it, and its whole length counts as written), or empty
    // (data null: a buffer of the capacity is allocated and owned; capacity 0 is allowed).
    MemoryStream(uint8_t* data, uint32_t length);
    ~MemoryStream() override;
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    // Values in the machine's byte order; a read past the written bytes reads nothing and gives 0.
    uint8_t readByte() override;
    uint16_t readWord() override;
    uint32_t readDword() override;
    float readFloat() override;
    double readDouble() override;
    void readBuffer(void* destination, uint32_t count) override;
    void storeByte(uint8_t value) override;
    void storeWord(uint16_t value) override;
    void storeDword(uint32_t value) override;
    void storeFloat(float value) override;
    void storeDouble(double value) override;
    void storeBuffer(const void* source, uint32_t count) override;
    uint64_t bytesLeft() const override { return writtenLength - readPosition; }

    const uint8_t* GetData() const { return buffer; }
    uint32_t GetWrittenLength() const { return writtenLength; }
    uint32_t GetCapacity() const { return capacity; }
    uint32_t GetReadPosition() const { return readPosition; }
    bool OwnsBuffer() const { return ownsBuffer; }

private:
    template <class T>
    T ReadValue();

    bool ownsBuffer = false;
    uint32_t readPosition = 0;
    uint32_t writtenLength = 0;
    uint32_t capacity = 0;
    uint8_t* buffer = nullptr;
};
