// PelkSessionTransport: a suspended, one-wide queue of session checks over the synchronous send.
#include "publisher_sdk/PelkSessionTransport.h"

#include "publisher_sdk/PelkJson.h"
#include "publisher_sdk/PelkTexts.h"

#include "kits/ios/OperationQueue.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URLConnection.h"

#include <mutex>
#include <vector>

namespace pelk::PelkSessionTransport
{
namespace
{
using PelkUtils::Json;

struct TransportState
{
    std::mutex mutex;
    bool started = false;
    std::vector<ioskit::OperationQueue::Operation> held;  // submitted before the start, in order
    ioskit::OperationQueue queue;                          // one operation at a time
};

TransportState& Transport()
{
    // Lives for the whole process: the work queue may submit while statics are destroyed.
    static TransportState* state = new TransportState();
    return *state;
}

void Send(const ioskit::URLRequest& request, const SessionSuccess& onSuccess, const SessionFailure& onFailure)
{
    ioskit::URLResponse response;
    std::vector<uint8_t> body;
    if (!ioskit::URLConnection::SendSynchronousRequest(request, response, body) || response.statusCode != 200)
    {
        onFailure();
        return;
    }
    // A status 200 whose body is no JSON dictionary is a failed request, not a success without an answer.
    const std::optional<Json> answer = PelkUtils::parseJSON(std::string(body.begin(), body.end()));
    if (!answer || !answer->is_object())
    {
        onFailure();
        return;
    }
    if (PelkUtils::boolValue(&*answer, kSuccessKey, true))
    {
        onSuccess(response.statusCode, *answer);
        return;
    }
    const Json error = PelkUtils::stringValue(&*answer, kErrorKey, Json(std::string()));
    if (error.is_string() && error.get<std::string>() == kSessionErrorValue)
        PelkActiveUser::sharedActive().invalidateActiveUser();
    else
        onFailure();
}

// Queues the operation; on virtual time the main loop's clock waits until it ran, so its answer lands at the same
// moment on every run however long the exchange took.
void Enqueue(TransportState& state, ioskit::OperationQueue::Operation operation)
{
    ioskit::RunLoop::Main().BeginBackgroundWork();
    state.queue.AddOperation([operation = std::move(operation)] {
        operation();
        ioskit::RunLoop::Main().EndBackgroundWork();
    });
}
}

void submit(const ioskit::URLRequest& request, SessionSuccess onSuccess, SessionFailure onFailure)
{
    ioskit::OperationQueue::Operation operation = [request, onSuccess = std::move(onSuccess),
                                                   onFailure = std::move(onFailure)] {
        Send(request, onSuccess, onFailure);
    };
    TransportState& state = Transport();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (!state.started)
    {
        state.held.push_back(std::move(operation));
        return;
    }
    Enqueue(state, std::move(operation));
}

void start()
{
    TransportState& state = Transport();
    std::lock_guard<std::mutex> lock(state.mutex);
    if (state.started)
        return;
    state.started = true;
    for (ioskit::OperationQueue::Operation& operation : state.held)
        Enqueue(state, std::move(operation));
    state.held.clear();
}

void resetForTesting()
{
    TransportState& state = Transport();
    state.queue.WaitUntilAllOperationsAreFinished();
    std::lock_guard<std::mutex> lock(state.mutex);
    state.started = false;
    state.held.clear();
}
}
