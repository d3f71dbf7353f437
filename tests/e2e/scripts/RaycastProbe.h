// RaycastProbe and PointerProbe: test script components for scene ray casts and mouse messages in tavix-player.
// A RaycastProbe casts, in Start, the rays of its stored fields and logs what they hit ("Raycast: ..."): the closest
// hit of a ray down from m_Origin, every hit of a ray down from m_AllOrigin, the closest hit of a ray down from
// m_MissOrigin with the default mask, and casts with a zero direction and a NaN origin. A PointerProbe logs each
// pointer message its game object receives ("Pointer: NAME MESSAGE FRAME").
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace e2e_scripts {

struct RaycastProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Vector3 m_Origin;
    TavixEngine::Vector3 m_AllOrigin;
    TavixEngine::Vector3 m_MissOrigin;

    void Start();
};

struct PointerProbe : TavixEngine::MonoBehaviour {
    void Press();
    void Click();
    void Release();

private:
    void Note(const char* message);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::RaycastProbe)
RAVLEX_DECLARE_CLASS(e2e_scripts::PointerProbe)
