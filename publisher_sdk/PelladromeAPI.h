// PelladromeAPI: the SDK's entry object: one initialisation from the settings dictionary, its typed settings, the
// start-up continuation on the work queue, and the event channel that holds named events until the SDK is ready
// and a listener exists, then delivers them in order on the main thread.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace ioskit
{
class Value;
}

namespace pelk
{
class PelkMobile;
class PelkServices;

// The listener's operation; an empty one is a listener that does not answer it, which counts as none.
using ApiEventOperation = std::function<void(const std::string& event)>;

class PelladromeAPI
{
public:
    // Once per process, on the main thread; later calls change nothing.
    static void initialize(int64_t gameId, const std::string& apiKey, const PelkUtils::Json& settings);
    static void initialize(int64_t gameId, const std::string& apiKey);
    // None until initialisation and for ever when the settings turn the SDK off. It lives for the whole process.
    static PelladromeAPI* instance();
    static bool ready();
    static int64_t gameId();
    static std::string apiKey();
    static std::string pelkDomain();
    static std::string pelkURL();
    static bool debug();
    static bool webViewDebug();
    static bool manageSharedCache();
    static std::optional<std::string> panelOrientationOverride();
    static const PelkUtils::Json& settings();
    // Off when the settings turn it off, else as the remote configuration says (on by default).
    static bool isPersistentWebViewEnabled();
    // Starts the portal's web-view manager once the settings exist (once per process).
    static void initializeWebViewManager();
    // The start-up starts the web-view manager this long after it ran.
    static constexpr double kWebViewManagerStartDelaySeconds = 15.0;

    static void configurationCheck();
    // Raises the shared URL cache's memory capacity from the platform's default, when the SDK manages the cache.
    static void configureSharedCache();
    static constexpr size_t kSharedCacheMemoryCapacity = 1048576;
    // Hands the value to the crash reporter under the key, when the crash-report option is on.
    static void setCrashReportUserObject(const std::string& value, const std::string& key);

    // The application controller's launch options and remote notifications; null is none. A payload is handed to
    // the marketing messages, which join here with their issue; one that arrives while the application is active is
    // not.
    static void didFinishLaunchingWithOptions(const ioskit::Value* options);
    static void didReceiveRemoteNotification(const ioskit::Value* payload);

    // Lifecycle observers; the notifications arrive on the main thread.
    static void applicationWillEnterForegroundNotification();
    static void applicationDidBecomeActiveNotification();
    static void applicationDidEnterBackgroundNotification();
    static void applicationWillResignActiveNotification();
    static void applicationDidReceiveMemoryWarning();
    // Once ready, a network that became reachable checks the session again.
    static void reachabilityChangedNotification();

    // The user services; they read the active user at each call.
    PelkServices& services();
    // The window control: the portal and its floating button.
    PelkMobile& mobile();

    // Any thread; returns at once.
    void broadcastApiEvent(const std::string& event);
    // Any thread; returns at once. Replaces an earlier listener; held events are sent to a new one in order.
    void setApiEventListener(ApiEventOperation operation);
    // Takes the held events, waiting for the event queue; never from a task of the event queue.
    std::vector<std::string> pollEvents();

    // The process's end as tests need it between cases: waits for the event queue and the work queue, removes the
    // observers and forgets the instance and every setting, so the next initialisation starts afresh. The instance
    // itself is not destroyed: the statistics manager's timer, once per process, keeps running.
    static void resetForTesting();

    // The instance lives for the whole process: at its end (the player's exit) it shuts the statistics manager down
    // first, so no sync is started while the process goes.
    ~PelladromeAPI();

private:
    PelladromeAPI() = default;
};

// The crash reporter's class, looked up by name in the host's class table; a registered entry's make answers this.
struct CrashReporterClass
{
    std::function<void(const std::string& value, const std::string& key)> setUserValueForKey;
};

namespace PelkCrashReportHelper
{
void setUserKeyObject(const std::string& value, const std::string& key);
}
}
