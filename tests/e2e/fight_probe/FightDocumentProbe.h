// FightDocumentProbe: a test script component that reads the fight's documents inside tavix-player as the fight
// will, through the configuration store (a downloaded copy in the persistent data folder before the built asset)
// and the fight's readers, and logs from its Start one "FightDocuments: NAME ..." line per document with what the
// readers made of it, numbers in round-trip form.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct FightDocumentProbe : TavixEngine::MonoBehaviour {
    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::FightDocumentProbe)
