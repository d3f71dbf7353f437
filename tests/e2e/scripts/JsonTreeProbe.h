// JsonTreeProbe: a test script component that reads a configuration text asset into the game's JSON value tree,
// edits it, keeps its binary form in a file and its compact text in the preferences, and logs each text as a
// "Json: ..." line; a run on a home that holds the preference logs the tree read back from it first.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct JsonTreeProbe : TavixEngine::MonoBehaviour {
    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::JsonTreeProbe)
