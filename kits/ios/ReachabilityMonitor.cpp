// ReachabilityMonitor: TCP connection tries to a host at an interval, and the changes they show.
#include "kits/ios/ReachabilityMonitor.h"

#include "kits/ios/Dispatch.h"
#include "kits/ios/NotificationCenter.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <mutex>

namespace ioskit
{
// Tries TCP connections on a private queue and turns changes in their outcome into a callback and
// a notification on the main loop. Start queues a try at once and adds a repeating timer that
// queues the later ones; each result is posted to the main loop and compared there with the last
// one. Queued work and the timer keep weak pointers to this shared state, so they do nothing once
// it is gone. The constructor alone sets the address and times, which lets the queue read them
// without a lock; the flags are atomic, and the callback has its own mutex.
struct ReachabilityMonitor::State
{
    std::string host;
    std::string port;
    double intervalSeconds = 30.0;
    double connectTimeoutSeconds = 2.0;
    std::atomic<bool> reachable{false};
    std::atomic<bool> running{false};
    std::mutex callbackMutex;
    Callback callback;
    TimerHandle timer;
    std::unique_ptr<DispatchQueue> queue;
};

namespace
{
void SplitAddress(const std::string& address, std::string& outHost, std::string& outPort)
{
    const size_t schemeEnd = address.find("://");
    const std::string scheme = schemeEnd == std::string::npos ? std::string() : address.substr(0, schemeEnd);
    const size_t begin = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t end = address.find_first_of("/?#", begin);
    std::string authority = address.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    const size_t at = authority.rfind('@');
    if (at != std::string::npos)
        authority = authority.substr(at + 1);
    const size_t colon = authority.rfind(':');
    const size_t bracket = authority.rfind(']');
    // A colon inside brackets belongs to an IPv6 address: "[::1]" has no colon after its bracket
    // and gets the default port, while "[::1]:8080" yields 8080.
    if (colon != std::string::npos && (bracket == std::string::npos || colon > bracket))
    {
        outHost = authority.substr(0, colon);
        outPort = authority.substr(colon + 1);
    }
    else
    {
        outHost = authority;
        // An address without a scheme also gets 443.
        outPort = scheme == "http" ? "80" : "443";
    }
    // getaddrinfo takes an IPv6 address without its brackets.
    if (outHost.size() > 2 && outHost.front() == '[' && outHost.back() == ']')
        outHost = outHost.substr(1, outHost.size() - 2);
}

// Works on its own copy, so case and trailing dots do not matter: "Host.INVALID." matches, while
// "notinvalid" does not because the suffix includes the dot.
bool IsReservedInvalidName(std::string host)
{
    for (char& c : host)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    while (!host.empty() && host.back() == '.')
        host.pop_back();
    return host == "invalid" || (host.size() > 8 && host.ends_with(".invalid"));
}

// One try: a connection made within the time-out, closed again without a byte sent.
bool TryConnect(const std::string& host, const std::string& port, double timeoutSeconds)
{
    if (host.empty() || IsReservedInvalidName(host))
        return false;
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* results = nullptr;
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &results) != 0)
        return false;
    bool connected = false;
    // Addresses are tried in the resolver's order until one connects. Each gets the full time-out,
    // so three silent addresses at 2 seconds can take 6.
    for (const addrinfo* entry = results; entry != nullptr && !connected; entry = entry->ai_next)
    {
        const int socketFd = socket(entry->ai_family, entry->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                                    entry->ai_protocol);
        if (socketFd < 0)
            continue;
        // On a non-blocking socket, EINPROGRESS means the connection is still being made; any
        // other error leaves status non-zero and the next address gets its turn.
        int status = connect(socketFd, entry->ai_addr, entry->ai_addrlen);
        if (status != 0 && errno == EINPROGRESS)
        {
            pollfd waitFor{socketFd, POLLOUT, 0};
            if (poll(&waitFor, 1, static_cast<int>(timeoutSeconds * 1000.0)) == 1)
            {
                // A writable socket means the attempt has ended, not that it succeeded, so
                // SO_ERROR decides. When poll times out, status keeps connect's failure.
                int error = 0;
                socklen_t length = sizeof error;
                getsockopt(socketFd, SOL_SOCKET, SO_ERROR, &error, &length);
                status = error == 0 ? 0 : -1;
            }
        }
        connected = status == 0;
        close(socketFd);
    }
    freeaddrinfo(results);
    return connected;
}

void Probe(const std::shared_ptr<ReachabilityMonitor::State>& state)
{
    std::weak_ptr<ReachabilityMonitor::State> weak = state;
    state->queue->Async([weak] {
        const std::shared_ptr<ReachabilityMonitor::State> probing = weak.lock();
        if (!probing)
            return;
        const bool reachable = TryConnect(probing->host, probing->port, probing->connectTimeoutSeconds);
        // Posted while this task still holds the virtual clock, so the change lands at the try's clock reading.
        RunLoop::Main().DispatchAsync([weak, reachable] {
            const std::shared_ptr<ReachabilityMonitor::State> changed = weak.lock();
            // The running test comes first, so a result arriving after Stop leaves the flag alone.
            // The exchange stores and compares in one step; as the flag starts false, a first
            // failed try reports no change.
            if (!changed || !changed->running.load() || changed->reachable.exchange(reachable) == reachable)
                return;
            ReachabilityMonitor::Callback callback;
            {
                // Copied under the lock and called outside it, so the callback may itself call
                // SetCallback.
                std::lock_guard<std::mutex> lock(changed->callbackMutex);
                callback = changed->callback;
            }
            if (callback)
                callback(reachable);
            NotificationCenter::Default().Post(kReachabilityChangedNotification, changed.get());
        });
    });
}
}

ReachabilityMonitor::ReachabilityMonitor(const std::string& address, double intervalSeconds,
                                         double connectTimeoutSeconds)
    : m_State(std::make_shared<State>())
{
    SplitAddress(address, m_State->host, m_State->port);
    // Zero or negative times fall back to the defaults, which also keeps the timer's interval
    // positive so that it repeats.
    m_State->intervalSeconds = intervalSeconds > 0.0 ? intervalSeconds : 30.0;
    m_State->connectTimeoutSeconds = connectTimeoutSeconds > 0.0 ? connectTimeoutSeconds : 2.0;
    m_State->queue = std::make_unique<DispatchQueue>("ReachabilityMonitor " + m_State->host);
}

ReachabilityMonitor::~ReachabilityMonitor()
{
    // Stopping first removes the timer, so no further tries are queued while the queue shuts down.
    Stop();
    // The queue ends its last try before the state goes.
    m_State->queue.reset();
}

void ReachabilityMonitor::SetCallback(Callback callback)
{
    std::lock_guard<std::mutex> lock(m_State->callbackMutex);
    m_State->callback = std::move(callback);
}

void ReachabilityMonitor::Start()
{
    // A second Start while running does nothing, so there is one timer at a time.
    if (m_State->running.exchange(true))
        return;
    Probe(m_State);
    std::weak_ptr<State> weak = m_State;
    m_State->timer = RunLoop::Main().AddTimer(m_State->intervalSeconds, true, [weak] {
        if (const std::shared_ptr<State> state = weak.lock(); state && state->running.load())
            Probe(state);
    });
}

void ReachabilityMonitor::Stop()
{
    if (!m_State->running.exchange(false))
        return;
    RunLoop::Main().InvalidateTimer(m_State->timer);
}

bool ReachabilityMonitor::IsReachable() const
{
    // Keeps the last known answer after Stop; it is not set back to false.
    return m_State->reachable.load();
}
}
