// BackendServer: tavix-backend's HTTP side: it binds 127.0.0.1 only, answers one request at a time in arrival order
// on one worker, routes the game's calls, the content download, the connectivity probe and the publisher's paths,
// applies the scripted faults and writes one log line a request (credentials as marks with their length).
#pragma once

#include "tools/backend/BackendCalls.h"
#include "tools/backend/BackendFaults.h"
#include "tools/backend/PublisherCalls.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace tavix::backend {

// Where the stand-in serves what: each is the path of the game's default address for it, so an address setting
// made of the stand-in's origin and that path reaches it.
struct BackendPaths {
    std::string callPrefix;      // the backend's base address path: a call is this prefix and the call's path
    std::string downloadPrefix;  // the download address path: the content is this prefix and the content name
    std::string probePath;       // the connectivity probe's path
};
BackendPaths DefaultBackendPaths();

struct BackendServerDesc {
    int port = 0;                  // 0: one the system chooses
    std::vector<FaultRule> faults;
    std::FILE* logFile = nullptr;  // besides stdout; not owned
    bool logToStdout = true;
};

class BackendServer {
public:
    BackendServer(BackendCalls& calls, PublisherCalls& publisher, const Seed& seed, BackendClock clock,
                  BackendServerDesc desc);
    ~BackendServer();

    // Binds 127.0.0.1; the port taken, or -1.
    int Bind();
    // Serves on a thread of its own until Stop.
    void Start();
    // Ends held and slow requests, stops accepting and joins the server's threads.
    void Stop();

private:
    // body: a post's body, none when it was too large to read; the request's own otherwise.
    void Handle(const httplib::Request& request, httplib::Response& response, const std::optional<std::string>& body);
    void WriteLog(const std::string& line);
    // Waits up to milliseconds of real time; false when the server stops first.
    bool Wait(int64_t milliseconds);
    // Keeps the request's connection unanswered until the client closes it or the server stops.
    void Hold(const httplib::Request& request);

    BackendCalls& m_Calls;
    PublisherCalls& m_Publisher;
    const Seed& m_Seed;
    BackendClock m_Clock;
    BackendServerDesc m_Desc;
    BackendPaths m_Paths;
    FaultBook m_Faults;
    std::unique_ptr<httplib::Server> m_Http;
    std::thread m_Thread;
    std::mutex m_Mutex;
    std::mutex m_SocketScan;  // a held request's look for its socket, against the stop closing the listening one
    std::condition_variable m_Wake;
    std::atomic<bool> m_Stopping{false};
    // The listener's loop has returned.
    std::atomic<bool> m_ListenerEnded{false};
};

} // namespace tavix::backend
