// MathProbe: a test script component that works with the script math value types on the values its stored fields
// were loaded with, and logs the results, one "Math: ..." line each.
#pragma once

#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"

namespace e2e_scripts {

struct MathProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Vector3 m_Velocity;
    TavixEngine::Vector2 m_Aim;
    float m_MaxLength = 0;
    TavixEngine::Color m_Tint;
    TavixEngine::Color32 m_Packed;
    TavixEngine::Rect m_Area;

    void Start();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::MathProbe)
