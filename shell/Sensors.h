// Sensors: the shell's half of motion and location: reads the host's sensors, turns their axes to
// the content orientation and hands the values to the engine's bridge.
#pragma once

#include "kits/ios/Location.h"

#include <cstdint>

namespace ioskit
{
struct AccelerometerData;
}

// Turns a device-frame pair (x, y) into the frame of content shown in orientation o (interface numbering):
// upside down negates both, the landscapes swap them with one sign turned; z never changes.
void RemapToContentOrientation(int32_t orientation, float& x, float& y);
// The magnetic or true heading as seen in content orientation o, in degrees 0-360.
float HeadingForContentOrientation(int32_t orientation, float headingDegrees);

// Gyroscope and device-motion updates run only while this switch is on; main clears it at start-up.
void SetGyroscopeEnabled(bool enabled);
bool IsGyroscopeEnabled();
// Their update interval, seconds.
void SetGyroscopeUpdateInterval(float seconds);

// Creates the motion manager and its queue on first use and starts the updates the switches and the player
// setting accelerometerFrequency ask for.
void StartSensors();
// Stops every update and releases the manager and its queue.
void StopSensors();
// One accelerometer sample; runs on the sensors' queue.
void OnAcceleration(const ioskit::AccelerometerData& sample);
// Once per frame: the latest gyroscope and device-motion values (zeros and the identity attitude without
// data) go to the engine.
void SampleMotion();

// Stops the sensors and forgets the switches (the host is torn down).
void ResetSensors();

// Location and heading updates into the engine's location stores.
class LocationServiceDelegate : public ioskit::LocationManagerDelegate
{
public:
    void DidUpdateToLocation(ioskit::LocationManager& manager, const ioskit::Location& location,
                             const ioskit::Location* previous) override;
    void DidUpdateHeading(ioskit::LocationManager& manager, const ioskit::Heading& heading) override;
    bool ShouldDisplayHeadingCalibration(ioskit::LocationManager&) override { return false; }
    void DidFailWithError(ioskit::LocationManager& manager, const ioskit::Error& error) override;
};
