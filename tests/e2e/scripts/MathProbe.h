// MathProbe: a test script component that works with the script math value types on the values its stored fields
// were loaded with, and logs the results, one "Math: ..." line each. The rotation, box and matrix calls reach the
// engine's math through the internal calls the player registers at start-up.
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
    TavixEngine::Quaternion m_Rotation;
    TavixEngine::Bounds m_Box;
    TavixEngine::Matrix4x4 m_Model;

    void Start();
    void LogRotationBoxAndPlane();
    void LogMatrices();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::MathProbe)
