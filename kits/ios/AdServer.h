// AdServer: the process-wide source of ads: creatives and answers from an ads folder (a schedule file and PNG
// creatives), delivered on the main run loop after the schedule's latency.
#pragma once

#include "kits/ios/AdSchedule.h"
#include "kits/ios/PlatformRecords.h"
#include "kits/ios/RunLoop.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace ioskit
{
class CVPixelBuffer;

extern const char* const kADErrorDomain;  // "ADErrorDomain"
enum ADError : int64_t
{
    kADErrorUnknown = 0,
    kADErrorServerFailure = 1,
    kADErrorInventoryUnavailable = 3,
};

// The schedule file of an ads folder.
extern const char* const kAdScheduleFileName;  // "schedule.txt"
// Creatives are PNG files of at most this many bytes.
constexpr size_t kAdCreativeMaxFileBytes = 16u << 20;

// What one request got: a creative, or the error that took its place.
struct AdAnswer
{
    std::shared_ptr<CVPixelBuffer> creative;  // BGRA, top row first; null on an error
    std::string creativeName;
    std::optional<Error> error;
};

class AdServer
{
public:
    using Answer = std::function<void(const AdAnswer&)>;

    static AdServer& Shared();

    // Reads the folder's schedule. A missing folder or schedule leaves the defaults with no creative, so every
    // request fails with no fill. False, with the reason, only for a schedule that cannot be used; the defaults
    // are kept then too.
    bool Configure(const std::string& folder, std::string& outError);
    // Back to no folder at all (no fill), the creative counters at their start.
    void Reset();
    const AdSchedule& Schedule() const { return m_Schedule; }
    const std::string& Folder() const { return m_Folder; }

    // Main thread. The answer runs on the main run loop after the schedule's latency, never inside this call;
    // each request of a kind takes the kind's next creative, cycling. Cancel drops an answer not yet given.
    TimerHandle Request(AdKind kind, Answer answer);
    void Cancel(TimerHandle request);

    // The answer for one creative file now (for the request's timer, and for tests).
    AdAnswer LoadCreative(const std::string& name) const;

private:
    AdAnswer NextAnswer(AdKind kind);

    std::string m_Folder;
    AdSchedule m_Schedule;
    size_t m_NextCreative[kAdKindCount] = {};
};

// An error of the ad domain with a description.
Error MakeAdError(int64_t code, std::string description);
}
