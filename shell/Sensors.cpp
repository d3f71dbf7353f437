// Sensors: the shell's half of motion and location: reads the host's sensors, turns their axes to
// the content orientation and hands the values to the engine's bridge.
#include "shell/Sensors.h"

#include "kits/ios/Motion.h"
#include "kits/ios/OperationQueue.h"
#include "shell/EngineCalls.h"

#include <cmath>
#include <memory>

namespace
{
// Two streams of motion data leave here for the engine's call table. Accelerometer samples are
// pushed to OnAcceleration on an operation queue, while gyroscope and device-motion values are
// polled by SampleMotion. Both paths turn x and y to the content orientation before the engine
// sees them, and a null entry in the table drops that value. The start, stop and sampling
// functions share s_Sensors, whose settings only take effect when StartSensors runs.
// LocationServiceDelegate feeds position and heading to the same table without using that state.
struct SensorState
{
    // StartSensors passes this queue to the manager as a raw pointer, so it must outlive the
    // accelerometer updates. Declared first, it is destroyed after the manager.
    std::unique_ptr<ioskit::OperationQueue> queue;
    std::unique_ptr<ioskit::MotionManager> motionManager;
    bool gyroscopeEnabled = true;
    float gyroscopeIntervalSeconds = 1.0f / 60.0f;
};

SensorState s_Sensors;

struct SensorQuaternion
{
    // The defaults are the identity rotation, which leaves the other factor of a product
    // unchanged.
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

// a x q (Hamilton product).
SensorQuaternion SensorQuaternionMultiply(const SensorQuaternion& a, const SensorQuaternion& q)
{
    // The product is not commutative, so the argument order matters. With a = (0, 0, 0, 1) each
    // sum keeps only its a.w term and the result is q itself.
    return SensorQuaternion{a.w * q.x + a.x * q.w + a.y * q.z - a.z * q.y,
                            a.w * q.y - a.x * q.z + a.y * q.w + a.z * q.x,
                            a.w * q.z + a.x * q.y - a.y * q.x + a.z * q.w,
                            a.w * q.w - a.x * q.x - a.y * q.y - a.z * q.z};
}

using SensorVectorCall = void (*)(float x, float y, float z);

// The shared last step of the four vectors in SampleMotion: only x and y are turned, z passes
// through, and a null call makes it do nothing.
void SensorStoreVector(SensorVectorCall call, int32_t orientation, double x, double y, double z)
{
    float fx = static_cast<float>(x);
    float fy = static_cast<float>(y);
    RemapToContentOrientation(orientation, fx, fy);
    if (call != nullptr)
        call(fx, fy, static_cast<float>(z));
}

}

void RemapToContentOrientation(int32_t orientation, float& x, float& y)
{
    // Both inputs are copied because x and y are references that the cases overwrite. In case 3, y
    // would otherwise receive the new x. The pair (1, 2) becomes (-2, 1) in orientation 3 and (2,
    // -1) in orientation 4.
    const float inX = x;
    const float inY = y;
    switch (orientation)
    {
    case 2:
        x = -inX;
        y = -inY;
        break;
    case 3:
        x = -inY;
        y = inX;
        break;
    case 4:
        x = inY;
        y = -inX;
        break;
    // Orientation 1 and any unknown number leave the pair as it is.
    default:
        break;
    }
}

float HeadingForContentOrientation(int32_t orientation, float headingDegrees)
{
    float offset = 0.0f;
    if (orientation == 2)
        offset = -180.0f;
    else if (orientation == 3)
        offset = -270.0f;
    else if (orientation == 4)
        offset = -90.0f;
    // std::fmod keeps the sign of its first argument, so a full turn is added to keep the sum
    // positive: for headings from 0 up the lowest sum is 0 + 360 - 270 = 90. A heading of 10 in
    // orientation 3 gives 100, and 350 in orientation 2 gives 530, which wraps to 170.
    return std::fmod(headingDegrees + 360.0f + offset, 360.0f);
}

void SetGyroscopeEnabled(bool enabled)
{
    // Only stores the switch. Updates already running go on until StopSensors, and turning it on
    // needs another StartSensors.
    s_Sensors.gyroscopeEnabled = enabled;
}

bool IsGyroscopeEnabled()
{
    return s_Sensors.gyroscopeEnabled;
}

void SetGyroscopeUpdateInterval(float seconds)
{
    // The value is kept in seconds and reaches the manager at the next StartSensors.
    s_Sensors.gyroscopeIntervalSeconds = seconds;
}

void StartSensors()
{
    // Taken before the manager is created, because the accelerometer part below must run on the
    // first start only.
    const bool createdNow = s_Sensors.motionManager == nullptr;
    if (s_Sensors.queue == nullptr)
        s_Sensors.queue = std::make_unique<ioskit::OperationQueue>();
    if (createdNow)
        s_Sensors.motionManager = std::make_unique<ioskit::MotionManager>();
    ioskit::MotionManager& manager = *s_Sensors.motionManager;

    // This part runs on every call, so calling StartSensors again applies a changed switch or
    // interval to a manager that already exists.
    if (s_Sensors.gyroscopeEnabled)
    {
        if (manager.IsGyroAvailable())
        {
            manager.StartGyroUpdates();
            manager.SetGyroUpdateInterval(s_Sensors.gyroscopeIntervalSeconds);
        }
        if (manager.IsDeviceMotionAvailable())
        {
            manager.StartDeviceMotionUpdates();
            manager.SetDeviceMotionUpdateInterval(s_Sensors.gyroscopeIntervalSeconds);
        }
    }

    // A manager that already existed had its accelerometer handled by the call that created it. A
    // changed frequency is therefore read only after StopSensors has released the manager.
    if (!createdNow || !manager.IsAccelerometerAvailable())
        return;
    const auto getFrequency = GetEngineCalls().getAccelerometerFrequency;
    const int32_t frequency = getFrequency != nullptr ? getFrequency() : 0;
    // A missing engine call counts as 0. Zero and negative frequencies leave the accelerometer
    // off, which also keeps the division below from dividing by zero.
    if (frequency < 1)
        return;
    // Frequency becomes an interval in seconds, for example 50 gives 0.02. The 1.0 makes this a
    // floating-point division; integers would give 0 for anything above 1.
    manager.SetAccelerometerUpdateInterval(1.0 / frequency);
    manager.StartAccelerometerUpdates(s_Sensors.queue.get(), &OnAcceleration);
}

void StopSensors()
{
    if (s_Sensors.motionManager != nullptr)
    {
        s_Sensors.motionManager->StopGyroUpdates();
        s_Sensors.motionManager->StopDeviceMotionUpdates();
        s_Sensors.motionManager->StopAccelerometerUpdates();
    }
    // The manager goes before the queue, since its accelerometer updates were given a raw pointer
    // to that queue.
    s_Sensors.motionManager.reset();
    s_Sensors.queue.reset();
}

void OnAcceleration(const ioskit::AccelerometerData& sample)
{
    float x = static_cast<float>(sample.acceleration.x);
    float y = static_cast<float>(sample.acceleration.y);
    // The orientation is read anew for each sample, so a rotation applies from the next sample on.
    // The timestamp is passed on untouched.
    RemapToContentOrientation(GetContentOrientation(), x, y);
    if (const auto queueAcceleration = GetEngineCalls().queueAcceleration)
        queueAcceleration(x, y, static_cast<float>(sample.acceleration.z), sample.timestamp);
}

void SampleMotion()
{
    const EngineCalls& engine = GetEngineCalls();
    const int32_t orientation = GetContentOrientation();
    // Default values stand in both when there is no manager and when a manager has no reading yet,
    // so the engine is still called every time.
    ioskit::GyroData gyro;
    ioskit::DeviceMotion motion;
    if (s_Sensors.motionManager != nullptr)
    {
        gyro = s_Sensors.motionManager->LatestGyroData().value_or(ioskit::GyroData{});
        motion = s_Sensors.motionManager->LatestDeviceMotion().value_or(ioskit::DeviceMotion{});
    }

    // The plain rate comes from the gyroscope reading, and the unbiased one below from device
    // motion. Either may have data without the other.
    const ioskit::RotationRate& rate = gyro.rotationRate;
    SensorStoreVector(engine.setGyroRotationRate, orientation, rate.x, rate.y, rate.z);
    const ioskit::RotationRate& unbiased = motion.rotationRate;
    SensorStoreVector(engine.setGyroRotationRateUnbiased, orientation, unbiased.x, unbiased.y, unbiased.z);
    const ioskit::Acceleration& user = motion.userAcceleration;
    SensorStoreVector(engine.setGyroUserAcceleration, orientation, user.x, user.y, user.z);
    const ioskit::Acceleration& gravity = motion.gravity;
    SensorStoreVector(engine.setGyroGravity, orientation, gravity.x, gravity.y, gravity.z);

    // The attitude turns with the content: a quarter or half turn about z.
    constexpr float kHalfSqrt2 = 0.70710677f;
    SensorQuaternion attitude{static_cast<float>(motion.attitude.x), static_cast<float>(motion.attitude.y),
                              static_cast<float>(motion.attitude.z), static_cast<float>(motion.attitude.w)};
    // The factor stands on the right and is a pure turn about z, with sin and cos of the half
    // angle in z and w. (0, 0, 1, 0) is a half turn; the other two are quarter turns in opposite
    // directions. A quaternion and its negation mean the same rotation, so the negative w is no
    // error. The identity attitude in orientation 3 comes out as (0, 0, 0.7071, -0.7071).
    if (orientation == 2)
        attitude = SensorQuaternionMultiply(attitude, SensorQuaternion{0.0f, 0.0f, 1.0f, 0.0f});
    else if (orientation == 3)
        attitude = SensorQuaternionMultiply(attitude, SensorQuaternion{0.0f, 0.0f, kHalfSqrt2, -kHalfSqrt2});
    else if (orientation == 4)
        attitude = SensorQuaternionMultiply(attitude, SensorQuaternion{0.0f, 0.0f, -kHalfSqrt2, -kHalfSqrt2});
    if (engine.setGyroAttitude != nullptr)
        engine.setGyroAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

void ResetSensors()
{
    // Stopping comes first: the assignment below replaces members in declaration order and would
    // otherwise release the queue while the manager still used it.
    StopSensors();
    s_Sensors = SensorState{};
}

void LocationServiceDelegate::DidUpdateToLocation(ioskit::LocationManager&, const ioskit::Location& location,
                                                  const ioskit::Location*)
{
    const EngineCalls& engine = GetEngineCalls();
    // Status 2 is reported before the data with each update; DidFailWithError reports 3 in the
    // same place.
    if (engine.setLocationStatus != nullptr)
        engine.setLocationStatus(2);
    if (engine.storeLocationData != nullptr)
        engine.storeLocationData(location.timestamp, static_cast<float>(location.latitude),
                                 static_cast<float>(location.longitude), static_cast<float>(location.altitude),
                                 static_cast<float>(location.horizontalAccuracy),
                                 static_cast<float>(location.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(ioskit::LocationManager&, const ioskit::Heading& heading)
{
    const EngineCalls& engine = GetEngineCalls();
    if (engine.setHeadingStatus != nullptr)
        engine.setHeadingStatus(2);
    // Read once, so the vector and both headings of one update refer to the same orientation.
    const int32_t orientation = GetContentOrientation();
    float x = static_cast<float>(heading.x);
    float y = static_cast<float>(heading.y);
    RemapToContentOrientation(orientation, x, y);
    if (engine.storeHeadingData != nullptr)
        engine.storeHeadingData(HeadingForContentOrientation(orientation, static_cast<float>(heading.magneticHeading)),
                                HeadingForContentOrientation(orientation, static_cast<float>(heading.trueHeading)), x, y,
                                static_cast<float>(heading.z), heading.timestamp);
}

void LocationServiceDelegate::DidFailWithError(ioskit::LocationManager&, const ioskit::Error&)
{
    // The error is not examined, so location and heading are both set to 3. The next update of
    // either one sets its own status back to 2.
    const EngineCalls& engine = GetEngineCalls();
    if (engine.setLocationStatus != nullptr)
        engine.setLocationStatus(3);
    if (engine.setHeadingStatus != nullptr)
        engine.setHeadingStatus(3);
}
