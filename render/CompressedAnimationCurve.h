// CompressedAnimationCurve: a rotation curve stored compactly: key times in hundredths, key rotations in 32 bits,
// slopes in 6 bits.
#pragma once

#include <cstdint>
#include <string>

#include "core/AnimationCurve.h"
#include "render/MeshStoredTypes.h"
#include "serialize/SerializeObject.h"

// A rotation curve with the path of the transform it animates.
struct QuaternionCurve
{
    std::string path;
    AnimationCurveQuat curve;
};

struct CompressedAnimationCurve
{
    std::string m_Path;
    PackedIntVector m_Times;       // key times x 100, each stored as the difference to the previous key
    PackedIntVector m_Values;      // the key rotations, 32 bits each
    PackedFloatVector m_Slopes;    // in-slopes, then out-slopes unless every key's two slopes are equal
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    void CompressQuaternionCurve(const QuaternionCurve& curve);
    // False, and the curve left without keys, when the stored vectors disagree on the key count or hold fewer
    // bytes than their items need.
    bool DecompressQuaternionCurve(QuaternionCurve& outCurve) const;
    // Times are truncated to hundredths; a curve with negative key times is shifted to start at 0.
    static void PackTimes(PackedIntVector& outTimes, const float* times, size_t count);
    static void UnpackTimes(const PackedIntVector& times, float* outTimes);

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(m_Path);
        transfer.Align();
        TRANSFER(m_Times);
        TRANSFER(m_Values);
        TRANSFER(m_Slopes);
        TRANSFER(m_PreInfinity);
        TRANSFER(m_PostInfinity);
    }
};
