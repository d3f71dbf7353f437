// ShellHttpCalls: the shell's seven HTTP connection functions as the web request object calls them, installed by
// the executable's registration place (the shell sits above this module).
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class iPhoneWWW;

// The header dictionary handed to the shell: name and value, in the order they are to be sent.
using WWWHeaderList = std::vector<std::pair<std::string, std::string>>;
// The shell's connection, owned by the request from start to release.
using ShellHttpHandle = void*;

struct ShellHttpCalls
{
    ShellHttpHandle (*startGet)(iPhoneWWW* request, const WWWHeaderList& headers, const char* url) = nullptr;
    ShellHttpHandle (*startPost)(iPhoneWWW* request, const WWWHeaderList& headers, const char* url,
                                 const void* bodyBytes, int32_t bodyLength) = nullptr;
    // Cancels a running connection and frees its buffer.
    void (*release)(ShellHttpHandle handle) = nullptr;
    // The received bytes: null and 0 before any data.
    const uint8_t* (*dataBytes)(ShellHttpHandle handle) = nullptr;
    uint64_t (*dataLength)(ShellHttpHandle handle) = nullptr;
    // The URL without user name and password.
    std::string (*url)(ShellHttpHandle handle) = nullptr;
    // Stops the transfer at the next data arrival.
    void (*requestAbort)(ShellHttpHandle handle) = nullptr;
};

void SetShellHttpCalls(const ShellHttpCalls& calls);
const ShellHttpCalls& GetShellHttpCalls();
