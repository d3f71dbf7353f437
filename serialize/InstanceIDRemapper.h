// InstanceIDRemapper: the two-way mapping between instance IDs and (file index, local ID) pairs of asset files.
#pragma once

#include <cstdint>
#include <map>
#include <utility>

#include "serialize/InstanceID.h"

// One object of an asset file: which registered file, and its local ID (path ID) inside it.
struct FileAndLocalID
{
    int32_t fileIndex = -1;
    int32_t localID = 0;
};

// IDs of file objects are positive and even: the maps hand out 2, 4, 6 ... in the order pairs are first asked
// for, and a pair keeps its ID for the remapper's life. A preallocated range gives one file a block of IDs
// (first + 2 x local ID) without any map entry. The owner guards it with its main mutex.
class InstanceIDRemapper
{
public:
    // File index -1 gives 0.
    InstanceID FileAndLocalToInstanceID(int32_t fileIndex, int32_t localID);
    // An unknown ID answers (-1, 0) and false.
    bool InstanceIDToFileAndLocal(InstanceID instanceID, FileAndLocalID& outPair) const;
    void Remove(InstanceID instanceID);

    // Every ID handed out later lies above the floor.
    void RaiseFloor(InstanceID floor);
    // Opens a range for the file reaching local ID highestLocalID; returns the range's first ID.
    InstanceID OpenRange(int32_t fileIndex, int32_t highestLocalID);
    void CloseRange();
    // True while a range is open and the ID lies inside it.
    bool IsInRange(InstanceID instanceID) const;

    InstanceID GetHighestID() const { return m_HighestID; }
    InstanceID GetRangeFirst() const { return m_RangeFirst; }
    InstanceID GetRangeLast() const { return m_RangeLast; }
    int32_t GetRangeFile() const { return m_RangeFile; }

private:
    std::map<std::pair<int32_t, int32_t>, InstanceID> m_ByFile;  // (file index, local ID) to ID
    std::map<InstanceID, std::pair<int32_t, int32_t>> m_ByID;
    InstanceID m_HighestID = 0;    // the last ID handed out, range included
    InstanceID m_RangeFirst = 0;
    InstanceID m_RangeLast = 0;
    int32_t m_RangeFile = -1;      // -1: no range is open
};
