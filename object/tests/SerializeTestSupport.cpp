// SerializeTestSupport: a class exercising every field kind, and helpers to write and read an object's bytes.
#include "object/tests/SerializeTestSupport.h"

// Lists the sample's fields once, in stored order, and carries whole objects to and from flat
// bytes through the block-based streams. The writer's stream is completed before its bytes are
// collected. The reader takes its block size from the caller, so a test can make values straddle
// block boundaries.
template <class TransferFunction>
void SerializeSample::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_First);
    TRANSFER(m_Second);
    // The two bools take one byte each, so this padding brings m_Count back to a four-byte
    // boundary.
    transfer.Align();
    TRANSFER(m_Count);
    TRANSFER(m_Text);
    TRANSFER(m_Position);
    TRANSFER(m_Rotation);
    TRANSFER(m_Matrix);
    TRANSFER(m_Color);
    TRANSFER(m_Rect);
    TRANSFER(m_Target);
    transfer.Transfer(m_Dependencies, "m_Dependencies", kMetaStrongReference);
    TRANSFER(m_Bytes);
    TRANSFER(m_Table);
}

IMPLEMENT_OBJECT_SERIALIZE(SerializeSample)

std::vector<uint8_t> WriteObjectToBytes(Object& object, uint32_t options)
{
    BlockMemoryCacheWriter cacher(kMemDynamicArray);
    ByteStreamWriter writer(options, 0);
    writer.GetStream().Init(&cacher);
    object.SerializeWrite(writer);
    writer.GetStream().Complete();
    return WrittenBytes(cacher);
}

size_t ReadObjectFromBytes(const std::vector<uint8_t>& bytes, Object& object, size_t blockSize, uint32_t options)
{
    BlockedBytes blocked(bytes, blockSize);
    ByteStreamReader reader(options);
    reader.GetStream().Init(&blocked.Cacher(), 0, bytes.size());
    object.SerializeRead(reader);
    return reader.GetStream().End();
}
