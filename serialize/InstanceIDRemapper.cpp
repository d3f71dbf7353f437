// InstanceIDRemapper: the two-way mapping between instance IDs and (file index, local ID) pairs of asset files.
#include "serialize/InstanceIDRemapper.h"

InstanceID InstanceIDRemapper::FileAndLocalToInstanceID(int32_t fileIndex, int32_t localID)
{
    if (fileIndex == -1)
        return 0;
    // Inside the open range the ID is computed; a local ID beyond it (no object the file lists) is mapped as any
    // other, so it can neither overflow nor land on another file's IDs.
    if (m_RangeFile != -1 && fileIndex == m_RangeFile && localID >= 0 &&
        localID <= (m_RangeLast - m_RangeFirst) / 2)
        return m_RangeFirst + 2 * localID;
    const std::pair<int32_t, int32_t> key(fileIndex, localID);
    auto found = m_ByFile.find(key);
    if (found != m_ByFile.end())
        return found->second;
    m_HighestID += 2;
    m_ByFile.emplace(key, m_HighestID);
    m_ByID.emplace(m_HighestID, key);
    return m_HighestID;
}

bool InstanceIDRemapper::InstanceIDToFileAndLocal(InstanceID instanceID, FileAndLocalID& outPair) const
{
    if (IsInRange(instanceID))
    {
        outPair = FileAndLocalID{m_RangeFile, (instanceID - m_RangeFirst) / 2};
        return true;
    }
    auto found = m_ByID.find(instanceID);
    if (found == m_ByID.end())
    {
        outPair = FileAndLocalID{};
        return false;
    }
    outPair = FileAndLocalID{found->second.first, found->second.second};
    return true;
}

void InstanceIDRemapper::Remove(InstanceID instanceID)
{
    auto found = m_ByID.find(instanceID);
    if (found == m_ByID.end())
        return;
    m_ByFile.erase(found->second);
    m_ByID.erase(found);
}

void InstanceIDRemapper::RaiseFloor(InstanceID floor)
{
    if (m_HighestID < floor)
        m_HighestID = floor;
}

InstanceID InstanceIDRemapper::OpenRange(int32_t fileIndex, int32_t highestLocalID)
{
    m_RangeFirst = m_HighestID + 2;
    m_RangeLast = m_RangeFirst + 2 * highestLocalID;
    m_HighestID = m_RangeLast;
    m_RangeFile = fileIndex;
    return m_RangeFirst;
}

void InstanceIDRemapper::CloseRange()
{
    m_RangeFirst = 0;
    m_RangeLast = 0;
    m_RangeFile = -1;
}

bool InstanceIDRemapper::IsInRange(InstanceID instanceID) const
{
    return m_RangeFile != -1 && instanceID >= m_RangeFirst && instanceID <= m_RangeLast;
}
