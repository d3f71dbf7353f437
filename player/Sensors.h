// Sensors: the shell's reading of the motion sensors, game pads and location services, turned into the
// orientation of the rendered content and handed to the engine's sensor stores and input manager.
#pragma once

#include "kits/ios/Location.h"

#include <cstdint>

namespace ioskit
{
class GameController;
}

// Once: makes the platform's game pads available (none when that fails). True when they are.
bool LoadGameControllerFramework();

// The gyroscope and device-motion switch (cleared at start-up) and their update interval.
void SetGyroscopeUpdates(bool enabled, float intervalSeconds);

// Graphics start-up, before InitInputBridge: starts the motion updates that are available. The accelerometer
// starts only with the manager (the first call) and a frequency of 1 Hz or more.
void StartSensors(int32_t accelerometerFrequency);
// Stops every motion update and releases the motion manager and its queue.
void StopSensors();
// Whether the motion manager exists (started and not stopped since).
bool AreSensorsStarted();

// The content orientation of the main view (1 portrait, 2 upside down, 3 and 4 the landscapes); every sensor
// vector is turned to it. Any thread may read it.
void SetSensorContentOrientation(int32_t orientation);
int32_t GetSensorContentOrientation();

// Once a frame, before BeginInputFrame: stores the latest gyroscope and device-motion values.
void SampleMotion();
// The last step of BeginInputFrame: the pads' sticks and buttons into the input manager.
void PollGamePads();
// The pause handler installed on each pad: toggles the pad's pause flag (pads 0-3 only).
void OnPadPausePressed(ioskit::GameController& controller);
// Sets "joystick <j> button <b>" and the any-joystick "joystick button <b>".
void ReportPadButton(int32_t joystick, int32_t button, bool pressed);
// Drops the motion manager, the pause flags and the framework flags (tests and clean-up).
void ResetSensors();

// The location settings of the location services.
struct LocationServiceSettings
{
    double desiredAccuracy = ioskit::kLocationAccuracyKilometer;  // metres
    double distanceFilter = 500.0;                                // metres
};

// Takes location updates into the engine's location stores.
class LocationServiceDelegate : public ioskit::LocationManagerDelegate
{
public:
    void DidUpdateToLocation(ioskit::LocationManager& manager, const ioskit::Location& location,
                             const ioskit::Location* previous) override;
    void DidUpdateHeading(ioskit::LocationManager& manager, const ioskit::Heading& heading) override;
    bool ShouldDisplayHeadingCalibration(ioskit::LocationManager& manager) override;
    void DidFailWithError(ioskit::LocationManager& manager, const ioskit::Error& error) override;
};
