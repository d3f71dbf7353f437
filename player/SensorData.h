// SensorData: where motion, location and game-pad input enter the engine. Acceleration samples queue up
// per input frame (from the sensors' own thread); the other motion and location values are latest-value
// stores; pad input goes on to the input manager.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct AccelerationEvent
{
    float x = 0.0f, y = 0.0f, z = 0.0f;  // g
    float deltaTime = 0.0f;              // seconds since the previous sample; 0 for the first
};

struct SensorVector3
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

struct SensorQuaternion
{
    float x = 0.0f, y = 0.0f, z = 0.0f, w = 1.0f;
};

struct MotionData
{
    SensorVector3 gyroRotationRate;      // radians per second
    SensorVector3 gravity;               // g
    SensorVector3 unbiasedRotationRate;  // radians per second
    SensorVector3 userAcceleration;      // g
    SensorQuaternion attitude;
};

struct LocationData
{
    double timestamp = 0.0;  // seconds since 1970
    float latitude = 0.0f, longitude = 0.0f;  // degrees
    float altitude = 0.0f;                    // metres
    float horizontalAccuracy = 0.0f, verticalAccuracy = 0.0f;  // metres
};

struct HeadingData
{
    float magneticHeading = 0.0f, trueHeading = 0.0f;  // degrees
    float rawX = 0.0f, rawY = 0.0f, rawZ = 0.0f;        // microtesla
    double timestamp = 0.0;                            // seconds since 1970
};

enum LocationServiceStatus : int32_t
{
    kLocationServiceStopped = 0,
    kLocationServiceRunning = 2,
    kLocationServiceFailed = 3,
};

// Samples beyond this many per input frame are dropped.
extern int32_t g_AccelerationQueueLimit;

// Any thread. Only the samples of the current input frame are kept.
void PushAccelerationEvent(float x, float y, float z, double timestamp);
void ClearAccelerationEvents();
// Copies of the queue and of the last sample, taken under the lock.
std::vector<AccelerationEvent> GetAccelerationEvents();
SensorVector3 GetLastAcceleration();

void StoreGyroRotationRate(float x, float y, float z);
void StoreGravity(float x, float y, float z);
void StoreUnbiasedRotationRate(float x, float y, float z);
void StoreUserAcceleration(float x, float y, float z);
void StoreAttitude(float x, float y, float z, float w);
MotionData GetMotionData();

void StoreLocationData(double timestamp, float latitude, float longitude, float altitude, float horizontalAccuracy,
                       float verticalAccuracy);
void StoreHeadingData(float magneticHeading, float trueHeading, float rawX, float rawY, float rawZ, double timestamp);
void SetLocationStatus(int32_t status);
void SetHeadingStatus(int32_t status);
LocationData GetLocationData();
HeadingData GetHeadingData();
int32_t GetLocationStatus();
int32_t GetHeadingStatus();

// Back to the values at load (tests and clean-up).
void ResetSensorData();

// What the game pads need of the input manager, which provides it.
class IPadInput
{
public:
    virtual ~IPadInput() = default;
    // 0 when the name is not a key name.
    virtual int32_t KeyNameToCode(const std::string& name) = 0;
    virtual void SetJoystickPosition(int32_t row, int32_t axis, float value) = 0;
    virtual void SetKeyState(int32_t code, bool down) = 0;
};

// Borrowed; null (the default) drops pad input and answers 0 for every key name.
void SetPadInputTarget(IPadInput* target);
void SetPadAxis(int32_t joystick, int32_t axis, float value);
void SetPadButton(int32_t keyCode, bool pressed);
int32_t KeyCodeForName(const std::string& name);
