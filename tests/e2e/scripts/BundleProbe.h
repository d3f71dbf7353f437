// BundleProbe: a test script component that, in Start, loads the asset bundle the resource map lists as "arena",
// loads "Hero" from it as a game object and instantiates it at m_Position, logging each step on a "Bundle: ..."
// line: the bundle's name, the loaded asset's name, and the clone's name, position and child count.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct BundleProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Vector3 m_Position;
    TavixEngine::Object* m_Clone = nullptr; // the copy Start made; a script field, so the collector sees it

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::BundleProbe)
