// ADBannerView: the script side of the shell's ad banner: static events for a loaded banner and a finished tap,
// raised by the engine at the pending-event step of a frame. Scripts subscribe; they cannot make banners.
#pragma once

#include "kits/ravlex/Delegate.h"

namespace TavixEngine {

struct BannerWasClickedDelegateKind {};
using BannerWasClickedDelegate = ravlex::DelegateOf<void(), BannerWasClickedDelegateKind>;
struct BannerWasLoadedDelegateKind {};
using BannerWasLoadedDelegate = ravlex::DelegateOf<void(), BannerWasLoadedDelegateKind>;

struct ADBannerView : ravlex::Object {
    // Static fields, so the collector sees the subscribers.
    static BannerWasClickedDelegate* onBannerWasClicked;
    static BannerWasLoadedDelegate* onBannerWasLoaded;

    static void add_onBannerWasClicked(BannerWasClickedDelegate* handler);
    static void remove_onBannerWasClicked(BannerWasClickedDelegate* handler);
    static void add_onBannerWasLoaded(BannerWasLoadedDelegate* handler);
    static void remove_onBannerWasLoaded(BannerWasLoadedDelegate* handler);

    // Called by the engine.
    static void FireBannerWasClicked();
    static void FireBannerWasLoaded();
};

} // namespace TavixEngine

namespace ravlex {
template <>
struct ClassDecl<TavixEngine::BannerWasClickedDelegate> {
    static Class* Get();
};
template <>
struct ClassDecl<TavixEngine::BannerWasLoadedDelegate> {
    static Class* Get();
};
} // namespace ravlex

RAVLEX_DECLARE_CLASS(TavixEngine::ADBannerView)
