// Tests of the sensors: the per-frame acceleration queue, motion and location remapped to the content,
// and game pads reaching the input manager by key name.
#include "player/SensorData.h"
#include "player/Sensors.h"

#include "kits/ios/GameController.h"
#include "kits/ios/Motion.h"
#include "kits/ios/RunLoop.h"
#include "player/PlayerBridge.h"
#include "player/TouchInput.h"
#include "player/tests/PlayerFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Stands in for the input manager: key names get codes in order of first use.
class RecordingPadInput : public IPadInput
{
public:
    int32_t KeyNameToCode(const std::string& name) override
    {
        if (name.rfind("joystick", 0) != 0)
            return 0;
        auto found = codes.find(name);
        if (found == codes.end())
            found = codes.emplace(name, static_cast<int32_t>(codes.size()) + 1).first;
        return found->second;
    }
    void SetJoystickPosition(int32_t row, int32_t axis, float value) override { axes[{row, axis}] = value; }
    void SetKeyState(int32_t code, bool down) override { keys[code] = down; }

    // The state of a key by name; false for a key never set.
    bool Key(const std::string& name) const
    {
        const auto code = codes.find(name);
        if (code == codes.end())
            return false;
        const auto state = keys.find(code->second);
        return state != keys.end() && state->second;
    }
    bool WasSet(const std::string& name) const { return codes.count(name) != 0; }

    std::map<std::string, int32_t> codes;
    std::map<int32_t, bool> keys;
    std::map<std::pair<int32_t, int32_t>, float> axes;
};

class SensorsTest : public PlayerFixture
{
protected:
    void SetUp() override
    {
        PlayerFixture::SetUp();
        ResetSensors();
        ResetSensorData();
        InitInputBridge();
        SetPadInputTarget(&padInput);
    }
    void TearDown() override
    {
        SetPadInputTarget(nullptr);
        ResetSensors();
        ResetSensorData();
        ioskit::GameController::ResetAll();
        ioskit::MotionSensors::Host().SetAvailability({});
        PlayerFixture::TearDown();
    }

    // Samples reach the engine on the sensors' own thread.
    static std::vector<AccelerationEvent> WaitForAccelerationEvents(size_t count)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        std::vector<AccelerationEvent> events = GetAccelerationEvents();
        while (events.size() < count && std::chrono::steady_clock::now() < deadline)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            events = GetAccelerationEvents();
        }
        return events;
    }

    static void ExpectVector(const SensorVector3& actual, float x, float y, float z)
    {
        EXPECT_EQ(actual.x, x);
        EXPECT_EQ(actual.y, y);
        EXPECT_EQ(actual.z, z);
    }

    RecordingPadInput padInput;
};

TEST_F(SensorsTest, AccelerationQueueHoldsTheSamplesOfOneInputFrame)
{
    PushAccelerationEvent(0.5f, 0.0f, -1.0f, 10.0);
    PushAccelerationEvent(0.25f, 0.5f, -1.0f, 10.5);
    PushAccelerationEvent(0.0f, 1.0f, -0.5f, 10.75);
    std::vector<AccelerationEvent> events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].deltaTime, 0.0f);  // the first sample after start
    EXPECT_EQ(events[1].deltaTime, 0.5f);
    EXPECT_EQ(events[2].x, 0.0f);
    EXPECT_EQ(events[2].y, 1.0f);
    EXPECT_EQ(events[2].z, -0.5f);
    EXPECT_EQ(events[2].deltaTime, 0.25f);
    ExpectVector(GetLastAcceleration(), 0.0f, 1.0f, -0.5f);

    // The first sample of the next input frame drops the earlier frame's samples; the interval runs on.
    BeginInputFrame();
    PushAccelerationEvent(1.0f, 0.0f, 0.0f, 11.0);
    events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].deltaTime, 0.25f);

    // Beyond 120 samples a frame are dropped, though the last sample is still the last one seen.
    BeginInputFrame();
    for (int i = 0; i < 125; ++i)
        PushAccelerationEvent(static_cast<float>(i), 0.0f, 0.0f, 12.0 + i);
    events = GetAccelerationEvents();
    ASSERT_EQ(events.size(), 120u);
    EXPECT_EQ(events[119].x, 119.0f);
    ExpectVector(GetLastAcceleration(), 124.0f, 0.0f, 0.0f);

    ClearAccelerationEvents();
    EXPECT_TRUE(GetAccelerationEvents().empty());
    ExpectVector(GetLastAcceleration(), 0.0f, 0.0f, 0.0f);
}

TEST_F(SensorsTest, AccelerometerSamplesArriveTurnedToTheContent)
{
    SetSensorContentOrientation(3);
    StartSensors(60);
    ioskit::MotionSensors::Host().PushAccelerometer(ioskit::AccelerometerData{{0.5, 0.25, -1.0}, 20.0});
    ASSERT_EQ(WaitForAccelerationEvents(1).size(), 1u);  // remapped on arrival
    SetSensorContentOrientation(2);
    ioskit::MotionSensors::Host().PushAccelerometer(ioskit::AccelerometerData{{0.5, 0.25, -1.0}, 20.5});
    // A sample closer than the update interval to the last one is not taken by the hardware.
    ioskit::MotionSensors::Host().PushAccelerometer(ioskit::AccelerometerData{{9.0, 9.0, 9.0}, 20.501});
    const std::vector<AccelerationEvent> events = WaitForAccelerationEvents(2);
    StopSensors();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].x, -0.25f);
    EXPECT_EQ(events[0].y, 0.5f);
    EXPECT_EQ(events[0].z, -1.0f);
    EXPECT_EQ(events[1].x, -0.5f);
    EXPECT_EQ(events[1].y, -0.25f);
    EXPECT_EQ(events[1].deltaTime, 0.5f);
}

TEST_F(SensorsTest, AccelerometerStaysOffBelowOneHertzOrWithoutTheSensor)
{
    StartSensors(0);
    ioskit::MotionSensors::Host().PushAccelerometer(ioskit::AccelerometerData{{1.0, 0.0, 0.0}, 1.0});
    StopSensors();  // runs what was queued
    EXPECT_TRUE(GetAccelerationEvents().empty());

    ioskit::MotionSensors::Host().SetAvailability(ioskit::MotionAvailability{false, true, true});
    StartSensors(60);
    ioskit::MotionSensors::Host().PushAccelerometer(ioskit::AccelerometerData{{1.0, 0.0, 0.0}, 2.0});
    StopSensors();
    EXPECT_TRUE(GetAccelerationEvents().empty());
}

TEST_F(SensorsTest, MotionSampleIsRemappedAndTheAttitudeTurned)
{
    // Without a motion manager every value reads as zero and the attitude as the identity.
    SampleMotion();
    MotionData motion = GetMotionData();
    ExpectVector(motion.gyroRotationRate, 0, 0, 0);
    EXPECT_EQ(motion.attitude.w, 1.0f);

    SetGyroscopeUpdates(true, 0.02f);
    StartSensors(0);
    ioskit::DeviceMotion deviceMotion;
    deviceMotion.rotationRate = {4.0, 5.0, 6.0};
    deviceMotion.gravity = {0.0, -1.0, 0.0};
    deviceMotion.userAcceleration = {0.125, 0.25, 0.5};
    deviceMotion.attitude = {0.0, 0.0, 0.0, 1.0};
    ioskit::MotionSensors::Host().PushGyro(ioskit::GyroData{{1.0, 2.0, 3.0}, 1.0});
    ioskit::MotionSensors::Host().PushDeviceMotion(deviceMotion);

    struct OrientationCase
    {
        int32_t orientation;
        SensorVector3 gyro, gravity;
        SensorQuaternion attitude;
    };
    const OrientationCase cases[] = {
        {1, {1, 2, 3}, {0, -1, 0}, {0, 0, 0, 1}},
        {2, {-1, -2, 3}, {0, 1, 0}, {0, 0, 1, 0}},
        {3, {-2, 1, 3}, {1, 0, 0}, {0, 0, 0.70710677f, -0.70710677f}},
        {4, {2, -1, 3}, {-1, 0, 0}, {0, 0, -0.70710677f, -0.70710677f}},
    };
    for (const OrientationCase& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        SetSensorContentOrientation(c.orientation);
        SampleMotion();
        motion = GetMotionData();
        ExpectVector(motion.gyroRotationRate, c.gyro.x, c.gyro.y, c.gyro.z);
        ExpectVector(motion.gravity, c.gravity.x, c.gravity.y, c.gravity.z);
        EXPECT_EQ(motion.attitude.x, c.attitude.x);
        EXPECT_EQ(motion.attitude.y, c.attitude.y);
        EXPECT_EQ(motion.attitude.z, c.attitude.z);
        EXPECT_EQ(motion.attitude.w, c.attitude.w);
    }
    ExpectVector(motion.unbiasedRotationRate, 5, -4, 6);
    ExpectVector(motion.userAcceleration, 0.25f, -0.125f, 0.5f);

    // A turned attitude is multiplied on the right: a x q.
    deviceMotion.attitude = {0.0, 0.0, 0.70710677, 0.70710677};
    ioskit::MotionSensors::Host().PushDeviceMotion(deviceMotion);
    SetSensorContentOrientation(3);
    SampleMotion();
    motion = GetMotionData();
    EXPECT_FLOAT_EQ(motion.attitude.z, 0.0f);
    EXPECT_FLOAT_EQ(motion.attitude.w, -1.0f);
}

TEST_F(SensorsTest, LocationAndHeadingStores)
{
    LocationServiceDelegate delegate;
    ioskit::LocationManager manager;
    EXPECT_EQ(GetLocationStatus(), kLocationServiceStopped);
    delegate.DidUpdateToLocation(manager, ioskit::Location{52.5, 13.25, 34.0, 65.0, 10.0, 1.5e9}, nullptr);
    EXPECT_EQ(GetLocationStatus(), kLocationServiceRunning);
    const LocationData location = GetLocationData();
    EXPECT_EQ(location.timestamp, 1.5e9);
    EXPECT_EQ(location.latitude, 52.5f);
    EXPECT_EQ(location.longitude, 13.25f);
    EXPECT_EQ(location.altitude, 34.0f);
    EXPECT_EQ(location.horizontalAccuracy, 65.0f);
    EXPECT_EQ(location.verticalAccuracy, 10.0f);

    struct HeadingCase
    {
        int32_t orientation;
        float heading, rawX, rawY;
    };
    const HeadingCase cases[] = {{1, 10, 1, 2}, {2, 190, -1, -2}, {3, 100, -2, 1}, {4, 280, 2, -1}};
    for (const HeadingCase& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        SetSensorContentOrientation(c.orientation);
        delegate.DidUpdateHeading(manager, ioskit::Heading{10.0, 10.0, 1.0, 2.0, 3.0, 1.6e9});
        const HeadingData heading = GetHeadingData();
        EXPECT_EQ(heading.magneticHeading, c.heading);
        EXPECT_EQ(heading.trueHeading, c.heading);
        EXPECT_EQ(heading.rawX, c.rawX);
        EXPECT_EQ(heading.rawY, c.rawY);
        EXPECT_EQ(heading.rawZ, 3.0f);
        EXPECT_EQ(heading.timestamp, 1.6e9);
    }
    EXPECT_EQ(GetHeadingStatus(), kLocationServiceRunning);
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration(manager));
    delegate.DidFailWithError(manager, ioskit::Error{});
    EXPECT_EQ(GetLocationStatus(), kLocationServiceFailed);
    EXPECT_EQ(GetHeadingStatus(), kLocationServiceFailed);

    const LocationServiceSettings settings;
    EXPECT_EQ(settings.desiredAccuracy, ioskit::kLocationAccuracyKilometer);
    EXPECT_EQ(settings.distanceFilter, 500.0);
}

class GamePadTest : public SensorsTest
{
protected:
    void SetUp() override
    {
        SensorsTest::SetUp();
        // Virtual pads only, so the tests do not depend on the machine's controllers.
        ASSERT_TRUE(ioskit::GameController::LoadFramework(false));
        ASSERT_TRUE(LoadGameControllerFramework());
    }
};

TEST_F(GamePadTest, PadsReachTheInputManagerByKeyName)
{
    ioskit::GameController* first = ioskit::GameController::ConnectVirtual("First", true);
    ioskit::GameController* second = ioskit::GameController::ConnectVirtual("Second", false);
    ioskit::ExtendedGamepadProfile state;
    state.buttonA = ioskit::ButtonInput::Of(1.0f);
    state.leftThumbstick = ioskit::DirectionPad::Of(0.5f, 0.25f);
    state.rightThumbstick = ioskit::DirectionPad::Of(-1.0f, 1.0f);
    state.rightTrigger = ioskit::ButtonInput::Of(0.75f);
    first->SetState(state);
    ioskit::ExtendedGamepadProfile standard;
    standard.dpad = ioskit::DirectionPad::Of(-1.0f, 1.0f);
    standard.buttonX = ioskit::ButtonInput::Of(1.0f);
    second->SetState(standard);

    BeginInputFrame();  // polls the pads last
    EXPECT_TRUE(padInput.Key("joystick 1 button 14"));
    EXPECT_FALSE(padInput.Key("joystick 2 button 14"));
    EXPECT_FALSE(padInput.Key("joystick button 14"));  // the last pad polled decides
    EXPECT_TRUE(padInput.Key("joystick 1 button 11"));
    EXPECT_TRUE(padInput.Key("joystick 2 button 15"));
    EXPECT_TRUE(padInput.Key("joystick button 15"));
    EXPECT_TRUE(padInput.Key("joystick 2 button 4"));   // d-pad up
    EXPECT_TRUE(padInput.Key("joystick 2 button 7"));   // d-pad left
    EXPECT_FALSE(padInput.Key("joystick 2 button 5"));
    EXPECT_FALSE(padInput.WasSet("joystick 2 button 10"));  // a standard pad has no triggers
    EXPECT_EQ(padInput.axes.at({1, 0}), 0.5f);
    EXPECT_EQ(padInput.axes.at({1, 1}), -0.25f);
    EXPECT_EQ(padInput.axes.at({1, 2}), -1.0f);
    EXPECT_EQ(padInput.axes.at({1, 3}), -1.0f);
    EXPECT_EQ(padInput.axes.at({2, 0}), -1.0f);
    EXPECT_EQ(padInput.axes.at({2, 1}), -1.0f);
    EXPECT_EQ(padInput.axes.count({2, 2}), 0u);
    EXPECT_TRUE(first->HasPauseHandler());
    EXPECT_TRUE(second->HasPauseHandler());
}

TEST_F(GamePadTest, APausePressIsButtonZeroForOneFrame)
{
    ioskit::GameController* pad = ioskit::GameController::ConnectVirtual("Pad", true);
    BeginInputFrame();  // installs the pause handler
    pad->PressPause();
    ioskit::RunLoop::Main().RunTurns(1);
    BeginInputFrame();
    EXPECT_TRUE(padInput.Key("joystick 1 button 0"));
    EXPECT_TRUE(padInput.Key("joystick button 0"));
    BeginInputFrame();
    EXPECT_FALSE(padInput.Key("joystick 1 button 0"));

    // Two presses between frames cancel out.
    pad->PressPause();
    pad->PressPause();
    ioskit::RunLoop::Main().RunTurns(1);
    BeginInputFrame();
    EXPECT_FALSE(padInput.Key("joystick 1 button 0"));
}

// The shell's per-frame input step polls once: a pause press is down for the whole frame, up in the next.
TEST_F(GamePadTest, TheFrameInputStepPollsThePadsOnce)
{
    ioskit::GameController* pad = ioskit::GameController::ConnectVirtual("Pad", true);
    PrepareFrameInput();  // installs the pause handler
    pad->PressPause();
    ioskit::RunLoop::Main().RunTurns(1);
    PrepareFrameInput();
    EXPECT_TRUE(padInput.Key("joystick 1 button 0"));
    PrepareFrameInput();
    EXPECT_FALSE(padInput.Key("joystick 1 button 0"));
}

TEST_F(GamePadTest, AFifthPadHasNoPauseFlag)
{
    std::vector<ioskit::GameController*> pads;
    for (int i = 0; i < 5; ++i)
        pads.push_back(ioskit::GameController::ConnectVirtual("Pad " + std::to_string(i), true));
    BeginInputFrame();
    OnPadPausePressed(*pads[4]);
    OnPadPausePressed(*pads[3]);
    BeginInputFrame();
    EXPECT_FALSE(padInput.Key("joystick 5 button 0"));
    EXPECT_TRUE(padInput.WasSet("joystick 5 button 0"));
    EXPECT_TRUE(padInput.Key("joystick 4 button 0"));
    EXPECT_FALSE(padInput.Key("joystick button 0"));
}

TEST_F(SensorsTest, WithoutTheFrameworkOrATargetPadsGiveNothing)
{
    ioskit::GameController::ResetAll();
    PollGamePads();
    EXPECT_TRUE(padInput.codes.empty());

    SetPadInputTarget(nullptr);
    EXPECT_EQ(KeyCodeForName("joystick 1 button 0"), 0);
    SetPadButton(1, true);
    SetPadAxis(1, 0, 1.0f);
    EXPECT_TRUE(padInput.keys.empty());
    EXPECT_TRUE(padInput.axes.empty());
}
}
