// PelkWebViewManager: owns the one portal web view of the process and its delegate, decides whether the view is
// persistent, and runs the refresh timer that keeps the hidden panel fresh: it pre-loads the panel, retries one
// that has not loaded, and reloads it when it is old or the server knows a newer one. Class state only.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace pelk
{
class PelkWebView;
class PelkWebViewDelegate;

class PelkWebViewManager
{
public:
    static constexpr double kFirstRefreshSeconds = 5.0;
    static constexpr double kDelayedFirstRefreshSeconds = 30.0;
    static constexpr double kRefreshPeriodSeconds = 300.0;
    static constexpr double kRefreshLeewaySeconds = 1.0;
    static constexpr int32_t kMaxReloadAttempts = 5;

    // Once per process.
    static void startup(bool persistent);
    static void shutdown();
    static void delay();
    static std::shared_ptr<PelkWebViewDelegate> delegate(bool warm);
    static void createWebView(bool warm);
    static void destroyWebView();
    static void refreshCache();
    static void broadcastCharacterToken();
    static void broadcastAppState(const std::string& state, bool userChanged);
    static void setReloadDelayMinutes(int32_t minutes);
    static void setLatestPanelFingerprint(const std::optional<std::string>& fingerprint);
    static void setFingerprints(const std::optional<std::string>& current, const std::optional<std::string>& latest);
    static bool panelNeedsReload();
    static void pauseScheduledTasks();
    static void resumeScheduledTasks();

    // The timer's tick, on the main queue.
    static void timerTick();

    static std::shared_ptr<PelkWebView> sharedWebView();
    static bool started();
    static bool persistenceDisabled();
    static int32_t reloadAttempts();
    static double reloadDelaySeconds();
    static bool timerPaused();

    // Between tests: shuts down and forgets every state, so the next start-up starts afresh.
    static void resetForTesting();
};
}
