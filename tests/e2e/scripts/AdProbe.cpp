// AdProbe: the handlers are static functions; the events hold them in their static fields.
#include "tests/e2e/scripts/AdProbe.h"

#include "scripting/script/ADBannerView.h"
#include "scripting/script/ADInterstitialAd.h"
#include "scripting/script/Debug.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

// Start subscribes three free functions to the banner and interstitial events, and those functions
// and the pause callback all write through Log. Update only advances a static counter, which Log
// puts into the line, so the log places each event between updates. Being static, the counter can
// be read by the handlers, which receive no probe instance.
int32_t AdProbe::s_Updates = 0;

namespace {
void Log(const std::string& what)
{
    TavixEngine::Debug::Log(
        ravlex::StringNew(("Ads: update " + std::to_string(AdProbe::s_Updates) + " " + what).c_str()));
}

void BannerClicked() { Log("banner clicked"); }
void BannerLoaded() { Log("banner loaded"); }
void InterstitialLoaded() { Log("interstitial loaded"); }
} // namespace

void AdProbe::Start()
{
    TavixEngine::ADBannerView::add_onBannerWasClicked(TavixEngine::BannerWasClickedDelegate::WrapNative(&BannerClicked));
    TavixEngine::ADBannerView::add_onBannerWasLoaded(TavixEngine::BannerWasLoadedDelegate::WrapNative(&BannerLoaded));
    TavixEngine::ADInterstitialAd::add_onInterstitialWasLoaded(
        TavixEngine::InterstitialWasLoadedDelegate::WrapNative(&InterstitialLoaded));
    Log("subscribed");
}

void AdProbe::Update()
{
    // Starts at 0 and is never reset here, so an event after the third update logs "update 3";
    // several probes would advance the same count.
    ++s_Updates;
}

void AdProbe::OnApplicationPause(bool paused)
{
    Log(std::string("OnApplicationPause(") + (paused ? "true" : "false") + ")");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::AdProbe, "Assembly-CSharp.dll", "E2E", "AdProbe")
{
    using Probe = e2e_scripts::AdProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.StaticField("s_Updates", &Probe::s_Updates, ravlex::FieldAttributes::Private);
    b.Method("Start", &Probe::Start);
    b.Method("Update", &Probe::Update);
    b.Method("OnApplicationPause", &Probe::OnApplicationPause);
}
