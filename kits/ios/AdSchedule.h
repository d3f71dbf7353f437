// AdSchedule: the small text file of an ads folder that says how its ad server answers, and which creatives
// each kind of ad shows.
//
// One setting per line; blank lines and lines starting with '#' are skipped:
//     latency SECONDS                 every load and failure answers this long after the request (0.05 to 60)
//     fill yes|no                     no: every request fails with "no fill"
//     refresh SECONDS                 a banner loads its next creative this long after a load or failure (1 to 3600)
//     leaves-application yes|no       a tap on an ad begins an action that leaves the application
//     lifetime SECONDS                a loaded interstitial not shown unloads after this long (0: never; up to 86400)
//     banner FILE                     a creative of the banner (in order, cycling; up to 64 of each kind)
//     medium-rectangle FILE           a creative of the medium rectangle
//     interstitial FILE               a creative of the interstitial
// FILE is a plain file name inside the folder (no '/', not starting with '.').
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ioskit
{
enum class AdKind : int32_t
{
    Banner = 0,
    MediumRectangle = 1,
    Interstitial = 2,
};
constexpr int32_t kAdKindCount = 3;

struct AdSchedule
{
    double latencySeconds = 0.5;
    bool fill = true;
    double refreshSeconds = 30.0;
    bool actionLeavesApplication = false;
    double lifetimeSeconds = 0.0;
    std::vector<std::string> creatives[kAdKindCount];  // by AdKind
};

constexpr size_t kAdScheduleMaxBytes = 64u << 10;
constexpr size_t kAdScheduleMaxCreatives = 64;
constexpr double kAdMinLatencySeconds = 0.05;
constexpr double kAdMaxLatencySeconds = 60.0;
constexpr double kAdMinRefreshSeconds = 1.0;
constexpr double kAdMaxRefreshSeconds = 3600.0;
constexpr double kAdMaxLifetimeSeconds = 86400.0;

// False at the first line that is no setting above or has a value out of its range, with outError naming the line;
// out then holds the lines before it.
bool ParseAdSchedule(std::string_view text, AdSchedule& out, std::string& outError);
}
