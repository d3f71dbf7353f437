// SdkFacadeProbe: a test script component that starts the SDK through the game's facade only. In its Start it sets
// PelladromeScriptSettings (the domain from the SDK service address setting, marketing options with a prefixed
// and an unprefixed key, Enabled from m_BridgeEnabled), calls PelladromeScriptApi Initialize with game id 4242 and
// the key "MiXeDKey" and SetEventListener naming its own object, then logs the user services' answers
// ("SDK facade: initialize user ID NAME GUEST COUNT"), whether the SDK is ready, the screen size and the portal's
// engine-drawn button rectangle for the position (-100, -100) and the size 48. With the bridge off it also adds the
// event "fight_end" and logs the button texture's size and whether a second ask answers it. Each SDK event its
// method receives is logged ("SDK facade: frame N event NAME ready READY", then the user line when m_UserOnEvents)
// and confirmed through the facade.
// With m_LoginUser set, Start first posts the portal login form (m_LoginUser, m_LoginPassword) with WWW to the
// service address's "/mobile_api/login", and the SDK starts in the frame its answer is in ("SDK facade: login
// STATUS-TEXT-OR-ERROR"), so its first requests find the portal's cookies in the shared storage.
// With m_SubmitStats, the ready event submits through the facade's stats "score" 30, 12, 45, "coins" 5, 7 and
// "mystery" 3, and the frame m_LateSubmitFrame (when positive) "coins" 5000000000.
// With m_Purchases set, the settings also carry the event-analytics project "tavix-probe" and its write key, the
// marketing app id 7 and its key, and the attribution app token, the environment "sandbox" and the tokens of
// "install", "session" and "sale"; 120 updates after the ready event and then one a second (20 updates) apart, the
// probe reports through the facade's analytics StartPurchase("com.game.t5_gems", 2, {"shop": "main"}),
// FinishPurchase("SUCCESS", "tx-1", {"shop": "main"}), StartPurchase("com.game.t12", 1, {}), FinishPurchase("FAIL",
// "", {}) and FinishPurchaseWithReceipt("BOGUS", "com.game.t12", "", {}), then the portal's
// TrackPurchase("com.game.t5_gems", 1), and adds the event "after_purchases", logging
// "SDK facade: frame N purchase STEP" before each.
// Every 20th update logs "SDK facade: update N". With m_PortalFrame positive, that update opens the portal through
// the facade's OpenPortalTo("profile") ("SDK facade: frame N open portal"). With m_NativeButton, Start turns the
// native button on at (100, 100), and the ready event shows it and logs the size of the button's texture
// ("SDK facade: native button texture W H").
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace TavixEngine {
class WWW;
}

namespace e2e_scripts {

struct SdkFacadeProbe : TavixEngine::MonoBehaviour {
    bool m_BridgeEnabled = true;  // PelladromeScriptSettings Enabled before Initialize
    bool m_UserOnEvents = false;  // log the user services' answers on each event too
    ravlex::String* m_LoginUser = nullptr;      // none or empty: no login before the SDK starts
    ravlex::String* m_LoginPassword = nullptr;
    bool m_SubmitStats = false;
    int32_t m_LateSubmitFrame = 0;
    int32_t m_Purchases = 0;  // non-zero: the analytics back ends and the purchase reports after the ready event
    int32_t m_PortalFrame = 0;  // positive: the update that opens the portal
    bool m_NativeButton = false;
    int32_t m_Updates = 0;
    int32_t m_ReadyUpdate = 0;  // the update the ready event arrived in
    TavixEngine::WWW* m_Login = nullptr;  // the login in flight

    SdkFacadeProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SdkFacadeProbe, TavixEngine::MonoBehaviour)

    void Start();
    void Update();
    void OnSdkEvent(ravlex::String* event);
    void StartSdk();
    void ReportPurchaseStep(int32_t step);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SdkFacadeProbe)
