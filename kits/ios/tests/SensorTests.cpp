// Tests of the injectable motion and location sources and of game controllers (virtual and SDL2).
#include "kits/ios/GameController.h"
#include "kits/ios/Location.h"
#include "kits/ios/Motion.h"
#include "kits/ios/NotificationCenter.h"
#include "kits/ios/OperationQueue.h"
#include "kits/ios/RunLoop.h"

#include "kits/ios/tests/HostFixture.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

using namespace ioskit;

namespace
{
class SensorTest : public ioskit_test::HostFixture
{
protected:
    void TearDown() override
    {
        MotionSensors::Host().SetAvailability(MotionAvailability{});
        LocationSensors::Host().SetServicesEnabled(true);
        GameController::ResetAll();
        HostFixture::TearDown();
    }
};

TEST_F(SensorTest, AccelerometerSamplesReachTheHandlerOnItsQueueAtTheInterval)
{
    OperationQueue queue;
    MotionManager manager;
    ASSERT_TRUE(manager.IsAccelerometerAvailable());
    manager.SetAccelerometerUpdateInterval(0.1);
    std::mutex mutex;
    std::vector<double> seen;
    std::thread::id handlerThread;
    manager.StartAccelerometerUpdates(&queue, [&](const AccelerometerData& data) {
        std::lock_guard<std::mutex> lock(mutex);
        seen.push_back(data.acceleration.x * 1000 + data.timestamp);
        handlerThread = std::this_thread::get_id();
    });
    EXPECT_TRUE(manager.IsAccelerometerActive());
    for (int i = 0; i < 5; ++i)
        MotionSensors::Host().PushAccelerometer(AccelerometerData{Acceleration{double(i), 0, -1}, 0.05 * i});
    queue.WaitUntilAllOperationsAreFinished();
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Samples at 0, 0.1 and 0.2 s; those 0.05 s after a taken one are not.
        EXPECT_EQ(seen, (std::vector<double>{0.0, 2000.1, 4000.2}));
        EXPECT_NE(handlerThread, std::this_thread::get_id());
    }
    manager.StopAccelerometerUpdates();
    MotionSensors::Host().PushAccelerometer(AccelerometerData{Acceleration{9, 0, 0}, 1.0});
    queue.WaitUntilAllOperationsAreFinished();
    EXPECT_EQ(seen.size(), 3u);

    // Without a queue the handler runs on the main run loop.
    int onMain = 0;
    manager.StartAccelerometerUpdates(nullptr, [&](const AccelerometerData&) { ++onMain; });
    MotionSensors::Host().PushAccelerometer(AccelerometerData{Acceleration{}, 2.0});
    EXPECT_EQ(onMain, 0);
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(onMain, 1);
}

TEST_F(SensorTest, GyroAndDeviceMotionKeepTheLatestSampleWhileRunning)
{
    MotionManager manager;
    EXPECT_FALSE(manager.LatestGyroData().has_value());
    MotionSensors::Host().PushGyro(GyroData{RotationRate{1, 2, 3}, 1.0});
    manager.StartGyroUpdates();
    manager.StartDeviceMotionUpdates();
    EXPECT_FALSE(manager.LatestGyroData().has_value());  // pushed before the start
    MotionSensors::Host().PushGyro(GyroData{RotationRate{4, 5, 6}, 2.0});
    DeviceMotion motion;
    motion.attitude = Quaternion{0, 0, 0.70710677, 0.70710677};
    motion.gravity = Acceleration{0, -1, 0};
    MotionSensors::Host().PushDeviceMotion(motion);
    ASSERT_TRUE(manager.LatestGyroData().has_value());
    EXPECT_EQ(manager.LatestGyroData()->rotationRate.y, 5);
    EXPECT_EQ(manager.LatestDeviceMotion()->attitude.z, 0.70710677);
    EXPECT_EQ(manager.LatestDeviceMotion()->gravity.y, -1);
    manager.StopGyroUpdates();
    EXPECT_FALSE(manager.LatestGyroData().has_value());

    // Unavailable sensors do not start.
    MotionSensors::Host().SetAvailability(MotionAvailability{false, false, false});
    MotionManager bare;
    bare.StartGyroUpdates();
    bare.StartDeviceMotionUpdates();
    bare.StartAccelerometerUpdates(nullptr, [](const AccelerometerData&) {});
    EXPECT_FALSE(bare.IsGyroActive());
    EXPECT_FALSE(bare.IsDeviceMotionActive());
    EXPECT_FALSE(bare.IsAccelerometerActive());
}

class LocationLog : public LocationManagerDelegate
{
public:
    void DidUpdateToLocation(LocationManager&, const Location& location, const Location* previous) override
    {
        log.push_back("location " + std::to_string(location.latitude) + (previous != nullptr ? " after one" : " first"));
    }
    void DidUpdateHeading(LocationManager&, const Heading& heading) override
    {
        log.push_back("heading " + std::to_string(heading.magneticHeading));
    }
    void DidFailWithError(LocationManager&, const Error& error) override
    {
        log.push_back("error " + error.domain + " " + std::to_string(error.code));
    }
    std::vector<std::string> log;
};

TEST_F(SensorTest, LocationUpdatesHonourTheDistanceFilterAndReportFailures)
{
    LocationLog log;
    LocationManager manager;
    manager.SetDelegate(&log);
    manager.SetDesiredAccuracy(kLocationAccuracyKilometer);
    manager.SetDistanceFilter(500.0);
    LocationSensors::Host().PushLocation(Location{10.0, 20.0});  // not running yet
    manager.StartUpdatingLocation();
    manager.StartUpdatingHeading();
    LocationSensors::Host().PushLocation(Location{10.0, 20.0});
    LocationSensors::Host().PushLocation(Location{10.001, 20.0});  // about 111 m: filtered
    LocationSensors::Host().PushLocation(Location{10.01, 20.0});   // about 1.1 km
    LocationSensors::Host().PushHeading(Heading{10.0, 12.0});
    LocationSensors::Host().PushFailure(Error{"kCLErrorDomain", 0, std::nullopt});
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(log.log, (std::vector<std::string>{"location 10.000000 first", "location 10.010000 after one", "heading 10.000000",
                                                 "error kCLErrorDomain 0"}));
    EXPECT_NEAR(DistanceBetween(Location{0, 0}, Location{0, 1}), 111194.9, 0.1);

    // With the services off, starting reports the denial on the next turn.
    LocationSensors::Host().SetServicesEnabled(false);
    LocationLog deniedLog;
    auto denied = std::make_unique<LocationManager>();
    denied->SetDelegate(&deniedLog);
    denied->StartUpdatingLocation();
    EXPECT_FALSE(denied->IsUpdatingLocation());
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(deniedLog.log, (std::vector<std::string>{"error kCLErrorDomain 1"}));
    // A manager gone before its delivery gets nothing.
    denied->StartUpdatingLocation();
    denied.reset();
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(deniedLog.log.size(), 1u);
}

TEST_F(SensorTest, VirtualPadsConnectReportStateAndPause)
{
    ASSERT_TRUE(GameController::LoadFramework(false));
    EXPECT_TRUE(GameController::Controllers().empty());
    std::vector<std::string> seen;
    NotificationCenter::Default().AddObserver("", nullptr, [&](const Notification& n) {
        if (n.name.rfind("GCController", 0) == 0)
            seen.push_back(n.name + " " + static_cast<const GameController*>(n.object)->VendorName());
    });
    GameController* extended = GameController::ConnectVirtual("Pad One", true);
    GameController* standard = GameController::ConnectVirtual("Pad Two", false);
    EXPECT_EQ(GameController::Controllers(), (std::vector<GameController*>{extended, standard}));
    EXPECT_EQ(standard->ExtendedGamepad(), nullptr);
    ASSERT_NE(extended->ExtendedGamepad(), nullptr);

    ExtendedGamepadProfile state;
    state.buttonA = ButtonInput::Of(1.0f);
    state.dpad = DirectionPad::Of(-1.0f, 0.5f);
    state.leftThumbstick = DirectionPad::Of(0.25f, -0.75f);
    state.rightTrigger = ButtonInput::Of(0.4f);
    extended->SetState(state);
    standard->SetState(state);
    EXPECT_TRUE(extended->Gamepad()->buttonA.pressed);
    EXPECT_TRUE(extended->Gamepad()->dpad.left.pressed);
    EXPECT_FALSE(extended->Gamepad()->dpad.right.pressed);
    EXPECT_EQ(extended->Gamepad()->dpad.up.value, 0.5f);
    EXPECT_EQ(extended->ExtendedGamepad()->leftThumbstick.down.value, 0.75f);
    EXPECT_EQ(extended->ExtendedGamepad()->rightTrigger.value, 0.4f);
    EXPECT_TRUE(standard->Gamepad()->buttonA.pressed);

    int pauses = 0;
    EXPECT_FALSE(extended->HasPauseHandler());
    extended->SetPauseHandler([&](GameController& pad) { pauses += pad.VendorName() == "Pad One"; });
    extended->PressPause();
    EXPECT_EQ(pauses, 0);  // on the main run loop
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(pauses, 1);
    // A press of a pad that goes before the handler runs is dropped.
    extended->PressPause();
    EXPECT_TRUE(GameController::Disconnect(extended));
    EXPECT_FALSE(GameController::Disconnect(extended));
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(pauses, 1);
    EXPECT_EQ(GameController::Controllers(), (std::vector<GameController*>{standard}));
    EXPECT_EQ(seen, (std::vector<std::string>{"GCControllerDidConnectNotification Pad One", "GCControllerDidConnectNotification Pad Two",
                                              "GCControllerDidDisconnectNotification Pad One"}));
}

// An SDL virtual joystick stands in for a pad plugged into the host.
TEST_F(SensorTest, HostControllersComeFromSdl)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Host Pad";
    const int device = SDL_JoystickAttachVirtualEx(&desc);
    ASSERT_GE(device, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(device);
    ASSERT_NE(joystick, nullptr);

    GameController::ResetAll();
    ASSERT_TRUE(GameController::LoadFramework(true));
    std::vector<GameController*> pads = GameController::Controllers();
    ASSERT_EQ(pads.size(), 1u);
    EXPECT_EQ(pads[0]->VendorName(), "Host Pad");
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, 1);
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32767);  // stick pushed up
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_START, 1);
    int pauses = 0;
    pads[0]->SetPauseHandler([&](GameController&) { ++pauses; });
    pads = GameController::Controllers();
    EXPECT_TRUE(pads[0]->Gamepad()->buttonA.pressed);
    EXPECT_EQ(pads[0]->ExtendedGamepad()->leftThumbstick.yAxis, 1.0f);
    GameController::Controllers();  // still held: one press
    RunLoop::Main().RunTurns(1);
    EXPECT_EQ(pauses, 1);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(device);
    EXPECT_TRUE(GameController::Controllers().empty());
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}
}
