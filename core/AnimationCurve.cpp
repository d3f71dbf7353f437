// AnimationCurve: segment search, Hermite coefficients, wrap modes and cached evaluation.
#include "core/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace
{
// Evaluates curves of float, Vector3f and Quaternionf keys by turning the segment around a time
// into a cubic per component and keeping it for the next call. A call first tries its one-segment
// cache; on a miss it wraps or clamps the time, finds the left and right key, computes the
// coefficients and evaluates them. Evaluate and EvaluateClamp each have their own cache but share
// keyOrder, which is worked out on the first search. Everything cached derives from m_Curve and
// the wrap modes, so code that edits those directly must call InvalidateCache before evaluating
// again.
constexpr float kCurveInfinity = std::numeric_limits<float>::infinity();
// The constant cache before the first key starts this far before the asked time.
constexpr float kCurvePreClampCacheSpan = 1000.0f;
// A segment of one key with itself stays finite.
constexpr float kCurveMinSegmentLength = 0.0001f;

// Lets one loop over kComponentCount serve every value type. The type must therefore be laid out
// as exactly that many consecutive floats.
template <class T>
float* CurveComponents(T& value)
{
    return reinterpret_cast<float*>(&value);
}

template <class T>
const float* CurveComponents(const T& value)
{
    return reinterpret_cast<const float*>(&value);
}

// The index of the first key later than time, or the key count.
template <class T>
[[gnu::always_inline]] inline int32_t CurveUpperBound(const std::vector<KeyframeTpl<T>>& keys, float time)
{
    // Invariant: no key before start is later than time, and every key from start + remaining on
    // is later, given keys in order. With times 0, 1, 2, 3 and time 1, key 2 is later (remaining
    // 2), then key 1 is not (start 2, remaining 0), so the result is 2 and the left key is 1. A
    // NaN time compares false throughout and gives the key count.
    int32_t start = 0;
    int32_t remaining = static_cast<int32_t>(keys.size());
    while (remaining > 0)
    {
        const int32_t half = remaining >> 1;
        if (keys[static_cast<size_t>(start + half)].time > time)
            remaining = half;
        else
        {
            start += half + 1;
            remaining -= half + 1;
        }
    }
    return start;
}

// Only positive infinity marks a step; a slope of negative infinity or NaN is not matched and goes
// through the cubic.
template <class T>
bool CurveAnyInfinite(const T& value)
{
    const float* c = CurveComponents(value);
    for (int i = 0; i < CurveValueTraits<T>::kComponentCount; ++i)
        if (c[i] == kCurveInfinity)
            return true;
    return false;
}

// The cubic of the segment (left, right), shifted by timeOffset; inlined into the evaluations so a missed cache
// is evaluated from the coefficients just computed.
template <class T>
[[gnu::always_inline]] inline void CurveSegmentCache(const std::vector<KeyframeTpl<T>>& keys, int32_t left,
                                                     int32_t right, float timeOffset, CurveCacheTpl<T>& cache)
{
    const KeyframeTpl<T>& l = keys[static_cast<size_t>(left)];
    const KeyframeTpl<T>& r = keys[static_cast<size_t>(right)];
    // The offset moves the span but not the key index, so a repeated copy of a segment is cached
    // at its own place in time while index still names the real left key.
    cache.time = l.time + timeOffset;
    cache.timeEnd = r.time + timeOffset;
    cache.index = left;

    // The minimum length only protects the divisions below. The cached span keeps the true key
    // times, so the last key paired with itself has an empty span and never produces a hit.
    float dx = r.time - l.time;
    if (dx < kCurveMinSegmentLength)
        dx = kCurveMinSegmentLength;
    const bool wholeStep =
        CurveValueTraits<T>::kStepMakesAllConstant && (CurveAnyInfinite(l.outSlope) || CurveAnyInfinite(r.inSlope));
    float *a = CurveComponents(cache.a), *b = CurveComponents(cache.b);
    float *c = CurveComponents(cache.c), *d = CurveComponents(cache.d);
    const float *lv = CurveComponents(l.value), *rv = CurveComponents(r.value);
    const float *lo = CurveComponents(l.outSlope), *ri = CurveComponents(r.inSlope);
    for (int i = 0; i < CurveValueTraits<T>::kComponentCount; ++i)
    {
        if (wholeStep || lo[i] == kCurveInfinity || ri[i] == kCurveInfinity)
        {
            // Zeroing the three upper coefficients holds the left value and keeps the infinite
            // slope out of the arithmetic, where it would turn into infinities or NaNs.
            a[i] = b[i] = c[i] = 0.0f;
            d[i] = lv[i];
            continue;
        }
        const float dy = rv[i] - lv[i];
        const float m1 = lo[i] * dx;
        const float m2 = ri[i] * dx;
        const float dx2 = dx * dx;
        // Coefficients are in time units from the left key, not in a 0 to 1 fraction, so
        // evaluation needs no division. For values 0 and 10, length 2 and flat slopes: a = -20 / 4
        // / 2 = -2.5 and b = 30 / 4 = 7.5, which gives 5 at dt 1 and 10 at dt 2.
        a[i] = (m1 + m2 - 2.0f * dy) / dx2 / dx;
        b[i] = (3.0f * dy - 2.0f * m1 - m2) / dx2;
        c[i] = lo[i];
        d[i] = lv[i];
    }
}

template <class T>
T CurveEvaluateCache(const CurveCacheTpl<T>& cache, float time)
{
    const float dt = time - cache.time;
    T result;
    float* out = CurveComponents(result);
    const float *a = CurveComponents(cache.a), *b = CurveComponents(cache.b);
    const float *c = CurveComponents(cache.c), *d = CurveComponents(cache.d);
    for (int i = 0; i < CurveValueTraits<T>::kComponentCount; ++i)
        out[i] = ((a[i] * dt + b[i]) * dt + c[i]) * dt + d[i];
    return result;
}

template <class T>
void CurveSetConstantCache(CurveCacheTpl<T>& cache, float start, float end, const T& value)
{
    // The index is left as it was, so it goes on serving as the hint from the last real segment.
    cache.time = start;
    cache.timeEnd = end;
    cache.a = cache.b = cache.c = CurveValueTraits<T>::Zero();
    cache.d = value;
}

// The time brought into [first, first + length) by repetition; a zero-length period stays at first. In float
// the quotient can round up to the next whole period and leave the result just below first (or at the end):
// such a result is taken as first, so no key before the first is ever looked up.
float CurveRepeatTime(float time, float first, float length)
{
    // Written as a negated comparison so that a NaN length also ends here, before the division.
    if (!(length > 0.0f))
        return first;
    // Using floor makes times before first wrap forwards as well. With first 1 and length 2, time
    // 6 gives 1 + 5 - 2 * 2 = 2, and time 0 gives 1 - 1 + 1 * 2 = 2.
    const float x = time - first;
    const float wrapped = first + x - std::floor(x / length) * length;
    if (!(wrapped >= first) || !(wrapped < first + length))
        return first;
    return wrapped;
}

float CurvePingPongTime(float time, float first, float length)
{
    if (!(length > 0.0f))
        return first;
    // One period is a forward pass plus a mirrored one, hence the doubled length. With first 0 and
    // length 2, time 3 gives 2 - |3 - 2| = 1 on the way back, and time 5 gives 2 - |1 - 2| = 1 on
    // the way forward again. The clamp below absorbs rounding past either end.
    const float x = time - first;
    const float doubleLength = length * 2.0f;
    const float wrapped = first + length - std::fabs(x - std::floor(x / doubleLength) * doubleLength - length);
    return std::clamp(wrapped, first, first + length);
}
}

template <class T>
T AnimationCurveTpl<T>::Evaluate(float time)
{
    // An invalidated cache has time at +infinity, which fails this test for every time, so its old
    // timeEnd does no harm.
    Cache& cache = evaluationCache;
    if (cache.time <= time && time < cache.timeEnd)
        return CurveEvaluateCache(cache, time);
    // These two cases return without touching the cache, and a single key gives its value whatever
    // the wrap modes are.
    const size_t count = m_Curve.size();
    if (count == 0)
        return CurveValueTraits<T>::Zero();
    if (count == 1)
        return m_Curve[0].value;

    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    bool repeat = false;
    // The last key's own time already counts as past the end. Under repeat it wraps to the first
    // key: with keys at 0 and 2, time 2 gives the value at 0, whereas WrapTime leaves 2 unchanged.
    if (time >= last)
    {
        if (m_PostInfinity == kCurveWrapRepeat)
            repeat = true;
        else if (m_PostInfinity == kCurveWrapClamp)
            CurveSetConstantCache(cache, last, kCurveInfinity, m_Curve.back().value);
        else
        {
            // Ping-pong and unknown modes are computed directly and leave the cache as it is.
            // WrapTime treats the unknown ones as repeat.
            T value;
            EvaluateWithoutCache(time, value);
            return value;
        }
    }
    else if (time >= first)
    {
        int32_t left, right;
        FindSegment(cache, time, left, right);
        CalculateCacheData(cache, left, right, 0.0f);
    }
    else
    {
        if (m_PreInfinity == kCurveWrapRepeat)
            repeat = true;
        else if (m_PreInfinity == kCurveWrapClamp)
            CurveSetConstantCache(cache, time - kCurvePreClampCacheSpan, first, m_Curve.front().value);
        else
        {
            T value;
            EvaluateWithoutCache(time, value);
            return value;
        }
    }

    if (repeat)
    {
        // The cache covers the copy of the segment that holds time, so later calls in this repetition hit it.
        const float wrapped = CurveRepeatTime(time, first, last - first);
        // With keys at 0 and 2 and time 5, wrapped is 1 and the offset 4, so the segment is cached
        // as 4 to 6 and a following call at 5.5 hits. CurveRepeatTime never returns less than
        // first, which matters because a left index of -1 must not reach the cache computation.
        int32_t left, right;
        FindSegment(cache, wrapped, left, right);
        CalculateCacheData(cache, left, right, time - wrapped);
    }
    return CurveEvaluateCache(cache, time);
}

template <class T>
T AnimationCurveTpl<T>::EvaluateClamp(float time)
{
    // Must stay separate from evaluationCache, which may hold a constant or shifted span that
    // depends on the wrap modes.
    const Cache& cache = clampCache;
    if (cache.time <= time && time < cache.timeEnd)
        return CurveEvaluateCache(cache, time);
    return EvaluateClampMissed(time);
}

// Apart from the hit, so the hit saves no registers for the miss's work.
template <class T>
[[gnu::noinline]] T AnimationCurveTpl<T>::EvaluateClampMissed(float time)
{
    Cache& cache = clampCache;
    if (m_Curve.empty())
        return CurveValueTraits<T>::Zero();

    // A time equal to last is not clamped here but reaches the search, which pairs the last key
    // with itself; dt is then 0 and the result is that key's value. This also covers a curve of
    // one key without a special case.
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    if (time > last)
        CurveSetConstantCache(cache, last, kCurveInfinity, m_Curve.back().value);
    else if (time < first)
        CurveSetConstantCache(cache, time - kCurvePreClampCacheSpan, first, m_Curve.front().value);
    else
    {
        // Evaluated from the fresh segment held in registers, not read back from the cache just written.
        int32_t left, right;
        // keyOrder is 1 only after FindSegment has checked the keys, so the first miss after an
        // invalidation takes the other branch.
        if (keyOrder == 1)
        {
            const int32_t count = static_cast<int32_t>(m_Curve.size());
            const int32_t start = CurveUpperBound(m_Curve, time);
            left = start - 1;
            if (!clampSegments.empty())
            {
                // Evaluated from the table, not read back from the cache just written.
                const Cache& segment = clampSegments[static_cast<size_t>(left)];
                // Copying the entry also sets the cache's span and index, so later calls within
                // this segment hit without coming here.
                cache = segment;
                return CurveEvaluateCache(segment, time);
            }
            right = std::min(start, count - 1);
            // Playback moves on to the next segment: only misses that jump count towards the table.
            const int32_t step = left - cache.index;
            // cache.index still holds the previous segment's left key here, so this must run
            // before the cache is overwritten. With 4 keys, four misses in a row alternating
            // between segments 0 and 2 build the table; a neighbouring miss after three of them
            // drops the count to 1.
            if (step >= -1 && step <= 1)
                clampJumps = std::max(clampJumps - 2, 0);
            else if (++clampJumps >= count)
            {
                clampSegments.resize(static_cast<size_t>(count));
                for (int32_t i = 0; i < count; ++i)
                    CurveSegmentCache(m_Curve, i, std::min(i + 1, count - 1), 0.0f,
                                      clampSegments[static_cast<size_t>(i)]);
            }
        }
        else
            FindSegment(cache, time, left, right);
        Cache segment;
        CurveSegmentCache(m_Curve, left, right, 0.0f, segment);
        cache = segment;
        return CurveEvaluateCache(segment, time);
    }
    return CurveEvaluateCache(cache, time);
}

template <class T>
void AnimationCurveTpl<T>::EvaluateWithoutCache(float time, T& outValue) const
{
    // Works in const context: evaluationCache supplies only its index as a search hint and is not
    // written.
    if (m_Curve.empty())
    {
        outValue = CurveValueTraits<T>::Zero();
        return;
    }
    const float wrapped = WrapTime(time);
    int32_t leftIndex, rightIndex;
    FindIndexForSampling(evaluationCache, wrapped, leftIndex, rightIndex);
    // A time before the first key (a NaN, or keys out of order) samples the first key.
    const Keyframe& left = m_Curve[std::max(leftIndex, 0)];
    const Keyframe& right = m_Curve[std::max(rightIndex, 0)];

    const float dx = right.time - left.time;
    float s = 0.0f, m1Scale = 0.0f, m2Scale = 0.0f;
    // When both indices name the same key, dx is 0; s and the slope scales then stay 0 and the
    // weights below return the left value.
    if (dx != 0.0f)
    {
        s = (wrapped - left.time) / dx;
        m1Scale = dx;
        m2Scale = dx;
    }
    const float s2 = s * s;
    const float s3 = s2 * s;
    const bool wholeStep = CurveValueTraits<T>::kStepMakesAllConstant &&
                           (CurveAnyInfinite(left.outSlope) || CurveAnyInfinite(right.inSlope));
    float* out = CurveComponents(outValue);
    const float *lv = CurveComponents(left.value), *rv = CurveComponents(right.value);
    const float *lo = CurveComponents(left.outSlope), *ri = CurveComponents(right.inSlope);
    for (int i = 0; i < CurveValueTraits<T>::kComponentCount; ++i)
    {
        if (wholeStep || lo[i] == kCurveInfinity || ri[i] == kCurveInfinity)
        {
            out[i] = lv[i];
            continue;
        }
        const float m1 = m1Scale * lo[i];
        const float m2 = m2Scale * ri[i];
        // Hermite weights over the fraction s. At s = 0.5 they are 0.5 and 0.5 for the values and
        // 0.125 and -0.125 for the scaled slopes, so values 0 and 10 with flat slopes give 5, as
        // the cached form does.
        out[i] = lv[i] * (2.0f * s3 - 3.0f * s2 + 1.0f) + m1 * (s3 - 2.0f * s2 + s) + m2 * (s3 - s2) +
                 rv[i] * (3.0f * s2 - 2.0f * s3);
    }
}

template <class T>
float AnimationCurveTpl<T>::WrapTime(float time) const
{
    if (m_Curve.empty())
        return time;
    const float first = m_Curve.front().time;
    const float last = m_Curve.back().time;
    const float length = last - first;
    if (time < first)
    {
        if (m_PreInfinity == kCurveWrapClamp)
            return first;
        if (m_PreInfinity == kCurveWrapPingPong)
            return CurvePingPongTime(time, first, length);
        return CurveRepeatTime(time, first, length);
    }
    if (time > last)
    {
        if (m_PostInfinity == kCurveWrapClamp)
            return last;
        if (m_PostInfinity == kCurveWrapPingPong)
            return CurvePingPongTime(time, first, length);
        return CurveRepeatTime(time, first, length);
    }
    return time;
}

template <class T>
void AnimationCurveTpl<T>::InvalidateCache()
{
    // The order flag and the segment table must go together with the caches: a table left behind
    // would keep answering with the old keys.
    evaluationCache.Invalidate();
    clampCache.Invalidate();
    keyOrder = -1;
    clampSegments.clear();
    clampJumps = 0;
}

template <class T>
std::pair<float, float> AnimationCurveTpl<T>::GetRange() const
{
    // The reversed pair is neutral when ranges are merged by minimum and maximum.
    if (m_Curve.empty())
        return {kCurveInfinity, -kCurveInfinity};
    return {m_Curve.front().time, m_Curve.back().time};
}

template <class T>
int32_t AnimationCurveTpl<T>::AddKey(const Keyframe& key)
{
    InvalidateCache();
    auto position = std::lower_bound(m_Curve.begin(), m_Curve.end(), key.time,
                                     [](const Keyframe& k, float time) { return k.time < time; });
    if (position != m_Curve.end() && position->time == key.time)
        return -1;
    // Kept as a number because the reserve below can move the storage and leave position dangling.
    const size_t index = position - m_Curve.begin();
    if (m_Curve.size() == m_Curve.capacity())
        m_Curve.reserve(std::max(m_Curve.capacity() * 2, m_Curve.size() + 1));
    m_Curve.insert(m_Curve.begin() + index, key);
    return static_cast<int32_t>(index);
}

template <class T>
void AnimationCurveTpl<T>::ScaleTime(float factor)
{
    // Slopes are value per time, so they shrink as times stretch: with factor 2, a slope of 3 over
    // a length of 2 becomes 1.5 over 4, and their product stays 6, which preserves the shape. The
    // factor must be positive, since a negative one would reverse the key order.
    for (Keyframe& key : m_Curve)
    {
        key.time *= factor;
        float* in = CurveComponents(key.inSlope);
        float* out = CurveComponents(key.outSlope);
        for (int i = 0; i < CurveValueTraits<T>::kComponentCount; ++i)
        {
            in[i] /= factor;
            out[i] /= factor;
        }
    }
    InvalidateCache();
}

template <class T>
void AnimationCurveTpl<T>::FindIndexForSampling(const Cache& cache, float time, int32_t& outLeft,
                                                int32_t& outRight) const
{
    const int32_t count = static_cast<int32_t>(m_Curve.size());
    // Tries the keys around the hint before falling back to the binary search. With hint 2 and a
    // time between keys 3 and 4, key 3 is not later but key 4 is, giving left 3 and right 4. Going
    // back, it tries the hinted key and the two before it.
    int32_t i = cache.index;
    if (i != -1 && i < count)
    {
        if (m_Curve[i].time < time)
        {
            for (int32_t j = 0; j < 3; ++j)
            {
                const int32_t candidate = i + j + 1;
                if (candidate < count && m_Curve[candidate].time > time)
                {
                    outLeft = i + j;
                    outRight = std::min(candidate, count - 1);
                    return;
                }
            }
        }
        else
        {
            for (int32_t step = 0; step < 3; ++step, --i)
            {
                if (i >= 0 && m_Curve[i].time <= time)
                {
                    outLeft = i;
                    outRight = std::min(i + 1, count - 1);
                    return;
                }
            }
        }
    }

    const int32_t start = CurveUpperBound(m_Curve, time);
    outLeft = start - 1;
    outRight = std::min(start, count - 1);
}

template <class T>
void AnimationCurveTpl<T>::FindSegment(const Cache& cache, float time, int32_t& outLeft, int32_t& outRight)
{
    // The scan over all keys runs once per InvalidateCache. Equal or NaN times fail the strict
    // comparison and count as out of order.
    if (keyOrder < 0)
    {
        keyOrder = 1;
        for (size_t i = 1; i < m_Curve.size(); ++i)
            if (!(m_Curve[i - 1].time < m_Curve[i].time))
                keyOrder = 0;
    }
    if (keyOrder == 0)
    {
        FindIndexForSampling(cache, time, outLeft, outRight);
        return;
    }
    const int32_t count = static_cast<int32_t>(m_Curve.size());
    const int32_t start = CurveUpperBound(m_Curve, time);
    outLeft = start - 1;
    outRight = std::min(start, count - 1);
}

template <class T>
void AnimationCurveTpl<T>::CalculateCacheData(Cache& cache, int32_t left, int32_t right, float timeOffset) const
{
    // Both indices must name existing keys; the left index of -1 that a search gives for a time
    // before the first key must not be passed on.
    CurveSegmentCache(m_Curve, left, right, timeOffset, cache);
}

// The member bodies exist only in this source file, so another value type needs its traits, a line
// here and an extern line in the header.
template class AnimationCurveTpl<float>;
template class AnimationCurveTpl<Vector3f>;
template class AnimationCurveTpl<Quaternionf>;

// Works on a bare vector, so after sorting a curve's own m_Curve the caller must also call
// InvalidateCache.
void SortKeyframesByTime(std::vector<Keyframe>& keys)
{
    std::sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}
