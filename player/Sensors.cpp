// Sensors: motion manager, game pads and location delegate on the shell side, remapped to the content.
#include "player/Sensors.h"

#include "kits/ios/GameController.h"
#include "kits/ios/Motion.h"
#include "kits/ios/OperationQueue.h"
#include "player/SensorData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{
constexpr int32_t kPadPauseFlagCount = 4;

// State of the shell side, shared by start, stop and polling. The content orientation is kept
// apart as an atomic because the accelerometer handler reads it on the queue's thread.
struct SensorShellState
{
    // Kept apart from the result so that a failed load is remembered and not tried again at the
    // next call.
    bool padFrameworkAttempted = false;
    bool padFrameworkLoaded = false;
    bool padPaused[kPadPauseFlagCount] = {};  // one per pad index 0-3
    // Declared before the motion manager, so it is destroyed after it: the manager is handed a raw
    // pointer to this queue.
    std::unique_ptr<ioskit::OperationQueue> queue;
    std::unique_ptr<ioskit::MotionManager> motionManager;
    bool gyroscopeUpdates = false;
    float gyroscopeIntervalSeconds = 0.0f;
};

SensorShellState s_SensorShell;
// Starts at 1, which leaves readings unturned.
std::atomic<int32_t> s_ContentOrientation{1};

struct SensorPair
{
    float x, y;
};

// A device (x, y) as the rendered content sees it; z never changes.
SensorPair RemapToContent(double x, double y)
{
    const float fx = static_cast<float>(x);
    const float fy = static_cast<float>(y);
    // Quarter and half turns about z. A device reading of (1, 0) becomes (-1, 0) for 2, (0, 1) for
    // 3 and (0, -1) for 4. SetSensorContentOrientation does not check its value, so anything else
    // falls to the default and passes through unturned.
    switch (s_ContentOrientation.load())
    {
    case 2: return {-fx, -fy};
    case 3: return {-fy, fx};
    case 4: return {fy, -fx};
    default: return {fx, fy};
    }
}

// Hamilton product a x b of (x, y, z, w) quaternions.
SensorQuaternion MultiplyQuaternions(const SensorQuaternion& a, const SensorQuaternion& b)
{
    return SensorQuaternion{
        a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
        a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
        a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
        a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z,
    };
}

// Runs on the operation queue's thread, so it may touch only the atomic orientation and the locked
// acceleration queue, not the main-thread stores. A sample is turned by the orientation in force
// when it is handled.
void OnAcceleration(const ioskit::AccelerometerData& sample)
{
    const SensorPair xy = RemapToContent(sample.acceleration.x, sample.acceleration.y);
    PushAccelerationEvent(xy.x, xy.y, static_cast<float>(sample.acceleration.z), sample.timestamp);
}

// A pad's index is its position in the current controller list, the same numbering PollGamePads
// uses. The search compares addresses and gives -1 for a pad that is no longer listed.
int32_t PadIndexOf(const ioskit::GameController& controller)
{
    const std::vector<ioskit::GameController*> controllers = ioskit::GameController::Controllers();
    const auto found = std::find(controllers.begin(), controllers.end(), &controller);
    return found == controllers.end() ? -1 : static_cast<int32_t>(found - controllers.begin());
}

// Buttons 4 to 7 run clockwise from up; the face buttons 12 to 15 follow the same order from the
// top.
void ReportDirectionPadButtons(int32_t joystick, const ioskit::DirectionPad& dpad)
{
    ReportPadButton(joystick, 4, dpad.up.pressed);
    ReportPadButton(joystick, 5, dpad.right.pressed);
    ReportPadButton(joystick, 6, dpad.down.pressed);
    ReportPadButton(joystick, 7, dpad.left.pressed);
}

void ReportFaceButtons(int32_t joystick, const ioskit::GamepadProfile& pad)
{
    ReportPadButton(joystick, 12, pad.buttonY.pressed);
    ReportPadButton(joystick, 13, pad.buttonB.pressed);
    ReportPadButton(joystick, 14, pad.buttonA.pressed);
    ReportPadButton(joystick, 15, pad.buttonX.pressed);
}

void PollGamePad(ioskit::GameController& controller, int32_t index)
{
    // Key names count pads from 1, so the pad at index 0 reports as "joystick 1".
    const int32_t joystick = index + 1;
    // Checked at every poll, so a pad connected later gets its handler the first time it is
    // polled.
    if (!controller.HasPauseHandler())
        controller.SetPauseHandler(OnPadPausePressed);

    // The fuller profile is tried first; the basic branch below has no thumbsticks or triggers to
    // report.
    if (const ioskit::ExtendedGamepadProfile* pad = controller.ExtendedGamepad())
    {
        SetPadAxis(joystick, 0, pad->leftThumbstick.xAxis);
        // The vertical axes are flipped: a stick reading of +1 is passed on as -1.
        SetPadAxis(joystick, 1, -pad->leftThumbstick.yAxis);
        SetPadAxis(joystick, 2, pad->rightThumbstick.xAxis);
        SetPadAxis(joystick, 3, -pad->rightThumbstick.yAxis);
        ReportDirectionPadButtons(joystick, pad->dpad);
        ReportPadButton(joystick, 8, pad->leftShoulder.pressed);
        ReportPadButton(joystick, 9, pad->rightShoulder.pressed);
        // Triggers are reported as plain buttons; their analogue travel is not passed on.
        ReportPadButton(joystick, 10, pad->leftTrigger.pressed);
        ReportPadButton(joystick, 11, pad->rightTrigger.pressed);
        ReportFaceButtons(joystick, *pad);
    }
    else if (const ioskit::GamepadProfile* pad = controller.Gamepad())
    {
        // Without thumbsticks, the direction pad serves as axes 0 and 1 as well as buttons 4 to 7.
        SetPadAxis(joystick, 0, pad->dpad.xAxis);
        SetPadAxis(joystick, 1, -pad->dpad.yAxis);
        ReportDirectionPadButtons(joystick, pad->dpad);
        ReportPadButton(joystick, 8, pad->leftShoulder.pressed);
        ReportPadButton(joystick, 9, pad->rightShoulder.pressed);
        ReportFaceButtons(joystick, *pad);
    }

    // A pause press shows as button 0 for one poll. Only four pads have a pause flag; a later pad's
    // button 0 stays released.
    bool paused = false;
    if (index < kPadPauseFlagCount)
    {
        paused = s_SensorShell.padPaused[index];
        // Reading uses up the flag. After one press, this poll reports button 0 down and the next
        // reports it up, so no separate release event is needed.
        s_SensorShell.padPaused[index] = false;
    }
    ReportPadButton(joystick, 0, paused);
}
}

bool LoadGameControllerFramework()
{
    if (!s_SensorShell.padFrameworkAttempted)
    {
        s_SensorShell.padFrameworkAttempted = true;
        s_SensorShell.padFrameworkLoaded = ioskit::GameController::LoadFramework();
    }
    return s_SensorShell.padFrameworkLoaded;
}

// Only records the settings. StartSensors reads them, so a change takes effect at the next call to
// it.
void SetGyroscopeUpdates(bool enabled, float intervalSeconds)
{
    s_SensorShell.gyroscopeUpdates = enabled;
    s_SensorShell.gyroscopeIntervalSeconds = intervalSeconds;
}

void StartSensors(int32_t accelerometerFrequency)
{
    // Remembered before the manager is made, because the accelerometer below starts only with a
    // new manager. A repeated call can still start gyroscope and device-motion updates with newer
    // settings.
    const bool created = s_SensorShell.motionManager == nullptr;
    if (s_SensorShell.queue == nullptr)
        s_SensorShell.queue = std::make_unique<ioskit::OperationQueue>();
    if (created)
        s_SensorShell.motionManager = std::make_unique<ioskit::MotionManager>();
    ioskit::MotionManager& manager = *s_SensorShell.motionManager;

    if (s_SensorShell.gyroscopeUpdates)
    {
        if (manager.IsGyroAvailable())
        {
            manager.StartGyroUpdates();
            manager.SetGyroUpdateInterval(s_SensorShell.gyroscopeIntervalSeconds);
        }
        if (manager.IsDeviceMotionAvailable())
        {
            manager.StartDeviceMotionUpdates();
            manager.SetDeviceMotionUpdateInterval(s_SensorShell.gyroscopeIntervalSeconds);
        }
    }

    // The test for at least 1 also keeps the division away from zero; a frequency of 50 gives an
    // interval of 0.02 seconds.
    if (created && manager.IsAccelerometerAvailable() && accelerometerFrequency >= 1)
    {
        manager.SetAccelerometerUpdateInterval(1.0 / accelerometerFrequency);
        manager.StartAccelerometerUpdates(s_SensorShell.queue.get(), OnAcceleration);
    }
}

void StopSensors()
{
    if (s_SensorShell.motionManager != nullptr)
    {
        s_SensorShell.motionManager->StopGyroUpdates();
        s_SensorShell.motionManager->StopDeviceMotionUpdates();
        s_SensorShell.motionManager->StopAccelerometerUpdates();
    }
    // The manager goes before the queue, since it was given a bare pointer to the queue for
    // delivering samples.
    s_SensorShell.motionManager.reset();
    // Runs what is already queued, then ends the queue's thread.
    s_SensorShell.queue.reset();
}

bool AreSensorsStarted()
{
    return s_SensorShell.motionManager != nullptr;
}

void SetSensorContentOrientation(int32_t orientation)
{
    s_ContentOrientation.store(orientation);
}

int32_t GetSensorContentOrientation()
{
    return s_ContentOrientation.load();
}

void SampleMotion()
{
    const ioskit::MotionManager* manager = s_SensorShell.motionManager.get();
    // With no manager or no reading yet, a default value is stored in place of the last one, so
    // after StopSensors the stores do not hold on to old motion.
    const ioskit::GyroData gyro = manager != nullptr ? manager->LatestGyroData().value_or(ioskit::GyroData{}) : ioskit::GyroData{};
    const ioskit::DeviceMotion motion =
        manager != nullptr ? manager->LatestDeviceMotion().value_or(ioskit::DeviceMotion{}) : ioskit::DeviceMotion{};

    SensorPair xy = RemapToContent(gyro.rotationRate.x, gyro.rotationRate.y);
    StoreGyroRotationRate(xy.x, xy.y, static_cast<float>(gyro.rotationRate.z));
    xy = RemapToContent(motion.rotationRate.x, motion.rotationRate.y);
    StoreUnbiasedRotationRate(xy.x, xy.y, static_cast<float>(motion.rotationRate.z));
    xy = RemapToContent(motion.userAcceleration.x, motion.userAcceleration.y);
    StoreUserAcceleration(xy.x, xy.y, static_cast<float>(motion.userAcceleration.z));
    xy = RemapToContent(motion.gravity.x, motion.gravity.y);
    StoreGravity(xy.x, xy.y, static_cast<float>(motion.gravity.z));

    // The attitude turns about z by the content's rotation.
    static const SensorQuaternion kContentRotation[] = {
        {0.0f, 0.0f, 1.0f, 0.0f},
        {0.0f, 0.0f, 0.70710677f, -0.70710677f},
        {0.0f, 0.0f, -0.70710677f, -0.70710677f},
    };
    SensorQuaternion attitude{static_cast<float>(motion.attitude.x), static_cast<float>(motion.attitude.y),
                              static_cast<float>(motion.attitude.z), static_cast<float>(motion.attitude.w)};
    const int32_t orientation = s_ContentOrientation.load();
    // Orientations 2 to 4 map to table entries 0 to 2, and others leave the attitude alone. For
    // orientation 3, an identity attitude (0, 0, 0, 1) becomes entry 1, (0, 0, 0.7071, -0.7071), a
    // quarter turn about z. The attitude must stay the left operand, because quaternion products
    // depend on order.
    if (orientation >= 2 && orientation <= 4)
        attitude = MultiplyQuaternions(attitude, kContentRotation[orientation - 2]);
    StoreAttitude(attitude.x, attitude.y, attitude.z, attitude.w);
}

void PollGamePads()
{
    // Does nothing until LoadGameControllerFramework has succeeded.
    if (!s_SensorShell.padFrameworkLoaded || !ioskit::GameController::IsFrameworkLoaded())
        return;
    const std::vector<ioskit::GameController*> controllers = ioskit::GameController::Controllers();
    for (size_t i = 0; i < controllers.size(); ++i)
        PollGamePad(*controllers[i], static_cast<int32_t>(i));
}

void OnPadPausePressed(ioskit::GameController& controller)
{
    // The index is looked up at the time of the press. A pad that has left the list, or one past
    // the fourth, is ignored, which also keeps the array access in range.
    const int32_t index = PadIndexOf(controller);
    if (index >= 0 && index < kPadPauseFlagCount)
        s_SensorShell.padPaused[index] = !s_SensorShell.padPaused[index];
}

void ReportPadButton(int32_t joystick, int32_t button, bool pressed)
{
    // The longest name, with two 11-character integers, takes 40 bytes with its terminator, so
    // nothing is cut off.
    char name[48];
    std::snprintf(name, sizeof(name), "joystick %d button %d", joystick, button);
    // Names are turned into key codes at each call, so a newly set pad target is used at once.
    // Without a target the lookup gives 0 and the press is dropped.
    SetPadButton(KeyCodeForName(name), pressed);
    std::snprintf(name, sizeof(name), "joystick button %d", button);
    SetPadButton(KeyCodeForName(name), pressed);
}

void ResetSensors()
{
    // Must come before the assignment below, which replaces members in declaration order and would
    // otherwise destroy the queue while the manager still pointed to it.
    StopSensors();
    s_SensorShell = SensorShellState{};
    s_ContentOrientation.store(1);
}

void LocationServiceDelegate::DidUpdateToLocation(ioskit::LocationManager&, const ioskit::Location& location,
                                                  const ioskit::Location*)
{
    SetLocationStatus(kLocationServiceRunning);
    // The timestamp stays a double: as a float, seconds since 1970 would move in steps of 128.
    // Coordinates do become floats, so a longitude beyond 128 degrees is held in steps of about
    // 0.000015 degrees.
    StoreLocationData(location.timestamp, static_cast<float>(location.latitude), static_cast<float>(location.longitude),
                      static_cast<float>(location.altitude), static_cast<float>(location.horizontalAccuracy),
                      static_cast<float>(location.verticalAccuracy));
}

void LocationServiceDelegate::DidUpdateHeading(ioskit::LocationManager&, const ioskit::Heading& heading)
{
    SetHeadingStatus(kLocationServiceRunning);
    const SensorPair raw = RemapToContent(heading.x, heading.y);
    // Headings turn with the content just as the raw x and y do, but as an angle in degrees.
    double offset = 0.0;
    switch (s_ContentOrientation.load())
    {
    case 2: offset = -180.0; break;
    case 3: offset = -270.0; break;
    case 4: offset = -90.0; break;
    default: break;
    }
    // Adding 360 first keeps the sum positive, as fmod keeps the sign of its first argument. With
    // orientation 3, a heading of 30 gives 30 + 360 - 270 = 120; with orientation 2, a heading of
    // 200 gives 380, which wraps to 20.
    const float magnetic = static_cast<float>(std::fmod(heading.magneticHeading + 360.0 + offset, 360.0));
    const float trueHeading = static_cast<float>(std::fmod(heading.trueHeading + 360.0 + offset, 360.0));
    StoreHeadingData(magnetic, trueHeading, raw.x, raw.y, static_cast<float>(heading.z), heading.timestamp);
}

bool LocationServiceDelegate::ShouldDisplayHeadingCalibration(ioskit::LocationManager&)
{
    // Declines the system's heading calibration display.
    return false;
}

void LocationServiceDelegate::DidFailWithError(ioskit::LocationManager&, const ioskit::Error&)
{
    // The error is not looked at: one failure marks both services as failed. The stored location
    // and heading stay, and the next successful update sets its own status back to running.
    SetLocationStatus(kLocationServiceFailed);
    SetHeadingStatus(kLocationServiceFailed);
}
