// AnimationCurve: keys with tangents mapped to values through cubic Hermite segments, with a one-segment cache.
#pragma once

#include "core/Quaternion.h"
#include "core/Vector3.h"

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

// What happens before the first and after the last key. Any other value behaves as repeat.
enum CurveWrapMode : int32_t
{
    kCurveWrapPingPong = 0,
    kCurveWrapRepeat = 1,
    kCurveWrapClamp = 2,
};

// Per value type: its float components and how an infinite (step) slope spreads across them.
template <class T>
struct CurveValueTraits;

template <>
struct CurveValueTraits<float>
{
    static constexpr int kComponentCount = 1;
    static constexpr bool kStepMakesAllConstant = true;
    static float Zero() { return 0.0f; }
};

template <>
struct CurveValueTraits<Vector3f>
{
    static constexpr int kComponentCount = 3;
    static constexpr bool kStepMakesAllConstant = false;  // only the infinite component holds
    static Vector3f Zero() { return {0.0f, 0.0f, 0.0f}; }
};

template <>
struct CurveValueTraits<Quaternionf>
{
    static constexpr int kComponentCount = 4;
    static constexpr bool kStepMakesAllConstant = true;
    static Quaternionf Zero() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};

// A slope of exactly +infinity marks a step: the segment it touches holds the left key's value.
template <class T>
struct KeyframeTpl
{
    float time = 0.0f;
    T value = CurveValueTraits<T>::Zero();
    T inSlope = CurveValueTraits<T>::Zero();   // derivative arriving at the key
    T outSlope = CurveValueTraits<T>::Zero();  // derivative leaving the key

    KeyframeTpl() = default;
    KeyframeTpl(float inTime, const T& inValue) : time(inTime), value(inValue) {}
    KeyframeTpl(float inTime, const T& inValue, const T& inIn, const T& inOut)
        : time(inTime), value(inValue), inSlope(inIn), outSlope(inOut)
    {
    }
};

// One cached segment: the value at t in [time, timeEnd) is ((a dt + b) dt + c) dt + d with dt = t - time.
template <class T>
struct CurveCacheTpl
{
    int32_t index = 0;  // left key of the cached segment; a hint for the next search
    float time = std::numeric_limits<float>::infinity();
    float timeEnd = 0.0f;
    T a = CurveValueTraits<T>::Zero();
    T b = CurveValueTraits<T>::Zero();
    T c = CurveValueTraits<T>::Zero();
    T d = CurveValueTraits<T>::Zero();

    void Invalidate()
    {
        index = 0;
        time = std::numeric_limits<float>::infinity();
    }
};

// Evaluation writes the caches: one curve must not be evaluated from two threads at once.
template <class T>
class AnimationCurveTpl
{
public:
    using Keyframe = KeyframeTpl<T>;
    using Cache = CurveCacheTpl<T>;

    CurveCacheTpl<T> evaluationCache;  // used by Evaluate
    CurveCacheTpl<T> clampCache;       // used by EvaluateClamp
    std::vector<Keyframe> m_Curve;     // strictly increasing times
    int32_t m_PreInfinity = kCurveWrapClamp;
    int32_t m_PostInfinity = kCurveWrapClamp;
    // Whether m_Curve's times were found strictly increasing (-1: not looked at since the last InvalidateCache).
    // Keys in order are searched straight away; keys out of order take the hinted search, whose answer then
    // depends on the hint.
    int8_t keyOrder = -1;
    // The clamped evaluation's segments, one per key (the last one the key with itself), each exactly as a missed
    // cache computes it, for a curve read at scattered times: built once EvaluateClamp's misses have jumped past
    // the neighbouring segments as often as there are keys (a miss onto a neighbour takes two off the count), so
    // such a curve looks its segment up instead of recomputing it, while one played forward or read a few times
    // builds nothing. Keys in order only; emptied by InvalidateCache.
    std::vector<Cache> clampSegments;
    int32_t clampJumps = 0;

    // With wrap modes; no keys give zero, one key its value.
    T Evaluate(float time);
    // Clamped to the first and last key; wrap modes ignored.
    T EvaluateClamp(float time);
    void EvaluateWithoutCache(float time, T& outValue) const;
    float WrapTime(float time) const;

    // Any change of the keys or wrap modes must be followed by this.
    void InvalidateCache();
    // (first key time, last key time), or (+inf, -inf) without keys.
    std::pair<float, float> GetRange() const;
    // Index of the inserted key, or -1 when a key has exactly that time.
    int32_t AddKey(const Keyframe& key);
    void ScaleTime(float factor);

    int32_t GetKeyCount() const { return static_cast<int32_t>(m_Curve.size()); }
    const Keyframe& GetKey(int32_t index) const { return m_Curve[index]; }

    // The segment (left, right) holding time, using cache.index as a hint; a time before the first key
    // gives left -1.
    void FindIndexForSampling(const Cache& cache, float time, int32_t& outLeft, int32_t& outRight) const;
    // The segment as FindIndexForSampling finds it, without walking from the hint when the keys are in order:
    // for those both searches agree, and a search that does not wait for the last one's answer is faster.
    void FindSegment(const Cache& cache, float time, int32_t& outLeft, int32_t& outRight);
    void CalculateCacheData(Cache& cache, int32_t left, int32_t right, float timeOffset) const;

private:
    T EvaluateClampMissed(float time);
};

using Keyframe = KeyframeTpl<float>;
using KeyframeVec3 = KeyframeTpl<Vector3f>;
using KeyframeQuat = KeyframeTpl<Quaternionf>;
using AnimationCurve = AnimationCurveTpl<float>;
using AnimationCurveVec3 = AnimationCurveTpl<Vector3f>;
// Values are four floats that the curve never normalises.
using AnimationCurveQuat = AnimationCurveTpl<Quaternionf>;

// Orders the keys by time; the sort is not stable, so keys of one time keep no particular order.
void SortKeyframesByTime(std::vector<Keyframe>& keys);

extern template class AnimationCurveTpl<float>;
extern template class AnimationCurveTpl<Vector3f>;
extern template class AnimationCurveTpl<Quaternionf>;
