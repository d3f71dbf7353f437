// AdScheduleFuzz: feeds arbitrary bytes to the ads folder's schedule parser; whatever it accepts keeps the bounds
// the ad server relies on (no answer sooner than the latency floor, no name that leaves the folder).
#include "kits/ios/AdSchedule.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ioskit::AdSchedule schedule;
    std::string error;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (!ioskit::ParseAdSchedule(text, schedule, error))
    {
        // A refusal names its line, or the size bound.
        if (error.rfind("line ", 0) != 0 && error.rfind("the schedule is longer", 0) != 0)
            std::abort();
        return 0;
    }
    if (!(schedule.latencySeconds >= ioskit::kAdMinLatencySeconds && schedule.latencySeconds <= ioskit::kAdMaxLatencySeconds) ||
        !(schedule.refreshSeconds >= ioskit::kAdMinRefreshSeconds && schedule.refreshSeconds <= ioskit::kAdMaxRefreshSeconds) ||
        !(schedule.lifetimeSeconds >= 0.0 && schedule.lifetimeSeconds <= ioskit::kAdMaxLifetimeSeconds))
        std::abort();
    for (const auto& creatives : schedule.creatives)
    {
        if (creatives.size() > ioskit::kAdScheduleMaxCreatives)
            std::abort();
        for (const std::string& name : creatives)
            if (name.empty() || name.front() == '.' || name.find('/') != std::string::npos)
                std::abort();
    }
    return 0;
}
