// RaycastProbe: the hit's point and distance are logged with seven significant digits; the test allows for that.
#include "tests/e2e/scripts/RaycastProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Physics.h"
#include "scripting/script/SendMouseEvents.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <limits>

namespace e2e_scripts {

namespace {

// Casts a series of rays in one Start call and logs what each reports, from plain hits to input
// that describes no usable ray. The results go through small helpers that turn names and numbers
// into script strings, which Log joins into one line. A second component answers pointer messages,
// and its three handlers meet in Note. Apart from the stored origins, the casts depend on the
// scene's colliders being in place when Start runs.
constexpr float kInfinity = std::numeric_limits<float>::infinity();

TavixEngine::Vector3 Vec(float x, float y, float z)
{
    TavixEngine::Vector3 v;
    v.x = x;
    v.y = y;
    v.z = z;
    return v;
}

ravlex::String* Number(float value) { return ravlex::SingleToString(value); }

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat(parts));
}

// A hit record without a living collider gives the text "null", so callers can log a miss without
// a check of their own.
ravlex::String* NameOf(TavixEngine::Collider* collider)
{
    return TavixEngine::Alive(collider) ? collider->get_name() : ravlex::StringNew("null");
}

} // namespace

void RaycastProbe::Start()
{
    const TavixEngine::Vector3 down = Vec(0.0f, -1.0f, 0.0f);
    TavixEngine::RaycastHit hit;
    if (TavixEngine::Physics::RaycastOriginDirectionHit(m_Origin, down, &hit))
    {
        // The hit record is read for its point and distance only after the cast has reported a
        // hit.
        const TavixEngine::Vector3 point = hit.get_point();
        Log({ravlex::StringNew("Raycast: hit "), NameOf(hit.get_collider()), ravlex::StringNew(" point "),
             Number(point.x), ravlex::StringNew(" "), Number(point.y), ravlex::StringNew(" "), Number(point.z),
             ravlex::StringNew(" distance "), Number(hit.get_distance())});
    }
    else
    {
        Log({ravlex::StringNew("Raycast: hit nothing")});
    }

    ravlex::ArrayOf<TavixEngine::RaycastHit>* all = TavixEngine::Physics::RaycastAllOriginDirection(
        m_AllOrigin, down, kInfinity, TavixEngine::Physics::kDefaultRaycastLayers);
    ravlex::String* names = ravlex::StringNew("Raycast: all");
    // Names are appended in the order the array has them, with no sorting. An empty array leaves
    // just "Raycast: all".
    for (int32_t i = 0; i < ravlex::NullCheck(all)->Length(); ++i)
        names = ravlex::StringConcat({names, ravlex::StringNew(" "), NameOf((*all)[i].get_collider())});
    Log({names});

    // This call passes neither a distance nor a mask, so it runs on the defaults of the cast. The
    // collider name is logged either way, and a record left empty by a miss reads "null".
    TavixEngine::RaycastHit missed;
    const bool layered = TavixEngine::Physics::RaycastOriginDirectionHit(m_MissOrigin, down, &missed);
    Log({ravlex::StringNew(layered ? "Raycast: layer 2 hit " : "Raycast: layer 2 no hit "),
         NameOf(missed.get_collider())});

    // Both single casts write to this one record, so the name logged at the end shows what is left
    // after the second.
    TavixEngine::RaycastHit bad;
    const bool zero = TavixEngine::Physics::RaycastOriginDirectionHit(m_Origin, Vec(0.0f, 0.0f, 0.0f), &bad);
    const bool notANumber =
        TavixEngine::Physics::RaycastOriginDirectionHit(Vec(std::nanf(""), 10.0f, 0.0f), down, &bad);
    // The mask -1 has all its bits set, so no layer is filtered out and the zero direction alone
    // decides the count.
    const int32_t zeroAll = ravlex::NullCheck(TavixEngine::Physics::RaycastAllOriginDirection(
                                                  m_AllOrigin, Vec(0.0f, 0.0f, 0.0f), kInfinity, -1))
                                ->Length();
    Log({ravlex::StringNew("Raycast: bad input "), ravlex::StringNew(zero ? "hit" : "none"), ravlex::StringNew(" "),
         ravlex::StringNew(notANumber ? "hit" : "none"), ravlex::StringNew(" "), ravlex::Int32ToString(zeroAll),
         ravlex::StringNew(" "), NameOf(bad.get_collider())});

    // The ray form with its hit: the same hit as above, then misses that each leave the empty hit behind, the
    // record of the first hit reused so that a field left over would show.
    TavixEngine::Ray ray;
    ray.m_Origin = m_Origin;
    ray.m_Direction = down;
    TavixEngine::RaycastHit rayHit;
    const bool rayHits = TavixEngine::Physics::RaycastRay(ray, &rayHit, kInfinity, TavixEngine::Physics::kDefaultRaycastLayers);
    Log({ravlex::StringNew(rayHits ? "Raycast: ray hit " : "Raycast: ray no hit "), NameOf(rayHit.get_collider()),
         ravlex::StringNew(" distance "), Number(rayHit.get_distance())});
    // The distance limit is now 1, so a surface 5 units below the origin, which the unlimited cast
    // can reach, is out of range.
    const bool shortHits = TavixEngine::Physics::RaycastRay(ray, &rayHit, 1.0f, -1);
    // A negative length is tried with the same ray, which otherwise points at the same target.
    const bool backwardHits = TavixEngine::Physics::RaycastRay(ray, &rayHit, -1.0f, -1);
    // The copy keeps the downward direction and changes only the origin, so the NaN is the single
    // difference from the ray that was cast before.
    TavixEngine::Ray nowhere = ray;
    nowhere.m_Origin = Vec(std::nanf(""), 10.0f, 0.0f);
    const bool nowhereHits = TavixEngine::Physics::RaycastRay(nowhere, &rayHit, kInfinity, -1);
    // Read after all three casts, so the point, name and distance logged below are those the last
    // cast left in the record.
    const TavixEngine::Vector3 left = rayHit.get_point();
    Log({ravlex::StringNew("Raycast: ray misses "), ravlex::StringNew(shortHits ? "hit" : "none"),
         ravlex::StringNew(" "), ravlex::StringNew(backwardHits ? "hit" : "none"), ravlex::StringNew(" "),
         ravlex::StringNew(nowhereHits ? "hit" : "none"), ravlex::StringNew(", left "), NameOf(rayHit.get_collider()),
         ravlex::StringNew(" "), Number(left.x), ravlex::StringNew(" "), Number(left.y), ravlex::StringNew(" "),
         Number(left.z), ravlex::StringNew(" "), Number(rayHit.get_distance())});
}

// The handlers take no arguments and differ only in the constant they pass on, which becomes the
// last word of the log line.
void PointerProbe::Press() { Note(TavixEngine::MouseMessage::kPress); }
void PointerProbe::Click() { Note(TavixEngine::MouseMessage::kClick); }
void PointerProbe::Release() { Note(TavixEngine::MouseMessage::kRelease); }

void PointerProbe::Note(const char* message)
{
    Log({ravlex::StringNew("Pointer: "), get_name(), ravlex::StringNew(" "), ravlex::StringNew(message)});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::RaycastProbe, "Assembly-CSharp.dll", "E2E", "RaycastProbe")
{
    using T = e2e_scripts::RaycastProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    // The three origins are registered by name as fields of the class; Start reads them and never
    // sets them.
    b.Field("m_Origin", &T::m_Origin);
    b.Field("m_AllOrigin", &T::m_AllOrigin);
    b.Field("m_MissOrigin", &T::m_MissOrigin);
    b.Method("Start", &T::Start);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::PointerProbe, "Assembly-CSharp.dll", "E2E", "PointerProbe")
{
    using T = e2e_scripts::PointerProbe;
    namespace Message = TavixEngine::MouseMessage;
    b.Parent<TavixEngine::MonoBehaviour>();
    // The same constants name the methods here and appear in the log text of the handlers, so a
    // logged message always matches the name it was registered under.
    b.Method(Message::kPress, &T::Press);
    b.Method(Message::kClick, &T::Click);
    b.Method(Message::kRelease, &T::Release);
}
