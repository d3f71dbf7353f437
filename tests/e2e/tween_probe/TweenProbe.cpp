// TweenProbe: frame 1 logs the curves, the decay, the evaluated and measured paths and the placed object's
// position; frame 2 evaluates a one-point path and leaves its exception to the engine; frame 3 shows the frames go on.
#include "tests/e2e/tween_probe/TweenProbe.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

using game::TweenEngine;
using TavixEngine::Vector3;

void Log(std::initializer_list<const ravlex::String*> parts)
{
    LogLine("Tween: ", parts);
}

Vector3 V(float x, float y, float z)
{
    Vector3 v;
    v.Set(x, y, z);
    return v;
}

struct CurveEntry {
    const char* name;
    float (*curve)(float, float, float);
};

constexpr CurveEntry kCurves[] = {
#define TAVIX_PROBE_CURVE(name) {#name, &TweenEngine::name},
    TAVIX_TWEEN_CURVES(TAVIX_PROBE_CURVE)
#undef TAVIX_PROBE_CURVE
};

// (start, end, value): end above and below the start, values inside and outside 0..1.
constexpr float kCurveInputs[][3] = {{2.0f, -3.0f, 0.3f}, {-1.0f, 4.0f, 0.8f}, {0.0f, 10.0f, 1.25f}};

} // namespace

void TweenProbe::Update()
{
    ++m_Frame;
    if (m_Frame == 1)
    {
        for (const CurveEntry& entry : kCurves)
            for (const auto& input : kCurveInputs)
                Log({Text(entry.name), Text(" "), Number(input[0]), Text(" "), Number(input[1]), Text(" "),
                     Number(input[2]), Text(" = "), Number(entry.curve(input[0], input[1], input[2]))});
        for (float value : {0.05f, 0.25f, 0.6f})
            Log({Text("PunchDecay 2 "), Number(value), Text(" = "), Number(TweenEngine::PunchDecay(2.0f, value))});
        Log({Text("AngleLerp 350 10 0.5 = "), Number(TweenEngine::AngleLerp(350.0f, 10.0f, 0.5f))});

        auto* points = ravlex::NewArray<Vector3>(4);
        (*points)[0] = V(0, 0, 0);
        (*points)[1] = V(2, 3, -1);
        (*points)[2] = V(5, -1, 2);
        (*points)[3] = V(-4, 2, 7);
        for (float t : {0.0f, 0.4f, 1.0f, 1.2f})
            Log({Text("EvaluatePath points "), Number(t), Text(" = "), Point(TweenEngine::EvaluatePath(points, t))});
        Log({Text("MeasurePath points = "), Number(TweenEngine::MeasurePath(points))});

        auto* transforms = ravlex::NewArray<TavixEngine::Transform*>(3);
        (*transforms)[0] = m_First;
        (*transforms)[1] = m_Second;
        (*transforms)[2] = m_Third;
        Log({Text("EvaluatePath transforms 0.25 = "), Point(TweenEngine::EvaluatePath(transforms, 0.25f))});
        Log({Text("MeasurePath transforms = "), Number(TweenEngine::MeasurePath(transforms))});
        TweenEngine::PlaceOnPath(m_Mover, transforms, 0.75f);
        auto* moved =
            static_cast<TavixEngine::Transform*>(ravlex::NullCheck(ravlex::NullCheck(m_Mover)->get_transform()));
        Log({Text("placed "), Point(moved->GetPosition()), Text(" scale "), Point(moved->GetLocalScale())});
        TweenEngine::PlaceOnPath(moved, points, 0.6f);
        Log({Text("placed again "), Point(moved->GetPosition())});
        // The gizmo natives draw nothing in the player; the calls reach them.
        TweenEngine::TraceCurve(transforms);
        TweenEngine::TracePolyline(points, TavixEngine::Color::GetRed());
        Log({Text("traced")});
    }
    else if (m_Frame == 2)
    {
        auto* single = ravlex::NewArray<Vector3>(1);
        Log({Text("one point")});
        TweenEngine::EvaluatePath(single, 0.5f); // raises; the engine logs it and the frame goes on
        Log({Text("not reached")});
    }
    else if (m_Frame == 3)
    {
        Log({Text("frame 3")});
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenProbe, "Assembly-CSharp.dll", "E2E", "TweenProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_First, m_Second, m_Third, m_Mover, m_Frame);
}
