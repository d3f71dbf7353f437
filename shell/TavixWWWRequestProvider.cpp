// TavixWWWRequestProvider: the default request provider and the connection's asynchronous send.
#include "shell/TavixWWWRequestProvider.h"

#include "kits/ios/OperationQueue.h"
#include "kits/ios/RunLoop.h"
#include "kits/ios/URL.h"

#include <condition_variable>
#include <mutex>

namespace
{
// Collects one transfer for a waiting thread.
class SynchronousDelegate : public ioskit::URLConnectionDelegate
{
public:
    // A response drops the body gathered so far, so what the waiter receives belongs to the last
    // response that came in.
    void DidReceiveResponse(ioskit::URLConnection&, const ioskit::URLResponse& response) override
    {
        m_Response = response;
        m_Data.clear();
    }
    void DidReceiveData(ioskit::URLConnection&, const uint8_t* bytes, size_t length) override
    {
        m_Data.insert(m_Data.end(), bytes, bytes + length);
    }
    void DidFinishLoading(ioskit::URLConnection&) override { End(std::nullopt); }
    void DidFailWithError(ioskit::URLConnection&, const ioskit::Error& error) override { End(error); }

    // Waiting on m_Done also covers a transfer that ended before the wait began. Callers read the
    // public fields only after this returns.
    void Wait()
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        m_Ended.wait(lock, [this] { return m_Done; });
    }

    ioskit::URLResponse m_Response;
    std::vector<uint8_t> m_Data;
    std::optional<ioskit::Error> m_Error;

private:
    // Both endings come here. The error is stored before the flag, under the same lock, so the
    // woken thread sees it complete.
    void End(const std::optional<ioskit::Error>& error)
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Error = error;
        m_Done = true;
        m_Ended.notify_all();
    }

    std::mutex m_Mutex;
    std::condition_variable m_Ended;
    bool m_Done = false;
};
}

std::unique_ptr<ioskit::URLRequest> TavixWWWRequestDefaultProvider::allocRequestForHTTPMethod(
    const std::string& method, const ioskit::URL& url, const ioskit::HeaderFields& headers)
{
    auto request = std::make_unique<ioskit::URLRequest>();
    request->url = url.AbsoluteString();
    request->httpMethod = method;
    request->headerFields = headers;
    return request;
}

void customSendAsynchronousRequest(const ioskit::URLRequest& request, ioskit::OperationQueue& queue,
                                   CustomSendCompletion completionHandler)
{
    // The request is copied into the operation, which may run after the caller's reference is
    // gone. The queue must not run its operations on the main run loop's thread, because the wait
    // below would block the loop that delivers the callbacks.
    queue.AddOperation([request, completionHandler = std::move(completionHandler)] {
        // The synchronous send: connections live on the main run loop, this operation's thread waits for it.
        auto delegate = std::make_shared<SynchronousDelegate>();
        std::shared_ptr<ioskit::URLConnection> connection;
        std::mutex started;
        // Capturing the locals by reference works because this thread stays in Wait until the
        // connection made here has ended.
        ioskit::RunLoop::Main().DispatchAsync([&, delegate] {
            std::lock_guard<std::mutex> lock(started);
            connection = ioskit::URLConnection::WithRequest(request, delegate.get());
        });
        delegate->Wait();
        {
            // The transfer may end before WithRequest has returned. Taking the mutex waits for the
            // assignment, so the reset releases the stored connection.
            std::lock_guard<std::mutex> lock(started);
            connection.reset();
        }
        completionHandler(delegate->m_Response, delegate->m_Data, delegate->m_Error);
    });
}
