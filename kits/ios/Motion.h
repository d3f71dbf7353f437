// Motion: the motion manager (accelerometer, gyroscope, device motion) over the host's injectable motion sensors.
//
// The host has no motion hardware: MotionSensors stands in for it. Samples pushed there reach every manager
// whose updates of that kind are running: accelerometer samples go to the handler on the manager's queue
// (the main run loop without one), no more often than the manager's update interval; gyroscope and device
// motion samples become the manager's latest data, read when the caller wants.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace ioskit
{
class OperationQueue;

struct Acceleration
{
    double x = 0.0, y = 0.0, z = 0.0;  // g
};

struct RotationRate
{
    double x = 0.0, y = 0.0, z = 0.0;  // radians per second
};

struct Quaternion
{
    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

struct AccelerometerData
{
    Acceleration acceleration;
    double timestamp = 0.0;  // seconds on the host clock
};

struct GyroData
{
    RotationRate rotationRate;
    double timestamp = 0.0;
};

struct DeviceMotion
{
    RotationRate rotationRate;  // unbiased
    Acceleration gravity;
    Acceleration userAcceleration;
    Quaternion attitude;
    double timestamp = 0.0;
};

struct MotionAvailability
{
    bool accelerometer = true;
    bool gyroscope = true;
    bool deviceMotion = true;
};

class MotionManager
{
public:
    using AccelerometerHandler = std::function<void(const AccelerometerData&)>;

    MotionManager();
    ~MotionManager();  // stops every update
    MotionManager(const MotionManager&) = delete;
    MotionManager& operator=(const MotionManager&) = delete;

    bool IsAccelerometerAvailable() const;
    bool IsGyroAvailable() const;
    bool IsDeviceMotionAvailable() const;

    double AccelerometerUpdateInterval() const;
    void SetAccelerometerUpdateInterval(double seconds);
    double GyroUpdateInterval() const { return m_GyroInterval; }
    void SetGyroUpdateInterval(double seconds) { m_GyroInterval = seconds; }
    double DeviceMotionUpdateInterval() const { return m_DeviceMotionInterval; }
    void SetDeviceMotionUpdateInterval(double seconds) { m_DeviceMotionInterval = seconds; }

    // queue may be null (the main run loop); it must outlive the updates. Nothing starts when unavailable.
    void StartAccelerometerUpdates(OperationQueue* queue, AccelerometerHandler handler);
    void StopAccelerometerUpdates();
    bool IsAccelerometerActive() const;
    void StartGyroUpdates();
    void StopGyroUpdates();
    bool IsGyroActive() const;
    void StartDeviceMotionUpdates();
    void StopDeviceMotionUpdates();
    bool IsDeviceMotionActive() const;

    // The latest samples since the updates started; none before the first.
    std::optional<GyroData> LatestGyroData() const;
    std::optional<DeviceMotion> LatestDeviceMotion() const;

private:
    friend class MotionSensors;

    mutable std::mutex m_Mutex;
    double m_AccelerometerInterval = 0.01;
    double m_GyroInterval = 0.01;
    double m_DeviceMotionInterval = 0.01;
    bool m_AccelerometerActive = false;
    bool m_GyroActive = false;
    bool m_DeviceMotionActive = false;
    OperationQueue* m_Queue = nullptr;  // borrowed
    AccelerometerHandler m_Handler;
    // Shared with queued deliveries: cleared on stop, so a sample queued before the stop is dropped.
    std::shared_ptr<std::atomic<bool>> m_AccelerometerLive;
    double m_LastDeliveredSeconds = -1.0;
    std::optional<GyroData> m_Gyro;
    std::optional<DeviceMotion> m_DeviceMotion;
};

class MotionSensors
{
public:
    static MotionSensors& Host();

    MotionAvailability Availability() const;
    void SetAvailability(const MotionAvailability& availability);
    // Any thread.
    void PushAccelerometer(const AccelerometerData& sample);
    void PushGyro(const GyroData& sample);
    void PushDeviceMotion(const DeviceMotion& sample);

private:
    friend class MotionManager;
    void Register(MotionManager* manager);
    void Unregister(MotionManager* manager);

    mutable std::mutex m_Mutex;
    MotionAvailability m_Availability;
    std::vector<MotionManager*> m_Managers;
};
}
