// ShellHttp: the shell's seven plain functions for the engine's web requests; the handle is the connection
// delegate, owned by the engine from start to ShellHttpRelease. Main thread only.
#pragma once

#include "network/ShellHttpCalls.h"

#include <cstdint>
#include <string>

ShellHttpHandle ShellHttpStartGet(iPhoneWWW* request, const WWWHeaderList& headers, const char* url);
// "Content-Length" is the body's length, whatever the headers say.
ShellHttpHandle ShellHttpStartPost(iPhoneWWW* request, const WWWHeaderList& headers, const char* url,
                                   const void* bodyBytes, int32_t bodyLength);
void ShellHttpRelease(ShellHttpHandle handle);
const uint8_t* ShellHttpDataBytes(ShellHttpHandle handle);
uint64_t ShellHttpDataLength(ShellHttpHandle handle);
// Without user name and password.
std::string ShellHttpUrl(ShellHttpHandle handle);
void ShellHttpRequestAbort(ShellHttpHandle handle);

// The seven functions as the network module's call table.
ShellHttpCalls MakeShellHttpCalls();

// The host's URL loading allocates its transfers' memory under the engine's curl label.
void InstallShellHttpMemory();
