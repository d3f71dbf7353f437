// Location: the location manager over the host's injectable location source (positions, headings, failures).
#include "kits/ios/Location.h"

#include "kits/ios/RunLoop.h"

#include <algorithm>
#include <cmath>

namespace ioskit
{
// Registers location managers with one process-wide sensor source and carries pushed samples to
// their delegates. A push queues one main run loop call per manager registered at that moment.
// Each call carries the manager's id, so the manager is looked up again when the call runs.
// Whether updates are running, and whether the distance filter lets a position through, is decided
// then, not at the push. The great-circle distance here serves that filter.
double DistanceBetween(const Location& a, const Location& b)
{
    constexpr double kEarthRadiusMetres = 6371000.0;
    constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
    const double lat1 = a.latitude * kRadiansPerDegree;
    const double lat2 = b.latitude * kRadiansPerDegree;
    const double dLat = lat2 - lat1;
    const double dLon = (b.longitude - a.longitude) * kRadiansPerDegree;
    // Haversine form. The squared sine of half the longitude difference also handles the 180
    // degree meridian: from 179 to -179 on the equator the difference is -358 degrees, yet the
    // result is the 2 degree arc, about 222,390 m.
    const double h = std::sin(dLat / 2) * std::sin(dLat / 2) + std::cos(lat1) * std::cos(lat2) * std::sin(dLon / 2) * std::sin(dLon / 2);
    // Rounding can lift the root just above 1 for opposite points, and asin would then return NaN.
    return 2.0 * kEarthRadiusMetres * std::asin(std::min(1.0, std::sqrt(h)));
}

LocationManager::LocationManager()
{
    LocationSensors& sensors = LocationSensors::Host();
    // Ids only count up, so a late delivery can't reach a new manager that happens to occupy a
    // destroyed one's address.
    m_Id = sensors.m_NextId++;
    sensors.m_Managers.push_back(this);
}

LocationManager::~LocationManager()
{
    std::erase(LocationSensors::Host().m_Managers, this);
}

bool LocationManager::LocationServicesEnabled()
{
    return LocationSensors::Host().ServicesEnabled();
}

bool LocationManager::HeadingAvailable()
{
    return LocationSensors::Host().HeadingAvailable();
}

void LocationManager::StartUpdatingLocation()
{
    if (LocationServicesEnabled())
    {
        m_UpdatingLocation = true;
        return;
    }
    // The id is captured instead of this because the manager may be destroyed before the queued
    // call runs.
    const uint64_t id = m_Id;
    RunLoop::Main().DispatchAsync([id] {
        if (LocationManager* manager = LocationSensors::Host().Find(id))
            manager->DeliverFailure(Error{"kCLErrorDomain", kLocationErrorDenied, std::nullopt});
    });
}

void LocationManager::StartUpdatingHeading()
{
    if (HeadingAvailable())
        m_UpdatingHeading = true;
}

void LocationManager::DeliverLocation(const Location& location)
{
    if (!m_UpdatingLocation)
        return;
    // The reference is the last reported position, not the last received. With a filter of 10 and
    // positions at 0, 6 and 12 m along a line, 6 is dropped and 12 is reported. A filter of zero
    // or less lets everything through.
    if (m_Last.has_value() && m_DistanceFilter > 0.0 && DistanceBetween(*m_Last, location) < m_DistanceFilter)
        return;
    // Copied before m_Last is overwritten. The delegate's previous pointer refers to this local,
    // so it is valid only during the call.
    const std::optional<Location> previous = m_Last;
    m_Last = location;
    if (m_Delegate != nullptr)
        m_Delegate->DidUpdateToLocation(*this, location, previous.has_value() ? &*previous : nullptr);
}

void LocationManager::DeliverHeading(const Heading& heading)
{
    if (m_UpdatingHeading && m_Delegate != nullptr)
        m_Delegate->DidUpdateHeading(*this, heading);
}

void LocationManager::DeliverFailure(const Error& error)
{
    if (m_Delegate != nullptr)
        m_Delegate->DidFailWithError(*this, error);
}

LocationSensors& LocationSensors::Host()
{
    static LocationSensors sensors;
    return sensors;
}

LocationManager* LocationSensors::Find(uint64_t id) const
{
    for (LocationManager* manager : m_Managers)
    {
        if (manager->m_Id == id)
            return manager;
    }
    return nullptr;
}

void LocationSensors::PushLocation(const Location& location)
{
    if (m_ServicesEnabled)
        DeliverToEach([location](LocationManager& manager) { manager.DeliverLocation(location); });
}

void LocationSensors::PushHeading(const Heading& heading)
{
    if (m_HeadingAvailable)
        DeliverToEach([heading](LocationManager& manager) { manager.DeliverHeading(heading); });
}

void LocationSensors::PushFailure(const Error& error)
{
    DeliverToEach([error](LocationManager& manager) {
        if (manager.IsUpdatingLocation() || manager.IsUpdatingHeading())
            manager.DeliverFailure(error);
    });
}

void LocationSensors::DeliverToEach(const std::function<void(LocationManager&)>& delivery)
{
    for (const LocationManager* manager : m_Managers)
    {
        const uint64_t id = manager->m_Id;
        RunLoop::Main().DispatchAsync([this, id, delivery] {
            if (LocationManager* found = Find(id))
                delivery(*found);
        });
    }
}
}
