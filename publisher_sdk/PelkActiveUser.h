// PelkActiveUser: the SDK's one active user, the publisher account logged in on this device or the guest: its id
// and user data (kept in the shared data store so the publisher's other apps see the same login), the game auth
// token, the character token, the notification counters, the expired-session mark, and the session check with the
// server after start-up, on foreground and after a login.
#pragma once

#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkUser.h"

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace ioskit
{
struct URLRequest;
}

namespace pelk
{
// The request queue's side of a session check: it sends the request one at a time and calls exactly one handler,
// from its own thread; the success handler takes the HTTP status and the answer's JSON dictionary.
using SessionSuccess = std::function<void(long status, const PelkUtils::Json& answer)>;
using SessionFailure = std::function<void()>;
using SessionSubmit =
    std::function<void(const ioskit::URLRequest& request, SessionSuccess onSuccess, SessionFailure onFailure)>;

class PelkActiveUser
{
public:
    static constexpr double kSessionCheckIntervalSeconds = 60.0;
    static constexpr double kRetryDelaySeconds = 10.0;
    static constexpr int32_t kDefaultPanelReloadDelayMinutes = 120;

    static PelkActiveUser& sharedActive();
    // Where getUserAndGameInfo sends its checks; with none installed a check is not sent (and says so).
    static void setSessionSubmitter(SessionSubmit submit);
    // Start-up: the session checks travel on the SDK's request queue (unless a submitter was installed before, as a
    // test's stand-in queue is) and an ended session the queue's standard completion finds invalidates this user.
    static void joinHttpQueue();
    // The request queue's side of a check: submitUrlRequest with the standard completion, whose success handler
    // gets the status and the answer's dictionary.
    static void submitToHttpQueue(const ioskit::URLRequest& request, SessionSuccess onSuccess,
                                  SessionFailure onFailure);

    // Work queue. Whether the active user changed.
    bool loadActiveUser();
    // Work queue (posted there when called elsewhere, as are the other operations that change the user).
    void loginActiveUser(const PelkUtils::Json& message);
    void logoutActiveUser();
    void invalidateActiveUser();
    void clearActiveUser(bool expire);
    // Work queue. A dictionary without "id", or none, makes the guest active. Whether the active user changed.
    bool setActiveUser(const std::optional<PelkUtils::Json>& userData, const std::optional<std::string>& authToken);
    void updateUserData(const std::optional<PelkUtils::Json>& userData);
    // The guest's statistic records with a value submitted for the account, then removed from the guest; the store
    // saved. Work queue.
    void convertGuestStatisticsToUser(int64_t userId);
    // The shared store's user data, else the guest's; outReadFailed is set when the keychain failed the read.
    PelkUtils::Json sharedUserData(bool* outReadFailed = nullptr) const;
    // A record without a user id is never written: in the shared store it would log every app out.
    void setSharedUserData(const PelkUtils::Json& userData);
    static PelkUtils::Json guestUserData();

    // The session check, posted to the work queue; it sends through the installed submitter.
    void getUserAndGameInfo(bool force);
    // The same with the submitter given; on the work queue.
    void getUserAndGameInfo(bool force, const SessionSubmit& submit);
    void scheduleGetUserAndGameInfoRetry(bool force);
    // The session answer's JSON; on the work queue.
    void handleSessionResponse(long status, const PelkUtils::Json& answer);

    // Work queue: the stored user of the active id.
    std::optional<PelkUser> getUser();
    // Any thread.
    int64_t getId() const;
    bool isGuest() const;
    std::optional<std::string> getUsername() const;
    std::optional<std::string> getPurTier() const;
    std::optional<double> getJoinDate() const;
    std::optional<double> getPurLinkDate() const;
    std::optional<double> getUSDSpentOnQuorbs() const;
    bool hasPelkPlus() const;
    std::optional<std::string> getUserDataStringProperty(const std::string& key,
                                                         const std::optional<std::string>& defaultValue = {}) const;
    // Null when absent.
    PelkUtils::Json getUserDataProperty(const std::string& key) const;
    std::optional<std::string> getGameAuthToken() const;
    void setGameAuthToken(const std::optional<std::string>& token, int64_t userId);
    std::string getCharacterToken() const;
    void setCharacterToken(const std::optional<std::string>& token);
    void invalidateCharacterToken(const std::optional<std::string>& invalidToken);
    void updateNotificationCount(int32_t count, const std::string& type, const std::optional<std::string>& category);
    int32_t summaryNotificationCount() const;
    bool hasUnreadGuildMessages() const;

    int64_t getExpiredActiveUserId();
    bool isExpiredSession();
    void markExpiredSessionId();
    void clearExpiredSessionId();

    // Forgets the instance, as a new process starts; the submitter stays.
    static void resetForTesting();

private:
    PelkActiveUser();
    void readDefaults();
    void publishUserData(const std::optional<PelkUtils::Json>& userData);
    void sessionCheckFailed(bool force, bool registered);
    void storeRemoteConfig(const PelkUtils::Json& config);

    // Guards every field below against the readers of other threads; the writers are the work queue's tasks.
    mutable std::mutex mutex;
    int64_t activeUserId = 0;                      // 0: the guest
    std::optional<PelkUtils::Json> activeUserData; // an object
    int64_t expiredSessionId = -1;                 // -1: not read from the store yet; 0: none
    std::optional<std::string> gameAuthToken;
    bool registerGamePlay = true;
    std::optional<double> lastRequestSeconds;      // host seconds of the last check sent
    std::string characterToken;
    bool unreadGuildMessages = false;
    int32_t summaryCount = 0;
};
}
