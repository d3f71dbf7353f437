// CompressedAnimationCurve: compression and decompression of rotation curves.
#include "animation/clips/CompressedAnimationCurve.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "render/PackedBitVector.h"

namespace
{
// Turns rotation curves into packed records and back, with some loss of precision. Compressing
// gathers a curve's times, rotations and slopes into flat arrays, packs each array on its own, and
// copies the path and infinity modes unchanged. Decompressing first checks that the three packed
// arrays agree on the key count, and only then unpacks them into keys. The two clip-level
// functions do this curve by curve, so an index names the same curve on both sides.
constexpr int32_t kSlopeBits = 6;
constexpr uint32_t kComponents = 4;
constexpr size_t kQuaternionBytes = 4;
// A first key this far below 0 is reported; anything closer counts as 0.
constexpr float kNegativeTimeThreshold = -0.00001f;

// The shared packers speak the integer form; the clip's quaternion form only lacks its bit size.
void PackQuaternionVector(PackedQuatVector& outValues, const Quaternionf* quaternions, size_t count)
{
    PackedIntVector packed;
    PackedBitVector::PackQuaternions(packed, quaternions, count);
    outValues.m_NumItems = packed.m_NumItems;
    outValues.m_Data = std::move(packed.m_Data);
}

// The caller has checked that the bytes hold every item.
void UnpackQuaternionVector(const PackedQuatVector& values, Quaternionf* outQuaternions)
{
    PackedIntVector packed;
    packed.m_NumItems = values.m_NumItems;
    packed.m_Data = values.m_Data;
    // PackedQuatVector carries no bit size, so the 32 bits of one packed quaternion are supplied
    // here for the unpacker.
    packed.m_BitSize = 32;
    PackedBitVector::UnpackQuaternions(packed, outQuaternions);
}

bool HoldsQuaternions(const PackedQuatVector& values)
{
    // Dividing the byte count avoids a product that could overflow, and a partial item is rounded
    // away: 11 bytes hold 2 quaternions, so a count of 3 fails.
    return values.m_Data.size() / kQuaternionBytes >= values.m_NumItems;
}
} // namespace

void CompressedAnimationCurve::PackTimes(PackedIntVector& outTimes, const float* times, size_t count)
{
    // Starting from 0 means only negative times shift the curve; a first key at 0.5 stays at 0.5.
    // Keys at -0.5, 0 and 0.25 become 0, 50 and 75 hundredths, stored as steps 0, 50 and 25. The
    // offset is not stored, so unpacking gives 0, 0.5 and 0.75.
    float offset = 0.0f;
    for (size_t i = 0; i < count; ++i)
        offset = std::min(offset, times[i]);
    std::vector<uint32_t> steps(count);
    uint32_t previous = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const double scaled = (times[i] - offset) * 100.0f;
        // Times past what 32 bits of hundredths hold stay at the largest; NaN counts as 0.
        const uint32_t hundredths = scaled >= 4294967295.0 ? 0xFFFFFFFFu
                                    : scaled > 0.0         ? static_cast<uint32_t>(scaled)
                                                           : 0u;
        // Unsigned subtraction wraps when a time is smaller than the one before it, and the
        // equally wrapping sum in UnpackTimes undoes that.
        steps[i] = hundredths - previous;
        previous = hundredths;
    }
    PackedBitVector::PackInts(outTimes, steps.data(), steps.size());
}

void CompressedAnimationCurve::UnpackTimes(const PackedIntVector& times, float* outTimes)
{
    std::vector<uint32_t> steps(times.m_NumItems);
    PackedBitVector::UnpackInts(times, steps.data());
    uint32_t sum = 0;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        sum += steps[i];
        outTimes[i] = static_cast<float>(sum * 0.01);
    }
}

void CompressedAnimationCurve::CompressQuaternionCurve(const QuaternionCurve& curve)
{
    const std::vector<KeyframeQuat>& keys = curve.curve.m_Curve;
    const size_t keyCount = keys.size();
    std::vector<float> times(keyCount);
    std::vector<Quaternionf> values(keyCount);
    // One differing component in one key is enough to store out-slopes for all keys, because the
    // reader tells the two layouts apart by the slope count alone.
    bool slopesEqual = true;
    for (size_t k = 0; k < keyCount; ++k)
    {
        times[k] = keys[k].time;
        values[k] = keys[k].value;
        for (uint32_t c = 0; c < kComponents; ++c)
            slopesEqual = slopesEqual && keys[k].inSlope[c] == keys[k].outSlope[c];
    }
    PackTimes(m_Times, times.data(), keyCount);
    PackQuaternionVector(m_Values, values.data(), keyCount);

    std::vector<float> slopes;
    slopes.reserve(keyCount * kComponents * 2);
    for (const KeyframeQuat& key : keys)
        for (uint32_t c = 0; c < kComponents; ++c)
            slopes.push_back(key.inSlope[c]);
    if (!slopesEqual)
        for (const KeyframeQuat& key : keys)
            for (uint32_t c = 0; c < kComponents; ++c)
                slopes.push_back(key.outSlope[c]);
    PackedBitVector::PackFloats(m_Slopes, slopes.data(), 1, sizeof(float), static_cast<uint32_t>(slopes.size()),
                                kSlopeBits, false);
    m_PreInfinity = curve.curve.m_PreInfinity;
    m_PostInfinity = curve.curve.m_PostInfinity;
    m_Path = curve.path;
}

bool CompressedAnimationCurve::DecompressQuaternionCurve(QuaternionCurve& outCurve) const
{
    AnimationCurveQuat& curve = outCurve.curve;
    curve.m_Curve.clear();
    // Needed here as well as at the end, since the malformed case returns early with the keys
    // already cleared.
    curve.InvalidateCache();
    // 64-bit counts keep the products below from wrapping: 0x20000000 keys times 8 slopes would
    // give 0 in 32 bits.
    const uint64_t keyCount = m_Times.m_NumItems;
    const uint64_t slopeCount = m_Slopes.m_NumItems;
    curve.m_PreInfinity = m_PreInfinity;
    curve.m_PostInfinity = m_PostInfinity;
    outCurve.path = m_Path;
    // Nothing is allocated or unpacked until these checks pass, because the counts come from
    // stored data and the unpacking relies on them. Path and infinity modes are already set, so a
    // rejected curve still keeps them.
    if (!PackedBitVector::HoldsItems(m_Times) || !HoldsQuaternions(m_Values) ||
        !PackedBitVector::HoldsItems(m_Slopes) || m_Values.m_NumItems != keyCount ||
        (slopeCount != keyCount * kComponents && slopeCount != keyCount * kComponents * 2))
    {
        ErrorString(FormatString("Compressed rotation curve '%s' is malformed: its packed times, rotations and "
                                 "slopes disagree. It is loaded without keys.",
                                 m_Path.c_str())
                        .c_str());
        return false;
    }
    std::vector<float> times(keyCount);
    std::vector<Quaternionf> values(keyCount);
    std::vector<float> slopes(slopeCount);
    UnpackTimes(m_Times, times.data());
    UnpackQuaternionVector(m_Values, values.data());
    PackedBitVector::UnpackFloats(m_Slopes, slopes.data(), 1, sizeof(float), 0, -1);
    const bool separateOutSlopes = slopeCount == keyCount * kComponents * 2;
    curve.m_Curve.resize(keyCount);
    for (size_t k = 0; k < keyCount; ++k)
    {
        KeyframeQuat& key = curve.m_Curve[k];
        key.time = times[k];
        key.value = values[k];
        // With 2 keys and 16 slopes, key 1 reads its in-slopes from index 4 and its out-slopes
        // from index 12; with 8 slopes both start at index 4.
        const size_t outAt = separateOutSlopes ? (keyCount + k) * kComponents : k * kComponents;
        for (uint32_t c = 0; c < kComponents; ++c)
        {
            key.inSlope[c] = slopes[k * kComponents + c];
            key.outSlope[c] = slopes[outAt + c];
        }
    }
    curve.InvalidateCache();
    return true;
}

void CompressRotationCurves(const std::vector<QuaternionCurve>& rotationCurves, const std::string& clipName,
                            InstanceID clipInstanceID, std::vector<CompressedAnimationCurve>& outCompressed)
{
    outCompressed.resize(rotationCurves.size());
    bool reported = false;
    for (size_t i = 0; i < rotationCurves.size(); ++i)
    {
        outCompressed[i].CompressQuaternionCurve(rotationCurves[i]);
        const std::vector<KeyframeQuat>& keys = rotationCurves[i].curve.m_Curve;
        // Only the first key is tested, so an empty curve has to be skipped. A first key at -0.001
        // is reported, one at -0.000001 is not.
        if (!reported && !keys.empty() && keys.front().time < kNegativeTimeThreshold)
        {
            reported = true;
            const std::string message =
                FormatString("Animation Clip %s contains negative time keys. This may cause your animation to look "
                             "wrong, as negative time keys are not supported in compressed animation clips!",
                             clipName.c_str());
            WriteLogEntry(message.c_str(), 0, __FILE__, __LINE__, kLogModeLog, clipInstanceID, 0);
        }
    }
}

void DecompressRotationCurves(const std::vector<CompressedAnimationCurve>& compressed,
                              std::vector<QuaternionCurve>& outRotationCurves)
{
    outRotationCurves.resize(compressed.size());
    // A false result needs no handling here: the curve is already keyless and keeps its place in
    // the list.
    for (size_t i = 0; i < compressed.size(); ++i)
        compressed[i].DecompressQuaternionCurve(outRotationCurves[i]);
}
