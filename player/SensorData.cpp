// SensorData: the per-frame acceleration queue under its lock, and the latest-value stores.
#include "player/SensorData.h"

#include "core/Mutex.h"
#include "player/TouchInput.h"

#include <algorithm>

namespace
{
// Guarded by the acceleration lock: samples arrive on the sensors' thread.
struct AccelerationState
{
    std::vector<AccelerationEvent> queue;
    SensorVector3 last;
    // Negative means no sample yet: PushAccelerationEvent works out a deltaTime only when this is
    // above zero, so the first sample gets 0.
    double lastTimestamp = -1.0;  // platform seconds of the last sample
    uint32_t frame = 0;           // the input frame of the last sample
};

// The function-local static is built on first use, so the lock is ready even if a sensor thread
// asks for it early.
Mutex& AccelerationLock()
{
    static Mutex lock;  // recursive: a push may clear inside it
    return lock;
}

AccelerationState s_Acceleration;

// Main thread only.
struct SensorStores
{
    MotionData motion;
    LocationData location;
    HeadingData heading;
    int32_t locationStatus = kLocationServiceStopped;
    int32_t headingStatus = kLocationServiceStopped;
    IPadInput* padInput = nullptr;  // borrowed
};

SensorStores s_SensorStores;
}

int32_t g_AccelerationQueueLimit = 120;

void PushAccelerationEvent(float x, float y, float z, double timestamp)
{
    MutexLock lock(AccelerationLock());
    const uint32_t frame = GetInputFrameCounter();
    // The first sample of a new input frame throws out the previous frame's samples. Only a push
    // does this, so a frame in which no sample arrives still shows the older ones. The clear takes
    // the same lock again.
    if (s_Acceleration.frame != frame)
        ClearAccelerationEvents();
    AccelerationEvent event{x, y, z, 0.0f};
    // Clearing keeps lastTimestamp, so deltas run on across frames: samples at 5.00 and 5.02
    // seconds give 0.02 even when a new frame began between them.
    if (s_Acceleration.lastTimestamp > 0.0)
        event.deltaTime = static_cast<float>(timestamp - s_Acceleration.lastTimestamp);
    // The clamp to 0 matters because a negative limit cast to size_t would become huge and let
    // everything in. With 0 or less, nothing is queued.
    if (s_Acceleration.queue.size() < static_cast<size_t>(std::max(g_AccelerationQueueLimit, 0)))
    {
        // Room for the whole limit is taken once, at the first sample stored; clear() keeps the
        // capacity, so later frames push without allocating. The limit is at least 1 here.
        if (s_Acceleration.queue.capacity() == 0)
            s_Acceleration.queue.reserve(static_cast<size_t>(g_AccelerationQueueLimit));
        s_Acceleration.queue.push_back(event);
    }
    // These are updated for a dropped sample too, so GetLastAcceleration stays current and the
    // next deltaTime is measured from the sample that really came before.
    s_Acceleration.last = SensorVector3{x, y, z};
    s_Acceleration.lastTimestamp = timestamp;
    s_Acceleration.frame = frame;
}

void ClearAccelerationEvents()
{
    MutexLock lock(AccelerationLock());
    s_Acceleration.queue.clear();
    // The timestamp and frame number stay as they are. When a push does the clearing, the zeroed
    // value is replaced before the lock is released, so other threads do not see it.
    s_Acceleration.last = SensorVector3{};
}

std::vector<AccelerationEvent> GetAccelerationEvents()
{
    MutexLock lock(AccelerationLock());
    // The copy is made before the lock's destructor runs, so the caller can walk it while new
    // samples arrive.
    return s_Acceleration.queue;
}

SensorVector3 GetLastAcceleration()
{
    MutexLock lock(AccelerationLock());
    return s_Acceleration.last;
}

void StoreGyroRotationRate(float x, float y, float z)
{
    s_SensorStores.motion.gyroRotationRate = SensorVector3{x, y, z};
}

void StoreGravity(float x, float y, float z)
{
    s_SensorStores.motion.gravity = SensorVector3{x, y, z};
}

void StoreUnbiasedRotationRate(float x, float y, float z)
{
    s_SensorStores.motion.unbiasedRotationRate = SensorVector3{x, y, z};
}

void StoreUserAcceleration(float x, float y, float z)
{
    s_SensorStores.motion.userAcceleration = SensorVector3{x, y, z};
}

void StoreAttitude(float x, float y, float z, float w)
{
    s_SensorStores.motion.attitude = SensorQuaternion{x, y, z, w};
}

MotionData GetMotionData()
{
    return s_SensorStores.motion;
}

void StoreLocationData(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                       float verticalAccuracy)
{
    // Filled by position: the timestamp comes first here but last in HeadingData, so a reordered
    // struct field would silently mix up values.
    s_SensorStores.location = LocationData{timestamp, latitude, longitude, altitude, horizontalAccuracy, verticalAccuracy};
}

void StoreHeadingData(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp)
{
    s_SensorStores.heading = HeadingData{magneticHeading, trueHeading, rawX, rawY, rawZ, timestamp};
}

void SetLocationStatus(int32_t status)
{
    s_SensorStores.locationStatus = status;
}

void SetHeadingStatus(int32_t status)
{
    s_SensorStores.headingStatus = status;
}

LocationData GetLocationData()
{
    return s_SensorStores.location;
}

HeadingData GetHeadingData()
{
    return s_SensorStores.heading;
}

int32_t GetLocationStatus()
{
    return s_SensorStores.locationStatus;
}

int32_t GetHeadingStatus()
{
    return s_SensorStores.headingStatus;
}

void ResetSensorData()
{
    {
        // The inner scope releases the lock before the main-thread stores are reset, as they do
        // not need it.
        MutexLock lock(AccelerationLock());
        s_Acceleration = AccelerationState{};
    }
    // The pad target is wiring rather than sensor data, so it is carried over the reset.
    IPadInput* padInput = s_SensorStores.padInput;
    s_SensorStores = SensorStores{};
    s_SensorStores.padInput = padInput;
}

void SetPadInputTarget(IPadInput* target)
{
    s_SensorStores.padInput = target;
}

void SetPadAxis(int32_t joystick, int32_t axis, float value)
{
    if (s_SensorStores.padInput != nullptr)
        s_SensorStores.padInput->SetJoystickPosition(joystick, axis, value);
}

void SetPadButton(int32_t keyCode, bool pressed)
{
    // The key code goes on unchecked, including the 0 that KeyCodeForName gives for an unknown
    // name.
    if (s_SensorStores.padInput != nullptr)
        s_SensorStores.padInput->SetKeyState(keyCode, pressed);
}

int32_t KeyCodeForName(const std::string& name)
{
    return s_SensorStores.padInput != nullptr ? s_SensorStores.padInput->KeyNameToCode(name) : 0;
}
