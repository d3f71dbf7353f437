// Spinner as the game would have it after an edit that made m_Turns a float: the scripts rebuilt, the Data
// folder not. Apart from that field it is game/Spinner.
#include "scripting/script/MathValueTypes.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/ClassBuilder.h"

#include <cstdint>

namespace game {

// How far a spinner turns; stored inside the component that holds it.
struct SpinLimits {
    int32_t m_MaxTurns = 0;   // 0: no limit; past it the spinner stops turning
    float m_WrapAngle = 0;    // degrees; the angle stays below it; 0: the angle grows without wrapping
};

struct Spinner : TavixEngine::MonoBehaviour {
    float m_Turns = 0;                            // was int32_t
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

namespace game {

namespace {
ravlex::String* SpinnerText(const char* text)
{
    return ravlex::StringNew(text);
}
} // namespace

void Spinner::Update()
{
    if (m_Limits.m_MaxTurns > 0 && m_Turns >= m_Limits.m_MaxTurns)
        return;
    ++m_Turns;
    if (m_SpeedSteps != nullptr && m_SpeedSteps->Count() > 0)
    {
        m_Speed += m_SpeedSteps->get_Item(0);
        m_SpeedSteps->RemoveAt(0);
    }
    m_Angle += m_Speed;
    if (m_Limits.m_WrapAngle > 0)
    {
        while (m_Angle >= m_Limits.m_WrapAngle)
            m_Angle -= m_Limits.m_WrapAngle;
        while (m_Angle < 0)
            m_Angle += m_Limits.m_WrapAngle;
    }

    bool report = false;
    for (int32_t i = 0; m_ReportAt != nullptr && i < m_ReportAt->Length(); ++i)
        report = report || m_ReportAt->Elements()[i] == m_Turns;
    if (!report)
        return;
    // A destroyed partner is not followed: its script object and label outlive it.
    ravlex::String* partner = TavixEngine::Alive(m_Partner) ? m_Partner->m_Label : SpinnerText("none");
    TavixEngine::Debug::Log(ravlex::StringConcat({
        SpinnerText("Spinner "), m_Label, SpinnerText(": turn "), ravlex::SingleToString(m_Turns),
        SpinnerText(", angle "), ravlex::SingleToString(m_Angle), SpinnerText(", speed "),
        ravlex::SingleToString(m_Speed), SpinnerText(", axis ("), ravlex::SingleToString(m_Axis.x), SpinnerText(", "),
        ravlex::SingleToString(m_Axis.y), SpinnerText(", "), ravlex::SingleToString(m_Axis.z),
        SpinnerText("), partner "), partner}));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SpinLimits, "Assembly-CSharp.dll", "Game", "SpinLimits")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(m_MaxTurns, m_WrapAngle);
}

// Update registers by itself: it is a message method.
RAVLEX_DEFINE_CLASS(game::Spinner, "Assembly-CSharp.dll", "Game", "Spinner")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Turns, m_Speed, m_Angle, m_Label, m_Axis, m_ReportAt, m_SpeedSteps, m_Limits, m_Partner);
}
