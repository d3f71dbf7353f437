// NamesProbe: a test script component that looks up, by the names registry's constants, what a level built from
// the registry's texts holds (the scene, objects, a child path, a legacy clip, a prefab, a sound and a text
// document), casts the ray form of the scene query from a camera's screen point, and walks a hierarchy with the
// array form of the component search; one "Names: ..." line a step.
#pragma once

#include "scripting/script/Camera.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct NamesProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Camera* m_Camera = nullptr;   // the camera the rays start from, from the level data
    TavixEngine::Vector3 m_HitPixel;           // a screen point over the box (the test computes it)
    TavixEngine::Vector3 m_MissPixel;          // a screen point beside the box
    TavixEngine::GameObject* m_Root = nullptr; // the top of the hierarchy the component search walks
    bool m_Done = false;

    void Update();
};

// What the component search looks for: a component with nothing of its own.
struct NamesMarker : TavixEngine::MonoBehaviour {
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::NamesProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::NamesMarker)
