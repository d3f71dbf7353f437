// WWW: the web request base's operations, the start of a request and the wait for its end.
#include "core/WWW.h"

#include "network/iPhoneWWW.h"
#include "network/LoggedURL.h"
#include "network/download/DownloadStream.h"

#include "object/DelayedCallManager.h"
#include "object/Object.h"
#include "scripting/ApplicationScriptHooks.h"

#include <algorithm>
#include <cstring>

namespace
{
// What a CallWhenDone call carries; owned by the delayed call, freed by its cleanup.
struct CallWhenDoneRecord
{
    WWW* request = nullptr;  // one reference held
    WWW::CallWhenDoneCallback callback = nullptr;
    // Holds 0 when CallWhenDone was given no object. The manager is handed the address of this
    // field, so it lives in the record rather than in a local variable.
    InstanceID objectID = 0;
    void* userData = nullptr;
    WWW::CallWhenDoneCleanup cleanup = nullptr;
};

// Compares record addresses, so a finished wait cancels its own call and leaves other waits on the
// same object queued.
bool CallWhenDoneMatch(void* callUserData, void* matchData)
{
    return callUserData == matchData;
}

// Polls the request: while it is unfinished the step returns and relies on being called again.
// Once it is done, the callback runs and the call cancels itself.
void CallWhenDoneStep(Object* object, void* userData)
{
    auto* record = static_cast<CallWhenDoneRecord*>(userData);
    if (!WWW::IsDone(record->request))
        return;
    // The callback must run before the cancel, while the record still holds the user data and a
    // reference to the request.
    record->callback(object, record->userData);
    // The cleanup frees the record: nothing of it is read after this.
    if (DelayedCallManager* manager = DelayedCallManager::Instance())
        manager->CancelCalls(&record->objectID, &CallWhenDoneStep, &CallWhenDoneMatch, record);
}

// Ends a record in both cases: as the queued call's cleanup, and directly from CallWhenDone when
// there is no manager to queue with.
void CallWhenDoneCleanupRecord(void* userData)
{
    auto* record = static_cast<CallWhenDoneRecord*>(userData);
    WWW::Release(record->request);
    if (record->cleanup != nullptr)
        record->cleanup(record->userData);
    delete record;
}

// The flags of coroutine resumptions: the ordinary pass, not before the next frame.
constexpr int32_t kCallWhenDoneMode = kWaitForNextFrame | kRunDynamicFrameRate;
}

WWW::WWW(bool cacheFlag, int32_t cacheVersion, uint32_t crc)
    : m_CacheFlag(cacheFlag), m_CacheVersion(cacheVersion), m_CRC(crc)
{
}

WWW::~WWW()
{
    // Gives back the reference FeedDownloadStream took when it attached the stream.
    if (m_AttachedStream != nullptr)
        DownloadStream::Release(m_AttachedStream);
    m_AttachedStream = nullptr;
}

// The returned request carries a reference that the caller must give back with Release; the script
// bindings store it without a Retain of their own.
WWW* WWW::StartRequest(const char* url, const void* postBytes, int32_t postLength, const WWWHeaders& headers,
                       bool cacheFlag, int32_t cacheVersion, uint32_t crc)
{
    // A copy, because the version header is added below and the caller's table is const.
    WWWHeaders table = headers;
    // Exactly "http" in lower case: https passes, an upper-case scheme and file URLs do not.
    if (url != nullptr && std::strlen(url) >= 4 && std::strncmp(url, "http", 4) == 0)
        table["X-Tavix-Version"] = kTavixVersionText;
    return new iPhoneWWW(url != nullptr ? url : "", postBytes, postLength, table, cacheFlag, cacheVersion, crc);
}

// Once a stream is attached, it alone decides: a request whose bytes have all arrived still counts
// as running until the stream is done with them.
bool WWW::IsDone(WWW* request)
{
    if (DownloadStream* stream = request->AttachedStream())
        return DownloadStream::IsDone(stream);
    return request->TransferFinished();
}

// Does not run the callback itself, even for a request that is already done. Without a manager the
// cleanup runs before this returns and the callback is not called, so the caller must not touch
// userData afterwards unless it holds its own claim on it.
void WWW::CallWhenDone(WWW* request, CallWhenDoneCallback callback, Object* object, void* userData,
                       CallWhenDoneCleanup cleanup)
{
    auto* record = new CallWhenDoneRecord;
    record->request = request;
    record->callback = callback;
    record->objectID = object != nullptr ? object->GetInstanceID() : 0;
    record->userData = userData;
    record->cleanup = cleanup;
    // Taken before the manager is looked up, because the cleanup releases a reference on both
    // paths.
    Retain(request);
    DelayedCallManager* manager = DelayedCallManager::Instance();
    if (manager == nullptr)
    {
        CallWhenDoneCleanupRecord(record);
        return;
    }
    manager->QueueCall(&CallWhenDoneStep, &record->objectID, record, &CallWhenDoneCleanupRecord, kCallWhenDoneMode,
                       0.0f, -1.0f);
}

// Uses the average rate since the start: 250 of 1000 bytes after 5 seconds is 50 bytes a second,
// so the 750 left take 15 seconds. More received than expected counts as nothing left.
double WWW::EstimateSecondsLeft(int32_t received, int32_t expected, double elapsedSeconds)
{
    const double remaining = std::max(0.0, static_cast<double>(expected) - static_cast<double>(received));
    // The floor of 0.1 seconds avoids a division by zero and tames the first moments: 50 bytes
    // after 0.02 seconds count as 500 a second, not 2500.
    const double rate = static_cast<double>(received) / std::max(0.1, elapsedSeconds);
    // Nothing left is 0 also at rate 0; something left at rate 0 is an unbounded estimate.
    return remaining == 0.0 ? 0.0 : remaining / rate;
}

// The request's own text wins over the stream's. A stream failure is composed once and kept in
// m_BaseErrorText, which also keeps the returned pointer valid until that text changes. Null means
// no error.
const char* WWW::ErrorText()
{
    if (!m_BaseErrorText.empty())
        return m_BaseErrorText.c_str();
    if (m_AttachedStream != nullptr && m_AttachedStream->Failed())
    {
        // The text reaches logs and scripts: a name and password in the URL stay out of it.
        m_BaseErrorText = m_AttachedStream->ErrorText() + " URL: " + URLForLog(RequestUrl());
        return m_BaseErrorText.c_str();
    }
    return nullptr;
}

// Replaces the text, so a pointer got earlier from ErrorText must not be used after this. An empty
// text lets a stream failure show again.
void WWW::StoreErrorText(const std::string& text)
{
    m_BaseErrorText = text;
}

std::string WWW::ResponseHeaderText()
{
    return m_BaseHeaderText;
}

int32_t WWW::AccessPolicy()
{
    // The same value the script bindings test as kReadableAccessPolicy, so scripts may read the
    // data of a request that answers this.
    return 1;
}

DownloadStream* WWW::AttachedStream()
{
    return m_AttachedStream;
}

// The answer can change during a download: the flag is what was asked for, the stream's cache name
// is what came of it.
bool WWW::UsesCache()
{
    if (m_AttachedStream != nullptr)
        return !m_AttachedStream->CacheName().empty();
    return m_CacheFlag;
}

void WWW::SetStreamPriority(int32_t priority)
{
    // Kept even without a stream, since FeedDownloadStream applies it to one created later.
    m_ThreadPriority = priority;
    if (m_AttachedStream != nullptr)
        m_AttachedStream->SetThreadPriority(priority);
}

// Meant to be called repeatedly as bytes arrive. It first settles from the header whether the data
// feeds a stream, then passes on just the new bytes: with 4096 fed and 10000 received, it feeds
// 5904 bytes from offset 4096.
void WWW::FeedDownloadStream(bool finalPush)
{
    if (!m_HeaderDecided)
    {
        LockReceived();
        DownloadHeader header;
        const uint8_t* bytes = ReceivedBytes();
        // With no buffer yet the answer is 1, which like any value other than 0 and 2 leaves the
        // question open for the next call.
        const int answer = bytes != nullptr ? ParseDownloadHeader(header, bytes, bytes + ReceivedLength()) : 1;
        UnlockReceived();
        // Settled without a stream: later calls parse nothing and feed nothing.
        if (answer == 2)
            m_HeaderDecided = true;
        else if (answer == 0)
        {
            // A named string, because Create is handed a pointer into it. Without the cache flag
            // the stream gets a null URL and version 0.
            const std::string url = m_CacheFlag ? RequestUrl() : std::string();
            DownloadStream* stream = DownloadStream::Create(m_CacheFlag ? url.c_str() : nullptr,
                                                            m_CacheFlag ? m_CacheVersion : 0, m_CRC);
            stream->SetThreadPriority(m_ThreadPriority);
            DownloadStream::Retain(stream);
            m_AttachedStream = stream;
            m_HeaderDecided = true;
        }
    }
    if (m_AttachedStream != nullptr)
    {
        // Pointer and length must describe the same moment, so both are read, and the bytes fed,
        // under one lock. A final push with nothing new still reaches the stream, with length 0.
        LockReceived();
        const int32_t length = ReceivedLength();
        DownloadStream::FeedData(m_AttachedStream, ReceivedBytes() + m_BytesFed, length - m_BytesFed, finalPush);
        m_BytesFed = length;
        UnlockReceived();
    }
}
