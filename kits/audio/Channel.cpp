// Channel: the per-channel calls, each checked against the slot's generation under the system's lock.
#include "kits/audio/Channel.h"
#include "kits/audio/Spatial.h"
#include "kits/audio/SystemState.h"

#include <algorithm>
#include <cmath>

namespace audiokit
{
namespace
{
// Runs apply on the channel's voice under the lock; 36 when the handle is stale or null. A call from a callback of
// the mix (the rolloff callback, on the mixer thread) already runs under the lock.
template <class Apply>
Result WithVoice(const Channel& channel, Apply&& apply)
{
    // Two cases give the same error: a handle with no system behind it, found before any locking,
    // and a voice that Find no longer matches, found under the lock.
    SystemState* system = SystemState::SystemOf(channel);
    if (!system)
        return kErrInvalidHandle;
    // The lock is deferred because std::mutex is not recursive: a call made from a callback of the
    // mix already holds it on this thread, and locking again would be undefined, typically a hang.
    // The unique_lock unlocks on return only if it was locked here, so the mixer's own hold is
    // left alone.
    std::unique_lock<std::mutex> lock(system->mutex, std::defer_lock);
    if (!IsMixingOnThisThread(system))
        lock.lock();
    // The lookup has to follow the lock, since another thread could otherwise stop the voice
    // between the check and its use. The reference given to apply is meant for that one call and
    // should not be kept after it.
    Voice* voice = system->Find(channel);
    if (!voice)
        return kErrInvalidHandle;
    return apply(*system, *voice);
}

// A null vector counts as finite because set3DAttributes takes null as "leave this one as it is".
// Callers that need a vector, such as set3DConeOrientation, test for null themselves.
bool Finite(const Vector* v)
{
    return !v || (std::isfinite(v->x) && std::isfinite(v->y) && std::isfinite(v->z));
}

// Joins the two halves of a DSP clock: high 1 and low 5 give 4294967296 + 5 = 4294967301. The high
// half is widened before the shift, because shifting a 32-bit value by 32 is undefined.
uint64_t Clock64(unsigned int high, unsigned int low)
{
    return (uint64_t(high) << 32) | low;
}
}

Result Channel::setChannelGroup(ChannelGroup* group)
{
    GroupState* target = group ? static_cast<GroupState*>(group) : nullptr;
    return WithVoice(*this, [&](SystemState& s, Voice& v) {
        // Null means the master group. It is filled in here and not above, because the system, and
        // with it the master, is known only once the handle has been resolved.
        if (!target)
            target = s.master;
        // A group the system does not own is refused before the voice is touched, so the channel
        // stays in its old group on failure.
        if (!s.OwnsGroup(target))
            return kErrInvalidParam;
        v.group = target;
        return kOk;
    });
}

Result Channel::getChannelGroup(ChannelGroup** group)
{
    // The getters clear their output before WithVoice, so a stale handle leaves an empty value and
    // not old data. The null check sits inside the lambda, so a stale handle answers
    // kErrInvalidHandle even when the output pointer is null too.
    if (group)
        *group = nullptr;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!group)
            return kErrInvalidParam;
        *group = v.group;
        return kOk;
    });
}

Result Channel::setUserData(void* userData)
{
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.userData = userData;
        return kOk;
    });
}

Result Channel::getUserData(void** userData)
{
    if (userData)
        *userData = nullptr;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!userData)
            return kErrInvalidParam;
        *userData = v.userData;
        return kOk;
    });
}

Result Channel::setPaused(bool paused)
{
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.paused = paused;
        return kOk;
    });
}

Result Channel::getPaused(bool* paused)
{
    if (paused)
        *paused = false;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!paused)
            return kErrInvalidParam;
        *paused = v.paused;
        return kOk;
    });
}

Result Channel::isPlaying(bool* playing)
{
    if (playing)
        *playing = false;
    return WithVoice(*this, [&](SystemState&, Voice&) {
        if (!playing)
            return kErrInvalidParam;
        *playing = true; // a live handle is a channel that has not ended; paused ones count
        return kOk;
    });
}

Result Channel::stop()
{
    return WithVoice(*this, [&](SystemState& s, Voice& v) {
        s.StopVoice(v);
        return kOk;
    });
}

Result Channel::setVolume(float volume)
{
    // Checked before the clamp because std::clamp would let a NaN through: both of its comparisons
    // are false for NaN. As this runs ahead of WithVoice, a bad value on a stale handle answers
    // kErrInvalidParam.
    if (!std::isfinite(volume))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        // Finite values out of range are pulled in, not refused: 1.5 is stored as 1 and -0.2 as 0.
        // ChannelGroup::setVolume differs, as it refuses negatives and has no upper bound.
        v.volume = std::clamp(volume, 0.0f, 1.0f);
        return kOk;
    });
}

Result Channel::getVolume(float* volume)
{
    if (volume)
        *volume = 0.0f;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!volume)
            return kErrInvalidParam;
        *volume = v.volume;
        return kOk;
    });
}

Result Channel::setFrequency(float frequency)
{
    // The limit is on the magnitude, so negative rates pass as well as 0. A rate of exactly 16
    // times kMaxSoundRate is still accepted; one beyond it is refused, not clamped.
    if (!std::isfinite(frequency) || std::fabs(frequency) > float(kMaxSoundRate) * 16.0f)
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.frequency = frequency;
        return kOk;
    });
}

Result Channel::getFrequency(float* frequency)
{
    if (frequency)
        *frequency = 0.0f;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!frequency)
            return kErrInvalidParam;
        *frequency = v.frequency;
        return kOk;
    });
}

Result Channel::setPan(float pan)
{
    if (!std::isfinite(pan))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.pan = std::clamp(pan, -1.0f, 1.0f);
        return kOk;
    });
}

Result Channel::setMute(bool mute)
{
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.mute = mute;
        return kOk;
    });
}

Result Channel::setPriority(int priority)
{
    // Both ends are valid: 0 and kLowestPriority are accepted, and anything outside is refused
    // without changing the voice.
    if (priority < 0 || priority > kLowestPriority)
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.priority = priority;
        return kOk;
    });
}

// Changes only the pairs that the argument mentions. On a looping 3D voice, kMode2D alone gives a
// looping 2D voice; bits outside the two pairs are ignored, and a mode with none of these bits
// answers kOk and changes nothing.
Result Channel::setMode(Mode mode)
{
    constexpr Mode loopBits = kModeLoopOff | kModeLoopNormal;
    constexpr Mode placeBits = kMode2D | kMode3D;
    // Both bits of a pair at once contradict each other. Refusing them here keeps the voice from
    // ever being given both by this call.
    if ((mode & loopBits) == loopBits || (mode & placeBits) == placeBits)
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        // The old bits of the pair are cleared before the new one is set; a plain OR would leave
        // loop off and loop normal both set.
        if (mode & loopBits)
            v.mode = (v.mode & ~loopBits) | (mode & loopBits);
        if (mode & placeBits)
            v.mode = (v.mode & ~placeBits) | (mode & placeBits);
        return kOk;
    });
}

Result Channel::getMode(Mode* mode)
{
    if (mode)
        *mode = 0;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!mode)
            return kErrInvalidParam;
        *mode = v.mode;
        return kOk;
    });
}

// Converts the position to a whole frame, checks it against the sound's length and only then
// stores it, so a refused call leaves the voice where it was.
Result Channel::setPosition(unsigned int position, TimeUnit unit)
{
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!v.sound)
            return position == 0 ? kOk : kErrInvalidParam; // a unit has no length to place it in
        const StreamFormat& format = v.sound->format;
        // The products are worked out in 64 bits: at 44100 Hz, 100000 ms times the rate is
        // 4410000000, already past 32 bits. Divisions round down: 1500 ms is frame 66150, and byte
        // 4003 of 16-bit stereo (4 bytes a frame) is frame 1000.
        uint64_t frame;
        if (unit == kTimeUnitPcm)
            frame = position;
        else if (unit == kTimeUnitMs)
            frame = uint64_t(position) * uint64_t(format.rate) / 1000;
        else if (unit == kTimeUnitPcmBytes)
            frame = position / (uint64_t(format.channels) * uint64_t(format.bits / 8));
        else
            return kErrInvalidParam;
        // The last valid frame is frames - 1, so seeking to the end itself is refused. Two
        // exceptions: a sound of unknown length takes any frame, and an empty sound still takes
        // frame 0, so a rewind does not fail on it.
        if (format.frames != kUnknownFrames && frame >= format.frames && !(frame == 0 && format.frames == 0))
            return kErrInvalidParam;
        v.position = double(frame);
        return kOk;
    });
}

Result Channel::getPosition(unsigned int* position, TimeUnit unit)
{
    if (position)
        *position = 0;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!position)
            return kErrInvalidParam;
        // Without a sound there is no rate or frame size to convert with, so the answer is kOk
        // with the 0 written above, whatever the unit.
        if (!v.sound)
            return kOk;
        const StreamFormat& format = v.sound->format;
        // The position is fractional, so 10.75 reads as frame 10. The max guards the cast:
        // converting a negative double to an unsigned type is undefined.
        const uint64_t frame = uint64_t(std::max(0.0, std::floor(v.position)));
        // Kept in 64 bits and capped at 0xFFFFFFFF when written, so a position too large for the
        // output sticks at the maximum and does not wrap around to a small number. Milliseconds
        // round down here as in setPosition: at 44100 Hz, 1 ms is set as frame 44 and reads back
        // as 0.
        uint64_t value;
        if (unit == kTimeUnitPcm)
            value = frame;
        else if (unit == kTimeUnitMs)
            value = frame * 1000 / uint64_t(format.rate);
        else if (unit == kTimeUnitPcmBytes)
            value = frame * uint64_t(format.channels) * uint64_t(format.bits / 8);
        else
            return kErrInvalidParam;
        *position = unsigned(std::min<uint64_t>(value, 0xFFFFFFFFu));
        return kOk;
    });
}

Result Channel::setDelay(DelayType type, unsigned int clockHigh, unsigned int clockLow)
{
    if (type != kDelayDspClockStart && type != kDelayDspClockEnd)
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        const uint64_t clock = Clock64(clockHigh, clockLow);
        // A clock of 0 clears the delay.
        if (type == kDelayDspClockStart)
        {
            // The flag tells whether the delay is in force. The clock is stored even when it is 0,
            // so getDelay reads 0 back after a clear without looking at the flag. Start and end
            // are independent: setting one leaves the other.
            v.hasStart = clock != 0;
            v.startClock = clock;
        }
        else
        {
            v.hasEnd = clock != 0;
            v.endClock = clock;
        }
        return kOk;
    });
}

Result Channel::getDelay(DelayType type, unsigned int* clockHigh, unsigned int* clockLow)
{
    if (clockHigh)
        *clockHigh = 0;
    if (clockLow)
        *clockLow = 0;
    if (type != kDelayDspClockStart && type != kDelayDspClockEnd)
        return kErrInvalidParam;
    // Either half may be null; the other is still filled in, and with both null the call just
    // tests the handle.
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        const uint64_t clock = type == kDelayDspClockStart ? v.startClock : v.endClock;
        if (clockHigh)
            *clockHigh = unsigned(clock >> 32);
        if (clockLow)
            *clockLow = unsigned(clock & 0xFFFFFFFFu);
        return kOk;
    });
}

Result Channel::set3DAttributes(const Vector* position, const Vector* velocity)
{
    // Both vectors are checked before either is stored, so a bad velocity cannot leave a new
    // position behind with the old velocity.
    if (!Finite(position) || !Finite(velocity))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (position)
            v.position3D = *position;
        if (velocity)
            v.velocity3D = *velocity;
        return kOk;
    });
}

Result Channel::get3DAttributes(Vector* position, Vector* velocity)
{
    if (position)
        *position = Vector();
    if (velocity)
        *velocity = Vector();
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (position)
            *position = v.position3D;
        if (velocity)
            *velocity = v.velocity3D;
        return kOk;
    });
}

Result Channel::set3DMinMaxDistance(float minDistance, float maxDistance)
{
    // Equal distances are allowed. There is no upper bound to catch infinity, hence the isfinite
    // checks, which the range-checked setters below can do without.
    if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0.0f || maxDistance < minDistance)
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.minDistance = minDistance;
        v.maxDistance = maxDistance;
        return kOk;
    });
}

Result Channel::set3DConeSettings(float insideAngle, float outsideAngle, float outsideVolume)
{
    // The tests are written as "not inside the range" so that NaN is refused: it fails every
    // comparison, and the negation turns that into an error. Inside 90 with outside 60 is refused,
    // while equal angles pass.
    if (!(insideAngle >= 0.0f && insideAngle <= 360.0f) || !(outsideAngle >= insideAngle && outsideAngle <= 360.0f) ||
        !(outsideVolume >= 0.0f && outsideVolume <= 1.0f))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.coneInsideAngle = insideAngle;
        v.coneOutsideAngle = outsideAngle;
        v.coneOutsideVolume = outsideVolume;
        return kOk;
    });
}

Result Channel::set3DConeOrientation(const Vector* orientation)
{
    if (!orientation || !Finite(orientation))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.coneOrientation = *orientation;
        return kOk;
    });
}

Result Channel::set3DSpread(float angle)
{
    if (!(angle >= 0.0f && angle <= 360.0f))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.spread = angle;
        return kOk;
    });
}

Result Channel::set3DPanLevel(float level)
{
    if (!(level >= 0.0f && level <= 1.0f))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.panLevel = level;
        return kOk;
    });
}

Result Channel::set3DDopplerLevel(float level)
{
    // Written in the negated form so that NaN is refused; 0 and 5 are both accepted.
    if (!(level >= 0.0f && level <= 5.0f))
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.dopplerLevel = level;
        return kOk;
    });
}

Result Channel::setReverbProperties(const ReverbChannelProperties* properties)
{
    if (!properties)
        return kErrInvalidParam;
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        v.reverb = *properties;
        return kOk;
    });
}

Result Channel::getCurrentSound(Sound** sound)
{
    if (sound)
        *sound = nullptr;
    // A voice without a sound, such as one that plays a unit, answers kOk with a null sound, so
    // callers must check the pointer as well as the result.
    return WithVoice(*this, [&](SystemState&, Voice& v) {
        if (!sound)
            return kErrInvalidParam;
        *sound = v.sound;
        return kOk;
    });
}
}
