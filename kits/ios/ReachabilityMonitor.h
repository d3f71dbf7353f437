// ReachabilityMonitor: tells whether a host can be reached: it tries a TCP connection to the host's port (sending no
// bytes) at start and then every interval on the run loop's clock, and on each change sets its flag, calls its
// callback and posts ReachabilityChangedNotification on the main thread. The tries run on a queue of the monitor
// that holds the virtual clock, so on virtual time every answer comes at the clock reading of its try.
#pragma once

#include "kits/ios/RunLoop.h"

#include <atomic>
#include <functional>
#include <memory>
#include <string>

namespace ioskit
{
inline constexpr char kReachabilityChangedNotification[] = "ReachabilityChangedNotification";

class ReachabilityMonitor
{
public:
    // Called on the main thread with the new state.
    using Callback = std::function<void(bool reachable)>;

    // The address's host and port (its scheme's port when it names none). A host under the reserved ".invalid"
    // name never resolves, so it is unreachable without a lookup.
    ReachabilityMonitor(const std::string& address, double intervalSeconds, double connectTimeoutSeconds = 2.0);
    ~ReachabilityMonitor();
    ReachabilityMonitor(const ReachabilityMonitor&) = delete;
    ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

    void SetCallback(Callback callback);
    // Main thread.
    void Start();
    void Stop();
    // False until a try has reached the host.
    bool IsReachable() const;

    struct State;

private:
    std::shared_ptr<State> m_State;
};
}
