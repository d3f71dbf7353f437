// Spinner: the game's example script component.
#include "game/Spinner.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/ClassBuilder.h"

namespace game {

namespace {
// Advances a turning angle once per Update and writes a line to the log on chosen turns. A turn
// first uses up one queued speed change, then adds the speed to the angle and wraps it, so a
// report shows the values after the turn. The helper makes script strings from literals for that
// line.
ravlex::String* SpinnerText(const char* text)
{
    return ravlex::StringNew(text);
}
} // namespace

void Spinner::Update()
{
    // Tested before counting: with a limit of 3 the third turn still runs and the fourth call
    // returns here.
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
        // Loops, because one step may exceed a whole wrap: at 360, an angle of 350 plus 800
        // becomes 1150 and ends at 70.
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
        SpinnerText("Spinner "), m_Label, SpinnerText(": turn "), ravlex::Int32ToString(m_Turns),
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
