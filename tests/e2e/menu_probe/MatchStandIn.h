// MatchStandIn: the stand-in of the scene a match leads to, while that scene is still to come. At its start it logs
// the match kept in the session store (its opponent's name) and the session's mode and intro flags as one
// "MatchStandIn: ..." line.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct MatchStandIn : TavixEngine::MonoBehaviour {
    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::MatchStandIn)
