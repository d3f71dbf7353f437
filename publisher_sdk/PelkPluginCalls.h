// PelkPluginCalls: registers the SDK's native functions that scripts call (game/names/SdkPluginCalls.h).
#pragma once

namespace pelk
{
void RegisterPelkPluginCalls();
}
