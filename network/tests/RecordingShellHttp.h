// RecordingShellHttp: a stand-in for the shell's HTTP connection that records every request started through it and
// serves the bytes a test lets arrive, for tests of the request object and of what sits on it.
#pragma once

#include "network/ShellHttpCalls.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// One recorded connection per started request.
struct RecordedConnection
{
    iPhoneWWW* request = nullptr;
    std::string method;
    WWWHeaderList headers;
    std::string url;
    std::vector<uint8_t> body;
    std::vector<uint8_t> data;  // what the test lets arrive
    bool aborted = false;
    bool released = false;

    std::string BodyText() const { return std::string(body.begin(), body.end()); }
};

// The connections in start order; a test forgets them before and after.
inline std::vector<std::unique_ptr<RecordedConnection>> gConnections;
// Forgotten connections stay for the process: a script request an earlier test dropped can be finalized in a later
// one (the collector finds it when it finds it), and its release still writes to its own record.
inline std::vector<std::unique_ptr<RecordedConnection>> gForgottenConnections;

inline void ForgetRecordedConnections()
{
    for (std::unique_ptr<RecordedConnection>& connection : gConnections)
        gForgottenConnections.push_back(std::move(connection));
    gConnections.clear();
}

inline ShellHttpHandle RecordStart(iPhoneWWW* request, const char* method, const WWWHeaderList& headers,
                                   const char* url, const void* body, int32_t length)
{
    auto connection = std::make_unique<RecordedConnection>();
    connection->request = request;
    connection->method = method;
    connection->headers = headers;
    connection->url = url;
    if (body != nullptr && length > 0)
        connection->body.assign(static_cast<const uint8_t*>(body), static_cast<const uint8_t*>(body) + length);
    gConnections.push_back(std::move(connection));
    return gConnections.back().get();
}

inline RecordedConnection& Recorded(ShellHttpHandle handle)
{
    return *static_cast<RecordedConnection*>(handle);
}

inline ShellHttpCalls RecordingCalls()
{
    ShellHttpCalls calls;
    calls.startGet = [](iPhoneWWW* request, const WWWHeaderList& headers, const char* url) {
        return RecordStart(request, "GET", headers, url, nullptr, 0);
    };
    calls.startPost = [](iPhoneWWW* request, const WWWHeaderList& headers, const char* url, const void* body,
                         int32_t length) { return RecordStart(request, "POST", headers, url, body, length); };
    calls.release = [](ShellHttpHandle handle) { Recorded(handle).released = true; };
    calls.dataBytes = [](ShellHttpHandle handle) -> const uint8_t* {
        return Recorded(handle).data.empty() ? nullptr : Recorded(handle).data.data();
    };
    calls.dataLength = [](ShellHttpHandle handle) { return static_cast<uint64_t>(Recorded(handle).data.size()); };
    calls.url = [](ShellHttpHandle handle) { return Recorded(handle).url; };
    calls.requestAbort = [](ShellHttpHandle handle) { Recorded(handle).aborted = true; };
    return calls;
}

inline const std::string* HeaderValue(const WWWHeaderList& headers, const std::string& name)
{
    for (const auto& [headerName, value] : headers)
    {
        if (headerName == name)
            return &value;
    }
    return nullptr;
}
