// NetworkViewID: the identity of a network view with its compact wire form, and the view-ID allocator.
#include "network/NetworkViewID.h"

#include "core/FormatString.h"
#include "kits/net/BitStream.h"

#include <algorithm>

namespace
{
void WriteField(tavix::net::BitStream& stream, uint32_t value, uint32_t bitCount)
{
    // The kit's right-aligned writer takes the value's bytes least significant first.
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    stream.WriteBits(bytes, bitCount, true);
}

uint32_t ReadField(tavix::net::BitStream& stream, uint32_t bitCount)
{
    uint8_t bytes[4] = {};
    stream.ReadBits(bytes, bitCount, true);
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool ReadBitValue(tavix::net::BitStream& stream)
{
    bool bit = false;
    stream.ReadBit(bit);
    return bit;
}
} // namespace

void NetworkViewID::WriteCompact(tavix::net::BitStream& stream) const
{
    if (m_Type == kSceneType)
    {
        if (m_ID < 1024 && m_LevelPrefix <= 15)
        {
            stream.Write0();
            stream.Write0();
            WriteField(stream, m_LevelPrefix, 4);
            WriteField(stream, m_ID, 10);
        }
        else if (m_ID <= 16383 && m_LevelPrefix <= 32767)
        {
            stream.Write1();
            stream.Write0();
            stream.Write0();
            WriteField(stream, m_LevelPrefix, 15);
            WriteField(stream, m_ID, 14);
        }
        return;
    }
    if (m_ID <= 16383)
    {
        stream.Write0();
        stream.Write1();
        WriteField(stream, m_ID, 14);
    }
    else if (m_ID <= 536870911)
    {
        stream.Write1();
        stream.Write0();
        stream.Write1();
        WriteField(stream, m_ID, 29);
    }
}

bool NetworkViewID::ReadCompact(tavix::net::BitStream& stream)
{
    *this = NetworkViewID();
    if (stream.GetNumberOfUnreadBits() < 16)
        return false;
    const bool longForm = ReadBitValue(stream);
    bool wideForm = false;
    if (longForm)
    {
        wideForm = ReadBitValue(stream);
        if (stream.GetNumberOfUnreadBits() < (wideForm ? 62u : 30u))
            return false;
    }
    const bool allocated = ReadBitValue(stream);
    m_Type = allocated ? kAllocatedType : kSceneType;
    if (wideForm)
        return true;
    if (allocated)
    {
        m_ID = ReadField(stream, longForm ? 29 : 14);
        return true;
    }
    m_LevelPrefix = ReadField(stream, longForm ? 15 : 4);
    m_ID = ReadField(stream, longForm ? 14 : 10);
    return true;
}

std::string NetworkViewID::ToString() const
{
    if (m_Type == kSceneType)
        return FormatString("SceneID: %u Level Prefix: %u", m_ID, m_LevelPrefix);
    return FormatString("AllocatedID: %u", m_ID);
}

void NetworkViewIDAllocator::Initialize(uint32_t batchSize, uint32_t minimumAvailable, int32_t ownPlayerID,
                                        int32_t serverPlayerID)
{
    m_BatchSize = batchSize;
    m_MinimumAvailable = minimumAvailable;
    m_OwnPlayerID = ownPlayerID;
    m_ServerPlayerID = serverPlayerID;
    m_BatchOwners.clear();
    m_ReceivedBatches.clear();
    m_AvailableRanges.clear();
    m_RequestsOutstanding = 0;
}

uint32_t NetworkViewIDAllocator::AllocateBatch(int32_t playerID)
{
    m_BatchOwners.push_back(playerID);
    return static_cast<uint32_t>(m_BatchOwners.size() - 1);
}

void NetworkViewIDAllocator::AddReceivedBatch(uint32_t batch)
{
    m_ReceivedBatches.push_back(batch);
    m_AvailableRanges.emplace_back(batch * m_BatchSize, m_BatchSize);
}

void NetworkViewIDAllocator::ReceiveRequestedBatch(uint32_t batch)
{
    AddReceivedBatch(batch);
    if (m_RequestsOutstanding > 0)
        --m_RequestsOutstanding;
}

int32_t NetworkViewIDAllocator::FindOwner(const NetworkViewID& viewID) const
{
    if (viewID.IsSceneID())
        return m_ServerPlayerID;
    const uint32_t batch = m_BatchSize == 0 ? 0 : viewID.GetIDNumber() / m_BatchSize;
    if (m_ReceivedBatches.empty())
        return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
    if (std::find(m_ReceivedBatches.begin(), m_ReceivedBatches.end(), batch) != m_ReceivedBatches.end())
        return m_OwnPlayerID;
    return m_ServerPlayerID;
}
