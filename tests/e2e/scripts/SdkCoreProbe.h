// SdkCoreProbe: a test script component that starts the SDK as the game's facade does: in its Start it fills the
// settings record (the domain from the SDK service address setting, marketing options and attribution tokens with
// one entry the SDK takes and one it skips), sets itself as the wrapper's listener (at once, or m_ListenerDelay
// updates later; naming its own object, or another of m_ListenerObject) and calls _Initialize with game id 4242 and the key "MiXeDKey". Each update logs
// "SDK probe: frame N ready True|False" (_IsApiReady), each SDK event its method receives
// "SDK probe: frame N event NAME", and it confirms every event. With m_ShowUser set each event is followed by the
// active user as the user entry points answer: "SDK probe: frame N user ID NAME True|False" (_GetUserId,
// _GetUsername, "(none)" for no name, and _IsGuest). With m_Analytics set the record carries the event-analytics
// project "tavix-probe" and its write key, and 100 updates (5 s of a 0.05 s frame clock) after the ready event the
// probe sets the common properties {"level": 3}, adds the game's event "fight_end" {"score": 120} and logs
// "SDK probe: frame N sdk_version I" (_GetAutoIntProperty). With m_Messaging set the record carries the marketing
// app id 7, its key, the options (push events ["fight_end"], the language "fr") and the attribution app token, the
// environment "sandbox" and the three event tokens; after the ready event the probe names its own object and
// OnButtonAction for _SetMessagingButtonCallback, each action it receives logs "SDK probe: frame N button ACTION",
// and before _Initialize and after the resources-updated event it logs "SDK probe: frame N resource auto_account
// True|False" (_GetResourceAsBool with the default false).
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace e2e_scripts {

struct SdkCoreProbe : TavixEngine::MonoBehaviour {
    int32_t m_ListenerDelay = 0;  // updates after _Initialize before the listener is set; 0: before it
    ravlex::String* m_ListenerObject = nullptr;  // the object named as listener; null or empty: "SdkProbe", its own
    int32_t m_ShowUser = 0;  // non-zero: the user entry points' answers after each event
    int32_t m_Analytics = 0;  // non-zero: the analytics project, and the game's event after the ready one
    int32_t m_Messaging = 0;  // non-zero: the marketing and attribution back ends, their resource and button
    int32_t m_Updates = 0;
    int32_t m_ReadyUpdate = 0;  // the update the ready event arrived in

    SdkCoreProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SdkCoreProbe, TavixEngine::MonoBehaviour)

    void Start();
    void Update();
    void OnSdkEvent(ravlex::String* event);
    void OnButtonAction(ravlex::String* action);
    void LogResource();
    void SetListener();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SdkCoreProbe)
