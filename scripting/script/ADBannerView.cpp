// ADBannerView: two static events and the delegate types they hold.
#include "scripting/script/ADBannerView.h"

#include "scripting/script/StaticEvent.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

// Starts without subscribers. The add, remove and fire helpers work on this same variable, which
// is also registered below as the script class's static field, so both sides share one storage.
BannerWasClickedDelegate* ADBannerView::onBannerWasClicked = nullptr;
BannerWasLoadedDelegate* ADBannerView::onBannerWasLoaded = nullptr;

// The add_ and remove_ prefixes are the .NET names of event accessors: a script's += on the event
// compiles to a call of this method, and -= to its counterpart.
void ADBannerView::add_onBannerWasClicked(BannerWasClickedDelegate* handler)
{
    AddStaticHandler(onBannerWasClicked, handler);
}

void ADBannerView::remove_onBannerWasClicked(BannerWasClickedDelegate* handler)
{
    RemoveStaticHandler(onBannerWasClicked, handler);
}

void ADBannerView::add_onBannerWasLoaded(BannerWasLoadedDelegate* handler)
{
    AddStaticHandler(onBannerWasLoaded, handler);
}

void ADBannerView::remove_onBannerWasLoaded(BannerWasLoadedDelegate* handler)
{
    RemoveStaticHandler(onBannerWasLoaded, handler);
}

// Handlers receive no arguments, as both delegate types have the signature void().
void ADBannerView::FireBannerWasClicked()
{
    FireStaticEvent(onBannerWasClicked);
}

void ADBannerView::FireBannerWasLoaded()
{
    FireStaticEvent(onBannerWasLoaded);
}

} // namespace TavixEngine

namespace {
// The delegate types and the view class are all built under these two names, which compiled
// scripts use to refer to them.
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kEngineNamespace = "TavixEngine";
} // namespace

namespace ravlex {
// Written by hand instead of through RAVLEX_DEFINE_CLASS, since the delegate type brings its own
// Describe function to BuildClass.
Class* ClassDecl<TavixEngine::BannerWasClickedDelegate>::Get()
{
    return BuildClass<TavixEngine::BannerWasClickedDelegate>(kEngineAssembly, kEngineNamespace,
                                                             "BannerWasClickedDelegate",
                                                             &TavixEngine::BannerWasClickedDelegate::Describe);
}
// Both delegates have the same signature; their differing Kind tags make them separate C++ types,
// and so separate ClassDecl specializations and script classes.
Class* ClassDecl<TavixEngine::BannerWasLoadedDelegate>::Get()
{
    return BuildClass<TavixEngine::BannerWasLoadedDelegate>(kEngineAssembly, kEngineNamespace,
                                                            "BannerWasLoadedDelegate",
                                                            &TavixEngine::BannerWasLoadedDelegate::Describe);
}
} // namespace ravlex

namespace {
// The delegate types register with the other classes of the library, not only on first use.
const ravlex::ClassAutoRegister kBannerWasClickedRegistration(&ravlex::ClassDecl<TavixEngine::BannerWasClickedDelegate>::Get);
const ravlex::ClassAutoRegister kBannerWasLoadedRegistration(&ravlex::ClassDecl<TavixEngine::BannerWasLoadedDelegate>::Get);
} // namespace

RAVLEX_DEFINE_CLASS(TavixEngine::ADBannerView, kEngineAssembly, kEngineNamespace, "ADBannerView")
{
    using TavixEngine::ADBannerView;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    // Private to scripts, which leaves the add and remove methods as their way to subscribe from
    // outside the class.
    b.StaticField("onBannerWasClicked", &ADBannerView::onBannerWasClicked, ravlex::FieldAttributes::Private);
    b.StaticField("onBannerWasLoaded", &ADBannerView::onBannerWasLoaded, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(add_onBannerWasClicked, remove_onBannerWasClicked, add_onBannerWasLoaded, remove_onBannerWasLoaded,
                   FireBannerWasClicked, FireBannerWasLoaded);
}
