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
// "https://" and the domain.
std::string pelkURL();
}
