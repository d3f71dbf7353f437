// ObjectBytes: an engine object's stored form written to bytes and read back from them, for the animation tests.
#pragma once

#include <cstdint>
#include <vector>

#include "object/Object.h"
#include "serialize/tests/StreamTestSupport.h"

inline std::vector<uint8_t> WriteObjectBytes(Object& object)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(0, 0);
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    writer.GetStream().Complete();
    return WrittenBytes(cacher);
}

// The bytes consumed.
inline size_t ReadObjectBytes(const std::vector<uint8_t>& bytes, Object& object, size_t blockSize = 256)
{
    BlockedBytes blocked(bytes, blockSize);
    ByteStreamReader reader(0);
    reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
    object.SerializeRead(reader);
    return reader.GetStream().End();
}
