// ADInterstitialAd: the script side of the shell's interstitial ad: a static event for a loaded ad, raised by the
// engine at the pending-event step of a frame. Scripts subscribe; they cannot make interstitials.
#pragma once

#include "kits/ravlex/Delegate.h"

namespace TavixEngine {

struct InterstitialWasLoadedDelegateKind {};
using InterstitialWasLoadedDelegate = ravlex::DelegateOf<void(), InterstitialWasLoadedDelegateKind>;

struct ADInterstitialAd : ravlex::Object {
    // A static field, so the collector sees the subscribers.
    static InterstitialWasLoadedDelegate* onInterstitialWasLoaded;

    static void add_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* handler);
    static void remove_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* handler);

    // Called by the engine.
    static void FireInterstitialWasLoaded();
};

} // namespace TavixEngine

namespace ravlex {
template <>
struct ClassDecl<TavixEngine::InterstitialWasLoadedDelegate> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(TavixEngine::ADInterstitialAd)
