// iPhoneWWW: the web request over the shell's HTTP connection; the shell's connection reports to it.
#include "network/iPhoneWWW.h"

#include "network/download/DownloadStream.h"

#include "core/Log.h"
#include "core/PlatformTime.h"
#include "core/RequiredHook.h"
#include "core/ThreadID.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
// The shell's header dictionary: one entry per table entry, in table order.
WWWHeaderList StringMapToDictionary(const WWWHeaders& table)
{
    WWWHeaderList dictionary;
    dictionary.reserve(table.size());
    for (const auto& [name, value] : table)
        dictionary.emplace_back(name, value);
    return dictionary;
}

// Every request that exists, so that quitting reaches the ones whose last reference a script object holds. A
// request may be destroyed on any thread (a streaming clip releases its own), hence the lock. Never destroyed:
// a request let go during static destruction still finds it.
struct LiveRequests
{
    Mutex lock;
    std::vector<iPhoneWWW*> requests;
};

LiveRequests& GetLiveRequests()
{
    static LiveRequests* live = new LiveRequests;
    return *live;
}

void CheckMainThread(const char* entryPoint)
{
    if (IsMainThread())
        return;
    const std::string message = std::string(entryPoint) + " must be called on the main thread";
    WriteLogEntry(message.c_str(), 0, "", 0, kLogModeAssert, 0, 0);
}
}

iPhoneWWW::iPhoneWWW(const char* url, const void* postBytes, int32_t postLength, const WWWHeaders& headers,
                     bool cacheFlag, int32_t cacheVersion, uint32_t crc)
    : WWW(cacheFlag, cacheVersion, crc), m_StartTime(GetMonotonicSeconds())
{
    {
        LiveRequests& live = GetLiveRequests();
        MutexLock hold(live.lock);
        live.requests.push_back(this);
    }
    const ShellHttpCalls& shell = GetShellHttpCalls();
    const WWWHeaderList dictionary = StringMapToDictionary(headers);
    const bool post = postBytes != nullptr && postLength >= 1;
    if (post && shell.startPost != nullptr)
        m_Connection = shell.startPost(this, dictionary, url, postBytes, postLength);
    else if (!post && shell.startGet != nullptr)
        m_Connection = shell.startGet(this, dictionary, url);
    if (m_Connection == nullptr)
    {
        ReportUnsetRequiredHook(post ? "ShellHttpStartPost" : "ShellHttpStartGet");
        m_Done = true;
        m_ErrorText = "The request could not be started: the shell's HTTP connection is not installed.";
    }
}

iPhoneWWW::~iPhoneWWW()
{
    // Out of the table first: a quit on the main thread then no longer reaches this request.
    {
        LiveRequests& live = GetLiveRequests();
        MutexLock hold(live.lock);
        std::erase(live.requests, this);
    }
    if (m_Connection != nullptr && GetShellHttpCalls().release != nullptr)
        GetShellHttpCalls().release(m_Connection);
    m_Connection = nullptr;
}

const uint8_t* iPhoneWWW::DataBytes()
{
    if (m_Connection == nullptr || GetShellHttpCalls().dataBytes == nullptr)
        return nullptr;
    return GetShellHttpCalls().dataBytes(m_Connection);
}

int32_t iPhoneWWW::DataLength()
{
    if (m_Connection == nullptr || GetShellHttpCalls().dataLength == nullptr)
        return 0;
    return static_cast<int32_t>(GetShellHttpCalls().dataLength(m_Connection));
}

void iPhoneWWW::Abort()
{
    if (m_Done || m_Connection == nullptr || GetShellHttpCalls().requestAbort == nullptr)
        return;
    GetShellHttpCalls().requestAbort(m_Connection);
}

float iPhoneWWW::DownloadFraction()
{
    if (m_Done)
        return 1.0f;
    if (m_ExpectedLength == 0)
        return 0.0f;
    return static_cast<float>(DataLength()) / static_cast<float>(m_ExpectedLength);
}

std::string iPhoneWWW::RequestUrl()
{
    if (m_Connection == nullptr || GetShellHttpCalls().url == nullptr)
        return "";
    return GetShellHttpCalls().url(m_Connection);
}

void iPhoneWWW::FinishStream()
{
    if (DownloadStream* stream = AttachedStream())
        DownloadStream::WaitForThread(stream);
}

uint64_t iPhoneWWW::ExpectedLength()
{
    if (m_ExpectedLength != 0)
        return m_ExpectedLength;
    DownloadStream* stream = AttachedStream();
    if (stream != nullptr && stream->HeaderParsed())
        return stream->Header().completeFileSize;
    return 0;
}

const char* iPhoneWWW::ErrorText()
{
    // The stream's failure shows when the transfer itself has none: a download that failed its CRC or format
    // must not look done without an error.
    return m_ErrorText.empty() ? WWW::ErrorText() : m_ErrorText.c_str();
}

void iPhoneWWW::OnResponse(int32_t status, int32_t expectedLength, const char* headerText)
{
    CheckMainThread("iPhoneWWW::OnResponse");
    (void)status;
    m_HeadersReceived = true;
    m_ExpectedLength = static_cast<uint32_t>(expectedLength);
    if (headerText != nullptr)
        m_ResponseHeaderText = headerText;
}

void iPhoneWWW::OnHttpError(int32_t status, const char* reason)
{
    CheckMainThread("iPhoneWWW::OnHttpError");
    m_Done = true;
    // "%d: " of any int fits 9 bytes only up to 6 digits; the bounded print keeps what fits.
    char prefix[9];
    std::snprintf(prefix, sizeof(prefix), "%d: ", status);
    m_ErrorText = std::string(prefix) + (reason != nullptr ? reason : "");
}

void iPhoneWWW::OnData(int32_t received, int32_t expected)
{
    CheckMainThread("iPhoneWWW::OnData");
    m_SecondsLeft = EstimateSecondsLeft(received, expected, GetMonotonicSeconds() - m_StartTime);
    PushReceived(false);
}

void iPhoneWWW::OnUploadProgress(uint32_t written, uint32_t expectedToWrite)
{
    CheckMainThread("iPhoneWWW::OnUploadProgress");
    m_UploadFraction = static_cast<float>(written) / static_cast<float>(expectedToWrite);
}

void iPhoneWWW::OnFinished()
{
    CheckMainThread("iPhoneWWW::OnFinished");
    m_Done = true;
    PushReceived(true);
}

void iPhoneWWW::OnFailed(const char* description)
{
    CheckMainThread("iPhoneWWW::OnFailed");
    m_Done = true;
    m_ErrorText = description != nullptr ? description : "";
    PushReceived(true);
}

int32_t iPhoneWWW::ReleasePendingConnections()
{
    CheckMainThread("iPhoneWWW::ReleasePendingConnections");
    LiveRequests& live = GetLiveRequests();
    MutexLock hold(live.lock);
    int32_t released = 0;
    for (iPhoneWWW* request : live.requests)
    {
        if (request->m_Done || request->m_Connection == nullptr)
            continue;
        // Readers of the received bytes on other threads hold this lock while they read them (none lets go of a
        // request while holding it, so taking it under the table's lock cannot deadlock).
        request->LockReceived();
        if (GetShellHttpCalls().release != nullptr)
            GetShellHttpCalls().release(request->m_Connection);
        request->m_Connection = nullptr;
        request->m_Done = true;
        request->m_ErrorText = kReleasedAtQuitText;
        request->UnlockReceived();
        request->PushReceived(true);
        ++released;
    }
    return released;
}

int32_t iPhoneWWW::LiveRequestCount()
{
    LiveRequests& live = GetLiveRequests();
    MutexLock hold(live.lock);
    return static_cast<int32_t>(live.requests.size());
}
