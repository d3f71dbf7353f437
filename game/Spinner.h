// Spinner: the game's example script component. It turns by its speed every frame, takes its speed steps one per
// turn, and at the turns it is told to report, logs its state and its partner's label.
#pragma once

#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Ref.h"
#include "kits/ravlex/String.h"

#include <cstdint>

namespace game {

// How far a spinner turns; stored inside the component that holds it.
struct SpinLimits {
    int32_t m_MaxTurns = 0;   // 0: no limit; past it the spinner stops turning
    float m_WrapAngle = 0;    // degrees; the angle stays below it; 0: the angle grows without wrapping
};

struct Spinner : TavixEngine::MonoBehaviour {
    int32_t m_Turns = 0;                          // Update calls so far, counting on from the stored value
    float m_Speed = 0;                            // degrees per turn
    float m_Angle = 0;                            // degrees
    ravlex::String* m_Label = nullptr;
    TavixEngine::Vector3 m_Axis;
    ravlex::ArrayOf<int32_t>* m_ReportAt = nullptr;   // the turns after which it logs
    ravlex::List<float>* m_SpeedSteps = nullptr;      // added to the speed, one per turn, each used up
    SpinLimits m_Limits;
    ravlex::Ref<Spinner> m_Partner;                   // another spinner, named in the report

    void Update();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SpinLimits)
RAVLEX_DECLARE_CLASS(game::Spinner)
