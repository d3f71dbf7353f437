// PelkApiState: what the SDK's core API sets when it is initialised and the toolbox reads: the debug and web-view
// debug flags and the service domain. Until then debug is off, web-view debug is off and there is no domain.
#pragma once

#include <string>

namespace pelk
{
inline constexpr char kSdkVersion[] = "1.3.0.0";

bool isDebug();
void setDebug(bool on);
bool isWebViewDebug();
void setWebViewDebug(bool on);
// Empty: none.
std::string domain();
void setDomain(const std::string& domain);
// A domain of the loopback host (127.0.0.1 or localhost, with or without a port).
bool isLoopbackDomain(const std::string& domain);
// "https://" and the domain; a loopback domain takes the scheme of the service address setting instead, so only the
// local stand-in is ever reached without https.
std::string pelkURL();
}
