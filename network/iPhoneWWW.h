// iPhoneWWW: the web request over the shell's HTTP connection; the shell's connection reports to it.
#pragma once

#include "core/Mutex.h"
#include "core/WWW.h"
#include "network/ShellHttpCalls.h"

inline constexpr const char* kReleasedAtQuitText = "The request was cancelled: the player is quitting.";

class iPhoneWWW : public WWW
{
public:
    // Starts the transfer: a POST when post bytes of length 1 or more are given, else a GET.
    iPhoneWWW(const char* url, const void* postBytes, int32_t postLength, const WWWHeaders& headers, bool cacheFlag,
              int32_t cacheVersion, uint32_t crc);
    ~iPhoneWWW() override;

    const uint8_t* DataBytes() override;
    const uint8_t* ReceivedBytes() override { return DataBytes(); }
    int32_t DataLength() override;
    int32_t ReceivedLength() override { return DataLength(); }
    double SecondsLeft() override { return m_Done ? 0.0 : m_SecondsLeft; }
    void LockReceived() override { m_ReceivedLock.Lock(); }
    void UnlockReceived() override { m_ReceivedLock.Unlock(); }
    void Abort() override;
    float DownloadFraction() override;
    float UploadFraction() override { return m_HeadersReceived ? 1.0f : static_cast<float>(m_UploadFraction); }
    const char* ErrorText() override;
    std::string RequestUrl() override;
    std::string ResponseHeaderText() override { return m_ResponseHeaderText; }
    bool HasCompleteData() override { return m_Done; }
    void FinishStream() override;
    int32_t RequestKind() override { return 1; }
    bool TransferFinished() override { return m_Done; }

    void PushReceived(bool finalPush) { FeedDownloadStream(finalPush); }
    // The expected length; without one, the attached stream's total size once it has read its header.
    uint64_t ExpectedLength();

    // The shell's connection reports here, on the main thread.
    void OnResponse(int32_t status, int32_t expectedLength, const char* headerText);
    void OnHttpError(int32_t status, const char* reason);
    void OnData(int32_t received, int32_t expected);
    void OnUploadProgress(uint32_t written, uint32_t expectedToWrite);
    void OnFinished();
    void OnFailed(const char* description);

    // Main thread, when the player quits: every request still in flight lets go of its connection and ends with
    // kReleasedAtQuitText, so no transfer outlives the engine; finished requests keep their data. The count of
    // connections released.
    static int32_t ReleasePendingConnections();
    // Requests that exist (created and not yet destroyed).
    static int32_t LiveRequestCount();

private:
    ShellHttpHandle m_Connection = nullptr;
    std::string m_ResponseHeaderText;
    std::string m_ErrorText;          // empty while there is no error
    double m_StartTime = 0.0;         // monotonic seconds at creation
    double m_SecondsLeft = 0.0;
    double m_UploadFraction = 0.0;
    // Read by the audio kit's file callbacks on their thread, hence atomic.
    std::atomic<uint64_t> m_ExpectedLength{0};    // 0: not given
    std::atomic<bool> m_Done{false};  // finished, failed, or refused by status
    bool m_HeadersReceived = false;
    Mutex m_ReceivedLock;             // held while the shell appends and while the stream is fed
};
