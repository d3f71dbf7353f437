// BundleProbe: each step goes to the log through Debug.Log.
#include "tests/e2e/scripts/BundleProbe.h"

#include "scripting/script/AssetBundle.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

using TavixEngine::GameObject;
using TavixEngine::Object;

// Loads a bundle through the resource map, loads one game object from it, places a copy in the
// scene and logs the outcome of each step. Start does all of this in a single pass, and each step
// needs the object from the one before. The small helpers turn text, numbers and types into the
// script objects that the engine calls take.
ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, nullptr);
}

void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Bundle: "), ravlex::StringConcat(parts)}));
}

template <class T>
ravlex::Object* TypeOf()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<T>());
}

} // namespace

void BundleProbe::Start()
{
    // The game's resource map names the bundle; its file came with the download.
    auto* bundle = static_cast<TavixEngine::AssetBundle*>(
        TavixEngine::Resources::Load(Text("arena"), TypeOf<TavixEngine::AssetBundle>()));
    Log({Text("bundle "), TavixEngine::Alive(bundle) ? bundle->get_name() : Text("null")});
    // The check follows the log line, so after a failed load "bundle null" is the last thing this
    // probe logs.
    if (!TavixEngine::Alive(bundle))
        return;
    // The name is given in capitals although the asset is described as "Hero", so this load relies
    // on a lookup that ignores case.
    Object* hero = bundle->Load(Text("HERO"), TypeOf<GameObject>());
    Log({Text("loaded "), TavixEngine::Alive(hero) ? hero->get_name() : Text("null")});
    if (!TavixEngine::Alive(hero))
        return;
    m_Clone = Object::InstantiateAtValues(hero, m_Position, TavixEngine::Quaternion::GetIdentity());
    // The cast rejects an object of another type but lets null through, so NullCheck has to follow
    // it before the clone is used.
    auto* clone =
        static_cast<GameObject*>(ravlex::NullCheck(ravlex::CastClass(m_Clone, ravlex::ClassOf<GameObject>())));
    auto* transform = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(clone->get_transform()));
    // Read back from the clone instead of taken from m_Position, so the line shows where the copy
    // really ended up.
    const TavixEngine::Vector3 position = transform->GetPosition();
    Log({Text("clone "), clone->get_name(), Text(" at "), Number(position.x), Text(" "), Number(position.y),
         Text(" "), Number(position.z), Text(" children "), ravlex::Int32ToString(transform->GetChildCount())});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::BundleProbe, "Assembly-CSharp.dll", "E2E", "BundleProbe")
{
    using T = e2e_scripts::BundleProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Position", &T::m_Position);
    b.Field("m_Clone", &T::m_Clone, ravlex::FieldAttributes::Private);
    b.Method("Start", &T::Start);
}
