// WWW: one web request and its response, reference-counted; the base that the networking module implements
// (iPhoneWWW) and that audio clips streaming from a URL hold.
//
// Declared here so that every module above the core may hold requests; the networking module defines the base's
// operations and the one implementation. Retain and Release may run on any thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <string>

class DownloadStream;
class Object;

// Header name to value; names compare byte by byte, so names differing in letter case are two entries.
using WWWHeaders = std::map<std::string, std::string>;

class WWW
{
public:
    using CallWhenDoneCallback = void (*)(Object* object, void* userData);
    using CallWhenDoneCleanup = void (*)(void* userData);

    // A new request with reference count 1, started at once. postLength -1 (or 0) sends a GET.
    static WWW* StartRequest(const char* url, const void* postBytes, int32_t postLength, const WWWHeaders& headers,
                             bool cacheFlag, int32_t cacheVersion, uint32_t crc);
    static void Retain(WWW* request) { request->m_ReferenceCount.fetch_add(1, std::memory_order_seq_cst); }
    static void Release(WWW* request)
    {
        if (request->m_ReferenceCount.fetch_sub(1, std::memory_order_seq_cst) == 1)
            delete request;
    }
    static bool IsDone(WWW* request);
    // Main thread. Calls back once, at a delayed-call pass after the request is done; the cleanup runs when the
    // call ends or is dropped (a destroyed object). The request lives until then.
    static void CallWhenDone(WWW* request, CallWhenDoneCallback callback, Object* object, void* userData,
                             CallWhenDoneCleanup cleanup);
    // Seconds until the expected length is in, at the rate so far (elapsed at least 0.1 s); 0 when nothing is left.
    static double EstimateSecondsLeft(int32_t received, int32_t expected, double elapsedSeconds);

    // In slot order.
    virtual const uint8_t* DataBytes() = 0;
    virtual const uint8_t* ReceivedBytes() = 0;
    virtual int32_t DataLength() = 0;
    virtual int32_t ReceivedLength() = 0;
    virtual double SecondsLeft() = 0;
    // The received-data lock: readers on other threads hold it while they read the received bytes.
    virtual void LockReceived() = 0;
    virtual void UnlockReceived() = 0;
    virtual void Abort() = 0;
    virtual float DownloadFraction() = 0;
    virtual float UploadFraction() = 0;
    // Null when there is no error.
    virtual const char* ErrorText();
    virtual void StoreErrorText(const std::string& text);
    virtual std::string RequestUrl() = 0;
    virtual std::string ResponseHeaderText();
    virtual bool HasCompleteData() = 0;
    virtual void FinishStream() = 0;
    virtual int32_t AccessPolicy();
    virtual int32_t RequestKind() = 0;
    virtual DownloadStream* AttachedStream();
    virtual bool UsesCache();
    virtual void SetStreamPriority(int32_t priority);
    virtual ~WWW();
    virtual bool TransferFinished() = 0;

    int32_t ReferenceCount() const { return m_ReferenceCount.load(std::memory_order_seq_cst); }

protected:
    WWW(bool cacheFlag, int32_t cacheVersion, uint32_t crc);
    WWW(const WWW&) = delete;
    WWW& operator=(const WWW&) = delete;
    // Hands the bytes received so far to the attached download stream, classifying them first.
    void FeedDownloadStream(bool finalPush);

    DownloadStream* m_AttachedStream = nullptr;  // one reference held
    bool m_HeaderDecided = false;
    int32_t m_BytesFed = 0;
    void* m_AudioClipLink = nullptr;             // written and cleared only by the clip
    std::string m_BaseErrorText;
    bool m_CacheFlag = false;
    int32_t m_CacheVersion = 0;
    uint32_t m_CRC = 0;                          // 0: none
    int32_t m_ThreadPriority = 2;                // the stream thread's priority (2: normal)
    std::string m_BaseHeaderText;
    std::atomic<int32_t> m_ReferenceCount{1};

public:
    // The audio clip that streams from this request; only the clip writes it.
    void* AudioClipLink() const { return m_AudioClipLink; }
    void SetAudioClipLink(void* clip) { m_AudioClipLink = clip; }
};
