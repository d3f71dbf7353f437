// OnlineProbe: a test script component that plays the game's online manager against the backend: it starts the
// services and the manager, then signs in, loads and saves the profile, fetches an entry and reports its result,
// changes the balance, reads the statistics and runs a content update, each call sent from the frame after the one
// before answered and no earlier than its own frame of m_StepFrames apart (so a call's frame is known). Every call
// is logged ("Online: send NAME frame F"), with the overlay's state and icon, and every answer ("Online: reply NAME
// status S", the overlay and popup then, the records read); sessions and sign-in texts only by their length. With
// m_Steps the flow ends after that many calls; m_ResumeEntry starts with the entry request, so an entry a run left
// cached is reported first; m_KeepPopup leaves a popup on screen; m_PremiumItem makes the balance step a premium
// purchase through the item catalogue ("Online: premium ..."). Ends with the connectivity probe's answer and
// "Online: done".
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {
struct BackendReply;
}

namespace e2e_scripts {

struct OnlineProbe : TavixEngine::MonoBehaviour {
    int32_t m_Steps = 99;          // calls made before "done"
    int32_t m_StepFrames = 0;      // a call is sent no earlier than frame (its number + 1) times this
    bool m_ResumeEntry = false;    // sign in, then only the entry request
    bool m_KeepPopup = false;      // leave a shown popup up (else it is hidden once logged)
    ravlex::String* m_PlayerName = nullptr;
    ravlex::String* m_PremiumItem = nullptr;  // not empty: the balance step buys this item through the catalogue instead
    ravlex::String* entryId = nullptr;
    int32_t step = 0;
    bool waiting = false;          // a call is out
    bool done = false;
    int32_t readyFrame = 0;        // the next call goes at this frame or later
    int32_t frame = 0;             // the probe's updates so far

    OnlineProbe() = default;
    RAVLEX_STAMP_CONSTRUCTOR(OnlineProbe, TavixEngine::MonoBehaviour)

    void Awake();
    void Update();

    static void OnReply(ravlex::Object* target, int32_t status, game::BackendReply* reply);
    static void OnContentFinished(ravlex::Object* target);

private:
    void Send();
    void Finish();
    void BuyPremium();
    void OnPremiumOutcome();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::OnlineProbe)
