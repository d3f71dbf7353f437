// CompressedAnimationCurve: a rotation curve stored compactly: key times in hundredths, key rotations in 32 bits,
// slopes in 6 bits; and the clip-level packing of a clip's rotation curves.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "animation/clips/ClipCurveRecords.h"
#include "core/AnimationCurve.h"
#include "render/MeshStoredTypes.h"
#include "serialize/InstanceID.h"
#include "serialize/SerializeObject.h"

// 32-bit quaternions back to back: unlike the integer form it stores no bit size.
struct PackedQuatVector
{
    uint32_t m_NumItems = 0;
    std::vector<uint8_t> m_Data;  // 4 bytes an item

    static const char* GetTypeString() { return "PackedBitVector"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_NumItems);
        TRANSFER(m_Data);
        transfer.Align();
    }
};

struct CompressedAnimationCurve
{
    PackedIntVector m_Times;       // key times x 100, each stored as the difference to the previous key
    PackedQuatVector m_Values;     // the key rotations
    PackedFloatVector m_Slopes;    // in-slopes, then out-slopes unless every key's two slopes are equal
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;
    std::string m_Path;

    void CompressQuaternionCurve(const QuaternionCurve& curve);
    // False, the curve left without keys and one line naming the path, when the stored arrays disagree on the key
    // count or hold fewer bytes than their items need.
    bool DecompressQuaternionCurve(QuaternionCurve& outCurve) const;
    // Times are truncated to hundredths; a curve with negative key times is shifted to start at 0.
    static void PackTimes(PackedIntVector& outTimes, const float* times, size_t count);
    static void UnpackTimes(const PackedIntVector& times, float* outTimes);

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Path);
        TRANSFER(m_Times);
        TRANSFER(m_Values);
        TRANSFER(m_Slopes);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }
};

// One record per rotation curve, in order. Logs once per call, with the clip as context, when a curve starts
// before 0 (its keys come back shifted).
void CompressRotationCurves(const std::vector<QuaternionCurve>& rotationCurves, const std::string& clipName,
                            InstanceID clipInstanceID, std::vector<CompressedAnimationCurve>& outCompressed);
// One rotation curve per stored record, in order; a malformed record gives a curve with no keys.
void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed,
                              std::vector<QuaternionCurve>& outRotationCurves);
