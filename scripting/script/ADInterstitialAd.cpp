// ADInterstitialAd: one static event and the delegate type it holds.
#include "scripting/script/ADInterstitialAd.h"

#include "scripting/script/StaticEvent.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

// Null stands for no subscribers. This is the storage behind the registered static field, so a
// handler added through the accessor is the one the fire method finds.
InterstitialWasLoadedDelegate* ADInterstitialAd::onInterstitialWasLoaded = nullptr;

// Named as a .NET event accessor so that += in a script reaches it; a different prefix would break
// that binding.
void ADInterstitialAd::add_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* handler)
{
    AddStaticHandler(onInterstitialWasLoaded, handler);
}

void ADInterstitialAd::remove_onInterstitialWasLoaded(InterstitialWasLoadedDelegate* handler)
{
    RemoveStaticHandler(onInterstitialWasLoaded, handler);
}

void ADInterstitialAd::FireInterstitialWasLoaded()
{
    FireStaticEvent(onInterstitialWasLoaded);
}

} // namespace TavixEngine

namespace {
// Shared by the delegate type and the ad class, which must be found in the same assembly and
// namespace.
constexpr const char* kEngineAssembly = "TavixEngine.dll";
constexpr const char* kEngineNamespace = "TavixEngine";
} // namespace

namespace ravlex {
// Specialized by hand because the class description comes from the delegate type's own Describe.
Class* ClassDecl<TavixEngine::InterstitialWasLoadedDelegate>::Get()
{
    return BuildClass<TavixEngine::InterstitialWasLoadedDelegate>(kEngineAssembly, kEngineNamespace,
                                                                  "InterstitialWasLoadedDelegate",
                                                                  &TavixEngine::InterstitialWasLoadedDelegate::Describe);
}
} // namespace ravlex

namespace {
// Registers the delegate type at static initialization, so it can be found by name before a script
// first subscribes.
const ravlex::ClassAutoRegister kInterstitialWasLoadedRegistration(
    &ravlex::ClassDecl<TavixEngine::InterstitialWasLoadedDelegate>::Get);
} // namespace

RAVLEX_DEFINE_CLASS(TavixEngine::ADInterstitialAd, kEngineAssembly, kEngineNamespace, "ADInterstitialAd")
{
    using TavixEngine::ADInterstitialAd;
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Sealed);
    // Registered as private, so scripts go through the accessors and do not replace the whole
    // handler list.
    b.StaticField("onInterstitialWasLoaded", &ADInterstitialAd::onInterstitialWasLoaded, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(add_onInterstitialWasLoaded, remove_onInterstitialWasLoaded, FireInterstitialWasLoaded);
}
