// WWW: the web request base's operations, the start of a request and the wait for its end.
#include "core/WWW.h"

#include "network/iPhoneWWW.h"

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
    InstanceID objectID = 0;
    void* userData = nullptr;
    WWW::CallWhenDoneCleanup cleanup = nullptr;
};

bool CallWhenDoneMatch(void* callUserData, void* matchData)
{
    return callUserData == matchData;
}

void CallWhenDoneStep(Object* object, void* userData)
{
    auto* record = static_cast<CallWhenDoneRecord*>(userData);
    if (!WWW::IsDone(record->request))
        return;
    record->callback(object, record->userData);
    // The cleanup frees the record: nothing of it is read after this.
    if (DelayedCallManager* manager = DelayedCallManager::Instance())
        manager->CancelCalls(&record->objectID, &CallWhenDoneStep, &CallWhenDoneMatch, record);
}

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

WWW::~WWW() = default;

WWW* WWW::StartRequest(const char* url, const void* postBytes, int32_t postLength, const WWWHeaders& headers,
                       bool cacheFlag, int32_t cacheVersion, uint32_t crc)
{
    WWWHeaders table = headers;
    // Exactly "http" in lower case: https passes, an upper-case scheme and file URLs do not.
    if (url != nullptr && std::strlen(url) >= 4 && std::strncmp(url, "http", 4) == 0)
        table["X-Tavix-Version"] = kTavixVersionText;
    return new iPhoneWWW(url != nullptr ? url : "", postBytes, postLength, table, cacheFlag, cacheVersion, crc);
}

bool WWW::IsDone(WWW* request)
{
    // A download stream is attached only once the download format exists; until then the transfer decides.
    return request->TransferFinished();
}

void WWW::CallWhenDone(WWW* request, CallWhenDoneCallback callback, Object* object, void* userData,
                       CallWhenDoneCleanup cleanup)
{
    auto* record = new CallWhenDoneRecord;
    record->request = request;
    record->callback = callback;
    record->objectID = object != nullptr ? object->GetInstanceID() : 0;
    record->userData = userData;
    record->cleanup = cleanup;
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

double WWW::EstimateSecondsLeft(int32_t received, int32_t expected, double elapsedSeconds)
{
    const double remaining = std::max(0.0, static_cast<double>(expected) - static_cast<double>(received));
    const double rate = static_cast<double>(received) / std::max(0.1, elapsedSeconds);
    // Nothing left is 0 also at rate 0; something left at rate 0 is an unbounded estimate.
    return remaining == 0.0 ? 0.0 : remaining / rate;
}

const char* WWW::ErrorText()
{
    return m_BaseErrorText.empty() ? nullptr : m_BaseErrorText.c_str();
}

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
    return 1;
}

DownloadStream* WWW::AttachedStream()
{
    return m_AttachedStream;
}

bool WWW::UsesCache()
{
    return m_CacheFlag;
}

void WWW::SetStreamPriority(int32_t priority)
{
    m_ThreadPriority = priority;
}

void WWW::FeedDownloadStream(bool finalPush)
{
    (void)finalPush;
    // No download file format is recognised yet: the received bytes are plain data.
    if (!m_HeaderDecided)
        m_HeaderDecided = true;
}
