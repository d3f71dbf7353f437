// PelkHttpQueueManager: the one queue the SDK's service requests go through: made suspended on first use, it sends
// one request at a time in submission order once the SDK is ready (startOpQueue), and turns a run of failed
// requests into one "PELK_API_EVENT_SERVICE_UNAVAILABLE".
#pragma once

#include "publisher_sdk/PelkHttpResult.h"

#include <atomic>
#include <functional>
#include <memory>

namespace ioskit
{
class OperationQueue;
struct URLRequest;
}

namespace pelk
{
// Runs on the queue's thread; callers post their follow-up work to the work queue or the main thread themselves.
using PelkHttpCompletion = std::function<void(const PelkHttpResultRef& result)>;

class PelkHttpQueueManager
{
public:
    // Made on first use, on any thread; it lives for the whole process.
    static PelkHttpQueueManager& sharedManager();

    // Resumes the queue, once the SDK is ready; a later call only logs.
    void startOpQueue();
    // Queues one send of the request: the request's own time-out applies; the completion gets its result on the
    // queue's thread. Requests submitted before startOpQueue wait, in order.
    void submitUrlRequest(const ioskit::URLRequest& request, PelkHttpCompletion completion);
    // Queues a restore of the cookies from the shared store, in turn with the requests.
    void reloadCookies();
    // The last finished request did not answer with status 200 (false until one has finished).
    bool lastRequestInError() const;

    // Tests: waits until the queued requests have run (the queue must have been started).
    void waitUntilAllOperationsAreFinished();
    // Tests: drops the shared instance and its waiting requests, so the next use makes a fresh, suspended queue.
    static void resetForTesting();

    ~PelkHttpQueueManager();
    PelkHttpQueueManager(const PelkHttpQueueManager&) = delete;
    PelkHttpQueueManager& operator=(const PelkHttpQueueManager&) = delete;

private:
    PelkHttpQueueManager();
    void Send(const ioskit::URLRequest& request, const PelkHttpCompletion& completion);

    // Written only by the queue's operations; atomic so any thread may read it.
    std::atomic<bool> requestInError{false};
    // Its operations use the manager: it is ended first.
    std::unique_ptr<ioskit::OperationQueue> opQueue;
};
}
