// Location: the location manager over the host's injectable location source (positions, headings, failures).
//
// LocationSensors stands in for the hardware. What is pushed there reaches, on the main run loop, the
// delegate of every manager whose updates of that kind are running. A position closer than a manager's
// distance filter to the last one it reported is not reported to it. Starting location updates while
// location services are off reports the error "kCLErrorDomain" 1 (denied) instead.
#pragma once

#include "kits/ios/PlatformRecords.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace ioskit
{
class LocationManager;

struct Location
{
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double altitude = 0.0;   // metres
    double horizontalAccuracy = 0.0;  // metres
    double verticalAccuracy = 0.0;    // metres
    double timestamp = 0.0;  // seconds since 1970
};

struct Heading
{
    double magneticHeading = 0.0;  // degrees
    double trueHeading = 0.0;      // degrees
    double x = 0.0, y = 0.0, z = 0.0;  // raw field, microtesla
    double timestamp = 0.0;        // seconds since 1970
};

constexpr double kLocationAccuracyKilometer = 1000.0;
constexpr double kLocationAccuracyBest = -1.0;
constexpr double kDistanceFilterNone = -1.0;
constexpr int64_t kLocationErrorDenied = 1;

// Great-circle distance between two positions, in metres.
double DistanceBetween(const Location& a, const Location& b);

class LocationManagerDelegate
{
public:
    virtual ~LocationManagerDelegate() = default;
    // previous: the last location reported to this manager, or null.
    virtual void DidUpdateToLocation(LocationManager&, const Location& /*location*/, const Location* /*previous*/) {}
    virtual void DidUpdateHeading(LocationManager&, const Heading&) {}
    virtual bool ShouldDisplayHeadingCalibration(LocationManager&) { return false; }
    virtual void DidFailWithError(LocationManager&, const Error&) {}
};

class LocationManager
{
public:
    LocationManager();
    ~LocationManager();
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    static bool LocationServicesEnabled();
    static bool HeadingAvailable();

    void SetDelegate(LocationManagerDelegate* delegate) { m_Delegate = delegate; }  // borrowed
    double DesiredAccuracy() const { return m_DesiredAccuracy; }
    void SetDesiredAccuracy(double metres) { m_DesiredAccuracy = metres; }
    double DistanceFilter() const { return m_DistanceFilter; }
    void SetDistanceFilter(double metres) { m_DistanceFilter = metres; }

    void StartUpdatingLocation();
    void StopUpdatingLocation() { m_UpdatingLocation = false; }
    bool IsUpdatingLocation() const { return m_UpdatingLocation; }
    void StartUpdatingHeading();
    void StopUpdatingHeading() { m_UpdatingHeading = false; }
    bool IsUpdatingHeading() const { return m_UpdatingHeading; }
    // The last location reported to this manager.
    const std::optional<Location>& GetLocation() const { return m_Last; }

private:
    friend class LocationSensors;
    void DeliverLocation(const Location& location);
    void DeliverHeading(const Heading& heading);
    void DeliverFailure(const Error& error);

    uint64_t m_Id = 0;
    LocationManagerDelegate* m_Delegate = nullptr;
    double m_DesiredAccuracy = kLocationAccuracyBest;
    double m_DistanceFilter = kDistanceFilterNone;
    bool m_UpdatingLocation = false;
    bool m_UpdatingHeading = false;
    std::optional<Location> m_Last;
};

class LocationSensors
{
public:
    static LocationSensors& Host();

    bool ServicesEnabled() const { return m_ServicesEnabled; }
    void SetServicesEnabled(bool enabled) { m_ServicesEnabled = enabled; }
    bool HeadingAvailable() const { return m_HeadingAvailable; }
    void SetHeadingAvailable(bool available) { m_HeadingAvailable = available; }

    // Main thread; delivered on the main run loop.
    void PushLocation(const Location& location);
    void PushHeading(const Heading& heading);
    void PushFailure(const Error& error);

private:
    friend class LocationManager;
    // Looked up by id at delivery, so a manager gone in between gets nothing.
    LocationManager* Find(uint64_t id) const;
    // One main-queue call per manager registered now.
    void DeliverToEach(const std::function<void(LocationManager&)>& delivery);

    bool m_ServicesEnabled = true;
    bool m_HeadingAvailable = true;
    uint64_t m_NextId = 1;
    std::vector<LocationManager*> m_Managers;
};
}
