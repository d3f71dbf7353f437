// PelkEventsClient: the event-analytics package: a client made from a project id and a write key that keeps the
// events added to named collections in a SQLite store under the home's Library until an upload succeeds, and
// uploads them all as one batch (a JSON object whose members are the collections in the order they were first
// added, each an array of its events in the order added) to the upload address with the project id in the path
// and the write key in a request header.
#pragma once

#include "publisher_sdk/PelkJson.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace pelk
{
// What the package raises when an event cannot be added; the manager catches it.
struct EventsClientException : std::runtime_error
{
    EventsClientException(std::string exceptionName, const std::string& reason)
        : std::runtime_error(reason), name(std::move(exceptionName))
    {
    }
    std::string name;
};

// The manager's view of the package, so tests can stand in for it.
class EventsBackend
{
public:
    virtual ~EventsBackend() = default;
    virtual void addEvent(const PelkUtils::Json& event, const std::string& collection) = 0;
    // Runs on the calling thread; the completion hears whether the stored events went out.
    virtual void uploadWithCompletion(const std::function<void(bool uploaded)>& completion) = 0;
};

// An upload's answer as the package reads it: 200 with a JSON object whose "success" is true, within the bound.
bool uploadAnswerAccepted(long status, const std::vector<uint8_t>& body);

class PelkEventsClient : public EventsBackend
{
public:
    // Stored events beyond this are refused with a line: the oldest are kept, as they are the ones not yet sent.
    static constexpr size_t kMaxStoredEvents = 10000;
    static constexpr size_t kMaxAnswerBytes = 64 * 1024;
    static constexpr double kUploadTimeoutSeconds = 10.0;

    // The store is the file; one that is no database is moved aside (with a line) and a fresh one made.
    PelkEventsClient(std::string projectId, std::string writeKey, std::string databasePath, std::string uploadAddress);
    ~PelkEventsClient() override;
    PelkEventsClient(const PelkEventsClient&) = delete;
    PelkEventsClient& operator=(const PelkEventsClient&) = delete;

    // The home's Library file the shared client keeps its events in.
    static std::string defaultDatabasePath();

    void addEvent(const PelkUtils::Json& event, const std::string& collection) override;
    void uploadWithCompletion(const std::function<void(bool uploaded)>& completion) override;

    // The stored events' batch and the highest row it holds (0 when empty).
    PelkUtils::Json pendingBatch(int64_t* lastRow = nullptr);
    size_t storedCount();
    // The request an upload of the batch sends.
    std::string uploadURL() const;

    void setGeolocationEnabled(bool enabled) { m_Geolocation = enabled; }
    bool geolocationEnabled() const { return m_Geolocation; }
    void setLoggingEnabled(bool enabled) { m_Logging = enabled; }
    bool loggingEnabled() const { return m_Logging; }
    const std::string& projectId() const { return m_ProjectId; }
    // Seconds an upload may go without progress before it counts as failed.
    void setUploadTimeout(double seconds) { m_UploadTimeout = seconds; }

private:
    bool Open();
    void Close();

    std::string m_ProjectId;
    std::string m_WriteKey;
    std::string m_Path;
    std::string m_UploadAddress;
    bool m_Geolocation = true;
    bool m_Logging = false;
    double m_UploadTimeout = kUploadTimeoutSeconds;
    std::mutex m_Mutex;
    sqlite3* m_Db = nullptr;
};
}
