// Motion: the motion manager (accelerometer, gyroscope, device motion) over the host's injectable motion sensors.
#include "kits/ios/Motion.h"

#include "kits/ios/OperationQueue.h"
#include "kits/ios/RunLoop.h"

#include <algorithm>

namespace ioskit
{
// Keeps each motion manager registered with a process-wide sensor source for its whole life and
// hands it the samples pushed there. Accelerometer samples are queued as calls to a handler, while
// gyroscope and device motion samples overwrite a stored value that callers poll. Both classes
// have a mutex, and a push takes the source's first and then each manager's. Code that holds a
// manager's mutex must therefore not call into the source.
MotionManager::MotionManager()
{
    MotionSensors::Host().Register(this);
}

MotionManager::~MotionManager()
{
    // Unregistering waits for a push in progress, since pushes hold the source's mutex throughout.
    // After it, no push can reach this object.
    MotionSensors::Host().Unregister(this);
    StopAccelerometerUpdates();
}

bool MotionManager::IsAccelerometerAvailable() const
{
    return MotionSensors::Host().Availability().accelerometer;
}

bool MotionManager::IsGyroAvailable() const
{
    return MotionSensors::Host().Availability().gyroscope;
}

bool MotionManager::IsDeviceMotionAvailable() const
{
    return MotionSensors::Host().Availability().deviceMotion;
}

double MotionManager::AccelerometerUpdateInterval() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_AccelerometerInterval;
}

void MotionManager::SetAccelerometerUpdateInterval(double seconds)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    // Negative values become 0. With 0.0 as the first argument, std::max also turns NaN into 0.
    m_AccelerometerInterval = std::max(0.0, seconds);
}

void MotionManager::StartAccelerometerUpdates(OperationQueue* queue, AccelerometerHandler handler)
{
    // Availability is asked before m_Mutex is taken. Asking under it would reverse the lock order
    // of a push and could deadlock.
    if (!IsAccelerometerAvailable() || handler == nullptr)
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    // A restart without a stop replaces the handler. Clearing the old flag drops samples still
    // queued for the previous one, and the new updates get a flag of their own.
    if (m_AccelerometerLive != nullptr)
        m_AccelerometerLive->store(false);
    m_AccelerometerLive = std::make_shared<std::atomic<bool>>(true);
    m_Queue = queue;
    m_Handler = std::move(handler);
    // A negative value means nothing was delivered yet, so the first sample with a restarted
    // handler passes whatever its timestamp.
    m_LastDeliveredSeconds = -1.0;
    m_AccelerometerActive = true;
}

void MotionManager::StopAccelerometerUpdates()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (m_AccelerometerLive != nullptr)
        m_AccelerometerLive->store(false);
    m_AccelerometerLive = nullptr;
    m_AccelerometerActive = false;
    m_Handler = nullptr;
    m_Queue = nullptr;
}

bool MotionManager::IsAccelerometerActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_AccelerometerActive;
}

void MotionManager::StartGyroUpdates()
{
    if (!IsGyroAvailable())
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GyroActive = true;
}

void MotionManager::StopGyroUpdates()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GyroActive = false;
    // Dropping the sample keeps a stopped manager from returning old data, and a later start
    // begins with none.
    m_Gyro.reset();
}

bool MotionManager::IsGyroActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_GyroActive;
}

void MotionManager::StartDeviceMotionUpdates()
{
    if (!IsDeviceMotionAvailable())
        return;
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DeviceMotionActive = true;
}

void MotionManager::StopDeviceMotionUpdates()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_DeviceMotionActive = false;
    m_DeviceMotion.reset();
}

bool MotionManager::IsDeviceMotionActive() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_DeviceMotionActive;
}

std::optional<GyroData> MotionManager::LatestGyroData() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Gyro;
}

std::optional<DeviceMotion> MotionManager::LatestDeviceMotion() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_DeviceMotion;
}

MotionSensors& MotionSensors::Host()
{
    // Never destroyed: motion managers of static lifetime unregister while the process exits.
    static MotionSensors* sensors = new MotionSensors();
    return *sensors;
}

MotionAvailability MotionSensors::Availability() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Availability;
}

void MotionSensors::SetAvailability(const MotionAvailability& availability)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Availability = availability;
}

void MotionSensors::PushAccelerometer(const AccelerometerData& sample)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Availability.accelerometer)
        return;
    for (MotionManager* manager : m_Managers)
    {
        // Held while the interval, flag, handler and queue are read, so a concurrent start or stop
        // can't mix old and new settings in one delivery.
        std::lock_guard<std::mutex> managerLock(manager->m_Mutex);
        if (!manager->m_AccelerometerActive)
            continue;
        // The hardware samples at the asked interval: a sample closer to the last one than that is not taken.
        if (manager->m_LastDeliveredSeconds >= 0.0 &&
            sample.timestamp - manager->m_LastDeliveredSeconds < manager->m_AccelerometerInterval - 1e-9)
            continue;
        // Only accepted samples move the reference. At an interval of 0.01, samples at 0, 0.004,
        // 0.008 and 0.012 deliver the first and last; moving it on each sample would deliver just
        // the first. The 1e-9 slack above keeps evenly spaced samples whose difference rounds to
        // slightly under the interval, such as 0.03 - 0.02.
        manager->m_LastDeliveredSeconds = sample.timestamp;
        // The call owns copies of the flag, handler and sample and never touches the manager,
        // which may be gone by the time it runs.
        auto delivery = [live = manager->m_AccelerometerLive, handler = manager->m_Handler, sample] {
            if (live->load())
                handler(sample);
        };
        if (manager->m_Queue != nullptr)
            manager->m_Queue->AddOperation(std::move(delivery));
        else
            RunLoop::Main().DispatchAsync(std::move(delivery));
    }
}

void MotionSensors::PushGyro(const GyroData& sample)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Availability.gyroscope)
        return;
    for (MotionManager* manager : m_Managers)
    {
        std::lock_guard<std::mutex> managerLock(manager->m_Mutex);
        if (manager->m_GyroActive)
            manager->m_Gyro = sample;
    }
}

void MotionSensors::PushDeviceMotion(const DeviceMotion& sample)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    if (!m_Availability.deviceMotion)
        return;
    for (MotionManager* manager : m_Managers)
    {
        std::lock_guard<std::mutex> managerLock(manager->m_Mutex);
        if (manager->m_DeviceMotionActive)
            manager->m_DeviceMotion = sample;
    }
}

void MotionSensors::Register(MotionManager* manager)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Managers.push_back(manager);
}

void MotionSensors::Unregister(MotionManager* manager)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::erase(m_Managers, manager);
}
}
