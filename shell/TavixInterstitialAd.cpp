// TavixInterstitialAd: the present state moves 0 -> 1 on show, 1 -> 2 when the main view is gone, 2 -> 0 when it
// is back.
#include "shell/TavixInterstitialAd.h"

#include "kits/ios/PlatformRecords.h"
#include "kits/ios/ViewController.h"
#include "shell/AdShellCalls.h"

#include <cstdio>

namespace
{
// Runs one full-screen ad over the game and keeps the player paused while the ad covers it. Each
// object listens both to its ad view and to the main view's appear and disappear notifications.
// The ad callbacks signal loading or replace and drop the ad view, while the main view
// notifications drive pausing through this one state, which all interstitials share.
int32_t s_InterstitialPresentState = kInterstitialIdle;
} // namespace

int32_t GetInterstitialPresentState()
{
    return s_InterstitialPresentState;
}

void SetInterstitialPresentState(int32_t state)
{
    s_InterstitialPresentState = state;
}

std::unique_ptr<TavixInterstitialAd> TavixInterstitialAd::initWithController(ioskit::ViewController& controller,
                                                                             bool autoReload)
{
    // The constructor is private, so make_unique cannot reach it.
    std::unique_ptr<TavixInterstitialAd> ad(new TavixInterstitialAd());
    AddMainViewListener(ad.get());
    ad->_view = std::make_unique<ioskit::InterstitialAd>();
    ad->_view->SetDelegate(ad.get());
    ad->_presentController = &controller;
    ad->_autoReload = autoReload;
    return ad;
}

TavixInterstitialAd::~TavixInterstitialAd()
{
    RemoveMainViewListener(this);
    // The ad view holds a raw pointer to this object, so it is detached before being released.
    if (_view != nullptr)
        _view->SetDelegate(nullptr);
    _view.reset();
}

void TavixInterstitialAd::show()
{
    // Set before presenting, so a disappearance reported during the present call already finds
    // state 1.
    s_InterstitialPresentState = kInterstitialPresenting;
    if (_view != nullptr)
        _view->PresentFromViewController(*_presentController);
}

void TavixInterstitialAd::viewDidDisappear(const ioskit::Notification&)
{
    // Disappearances not preceded by show are ignored. With two interstitials listening, the first
    // moves 1 to 2 and the second returns here, so the player is paused once.
    if (s_InterstitialPresentState != kInterstitialPresenting)
        return;
    AdSetPlayerPaused(true);
    s_InterstitialPresentState = kInterstitialEnginePaused;
}

void TavixInterstitialAd::viewWillAppear(const ioskit::Notification&)
{
    // Resumes only after a pause made by viewDidDisappear.
    if (s_InterstitialPresentState != kInterstitialEnginePaused)
        return;
    AdSetPlayerPaused(false);
    s_InterstitialPresentState = kInterstitialIdle;
}

void TavixInterstitialAd::reloadAD()
{
    unloadAD();
    _view = std::make_unique<ioskit::InterstitialAd>();
    _view->SetDelegate(this);
}

void TavixInterstitialAd::unloadAD()
{
    if (_view == nullptr)
        return;
    _view->SetDelegate(nullptr);
    _view.reset();
}

void TavixInterstitialAd::interstitialAdDidLoad(ioskit::InterstitialAd&)
{
    AdSignal(&EngineCalls::signalInterstitialWasLoaded, "EngineCalls.signalInterstitialWasLoaded");
}

void TavixInterstitialAd::interstitialAdDidFailWithError(ioskit::InterstitialAd&, const ioskit::Error& error)
{
    std::printf("ADInterstitialAd error: %s\n", error.localizedDescription.value_or("").c_str());
    std::fflush(stdout);
    // A failed load is retried whatever _autoReload says.
    reloadAD();
}

void TavixInterstitialAd::interstitialAdDidUnload(ioskit::InterstitialAd&)
{
    adFinished();
}

void TavixInterstitialAd::interstitialAdActionDidFinish(ioskit::InterstitialAd&)
{
    adFinished();
}

bool TavixInterstitialAd::interstitialAdActionShouldBegin(ioskit::InterstitialAd&, bool)
{
    return true;
}

// Reached from both unload and action end; without auto-reload, a second call finds no view and
// unloadAD returns early.
void TavixInterstitialAd::adFinished()
{
    AdUpdateOrientationFromRootController();
    if (_autoReload)
        reloadAD();
    else
        unloadAD();
}
