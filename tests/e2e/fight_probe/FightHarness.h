// FightHarness: the scripts of the fight harness's own scenes around the fight scene.
//
// FightHarnessBoot sits in the harness boot scene and starts a fight as the game's boot does: the time scale back
// to 1, the services initialised, then (from its fields) the progress values in the preferences store (tutorial
// flag, power charges, both balances, the five boost flags), the start pattern as the player preferences the phase
// script reads, and for modes 1 and 2 the mode key and the opponent's entry (its JSON text read through the record
// mapping) in the session store, and when asked starts the fight's tracking; it logs each value read back from its
// store, makes the fight probe on an object kept across loads and loads FightSceneName through the services' scene
// loader. With m_BackendSession set it first sets that session as the backend's, as a sign-in leaves it.
//
// FightHarnessResults sits in the harness's results scene (kResultsScene) and logs every registered field of the
// script components on the kept results carrier, then the session store's next screen, which it takes out.
//
// FightHarnessStandIn sits in each empty stand-in of a scene the fight may load and logs that it was reached.
//
// FightExitStandIn is the harness fixture's way out of its fight scene, which carries no game flow: Finish keeps the
// results carrier, adds the next screen to the session store and loads kResultsScene; Leave loads a scene by name.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct TextAsset;
}

namespace e2e_scripts {

struct FightHarnessBoot : TavixEngine::MonoBehaviour {
    FightHarnessBoot() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightHarnessBoot, TavixEngine::MonoBehaviour)

    int32_t m_Mode = 0;  // 0 normal, 1 against a recorded opponent, 2 challenge
    bool m_TutorialDone = true;
    int32_t m_PowerCharges = 0;
    int32_t m_CommonBalance = 0;
    int32_t m_PremiumBalance = 0;
    ravlex::String* m_Boosts = nullptr;        // five '0' or '1', one per boost slot in slot order
    ravlex::String* m_StartPattern = nullptr;  // empty or null: the phase script's own start
    TavixEngine::TextAsset* m_OpponentRecord = nullptr;  // the opponent's entry as JSON (modes 1 and 2)
    // The fight's tracking started before the load, as the menus start it for a fight: the fight summary is pending
    // for the flow and its panels to fill.
    bool m_TrackFight = false;
    // The backend session a sign-in at the stand-in gave (empty or null: none), set as the account screen's sign-in
    // leaves it, so the fight's reports go to the --backend address as the signed-in player's.
    ravlex::String* m_BackendSession = nullptr;

    void Start();
};

struct FightHarnessResults : TavixEngine::MonoBehaviour {
    FightHarnessResults() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightHarnessResults, TavixEngine::MonoBehaviour)

    void Start();
};

struct FightHarnessStandIn : TavixEngine::MonoBehaviour {
    FightHarnessStandIn() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightHarnessStandIn, TavixEngine::MonoBehaviour)

    void Start();
};

struct FightExitStandIn : TavixEngine::MonoBehaviour {
    FightExitStandIn() = default;
    RAVLEX_STAMP_CONSTRUCTOR(FightExitStandIn, TavixEngine::MonoBehaviour)

    void Finish(ravlex::String* nextScreen);
    void Leave(ravlex::String* scene);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FightHarnessBoot)
RAVLEX_DECLARE_CLASS(e2e_scripts::FightHarnessResults)
RAVLEX_DECLARE_CLASS(e2e_scripts::FightHarnessStandIn)
RAVLEX_DECLARE_CLASS(e2e_scripts::FightExitStandIn)
