// HostDate: the device's date on real time (the system clock) and on virtual time (a start date moved by the clock).
#include "kits/ios/HostDate.h"

#include "kits/ios/Clock.h"

#include <mutex>
#include <time.h>

namespace ioskit
{
namespace
{
std::mutex s_HostDateMutex;
bool s_HostDateAnchored = false;
double s_HostDateAnchorDate = 0.0;         // seconds since the reference date at the anchor
double s_HostDateAnchorHostSeconds = 0.0;  // the host clock at the anchor
}

double SystemDateNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<double>(now.tv_sec) - kUnixSecondsAtReferenceDate + static_cast<double>(now.tv_nsec) * 1e-9;
}

double HostDateNow()
{
    if (!IsVirtualTime())
        return SystemDateNow();
    std::lock_guard<std::mutex> lock(s_HostDateMutex);
    if (!s_HostDateAnchored)
    {
        s_HostDateAnchored = true;
        s_HostDateAnchorDate = SystemDateNow();
        s_HostDateAnchorHostSeconds = HostSeconds();
    }
    return s_HostDateAnchorDate + (HostSeconds() - s_HostDateAnchorHostSeconds);
}

void SetVirtualStartDate(double secondsSinceReferenceDate)
{
    std::lock_guard<std::mutex> lock(s_HostDateMutex);
    s_HostDateAnchored = true;
    s_HostDateAnchorDate = secondsSinceReferenceDate;
    s_HostDateAnchorHostSeconds = HostSeconds();
}

void ResetVirtualStartDate()
{
    std::lock_guard<std::mutex> lock(s_HostDateMutex);
    s_HostDateAnchored = false;
}
}
