// PelkHttpQueueManager: the SDK's request queue and the send of one request.
#include "publisher_sdk/PelkHttpQueueManager.h"

#include "publisher_sdk/PelkCookieManager.h"
#include "publisher_sdk/PelkLog.h"
#include "publisher_sdk/PelkTexts.h"
#include "publisher_sdk/PelladromeAPI.h"

#include "kits/ios/OperationQueue.h"
#include "kits/ios/URLConnection.h"

#include <mutex>

namespace pelk
{
namespace
{
std::mutex s_SharedMutex;
PelkHttpQueueManager* s_Shared = nullptr;  // owned; deleted only by resetForTesting
}

PelkHttpQueueManager::PelkHttpQueueManager()
{
    ioskit::OperationQueueDesc desc;
    desc.name = kHttpOpQueueName;
    desc.suspended = true;
    desc.holdsVirtualClock = true;
    opQueue = std::make_unique<ioskit::OperationQueue>(std::move(desc));
    PELK_DEBUG("%s", kHttpOpQueueCreatedLog);
}

PelkHttpQueueManager::~PelkHttpQueueManager()
{
    opQueue.reset();
}

PelkHttpQueueManager& PelkHttpQueueManager::sharedManager()
{
    std::lock_guard<std::mutex> lock(s_SharedMutex);
    if (s_Shared == nullptr)
        s_Shared = new PelkHttpQueueManager();
    return *s_Shared;
}

void PelkHttpQueueManager::startOpQueue()
{
    opQueue->SetSuspended(false);
    PELK_DEBUG("%s", kHttpOpQueueStartLog);
}

void PelkHttpQueueManager::submitUrlRequest(const ioskit::URLRequest& request, PelkHttpCompletion completion)
{
    opQueue->AddOperation([this, request, completion = std::move(completion)] { Send(request, completion); });
}

void PelkHttpQueueManager::reloadCookies()
{
    opQueue->AddOperation([] { PelkCookieManager::copyCookiesFromKeyStore(); });
}

bool PelkHttpQueueManager::lastRequestInError() const
{
    return requestInError.load();
}

void PelkHttpQueueManager::Send(const ioskit::URLRequest& request, const PelkHttpCompletion& completion)
{
    PelkCookieManager::setApiCookie();
    PELK_DEBUG(kRequestingUrlLog, request.url.c_str());
    ioskit::URLResponse response;
    std::vector<uint8_t> body;
    ioskit::Error transportError;
    const bool answered = ioskit::URLConnection::SendSynchronousRequest(request, response, body, &transportError);
    std::optional<ioskit::URLResponse> arrived;
    std::optional<std::vector<uint8_t>> data;
    std::optional<ioskit::Error> error;
    if (answered)
    {
        arrived = std::move(response);
        data = std::move(body);
    }
    else
        error = std::move(transportError);
    if (!data || error)
        PELK_DEBUG(kSubmitErrorLog, describeError(error).c_str());
    const long status = arrived ? static_cast<long>(arrived->statusCode) : 0;
    if (status == 200)
        requestInError.store(false);
    else
    {
        PELK_DEBUG(kSubmissionFailedLog, status);
        // One event per run of failures: only the first failure after a success (or after creation) raises it.
        if (!requestInError.exchange(true))
        {
            if (PelladromeAPI* api = PelladromeAPI::instance())
                api->broadcastApiEvent(PELK_API_EVENT_SERVICE_UNAVAILABLE);
        }
    }
    if (completion)
        completion(std::make_shared<const PelkHttpResult>(std::move(arrived), std::move(data), std::move(error)));
}

void PelkHttpQueueManager::waitUntilAllOperationsAreFinished()
{
    opQueue->WaitUntilAllOperationsAreFinished();
}

void PelkHttpQueueManager::resetForTesting()
{
    PelkHttpQueueManager* shared = nullptr;
    {
        std::lock_guard<std::mutex> lock(s_SharedMutex);
        std::swap(shared, s_Shared);
    }
    // A started queue finishes what it holds; a suspended one drops it.
    delete shared;
}
}
