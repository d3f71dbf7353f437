// Sensors and game-pad tests: orientation remaps, accelerometer, motion sampling, location and pad polling.
#include "shell/tests/ShellFixture.h"

#include "kits/ios/GameController.h"
#include "kits/ios/Motion.h"

namespace
{
class SensorsTest : public ShellFixture
{
protected:
    void TearDown() override
    {
        // The sensor host is shared between tests, and one of them switches the accelerometer off,
        // so the default availability is put back for the next.
        ioskit::MotionSensors::Host().SetAvailability(ioskit::MotionAvailability{});
        ShellFixture::TearDown();
    }
};

// Looks up the key name's code, then that code's last state. False covers an unknown name, a
// button that was never reported and a released one; ButtonReported tells these apart.
bool ButtonHeld(const std::string& keyName)
{
    EngineCallRecord& record = RecordedEngineCalls();
    const auto code = record.keyCodes.find(keyName);
    if (code == record.keyCodes.end())
        return false;
    const auto state = record.buttons.find(code->second);
    return state != record.buttons.end() && state->second;
}

// True once any state was sent for the key, pressed or not, so it shows which buttons a pad type
// has at all.
bool ButtonReported(const std::string& keyName)
{
    const EngineCallRecord& record = RecordedEngineCalls();
    const auto code = record.keyCodes.find(keyName);
    return code != record.keyCodes.end() && record.buttons.count(code->second) != 0;
}
}

TEST(SensorsRemap, PairsTurnWithTheContentOrientationAndHeadingsWithThem)
{
    struct RemapCase
    {
        int32_t orientation;
        float x, y;
        float heading;
    };
    // The input pair is (0.25, -0.5). Orientation 2 negates both and adds 180 degrees to the
    // heading, 3 gives (-y, x) and adds 90, and 4 gives (y, -x) and adds 270. The values 0 and 7
    // behave like 1, leaving everything unchanged.
    const RemapCase cases[] = {
        {1, 0.25f, -0.5f, 10.0f}, {2, -0.25f, 0.5f, 190.0f}, {3, 0.5f, 0.25f, 100.0f},
        {4, -0.5f, -0.25f, 280.0f}, {0, 0.25f, -0.5f, 10.0f}, {7, 0.25f, -0.5f, 10.0f},
    };
    for (const RemapCase& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        // Reset for each case, because the remap overwrites both values in place.
        float x = 0.25f;
        float y = -0.5f;
        RemapToContentOrientation(c.orientation, x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(HeadingForContentOrientation(c.orientation, 10.0f), c.heading);
    }
    // Headings wrap at 360: 300 + 90 = 390 becomes 30.
    EXPECT_EQ(HeadingForContentOrientation(3, 300.0f), 30.0f);
}

TEST_F(SensorsTest, AccelerometerRunsAtThePlayerFrequencyAndSamplesReachTheEngineTurned)
{
    SetGyroscopeEnabled(false);
    RecordedEngineCalls().accelerometerFrequency = 10;
    RecordedEngineCalls().contentOrientation = 3;
    StartSensors();
    ioskit::MotionSensors& host = ioskit::MotionSensors::Host();
    host.PushAccelerometer({{0.25, -0.5, -1.0}, 200.0});
    host.PushAccelerometer({{1.0, 1.0, 1.0}, 200.05});  // closer than 1/10 s: the hardware takes no sample
    host.PushAccelerometer({{0.0, 1.0, 0.0}, 200.1});
    // Samples reach the engine asynchronously, so the test waits for a total count before it reads
    // the list.
    ASSERT_TRUE(WaitForAccelerations(2));
    // Orientation 3 turns (0.25, -0.5) into (0.5, 0.25) and (0, 1) into (-1, 0), while z and the
    // timestamp pass through.
    EXPECT_EQ(RecordedAccelerations(),
              (std::vector<std::string>{"QueueAcceleration 0.5 0.25 -1 200", "QueueAcceleration -1 0 0 200.1"}));

    // A second start leaves the running manager as it is.
    StartSensors();
    StopSensors();
    // Pushed while stopped, so it must be lost. The same sample is pushed again after the restart
    // and becomes the third recorded one.
    host.PushAccelerometer({{0.0, 0.0, 1.0}, 300.0});
    StartSensors();  // a new manager after the stop
    host.PushAccelerometer({{0.0, 0.0, 1.0}, 300.0});
    ASSERT_TRUE(WaitForAccelerations(3));
    // The x value is the negation of y = 0.0, which prints as -0; the comparison is on text, so
    // the sign matters.
    EXPECT_EQ(RecordedAccelerations().back(), "QueueAcceleration -0 0 1 300");
}

TEST_F(SensorsTest, AccelerometerStaysOffWithoutAFrequencyOrHardware)
{
    SetGyroscopeEnabled(false);
    // No frequency is set in this first half, so the start leaves the accelerometer off even
    // though the hardware is available.
    StartSensors();
    ioskit::MotionSensors::Host().PushAccelerometer({{1.0, 0.0, 0.0}, 1.0});
    StopSensors();

    ioskit::MotionAvailability none;
    // The second half reverses the conditions: a frequency of 60 is set, but the hardware is
    // reported missing.
    none.accelerometer = false;
    ioskit::MotionSensors::Host().SetAvailability(none);
    RecordedEngineCalls().accelerometerFrequency = 60;
    StartSensors();
    ioskit::MotionSensors::Host().PushAccelerometer({{1.0, 0.0, 0.0}, 2.0});
    StopSensors();
    // Checked once at the end, so it covers both halves.
    EXPECT_TRUE(RecordedAccelerations().empty());
}

TEST_F(SensorsTest, SampleMotionStoresZerosAndTheTurnedIdentityWithoutData)
{
    SampleMotion();  // no manager yet
    RecordedEngineCalls().contentOrientation = 2;
    SetGyroscopeEnabled(false);
    StartSensors();
    SampleMotion();  // a manager but no gyroscope updates
    // The first five calls come from sampling without a manager. The last five are turned for
    // orientation 2: the zeros in x and y are negated to -0, and the identity attitude becomes a
    // half turn about z, (0, 0, 1, 0).
    EXPECT_EQ(RecordedEngineCalls().calls,
              (std::vector<std::string>{"SetGyroRotationRate 0 0 0", "SetGyroRotationRateUnbiased 0 0 0",
                                        "SetGyroUserAcceleration 0 0 0", "SetGyroGravity 0 0 0",
                                        "SetGyroAttitude 0 0 0 1", "SetGyroRotationRate -0 -0 0",
                                        "SetGyroRotationRateUnbiased -0 -0 0", "SetGyroUserAcceleration -0 -0 0",
                                        "SetGyroGravity -0 -0 0", "SetGyroAttitude 0 0 1 0"}));
}

TEST_F(SensorsTest, GyroscopeAndDeviceMotionAreSampledTurnedToTheContent)
{
    SetGyroscopeEnabled(true);
    SetGyroscopeUpdateInterval(0.05f);
    StartSensors();
    ioskit::MotionSensors& host = ioskit::MotionSensors::Host();
    // The raw gyro sample feeds only SetGyroRotationRate; the other four calls take their values
    // from the device motion pushed below. The two rotation rates differ so that a mix-up would
    // show.
    host.PushGyro({{1.0, 2.0, 3.0}, 5.0});
    ioskit::DeviceMotion motion;
    motion.rotationRate = {0.5, 0.25, 0.125};
    motion.gravity = {0.0, -1.0, 0.0};
    motion.userAcceleration = {0.5, 0.0, -0.5};
    motion.attitude = {0.0, 0.0, 0.0, 1.0};
    host.PushDeviceMotion(motion);

    struct MotionCase
    {
        int32_t orientation;
        std::vector<std::string> calls;
    };
    // Vectors turn as in the remap test: for orientation 3 the rate (1, 2, 3) becomes (-2, 1, 3),
    // for 4 it becomes (2, -1, 3). The attitude starts as the identity, so the result is the
    // content's quarter turn alone. A quaternion and its negation are the same rotation, but the
    // text comparison fixes the sign too.
    const MotionCase cases[] = {
        {1, {"SetGyroRotationRate 1 2 3", "SetGyroRotationRateUnbiased 0.5 0.25 0.125", "SetGyroUserAcceleration 0.5 0 -0.5",
             "SetGyroGravity 0 -1 0", "SetGyroAttitude 0 0 0 1"}},
        {3, {"SetGyroRotationRate -2 1 3", "SetGyroRotationRateUnbiased -0.25 0.5 0.125", "SetGyroUserAcceleration -0 0.5 -0.5",
             "SetGyroGravity 1 0 0", "SetGyroAttitude 0 0 0.707107 -0.707107"}},
        {4, {"SetGyroRotationRate 2 -1 3", "SetGyroRotationRateUnbiased 0.25 -0.5 0.125", "SetGyroUserAcceleration 0 -0.5 -0.5",
             "SetGyroGravity -1 -0 0", "SetGyroAttitude 0 0 -0.707107 -0.707107"}},
    };
    for (const MotionCase& c : cases)
    {
        SCOPED_TRACE(c.orientation);
        // The whole call list is compared, so each case starts from an empty one.
        RecordedEngineCalls().calls.clear();
        RecordedEngineCalls().contentOrientation = c.orientation;
        SampleMotion();
        EXPECT_EQ(RecordedEngineCalls().calls, c.calls);
    }

    // A turned attitude is multiplied on the right: a quarter turn about x, then the content's quarter turn.
    motion.attitude = {0.70710677, 0.0, 0.0, 0.70710677};
    host.PushDeviceMotion(motion);
    RecordedEngineCalls().calls.clear();
    RecordedEngineCalls().contentOrientation = 3;
    SampleMotion();
    // With s = 0.7071 this is (s, 0, 0, s) times (0, 0, s, -s), where each nonzero product is 0.5
    // in size. Multiplying in the other order would change only the sign of y, to +0.5, so y is
    // what proves the order.
    EXPECT_EQ(RecordedEngineCalls().calls.back(), "SetGyroAttitude -0.5 -0.5 0.5 -0.5");
}

TEST_F(SensorsTest, LocationDelegateFillsTheStoresAndReportsFailure)
{
    RecordedEngineCalls().contentOrientation = 3;
    LocationServiceDelegate delegate;
    ioskit::LocationManager manager;
    manager.SetDelegate(&delegate);
    manager.StartUpdatingLocation();
    manager.StartUpdatingHeading();
    ioskit::Location location;
    location.latitude = 52.5;
    location.longitude = 13.25;
    location.altitude = 34.0;
    location.horizontalAccuracy = 5.0;
    location.verticalAccuracy = 8.0;
    location.timestamp = 1425000000.5;
    ioskit::LocationSensors::Host().PushLocation(location);
    ioskit::Heading heading;
    heading.magneticHeading = 10.0;
    heading.trueHeading = 12.0;
    heading.x = 1.0;
    heading.y = 2.0;
    heading.z = 3.0;
    heading.timestamp = 1425000001.0;
    ioskit::LocationSensors::Host().PushHeading(heading);
    ioskit::LocationSensors::Host().PushFailure(ioskit::Error{"kCLErrorDomain", 0, std::nullopt});
    // The calls are read only after a turn of the main run loop, which lets pending delegate
    // callbacks run.
    ioskit::RunLoop::Main().RunTurns(1);

    // Orientation 3 adds 90 to both headings, 10 to 100 and 12 to 102, and turns (1, 2) into (-2,
    // 1), while the location passes through unchanged. One failure sets both the location and the
    // heading status to 3.
    EXPECT_EQ(RecordedEngineCalls().calls,
              (std::vector<std::string>{"SetLocationStatus 2", "StoreLocationData 1425000000.5 52.5 13.25 34 5 8",
                                        "SetHeadingStatus 2", "StoreHeadingData 100 102 -2 1 3 1425000001.0",
                                        "SetLocationStatus 3", "SetHeadingStatus 3"}));
    EXPECT_FALSE(delegate.ShouldDisplayHeadingCalibration(manager));
}

TEST_F(SensorsTest, GamePadsBecomeJoystickAxesAndButtons)
{
    PollGamePads();  // no framework: nothing
    EXPECT_TRUE(RecordedEngineCalls().calls.empty());
    EXPECT_TRUE(RecordedEngineCalls().buttons.empty());

    LoadGameControllerFramework(false);
    ioskit::GameController* first = ioskit::GameController::ConnectVirtual("One", true);
    ioskit::GameController* second = ioskit::GameController::ConnectVirtual("Two", true);
    ioskit::ExtendedGamepadProfile state;
    state.buttonA = ioskit::ButtonInput::Of(1.0f);
    state.leftThumbstick = ioskit::DirectionPad::Of(0.5f, 0.25f);
    state.rightThumbstick = ioskit::DirectionPad::Of(-1.0f, -0.75f);
    state.dpad = ioskit::DirectionPad::Of(0.0f, 1.0f);
    state.rightTrigger = ioskit::ButtonInput::Of(0.5f);
    first->SetState(state);
    second->SetState(ioskit::ExtendedGamepadProfile{});

    PollGamePads();
    EXPECT_TRUE(first->HasPauseHandler());
    EXPECT_TRUE(second->HasPauseHandler());
    const std::vector<std::string>& calls = RecordedEngineCalls().calls;
    // Two extended pads with four axes each. The list holds axis calls only, as buttons are
    // recorded separately.
    ASSERT_EQ(calls.size(), 8u);
    // Both vertical axes are negated: the left stick's 0.25 becomes -0.25 and the right stick's
    // -0.75 becomes 0.75.
    EXPECT_EQ(std::vector<std::string>(calls.begin(), calls.begin() + 4),
              (std::vector<std::string>{"SetJoystickAxisValue 1 0 0.5", "SetJoystickAxisValue 1 1 -0.25",
                                        "SetJoystickAxisValue 1 2 -1", "SetJoystickAxisValue 1 3 0.75"}));
    EXPECT_TRUE(ButtonHeld("joystick 1 button 14"));
    EXPECT_TRUE(ButtonHeld("joystick 1 button 4"));   // d-pad up
    EXPECT_FALSE(ButtonHeld("joystick 1 button 6"));  // d-pad down
    // The right trigger at 0.5 already counts as held.
    EXPECT_TRUE(ButtonHeld("joystick 1 button 11"));
    EXPECT_FALSE(ButtonHeld("joystick 2 button 14"));
    // The any-joystick code follows the last pad polled.
    EXPECT_FALSE(ButtonHeld("joystick button 14"));
    // Pad two is idle, yet each of these is still reported, so a release reaches the engine as
    // well as a press.
    for (int button : {0, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15})
    {
        SCOPED_TRACE(button);
        EXPECT_TRUE(ButtonReported("joystick 2 button " + std::to_string(button)));
    }
    EXPECT_FALSE(ButtonReported("joystick 2 button 1"));

    // With the pads swapped in order of polling the any-joystick code is held.
    second->SetState(state);
    first->SetState(ioskit::ExtendedGamepadProfile{});
    PollGamePads();
    EXPECT_FALSE(ButtonHeld("joystick 1 button 14"));
    EXPECT_TRUE(ButtonHeld("joystick 2 button 14"));
    EXPECT_TRUE(ButtonHeld("joystick button 14"));
}

TEST_F(SensorsTest, StandardPadUsesItsDirectionPadAsAxes)
{
    LoadGameControllerFramework(false);
    ioskit::GameController* pad = ioskit::GameController::ConnectVirtual("Plain", false);
    ioskit::ExtendedGamepadProfile state;
    state.dpad = ioskit::DirectionPad::Of(-1.0f, 1.0f);
    state.leftShoulder = ioskit::ButtonInput::Of(1.0f);
    state.leftTrigger = ioskit::ButtonInput::Of(1.0f);  // a standard pad has none
    pad->SetState(state);
    PollGamePads();
    // Only two axes are sent, and the vertical one is negated, so the direction pad's (-1, 1)
    // becomes -1 and -1.
    EXPECT_EQ(RecordedEngineCalls().calls,
              (std::vector<std::string>{"SetJoystickAxisValue 1 0 -1", "SetJoystickAxisValue 1 1 -1"}));
    // The three held buttons are the two direction-pad directions and the left shoulder: the
    // direction pad acts as buttons as well as axes.
    EXPECT_TRUE(ButtonHeld("joystick 1 button 4"));
    EXPECT_TRUE(ButtonHeld("joystick 1 button 7"));
    EXPECT_TRUE(ButtonHeld("joystick 1 button 8"));
    // ButtonReported is used because ButtonHeld would also be false for a trigger that was
    // reported as released.
    EXPECT_FALSE(ButtonReported("joystick 1 button 10"));
    EXPECT_FALSE(ButtonReported("joystick 1 button 11"));
}

TEST_F(SensorsTest, PausePressIsButtonZeroForExactlyOnePoll)
{
    LoadGameControllerFramework(false);
    std::vector<ioskit::GameController*> pads;
    for (int i = 0; i < 5; ++i)
        pads.push_back(ioskit::GameController::ConnectVirtual("Pad", true));
    PollGamePads();  // installs the pause handlers

    pads[0]->PressPause();
    pads[4]->PressPause();  // a fifth pad has no pause flag
    // The press handlers get a run-loop turn before the poll that is expected to see their flags.
    ioskit::RunLoop::Main().RunTurns(1);
    PollGamePads();
    EXPECT_TRUE(ButtonHeld("joystick 1 button 0"));
    EXPECT_FALSE(ButtonHeld("joystick 5 button 0"));
    EXPECT_FALSE(ButtonHeld("joystick button 0"));  // the fifth pad was polled last
    // The previous poll used up the flag, so this one reports button 0 as released.
    PollGamePads();
    EXPECT_FALSE(ButtonHeld("joystick 1 button 0"));

    // Two presses between polls cancel out.
    pads[1]->PressPause();
    pads[1]->PressPause();
    ioskit::RunLoop::Main().RunTurns(1);
    PollGamePads();
    EXPECT_FALSE(ButtonHeld("joystick 2 button 0"));

    // A pad that is gone changes no flag.
    ASSERT_TRUE(ioskit::GameController::Disconnect(pads[4]));
    // Calls the handler directly, like a press that arrives after its pad has been disconnected.
    OnPadPausePressed(*pads[4]);
    PollGamePads();
    // Only the first four pads have a flag, so these are the ones a stray press could have
    // changed.
    for (int joystick = 1; joystick <= 4; ++joystick)
        EXPECT_FALSE(ButtonHeld("joystick " + std::to_string(joystick) + " button 0"));
}
