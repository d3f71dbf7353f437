// AnimationClip: lifecycle, stored form with plain or compressed rotation curves, range, length and events.
#include "animation/clips/AnimationClip.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "animation/kinemar/ClipMuscleConstant.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "object/BuiltinMessages.h"
#include "object/ClassRegistry.h"
#include "object/IntrusiveList.h"
#include "scripting/MonoScript.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/FieldRenames.h"
#include "serialize/Transfer.h"

namespace
{
constexpr const char* kAnimationClipLogFile = "Runtime/Animation/AnimationClip";
constexpr int32_t kAnimationClipStoredVersion = 4;
// The node flag of the clip's two stored booleans.
constexpr uint32_t kClipBooleanMetaFlags = 0x10;
// Start value for both ends of a range search: min against +infinity and max against -infinity
// take the first real time as it is. The pair (+infinity, -infinity) also marks cachedRange as not
// computed.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// Stays null until a hook is set, so the destructor and OnAfterLoad test it before each call.
AnimationClipStateHook gAnimationClipStateHook = nullptr;

// One overload per value type lets the KeyFault template make the same call for float, vector and
// quaternion keys.
bool IsFinite(float value)
{
    return std::isfinite(value);
}
bool IsFinite(const Vector3f& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z);
}
bool IsFinite(const Quaternionf& value)
{
    return std::isfinite(value.x) && std::isfinite(value.y) && std::isfinite(value.z) && std::isfinite(value.w);
}
// An infinite slope marks a step and stays; NaN has no meaning.
bool HoldsNaN(float value)
{
    return std::isnan(value);
}
bool HoldsNaN(const Vector3f& value)
{
    return std::isnan(value.x) || std::isnan(value.y) || std::isnan(value.z);
}
bool HoldsNaN(const Quaternionf& value)
{
    return std::isnan(value.x) || std::isnan(value.y) || std::isnan(value.z) || std::isnan(value.w);
}

// Why the key cannot stand in a curve whose segment search needs finite, strictly increasing times; empty when
// it can.
template <class T>
std::string KeyFault(const KeyframeTpl<T>& key, const KeyframeTpl<T>* previous)
{
    // This comes before the order test, so the times compared and printed below are finite for
    // this key.
    if (!std::isfinite(key.time))
        return "time is not finite";
    if (!IsFinite(key.value))
        return "value is not finite";
    if (HoldsNaN(key.inSlope) || HoldsNaN(key.outSlope))
        return "a slope is NaN";
    // Written as a negated greater-than so that equal times fail too. With keys at 0, 0.5 and 0.5
    // the third gives "time 0.5 is not after the key before (0.5)". The first key has no
    // predecessor and skips the test.
    if (previous != nullptr && !(key.time > previous->time))
        return FormatString("time %g is not after the key before (%g)", key.time, previous->time);
    return std::string();
}

// Stops at the first bad key, so one curve gives at most one fault. An empty key list has none,
// and the index is written only on a hit.
template <class T>
bool FindKeyFault(const std::vector<KeyframeTpl<T>>& keys, int32_t& outKeyIndex, std::string& outReason)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        // Assigned anew for each key, so an empty string here means that this key passed.
        outReason = KeyFault(keys[i], i > 0 ? &keys[i - 1] : nullptr);
        if (!outReason.empty())
        {
            outKeyIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

// Object-reference keys carry no slopes and no number to test, so only their times are checked.
// The reason is tested without being cleared first, so the string passed in has to be empty;
// DropFaultyRecords hands over a fresh one for each record.
bool FindKeyFault(const std::vector<PPtrKeyframe>& keys, int32_t& outKeyIndex, std::string& outReason)
{
    for (size_t i = 0; i < keys.size(); ++i)
    {
        if (!std::isfinite(keys[i].time))
            outReason = "time is not finite";
        else if (i > 0 && !(keys[i].time > keys[i - 1].time))
            outReason = FormatString("time %g is not after the key before (%g)", keys[i].time, keys[i - 1].time);
        if (!outReason.empty())
        {
            outKeyIndex = static_cast<int32_t>(i);
            return true;
        }
    }
    return false;
}

// Hides the one difference in layout between the records: an object-reference curve is itself the
// key list, while the others wrap theirs in m_Curve. It returns a reference into the record, valid
// only as long as the record stays where it is.
template <class Record>
const auto& KeysOf(const Record& record)
{
    if constexpr (std::is_same_v<Record, PPtrCurve>)
        return record.curve;
    else
        return record.curve.m_Curve;
}

template <class Record>
bool FindFaultIn(const std::vector<Record>& records, const char* arrayName, ClipCurveFault& outFault)
{
    for (size_t i = 0; i < records.size(); ++i)
    {
        // The key index and the reason go straight into outFault; the array name, curve index and
        // path are added only once a fault is found.
        if (FindKeyFault(KeysOf(records[i]), outFault.keyIndex, outFault.reason))
        {
            outFault.arrayName = arrayName;
            outFault.curveIndex = i;
            outFault.path = records[i].path;
            return true;
        }
    }
    return false;
}

// Compacts the array in place and keeps the order of the survivors. With A, B, C and a faulty B, C
// moves into slot 1, kept ends at 2 and the resize cuts off the leftover slot.
template <class Record>
void DropFaultyRecords(std::vector<Record>& records, const char* arrayName, const AnimationClip& clip)
{
    size_t kept = 0;
    for (size_t i = 0; i < records.size(); ++i)
    {
        int32_t keyIndex = 0;
        std::string reason;
        if (FindKeyFault(KeysOf(records[i]), keyIndex, reason))
        {
            // Built while the record is still in its slot, since a later survivor may be moved
            // over it and its path would be lost.
            const std::string message =
                FormatString("The AnimationClip '%s' drops its curve '%s' of %s: key %d: %s.", clip.GetName(),
                             records[i].path.c_str(), arrayName, keyIndex, reason.c_str());
            WriteLogEntry(message.c_str(), 0, kAnimationClipLogFile, __LINE__, kLogModeError, clip.GetInstanceID(),
                          0);
            continue;
        }
        // While nothing has been dropped both indices agree, and the test avoids moving a record
        // onto itself.
        if (kept != i)
            records[kept] = std::move(records[i]);
        ++kept;
    }
    records.resize(kept);
}

// Only ever widens the pair it is given, so GetRange can run it over several arrays in turn; an
// empty array leaves both ends unchanged.
template <class Record>
void WidenRange(const std::vector<Record>& records, float& start, float& stop)
{
    for (const Record& record : records)
    {
        const std::pair<float, float> range = record.curve.GetRange();
        start = std::min(start, range.first);
        stop = std::max(stop, range.second);
    }
}
} // namespace

void SetAnimationClipStateHook(AnimationClipStateHook hook)
{
    gAnimationClipStateHook = hook;
}

AnimationClipStateHook GetAnimationClipStateHook()
{
    return gAnimationClipStateHook;
}

// The range starts out as not computed, and the list head must be initialised before a state can
// link to it or the hook can walk it.
AnimationClip::AnimationClip(MemoryLabel label, ObjectCreationMode mode)
    : Motion(label, mode), cachedRange(kInfinity, -kInfinity)
{
    InitListHead(stateList);
}

AnimationClip::~AnimationClip()
{
    // Playing states let go of the clip before anything of it goes.
    if (gAnimationClipStateHook != nullptr)
        gAnimationClipStateHook(false, stateList);
    DropMuscleClip();
    NotifyDependants(kOnDidModifyMotionMessage);
}

// The constant lives in clipAllocator's memory, so its pointer is cleared along with the reset and
// must not be used afterwards. Swapping with an empty temporary releases the vectors' storage,
// which clear() would keep.
void AnimationClip::DropMuscleClip()
{
    muscleClip = nullptr;
    m_MuscleClipSize = 0;
    clipAllocator.Reset();
    std::vector<GenericBinding>().swap(m_ClipBindingConstant.genericBindings);
    std::vector<PPtr<Object>>().swap(m_ClipBindingConstant.pptrCurveMapping);
}

void AnimationClip::OnAfterLoad(int32_t)
{
    NotifyDependants(kOnDidModifyMotionMessage);
    // Forgets the range of the earlier contents before the hook runs, so a state that asks for the
    // range there gets one computed from the loaded curves.
    cachedRange = {kInfinity, -kInfinity};
    if (gAnimationClipStateHook != nullptr)
        gAnimationClipStateHook(true, stateList);
}

void AnimationClip::CheckConsistency()
{
    // 1 is the legacy type, 2 and 3 are the muscle-clip types; something like 0 or 7 falls through
    // and becomes legacy.
    if (m_AnimationType >= 1 && m_AnimationType <= 3)
        return;
    DropMuscleClip();
    m_AnimationType = kLegacyType;
}

kinemar::animation::ClipMuscleConstant* AnimationClip::GetMuscleClip() const
{
    return m_MuscleClipSize != 0 ? muscleClip : nullptr;
}

// Computed on the first call and then served from the cache. Editing curves or events through the
// accessors does not reset it; OnAfterLoad does.
std::pair<float, float> AnimationClip::GetRange()
{
    if (!(cachedRange.first == kInfinity && cachedRange.second == -kInfinity))
        return cachedRange;
    float start = kInfinity;
    float stop = -kInfinity;
    WidenRange(m_RotationCurves, start, stop);
    WidenRange(m_PositionCurves, start, stop);
    WidenRange(m_ScaleCurves, start, stop);
    WidenRange(m_FloatCurves, start, stop);
    // An object-reference key holds for one frame past the last key.
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        if (record.curve.empty())
            continue;
        start = std::min(start, record.curve.front().time);
        // At 60 frames per second a last key at 2 s gives a stop of about 2.017 s. The division
        // relies on a positive, finite sample rate.
        stop = std::max(stop, record.curve.back().time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Only the first and last events are read, so the result covers all of them only if they
        // are stored in time order.
        start = std::min(start, m_Events.front().time);
        stop = std::max(stop, m_Events.back().time);
    }
    // Both ends are still at their start values, so no curve or event contributed. The fallback
    // gives an empty clip a length of 1 and also keeps the result distinct from the not-computed
    // mark.
    if (start == kInfinity && stop == -kInfinity)
    {
        start = 0.0f;
        stop = 1.0f;
    }
    cachedRange = {start, stop};
    return cachedRange;
}

float AnimationClip::GetLength()
{
    if (m_AnimationType != kLegacyType && muscleClip != nullptr)
        return muscleClip->m_StopTime - muscleClip->m_StartTime;
    // The stop, not stop - start: a clip whose keys begin at 2 s lasts until its last key.
    return GetRange().second;
}

// The lower bound is exclusive and the upper one inclusive, so steps that follow on from each
// other fire an event once: one at 1.0 fires on the step from 0.5 to 1.0 and not on the step from
// 1.0 to 1.5.
void AnimationClip::FireEvents(Component& target, float fromTime, float toTime)
{
    if (fromTime == toTime || m_Events.empty())
        return;
    // A handler gets its own copy of the record, so it stays valid whatever the handler does to the clip; the
    // list is read again after every call.
    auto fire = [&](size_t index) {
        AnimationEvent event = m_Events[index];
        FireAnimationEvent(event, nullptr, target);
    };
    if (fromTime < toTime)
    {
        // The exclusive lower bound below would pass over an event at 0 when playback starts
        // there, so the first event is fired here; the loop then skips it because its time is not
        // above fromTime.
        if (fromTime == 0.0f && m_Events.front().time == 0.0f)
            fire(0);
        for (size_t i = 0; i < m_Events.size(); ++i)
            if (fromTime < m_Events[i].time && m_Events[i].time <= toTime)
                fire(i);
        return;
    }
    // The time wrapped. Going from 0.9 to 0.1, an event at 0.95 fires in this loop and one at 0.05
    // in the next, which keeps playback order across the seam.
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time > fromTime)
            fire(i);
    for (size_t i = 0; i < m_Events.size(); ++i)
        if (m_Events[i].time < toTime)
            fire(i);
}

bool AnimationClip::FindCurveFault(ClipCurveFault& outFault) const
{
    // The || chain stops at the first array with a fault, so later arrays cannot overwrite what
    // outFault holds.
    return FindFaultIn(m_RotationCurves, "m_RotationCurves", outFault) ||
           FindFaultIn(m_PositionCurves, "m_PositionCurves", outFault) ||
           FindFaultIn(m_ScaleCurves, "m_ScaleCurves", outFault) ||
           FindFaultIn(m_FloatCurves, "m_FloatCurves", outFault) ||
           FindFaultIn(m_PPtrCurves, "m_PPtrCurves", outFault);
}

void AnimationClip::DropInvalidCurves()
{
    const size_t rotationCount = m_RotationCurves.size();
    DropFaultyRecords(m_RotationCurves, "m_RotationCurves", *this);
    // The compressed records match the rotation curves as they were read. Once a curve has gone
    // they no longer do, and clearing them makes the next write pack the surviving curves.
    if (m_RotationCurves.size() != rotationCount)
        storedCompressedCurves.clear();
    DropFaultyRecords(m_PositionCurves, "m_PositionCurves", *this);
    DropFaultyRecords(m_ScaleCurves, "m_ScaleCurves", *this);
    DropFaultyRecords(m_FloatCurves, "m_FloatCurves", *this);
    DropFaultyRecords(m_PPtrCurves, "m_PPtrCurves", *this);
}

bool AnimationClip::IsValidSampleRate(float sampleRate)
{
    // isfinite rejects NaN and both infinities, and the comparison rejects zero and negative
    // rates.
    return std::isfinite(sampleRate) && sampleRate > 0.0f;
}

void AnimationClip::RepairSampleRate()
{
    // An object-reference curve lasts 1 / rate past its last key: a rate of 0 or NaN would make the range endless
    // or NaN, and every looping state's time with it.
    if (IsValidSampleRate(m_SampleRate))
        return;
    // Formatted before the assignment below, so the message still shows the rejected rate.
    const std::string message =
        FormatString("The AnimationClip '%s' has a sample rate of %g, which is not a positive number; it is read as %g.",
                     GetName(), m_SampleRate, kDefaultSampleRate);
    WriteLogEntry(message.c_str(), 0, kAnimationClipLogFile, __LINE__, kLogModeError, GetInstanceID(), 0);
    m_SampleRate = kDefaultSampleRate;
}

// Both arrays are always in the stream; m_Compressed picks the one that carries the curves.
template <class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if constexpr (TransferFunction::kIsWriting)
    {
        std::vector<QuaternionCurve> noPlainCurves;
        std::vector<CompressedAnimationCurve> compressed;
        // Records kept from reading are reused only when there is one for each curve; otherwise
        // the curves are packed afresh. GetRotationCurves() on a non-const clip clears the kept
        // records, so edited curves take the second path.
        if (m_Compressed && storedCompressedCurves.size() == m_RotationCurves.size() && !m_RotationCurves.empty())
            compressed = storedCompressedCurves;
        else if (m_Compressed)
            CompressRotationCurves(m_RotationCurves, GetName(), GetInstanceID(), compressed);
        // When compressing, an empty array stands in for the plain curves, so the curves are
        // stored once while both fields stay in the stream.
        transfer.Transfer(m_Compressed ? noPlainCurves : m_RotationCurves, "m_RotationCurves", kMetaHideInEditor);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHideInEditor);
    }
    else if constexpr (TransferFunction::kIsReading)
    {
        std::vector<QuaternionCurve> plain;
        std::vector<CompressedAnimationCurve> compressed;
        transfer.Transfer(plain, "m_RotationCurves", kMetaHideInEditor);
        transfer.Transfer(compressed, "m_CompressedRotationCurves", kMetaHideInEditor);
        // A description may give the plain curves of a clip stored compressed: they are compressed when written.
        constexpr bool kFromStream = std::is_same_v<TransferFunction, ByteStreamReader>;
        // From a byte stream m_Compressed alone decides, even if the compressed array is empty.
        // Other readers fall back to the plain curves when no compressed ones were given.
        if (m_Compressed && (kFromStream || !compressed.empty()))
        {
            DecompressRotationCurves(compressed, m_RotationCurves);
            // Moved only after the decompression has read them; a later write can then return the
            // same records.
            storedCompressedCurves = std::move(compressed);
        }
        else
        {
            m_RotationCurves = std::move(plain);
            storedCompressedCurves.clear();
        }
    }
    else
    {
        // Rotation curves hold no references; the type tree needs only the element types.
        std::vector<CompressedAnimationCurve> noCompressedCurves;
        transfer.Transfer(m_RotationCurves, "m_RotationCurves", kMetaHideInEditor);
        transfer.Transfer(noCompressedCurves, "m_CompressedRotationCurves", kMetaHideInEditor);
    }
}

template <class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kAnimationClipStoredVersion);
    TRANSFER(m_AnimationType);
    // Has to be transferred before the rotation curves, because TransferRotationCurves reads the
    // flag to choose between the two arrays.
    transfer.Transfer(m_Compressed, "m_Compressed", kClipBooleanMetaFlags);
    transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kClipBooleanMetaFlags);
    // The two booleans leave the position unaligned, so the stream is brought back to its
    // alignment before the arrays. Moving or dropping this changes the stored layout.
    transfer.Align();
    TransferRotationCurves(transfer);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kMetaHideInEditor);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kMetaHideInEditor);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kMetaHideInEditor);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kMetaHideInEditor);
    TRANSFER(m_SampleRate);
    TRANSFER(m_WrapMode);
    TRANSFER(m_Bounds);
    // Comes before the constant because TransferMuscleClip takes the size as an argument.
    TRANSFER(m_MuscleClipSize);
    kinemar::animation::TransferMuscleClip(transfer, muscleClip, m_MuscleClipSize, clipAllocator, "m_MuscleClip");
    TRANSFER(m_ClipBindingConstant);
    transfer.Transfer(m_Events, "m_Events", kMetaHideInEditor);
    // Stored data reaches evaluation unchecked otherwise; a description's faults are the data tool's to report.
    if constexpr (std::is_same_v<TransferFunction, ByteStreamReader>)
    {
        // Runs after every field is in, since the log lines name the clip and the repair needs the
        // rate that was read.
        DropInvalidCurves();
        RepairSampleRate();
    }
}

IMPLEMENT_OBJECT_SERIALIZE(AnimationClip)

void AnimationClip::RegisterClass()
{
    // The base class has to be known before the derived one is added; the test keeps Motion from
    // being registered twice.
    if (ClassRegistry::FindClass(ClassIDs::Motion) == nullptr)
        Motion::RegisterClass();
    ClassRegistry::AddClassFromTable(ClassIDs::AnimationClip, sizeof(AnimationClip), &ProduceObject<AnimationClip>);
}

void AnimationClip::InitializeClass()
{
    // Older data names two fields otherwise.
    RegisterFieldRename("AnimationClip", "m_UseCompression", "m_Compressed");
    RegisterFieldRename("AnimationClip", "m_MuscleClipInfo", "m_AnimationClipSettings");
}
