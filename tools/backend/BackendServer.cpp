// BackendServer: routing, faults and the request log over cpp-httplib.
#include "tools/backend/BackendServer.h"

#include "game/names/ServiceNames.h"
#include "publisher_sdk/PelkTexts.h"

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace tavix::backend {
namespace {

namespace names = game::names;

// Logged values longer than this show their first bytes and their length.
constexpr size_t kLoggedValueBytes = 200;
// Bodies larger than this are refused (413) unread.
constexpr size_t kMaxRequestBytes = 16 * 1024 * 1024;
// A body that is no JSON, for the garbage fault.
constexpr std::string_view kGarbageBody = "<html><body>tavix-backend: this reply is no JSON</body></html>";

bool IsSecretField(std::string_view name)
{
    // The portal login's name is kept out of the log as the game's sign-in name is.
    if (name == kLoginPasswordField || name == kLoginNameField)
        return true;
    // The social login's token check carries the account's token in its query.
    if (name == "access_token")
        return true;
    return std::any_of(std::begin(names::kBackendSecretFields), std::end(names::kBackendSecretFields),
                       [name](const char* secret) { return name == secret; });
}

Json LoggedValue(const FormField& field)
{
    if (IsSecretField(field.name))
        return "<secret, " + std::to_string(field.value.size()) + " bytes>";
    if (field.value.size() > kLoggedValueBytes)
        return field.value.substr(0, kLoggedValueBytes) + "... (" + std::to_string(field.value.size()) + " bytes)";
    return field.value;
}

std::string FaultText(const FaultRule& rule)
{
    // The rule without its path, which the line names already.
    std::string_view text = rule.source;
    const size_t start = text.find(rule.path);
    text.remove_prefix(start == std::string_view::npos ? 0 : start + rule.path.size());
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    return std::string(text);
}

// The connection socket of a request: the one whose peer is the request's remote port on loopback. One worker
// serves one connection at a time, so exactly one socket of the process matches.
int FindConnectionSocket(const httplib::Request& request)
{
    int found = -1;
    DIR* folder = opendir("/proc/self/fd");
    if (!folder)
        return -1;
    while (const dirent* item = readdir(folder))
    {
        char* end = nullptr;
        const long fd = std::strtol(item->d_name, &end, 10);
        if (end == item->d_name || *end != '\0')
            continue;
        struct stat info = {};
        if (fstat(static_cast<int>(fd), &info) != 0 || !S_ISSOCK(info.st_mode))
            continue;
        sockaddr_in peer = {};
        sockaddr_in local = {};
        socklen_t peerSize = sizeof(peer);
        socklen_t localSize = sizeof(local);
        if (getpeername(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&peer), &peerSize) != 0 ||
            getsockname(static_cast<int>(fd), reinterpret_cast<sockaddr*>(&local), &localSize) != 0 ||
            peer.sin_family != AF_INET)
            continue;
        if (ntohs(peer.sin_port) == request.remote_port && ntohs(local.sin_port) == request.local_port)
        {
            found = static_cast<int>(fd);
            break;
        }
    }
    closedir(folder);
    return found;
}

} // namespace

BackendPaths DefaultBackendPaths()
{
    BackendPaths paths;
    paths.callPrefix = PathOfAddress(names::kBackendBaseUrlDefault);
    paths.downloadPrefix = PathOfAddress(names::kDownloadUrlBaseDefault);
    paths.probePath = PathOfAddress(pelk::kProbeHostAddress);
    return paths;
}

BackendServer::BackendServer(BackendCalls& calls, PublisherCalls& publisher, const Seed& seed, BackendClock clock,
                             BackendServerDesc desc)
    : m_Calls(calls),
      m_Publisher(publisher),
      m_Seed(seed),
      m_Clock(clock),
      m_Desc(std::move(desc)),
      m_Paths(DefaultBackendPaths()),
      m_Faults(m_Desc.faults),
      m_Http(std::make_unique<httplib::Server>())
{
    // One worker, one request a connection: requests are answered one at a time in the order they arrive.
    m_Http->new_task_queue = [] { return new httplib::ThreadPool(1); };
    m_Http->set_keep_alive_max_count(1);
    m_Http->set_payload_max_length(kMaxRequestBytes);
    const auto handler = [this](const httplib::Request& request, httplib::Response& response) {
        Handle(request, response, request.body);
    };
    // A post's body is read here rather than by the library, which refuses URL-encoded forms of more than 8 KB.
    const auto reader = [this](const httplib::Request& request, httplib::Response& response,
                               const httplib::ContentReader& content) {
        std::string body;
        bool tooLarge = false;
        // The library refuses a body over its payload bound before the receiver sees a byte: read then fails.
        const bool read = content([&body, &tooLarge](const char* data, size_t size) {
            tooLarge = tooLarge || body.size() + size > kMaxRequestBytes;
            if (!tooLarge)
                body.append(data, size);
            return !tooLarge;
        });
        const bool whole = read && !tooLarge;
        Handle(request, response, whole ? std::optional<std::string>(body) : std::optional<std::string>());
    };
    m_Http->Get(".*", handler);
    m_Http->Post(".*", reader);
    m_Http->Put(".*", handler);
    m_Http->Patch(".*", handler);
    m_Http->Delete(".*", handler);
    m_Http->Options(".*", handler);
}

BackendServer::~BackendServer()
{
    Stop();
}

int BackendServer::Bind()
{
    if (m_Desc.port == 0)
        return m_Http->bind_to_any_port("127.0.0.1");
    return m_Http->bind_to_port("127.0.0.1", m_Desc.port) ? m_Desc.port : -1;
}

void BackendServer::Start()
{
    m_Thread = std::thread([this] {
        m_Http->listen_after_bind();
        m_ListenerEnded = true;
    });
}

void BackendServer::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Stopping = true;
    }
    m_Wake.notify_all();
    // The library's stop does nothing before its listener runs, which would then accept for ever: a stop right
    // after Start waits for the listener to begin (or to have ended) first.
    while (m_Thread.joinable() && !m_Http->is_running() && !m_ListenerEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    {
        // Closing the listening socket while a worker looks through the process's sockets races on that socket.
        std::lock_guard<std::mutex> scan(m_SocketScan);
        m_Http->stop();
    }
    if (m_Thread.joinable())
        m_Thread.join();
}

bool BackendServer::Wait(int64_t milliseconds)
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    return !m_Wake.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_Stopping.load(); });
}

void BackendServer::Hold(const httplib::Request& request)
{
    int socket = -1;
    {
        std::lock_guard<std::mutex> scan(m_SocketScan);
        if (!m_Stopping)
            socket = FindConnectionSocket(request);
    }
    while (!m_Stopping && socket >= 0)
    {
        pollfd watch = {socket, POLLIN | POLLRDHUP, 0};
        if (poll(&watch, 1, 50) > 0)
        {
            char byte = 0;
            if ((watch.revents & (POLLRDHUP | POLLHUP | POLLERR)) || recv(socket, &byte, 1, MSG_PEEK) <= 0)
                break;
        }
    }
    if (socket >= 0)
        shutdown(socket, SHUT_RDWR);
}

void BackendServer::Handle(const httplib::Request& request, httplib::Response& response,
                           const std::optional<std::string>& body)
{
    Json line = Json::object();
    line["time"] = FormatUtcTime(m_Clock.Now());
    line["method"] = request.method;
    line["path"] = request.path;
    if (!body)
    {
        // Refused unread, its fields unknown.
        response.status = 413;
        line["fields"] = Json::array();
        line["values"] = Json::object();
        line["fault"] = nullptr;
        line["status"] = response.status;
        WriteLog(DumpJson(line));
        return;
    }

    // The fields in the order sent: the body's for a form post, the query's otherwise.
    std::vector<FormField> fields;
    std::string formError;
    bool formRead = true;
    // An upload's body is JSON, whose values the log never shows: it is not read as a form.
    if (request.method == "POST" && !PublisherCalls::IsUploadPath(request.path))
        formRead = ParseForm(*body, fields, formError);
    else if (const size_t query = request.target.find('?'); query != std::string::npos)
        formRead = ParseForm(std::string_view(request.target).substr(query + 1), fields, formError);
    Json fieldNames = Json::array();
    Json values = Json::object();
    for (const FormField& field : fields)
    {
        fieldNames.push_back(field.name);
        values[field.name] = LoggedValue(field);
    }
    line["fields"] = fieldNames;
    line["values"] = values;
    const std::vector<CookiePair> cookies =
        request.has_header("Cookie") ? ParseCookies(request.get_header_value("Cookie")) : std::vector<CookiePair>();
    if (request.has_header("Cookie"))
    {
        Json cookieNames = Json::array();
        for (const CookiePair& cookie : cookies)
            cookieNames.push_back(cookie.name);
        line["cookies"] = cookieNames;
    }
    line["api_cookie"] = ApiCookieState(cookies, m_Seed.publisher.gameId);
    line["authorization"] = request.has_header("Authorization");

    const FaultRule* fault = m_Faults.Next(request.path);
    line["fault"] = fault ? Json(FaultText(*fault)) : Json();
    if (fault && fault->kind == FaultKind::Slow && !Wait(fault->number))
        fault = nullptr;  // stopping: answer at once

    const bool answers = !fault || fault->kind == FaultKind::Slow || fault->kind == FaultKind::Cut;
    const bool head = request.method == "HEAD";
    const bool read = request.method == "GET" || head;
    response.status = 200;
    if (fault && fault->kind == FaultKind::Error)
        response.set_content(ErrorReply(fault->text), "application/json");
    else if (fault && fault->kind == FaultKind::Ended)
        response.set_content(R"({"success":false,"error":"session"})", "application/json");
    else if (fault && fault->kind == FaultKind::Data)
        response.set_content(SuccessReply(ParseOutsideJson(fault->text)), "application/json");
    else if (fault && fault->kind == FaultKind::Status)
    {
        response.status = static_cast<int>(fault->number);
        if (response.status >= 300 && response.status < 400)
            response.set_header("Location", m_Paths.probePath);
    }
    else if (fault && fault->kind == FaultKind::Garbage)
        response.set_content(std::string(kGarbageBody), "text/html");
    else if (fault && (fault->kind == FaultKind::Hold || fault->kind == FaultKind::Close))
    {
        if (fault->kind == FaultKind::Hold)
            Hold(request);
        else
        {
            // Under the scan's lock, as in a hold: the stop's closing of the listening socket must not cross it.
            std::lock_guard<std::mutex> scan(m_SocketScan);
            if (const int socket = FindConnectionSocket(request); socket >= 0)
                shutdown(socket, SHUT_RDWR);
        }
        response.status = 500;  // never reaches the client: its connection is closed
        line["status"] = nullptr;
        WriteLog(DumpJson(line));
        return;
    }
    else if (answers)
    {
        const std::string& path = request.path;
        const bool call = path.starts_with(m_Paths.callPrefix) &&
                          BackendCalls::IsCallPath(std::string_view(path).substr(m_Paths.callPrefix.size()));
        const bool content = path == m_Paths.downloadPrefix + names::kContentName;
        if (m_Publisher.Serves(path))
        {
            const std::vector<FormField> none;
            const std::vector<FormField>& query = request.method == "POST" ? none : fields;
            const std::vector<FormField>& form = request.method == "POST" ? fields : none;
            const std::string writeKey = request.get_header_value(pelk::kEventsWriteKeyHeader);
            const PublisherRequest publisherRequest{request.method, path, query, form, *body, cookies,
                                                    request.has_header(pelk::kEventsWriteKeyHeader) ? &writeKey
                                                                                                     : nullptr};
            if (!formRead)
            {
                response.status = 400;
                response.set_content("tavix-backend: the form is refused: " + formError + "\n", "text/plain");
            }
            else if (std::optional<PublisherAnswer> answer = m_Publisher.Answer(publisherRequest))
            {
                response.status = answer->status;
                response.set_content(answer->body, answer->contentType);
                for (const std::string& cookie : answer->setCookies)
                    response.set_header("Set-Cookie", cookie);
                for (const auto& [key, value] : answer->logged.items())
                    line[key] = value;
            }
            else
                response.status = 500;
        }
        else if (path == m_Paths.probePath && read)
            response.set_content("", "text/plain");
        else if (content && read)
            response.set_content(m_Seed.contentText, "application/json");
        else if (call && request.method == "POST")
        {
            if (!formRead)
            {
                response.status = 400;
                response.set_content("tavix-backend: the form is refused: " + formError + "\n", "text/plain");
            }
            else if (std::optional<std::string> reply =
                         m_Calls.Answer(std::string_view(path).substr(m_Paths.callPrefix.size()), fields))
                response.set_content(*reply, "application/json");
            else
                response.status = 500;
        }
        else if (call || content || path == m_Paths.probePath)
        {
            response.status = 405;
            response.set_header("Allow", call ? "POST" : "GET, HEAD");
        }
        else
            response.status = 404;
        if (fault && fault->kind == FaultKind::Cut)
            response.body.resize(response.body.size() / 2);
    }
    if (head)
        response.body.clear();
    line["status"] = response.status;
    WriteLog(DumpJson(line));
}

void BackendServer::WriteLog(const std::string& line)
{
    if (m_Desc.logToStdout)
    {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }
    if (m_Desc.logFile)
    {
        std::fwrite(line.data(), 1, line.size(), m_Desc.logFile);
        std::fputc('\n', m_Desc.logFile);
        std::fflush(m_Desc.logFile);
    }
}

} // namespace tavix::backend
