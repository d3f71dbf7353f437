// PelkConnectivity: the probe the game's scripts call before they use online features: a HEAD request for the probe
// host's address, sent on the calling thread, answered true only by a final status of 200.
#pragma once

namespace pelk
{
// The frame stalls while the probe waits, so its time-out is short: the setting "sdk.probe_timeout_seconds", else
// this.
inline constexpr double kProbeTimeoutSeconds = 2.0;

// Never fails: no answer, a time-out, another status or a redirect that ends elsewhere than 200 answer false.
bool CheckInternetConnection();
}
