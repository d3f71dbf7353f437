// ResourcesProbe: a test script component that reaches packed assets, layers and scriptable objects inside
// tavix-player through the Resources, LayerMask and ScriptableObject script API, one "Resources: ..." line a step;
// the prefab it loads by path and copies logs its copy's name on a line of its own.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct ResourcesProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Object* m_Grunt = nullptr; // the copy Start made; a script field, so the collector sees it

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::ResourcesProbe)
