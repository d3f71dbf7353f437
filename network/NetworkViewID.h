// NetworkViewID: the identity of a network view (level prefix, number, type) with its compact wire form, and the
// allocator that hands batches of allocated IDs to players and tells who owns an ID.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace tavix::net { class BitStream; }

class NetworkViewID
{
public:
    // The all-zero ID (allocated, number 0) stands for no ID.
    NetworkViewID() = default;
    NetworkViewID(uint32_t levelPrefix, uint32_t id, uint32_t type) : m_LevelPrefix(levelPrefix), m_ID(id), m_Type(type) {}
    static NetworkViewID SceneID(uint32_t id) { return NetworkViewID(0, id, kSceneType); }

    static constexpr uint32_t kAllocatedType = 0;
    static constexpr uint32_t kSceneType = 1;

    // Short forms take 16 bits, long forms 32; an ID no form holds writes nothing.
    //   short scene:      0, 0, prefix (4), ID (10)          ID < 1024, prefix <= 15
    //   long scene:       1, 0, 0, prefix (15), ID (14)      ID <= 16383, prefix <= 32767
    //   short allocated:  0, 1, ID (14)                      ID <= 16383
    //   long allocated:   1, 0, 1, ID (29)                   ID <= 536870911
    // Each field is the kit's right-aligned bit field of its value.
    void WriteCompact(tavix::net::BitStream& stream) const;
    // Zeroes the ID first; false when too few bits remain. The 64-bit form (second bit 1) reads as success with
    // prefix and number 0 after its three leading bits.
    bool ReadCompact(tavix::net::BitStream& stream);

    // "SceneID: %u Level Prefix: %u" or "AllocatedID: %u".
    std::string ToString() const;

    bool IsSceneID() const { return m_Type == kSceneType; }
    uint32_t GetLevelPrefix() const { return m_LevelPrefix; }
    uint32_t GetIDNumber() const { return m_ID; }
    uint32_t GetType() const { return m_Type; }
    void SetLevelPrefix(uint32_t prefix) { m_LevelPrefix = prefix; }

    bool operator==(const NetworkViewID& other) const
    {
        return m_LevelPrefix == other.m_LevelPrefix && m_ID == other.m_ID && m_Type == other.m_Type;
    }
    bool operator!=(const NetworkViewID& other) const { return !(*this == other); }

    // Stored form: "m_ID" then "m_Type"; the level prefix is never stored.
    static const char* GetTypeString() { return "NetworkViewID"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_ID, "m_ID");
        transfer.Transfer(m_Type, "m_Type");
    }

    uint32_t m_LevelPrefix = 0;
    uint32_t m_ID = 0;
    uint32_t m_Type = kAllocatedType;
};
static_assert(sizeof(NetworkViewID) == 12, "three 32-bit words, as the state records hold them");

// Handed to scripts with an incoming RPC or a state exchange; the script-side value has the same layout.
struct NetworkMessageInfo
{
    double timeStamp = -1.0;  // seconds
    int32_t sender = -1;      // player ID, the script type "NetworkPlayer"
    NetworkViewID viewID;
};
static_assert(sizeof(NetworkMessageInfo) == 24 && offsetof(NetworkMessageInfo, viewID) == 12,
              "the script-side layout");

class NetworkViewIDAllocator
{
public:
    static constexpr uint32_t kDefaultBatchSize = 50;
    static constexpr uint32_t kDefaultMinimumAvailable = 100;

    void Initialize(uint32_t batchSize, uint32_t minimumAvailable, int32_t ownPlayerID, int32_t serverPlayerID);
    // Server side: the new batch's number, the player appended as its owner.
    uint32_t AllocateBatch(int32_t playerID);
    void AddReceivedBatch(uint32_t batch);
    // A batch the server sent in answer to a request: owned from now on, one request fewer outstanding.
    void ReceiveRequestedBatch(uint32_t batch);
    // The player ID owning the view ID; -1 on a server for a batch not given out.
    int32_t FindOwner(const NetworkViewID& viewID) const;

    uint32_t GetBatchSize() const { return m_BatchSize; }
    uint32_t GetMinimumAvailable() const { return m_MinimumAvailable; }
    const std::vector<uint32_t>& GetReceivedBatches() const { return m_ReceivedBatches; }
    const std::vector<std::pair<uint32_t, uint32_t>>& GetAvailableRanges() const { return m_AvailableRanges; }
    uint32_t GetRequestsOutstanding() const { return m_RequestsOutstanding; }

private:
    std::vector<int32_t> m_BatchOwners;                          // server: player owning batch i
    std::vector<uint32_t> m_ReceivedBatches;                     // batch numbers given to this peer
    std::vector<std::pair<uint32_t, uint32_t>> m_AvailableRanges;  // (first ID, count) per received batch
    uint32_t m_BatchSize = kDefaultBatchSize;
    uint32_t m_MinimumAvailable = kDefaultMinimumAvailable;
    uint32_t m_RequestsOutstanding = 0;
    int32_t m_OwnPlayerID = -1;
    int32_t m_ServerPlayerID = 0;
};
