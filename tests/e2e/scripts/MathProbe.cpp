// MathProbe: each result goes to the log through Debug.Log, values in their own text forms.
#include "tests/e2e/scripts/MathProbe.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, Text("R"));
}

ravlex::String* Truth(bool value)
{
    return ravlex::BooleanToString(value);
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Math: "), ravlex::StringConcat(parts)}));
}

} // namespace

void MathProbe::Start()
{
    using namespace TavixEngine;

    const Vector3 nearby = Vector3::Add(m_Velocity, Vector3{9e-6f, 0, 0});
    Log({Text("velocity "), m_Velocity.Format(), Text(" length "), Number(m_Velocity.GetLength()),
         Text(" normalized "), m_Velocity.GetNormalized().FormatWith(Text("F3")), Text(" hash "),
         ravlex::Int32ToString(m_Velocity.Hash()), Text(", 9e-6 away Equal "),
         Truth(Vector3::Equal(m_Velocity, nearby)),
         Text(", 1e-5 away NotEqual "), Truth(Vector3::NotEqual(Vector3::GetZero(), Vector3{1e-5f, 0, 0}))});

    ravlex::String* indexError = Text("nothing");
    try
    {
        m_Velocity.SetComponent(3, 1.0f);
    }
    catch (const ravlex::ScriptException& raised)
    {
        indexError = ravlex::StringConcat({Text(raised.Get()->GetClass()->FullName().c_str()), Text(" ("),
                                           raised.Get()->m_message, Text(")")});
    }
    Log({Text("SetComponent(3) raised "), indexError, Text(", velocity still "), m_Velocity.Format()});

    Log({Text("aim "), m_Aim.Format(), Text(" clamped to "), Number(m_MaxLength), Text(" "),
         Vector2::ClampLength(m_Aim, m_MaxLength).Format()});

    const Color faded = Color::Interpolate(m_Tint, Color::GetClear(), 0.5f);
    Log({Text("tint "), m_Tint.Format(), Text(" as bytes "), Color32::FromColor(m_Tint).Format(), Text(", packed "),
         m_Packed.Format(), Text(" as floats "), Color32::ToColor(m_Packed).Format(), Text(", half way to clear "),
         faded.Format()});

    Log({Text("area "), m_Area.Format(), Text(" contains (0,0) "), Truth(m_Area.ContainsPoint(Vector2{0, 0})),
         Text(", (10,5) "), Truth(m_Area.ContainsPoint(Vector2{10, 5})), Text(", center "),
         m_Area.GetCenter().Format(), Text(", hash "), ravlex::Int32ToString(m_Area.Hash())});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::MathProbe, "Assembly-CSharp.dll", "E2E", "MathProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Velocity, m_Aim, m_MaxLength, m_Tint, m_Packed, m_Area);
    b.Method("Start", &e2e_scripts::MathProbe::Start);
}
