// NamesProbe: every lookup goes by the registry's constant, so a level whose texts came from elsewhere shows as a
// "missing" line naming the constant. The rays are cast in the first frame's Update, once the screen is set; a miss
// logs the whole hit record it leaves, so a field left over from the hit before (or a NaN) shows.
#include "tests/e2e/names_probe/NamesProbe.h"

#include "game/names/FightNames.h"
#include "game/names/JoinedText.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Application.h"
#include "scripting/script/Audio.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Material.h"
#include "scripting/script/Physics.h"
#include "scripting/script/Ray.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "tests/tween/ScriptRaised.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <cmath>
#include <initializer_list>
#include <limits>
#include <string>

namespace e2e_scripts {

namespace {

namespace names = game::names;
using TavixEngine::Vector3;

constexpr float kInfinity = std::numeric_limits<float>::infinity();
// The sound's resource path: the sound folder's prefix and the sound's name.
constexpr names::JoinedText kStrikeSoundPath(names::SoundPathPrefix, names::kSoundStrike);

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, Text("R"));
}

ravlex::String* Point(Vector3 v)
{
    return ravlex::StringConcat({Number(v.x), Text(" "), Number(v.y), Text(" "), Number(v.z)});
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Names: "), ravlex::StringConcat(parts)}));
}

// "Names: found KIND CONSTANT" or "Names: missing KIND CONSTANT".
void Report(bool found, const char* kind, const char* constant)
{
    Log({Text(found ? "found " : "missing "), Text(kind), Text(" "), Text(constant)});
}

template <class T>
ravlex::Object* TypeOf()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<T>());
}

ravlex::String* NameOf(TavixEngine::Object* object)
{
    return TavixEngine::Alive(object) ? object->get_name() : Text("null");
}

// "hit|none, record COLLIDER point X Y Z normal X Y Z distance D"
ravlex::String* Record(bool hit, const TavixEngine::RaycastHit& record)
{
    return ravlex::StringConcat({Text(hit ? "hit, record " : "none, record "), NameOf(record.get_collider()),
                                 Text(" point "), Point(record.get_point()), Text(" normal "),
                                 Point(record.get_normal()), Text(" distance "), Number(record.get_distance())});
}

// A constant's text and its name, from the one token, so a line names the constant the lookup used.
#define TAVIX_NAMES_PROBE_CONSTANT(constant) names::constant, #constant
// A constant's name alone, for a lookup by a text made from it; a name the registry lacks does not compile.
#define TAVIX_NAMES_PROBE_NAME(constant) (static_cast<void>(names::constant), #constant)

void FindScene(const char* scene, const char* constant)
{
    Report(ravlex::StringEquals(TavixEngine::Application::get_loadedLevelName(), Text(scene)), "Scene", constant);
}

TavixEngine::GameObject* FindObject(const char* name, const char* constant)
{
    TavixEngine::GameObject* found = TavixEngine::GameObject::Find(Text(name));
    Report(TavixEngine::Alive(found), "Object", constant);
    return found;
}

// Without its object, a child path is missing too.
void FindChild(TavixEngine::GameObject* object, const char* path, const char* constant)
{
    bool found = false;
    if (TavixEngine::Alive(object))
        found = TavixEngine::Alive(static_cast<TavixEngine::Transform*>(object->get_transform())->Find(Text(path)));
    Report(found, "ChildPath", constant);
}

// A clip of the object's Animation, by its state; without the object or its Animation it is missing.
void FindClip(TavixEngine::GameObject* object, const char* clip, const char* constant)
{
    bool found = false;
    if (TavixEngine::Alive(object))
    {
        auto* animation = static_cast<TavixEngine::Animation*>(object->get_animation());
        if (TavixEngine::Alive(animation))
        {
            TavixEngine::AnimationState* state = animation->GetState(Text(clip));
            found = state != nullptr && TavixEngine::Alive(state->get_clip());
        }
    }
    Report(found, "LegacyClip", constant);
}

template <class T>
void FindResource(const char* path, const char* constant, const char* kind)
{
    Report(TavixEngine::Alive(TavixEngine::Resources::Load(Text(path), TypeOf<T>())), kind, constant);
}

void FindByName()
{
    FindScene(TAVIX_NAMES_PROBE_CONSTANT(FightSceneName));
    TavixEngine::GameObject* player = FindObject(TAVIX_NAMES_PROBE_CONSTANT(kPlayerObjectName));
    FindObject(TAVIX_NAMES_PROBE_CONSTANT(kBossObjectName));
    FindChild(player, TAVIX_NAMES_PROBE_CONSTANT(kFighterSpriteObjectName));
    FindClip(player, TAVIX_NAMES_PROBE_CONSTANT(kHurtBlinkClip));
    FindResource<TavixEngine::GameObject>(TAVIX_NAMES_PROBE_CONSTANT(MarkerPrefabPath), "Prefab");
    FindResource<TavixEngine::AudioClip>(kStrikeSoundPath.text, TAVIX_NAMES_PROBE_NAME(kSoundStrike), "Sound");
    FindResource<TavixEngine::TextAsset>(TAVIX_NAMES_PROBE_CONSTANT(AttackFramesResource), "TextDocument");
}

void CastRays(TavixEngine::Camera* camera, Vector3 hitPixel, Vector3 missPixel)
{
    camera = ravlex::NullCheck(camera);
    constexpr int32_t kEveryLayer = -1;
    TavixEngine::RaycastHit record;
    const TavixEngine::Ray toBox = camera->ScreenPointToRay(hitPixel);
    const bool hit = TavixEngine::Physics::RaycastRay(toBox, &record, kInfinity, kEveryLayer);
    Log({Text(hit ? "ray hit " : "ray no hit "), NameOf(record.get_collider()), Text(" point "),
         Point(record.get_point()), Text(" distance "), Number(record.get_distance())});

    // Beside the box, into the record the hit filled.
    const bool beside = TavixEngine::Physics::RaycastRay(camera->ScreenPointToRay(missPixel), &record, kInfinity,
                                                          kEveryLayer);
    Log({Text("ray beside "), Record(beside, record)});

    // The hit again, then the same ray from a NaN origin into its record.
    TavixEngine::Physics::RaycastRay(toBox, &record, kInfinity, kEveryLayer);
    TavixEngine::Ray nowhere = toBox;
    nowhere.m_Origin.x = std::nanf("");
    const bool fromNowhere = TavixEngine::Physics::RaycastRay(nowhere, &record, kInfinity, kEveryLayer);
    Log({Text("ray from a NaN origin "), Record(fromNowhere, record)});
}

void SearchChildren(TavixEngine::GameObject* root)
{
    TavixEngine::Component* top = ravlex::NullCheck(ravlex::NullCheck(root)->get_transform());
    auto* found =
        static_cast<ravlex::ArrayOf<TavixEngine::Object*>*>(top->GetComponentsInChildrenOfType(TypeOf<NamesMarker>()));
    ravlex::String* line = Text("children");
    for (int32_t i = 0; i < ravlex::NullCheck(found)->Length(); ++i)
        line = ravlex::StringConcat({line, Text(" "), NameOf((*found)[i])});
    Log({line});
    const std::string raised = RaisedBy([top] { top->GetComponentsInChildrenOfType(TypeOf<ravlex::String>()); });
    Log({Text("children of a text type raised "), Text(raised.c_str())});
}

} // namespace

void NamesProbe::Update()
{
    if (m_Done)
        return;
    m_Done = true;
    FindByName();
    CastRays(m_Camera, m_HitPixel, m_MissPixel);
    SearchChildren(m_Root);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::NamesProbe, "Assembly-CSharp.dll", "E2E", "NamesProbe")
{
    using T = e2e_scripts::NamesProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Camera, m_HitPixel, m_MissPixel, m_Root);
    RAVLEX_FIELD(m_Done, ravlex::FieldAttributes::Private);
    b.Method("Update", &T::Update);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::NamesMarker, "Assembly-CSharp.dll", "E2E", "NamesMarker")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
