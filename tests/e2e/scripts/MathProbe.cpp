// MathProbe: each result goes to the log through Debug.Log, values in their own text forms.
#include "tests/e2e/scripts/MathProbe.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

namespace {

// Runs the script math types over the component's stored values and logs what each operation
// gives. Start covers vectors, colours and the rectangle, then calls LogRotationBoxAndPlane and
// LogMatrices, so the lines come in a fixed order. The helpers build script strings, and RaisedBy
// turns an expected script exception into text so that the run goes on after it. The stored fields
// are inputs; the one write tried on them uses an index outside the vector.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// The round-trip format keeps every bit of the float readable from the log, so small differences
// between results are not rounded away.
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

// "Class (message)" of the script exception the call raised, or "nothing".
template <class Call>
ravlex::String* RaisedBy(Call call)
{
    // Only script exceptions become text here; any other C++ exception passes on to the caller.
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return ravlex::StringConcat({Text(raised.Get()->GetClass()->FullName().c_str()), Text(" ("),
                                     raised.Get()->m_message, Text(")")});
    }
    return Text("nothing");
}

} // namespace

void MathProbe::Start()
{
    using namespace TavixEngine;

    // The offsets 9e-6 and 1e-5 lie close together to probe the edge of an approximate comparison.
    // The second is measured from zero and stays exact, while this one is added to the stored
    // velocity and can round away if x is large: near 1000, neighbouring floats are about 6e-5
    // apart.
    const Vector3 nearby = Vector3::Add(m_Velocity, Vector3{9e-6f, 0, 0});
    Log({Text("velocity "), m_Velocity.Format(), Text(" length "), Number(m_Velocity.GetLength()),
         Text(" normalized "), m_Velocity.GetNormalized().FormatWith(Text("F3")), Text(" hash "),
         ravlex::Int32ToString(m_Velocity.Hash()), Text(", 9e-6 away Equal "),
         Truth(Vector3::Equal(m_Velocity, nearby)),
         Text(", 1e-5 away NotEqual "), Truth(Vector3::NotEqual(Vector3::GetZero(), Vector3{1e-5f, 0, 0}))});

    // Components run from 0 to 2, so 3 is one past the end. The call is made before the line is
    // built, so the velocity printed is the one left after the attempt.
    ravlex::String* indexError = RaisedBy([&] { m_Velocity.SetComponent(3, 1.0f); });
    Log({Text("SetComponent(3) raised "), indexError, Text(", velocity still "), m_Velocity.Format()});

    Log({Text("aim "), m_Aim.Format(), Text(" clamped to "), Number(m_MaxLength), Text(" "),
         Vector2::ClampLength(m_Aim, m_MaxLength).Format()});

    // Clear is zero in all four channels, so the alpha is halved along with the colour: (1, 0.5,
    // 0, 1) becomes (0.5, 0.25, 0, 0.5).
    const Color faded = Color::Interpolate(m_Tint, Color::GetClear(), 0.5f);
    Log({Text("tint "), m_Tint.Format(), Text(" as bytes "), Color32::FromColor(m_Tint).Format(), Text(", packed "),
         m_Packed.Format(), Text(" as floats "), Color32::ToColor(m_Packed).Format(), Text(", half way to clear "),
         faded.Format()});

    Log({Text("area "), m_Area.Format(), Text(" contains (0,0) "), Truth(m_Area.ContainsPoint(Vector2{0, 0})),
         Text(", (10,5) "), Truth(m_Area.ContainsPoint(Vector2{10, 5})), Text(", center "),
         m_Area.GetCenter().Format(), Text(", hash "), ravlex::Int32ToString(m_Area.Hash())});

    LogRotationBoxAndPlane();
    LogMatrices();
}

// The conversions and box queries run in the engine through the math bindings.
void MathProbe::LogRotationBoxAndPlane()
{
    using namespace TavixEngine;

    // Negating all four components gives the same rotation in other numbers, so NotEqual shows
    // which of the two the comparison goes by.
    const Quaternion negated{-m_Rotation.x, -m_Rotation.y, -m_Rotation.z, -m_Rotation.w};
    Log({Text("rotation "), m_Rotation.Format(), Text(" euler "), m_Rotation.GetEulerAngles().Format(),
         Text(" turns (0,1,0) to "), Quaternion::RotateVector(m_Rotation, Vector3{0, 1, 0}).FormatWith(Text("F3")),
         Text(", inverse x "), Number(Quaternion::Inverse(m_Rotation).x), Text(", NotEqual to its negation "),
         Truth(Quaternion::NotEqual(m_Rotation, negated)), Text(", from degrees (0,90,0) "),
         Quaternion::EulerFromDegrees(0, 90, 0).Format()});

    Ray forward;
    forward.Construct(Vector3{0, 0, -5}, Vector3{0, 0, 1});
    Ray backward;
    backward.Construct(Vector3{0, 0, -5}, Vector3{0, 0, -1});
    // Both distances start at 42, a marker that shows in the log if a call leaves its output
    // alone. For a box reaching from -1 to 1 on each axis, the forward ray from z = -5 enters
    // after 4, and the backward ray points away from it.
    float hitDistance = 42.0f;
    const bool hit = m_Box.IntersectRayWithDistance(forward, hitDistance);
    float missDistance = 42.0f;
    const bool missed = m_Box.IntersectRayWithDistance(backward, missDistance);
    Log({Text("box "), m_Box.Format(), Text(" contains (1,1,1) "), Truth(m_Box.Contains(Vector3{1, 1, 1})),
         Text(", (1.0001,0,0) "), Truth(m_Box.Contains(Vector3{1.0001f, 0, 0})), Text(", sqr distance to (2,2,0) "),
         Number(m_Box.SqrDistance(Vector3{2, 2, 0})), Text(", ray "), forward.Format(), Text(" hits "), Truth(hit),
         Text(" at "), Number(hitDistance), Text(", backwards "), Truth(missed), Text(" distance still "),
         Number(missDistance)});

    Plane plane;
    // The normal is passed with length 2, so the logged normal shows whether it was scaled to 1.
    // The plane is y = 3: the ray going up from y = 1 meets it after 2, and the sideways ray runs
    // parallel to it.
    plane.Construct(Vector3{0, 2, 0}, Vector3{0, 3, 0});
    Ray up;
    up.Construct(Vector3{0, 1, 0}, Vector3{0, 1, 0});
    Ray sideways;
    sideways.Construct(Vector3{0, 1, 0}, Vector3{1, 0, 0});
    float upEnter = 42.0f;
    const bool upHit = plane.CastRay(up, upEnter);
    float sidewaysEnter = 42.0f;
    const bool sidewaysHit = plane.CastRay(sideways, sidewaysEnter);
    Log({Text("plane normal "), plane.GetNormal().Format(), Text(" distance "), Number(plane.GetDistance()),
         Text(", cast up "), Truth(upHit), Text(" "), Number(upEnter), Text(", sideways "), Truth(sidewaysHit),
         Text(" "), Number(sidewaysEnter)});
}

void MathProbe::LogMatrices()
{
    using namespace TavixEngine;

    // Scale 2 and translation (1, 2, 3) make row 0 (2, 0, 0, 1). If the stored model is this
    // matrix, column 3 of its inverse is (-0.5, -1, -1.5, 1).
    const Matrix4x4 composed = Matrix4x4::TRS(Vector3{1, 2, 3}, Quaternion::GetIdentity(), Vector3{2, 2, 2});
    const Matrix4x4 inverse = Matrix4x4::Inverse(m_Model);
    Matrix4x4 zero = Matrix4x4::GetZero();
    // Starts as the identity, so the isIdentity logged below tells whether the call wrote to it. A
    // zero matrix has no inverse.
    Matrix4x4 zeroInverse = Matrix4x4::GetIdentity();
    const bool inverted = Matrix4x4::INTERNAL_CALL_Invert(zero, zeroInverse);
    // With a 60 degree field of view and aspect 1, e00 is 1 / tan(30 degrees), about 1.73205,
    // which the log shows to five decimals.
    const Matrix4x4 perspective = Matrix4x4::Perspective(60, 1, 0.3f, 1000);
    Log({Text("model row 0 "), m_Model.GetRow(0).Format(), Text(" equals TRS "),
         Truth(Matrix4x4::Equal(m_Model, composed)), Text(", inverse column 3 "), inverse.GetColumn(3).Format(),
         Text(", model * inverse isIdentity "), Truth(Matrix4x4::Multiply(m_Model, inverse).get_isIdentity()),
         Text(", Invert of zero "), Truth(inverted), Text(" isIdentity "), Truth(zeroInverse.get_isIdentity()),
         Text(", perspective e00 "), ravlex::SingleToString(perspective.e00, Text("F5")), Text(" e22 "),
         Number(perspective.e22),
         Text(", GetElement(0,4) raised "), RaisedBy([&] { static_cast<void>(m_Model.GetElement(0, 4)); })});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::MathProbe, "Assembly-CSharp.dll", "E2E", "MathProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // These are the inputs of the lines above, registered so that their stored values can be
    // loaded.
    RAVLEX_FIELDS(m_Velocity, m_Aim, m_MaxLength, m_Tint, m_Packed, m_Area, m_Rotation, m_Box, m_Model);
    b.Method("Start", &e2e_scripts::MathProbe::Start);
}
