// UpdateProbe: a fixture scene's stand-in for a screen that re-arms the content updater. It starts the services and
// the online manager (which installs the web transport) and re-arms the updater, so the updater's first check at
// its start asks the backend for the versions.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct UpdateProbe : TavixEngine::MonoBehaviour {
    void Awake();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::UpdateProbe)
