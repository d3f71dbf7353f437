// ContentProbe: each step goes to the log through Debug.Log; a lookup that misses logs "null".
#include "tests/e2e/content_probe/ContentProbe.h"

#include "scripting/script/Audio.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Material.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

using TavixEngine::Object;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

// Joins the parts first and puts the prefix in front of the result, so one call makes one log line
// however many parts it gets.
void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Content: "), ravlex::StringConcat(parts)}));
}

template <class T>
ravlex::Object* TypeOf()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<T>());
}

// Reads the name only once Alive has passed, so the result of a missed lookup can be handed in
// directly.
ravlex::String* NameOrNull(Object* object)
{
    return TavixEngine::Alive(object) ? object->get_name() : Text("null");
}

} // namespace

// The three lookups are independent: a missing prefab or document is logged and the next step
// still runs.
void ContentProbe::Start()
{
    Object* prefab = TavixEngine::Resources::Load(m_PrefabPath, TypeOf<TavixEngine::GameObject>());
    Log({Text("prefab "), NameOrNull(prefab)});
    if (TavixEngine::Alive(prefab))
    {
        // The cast on the next line relies on Load having been asked for the GameObject type.
        m_Copy = Object::InstantiateClone(prefab);
        auto* copy = static_cast<TavixEngine::GameObject*>(m_Copy);
        auto* transform = static_cast<TavixEngine::Transform*>(copy->get_transform());
        // Read once and used both for the copy's line and as the loop's bound: 2 children give
        // "children 2", then the lines "child 0" and "child 1".
        const int32_t children = transform->get_childCount();
        Log({Text("copy "), copy->get_name(), Text(" children "), ravlex::Int32ToString(children)});
        for (int32_t i = 0; i < children; ++i)
            Log({Text("child "), ravlex::Int32ToString(i), Text(" "),
                 NameOrNull(transform->GetChild(i))});
    }

    Object* document = TavixEngine::Resources::Load(m_DocumentPath, TypeOf<TavixEngine::TextAsset>());
    if (TavixEngine::Alive(document))
        Log({Text("document "), static_cast<TavixEngine::TextAsset*>(document)->get_text()});
    else
        Log({Text("document null")});

    Object* clip = TavixEngine::Resources::Load(m_SoundPath, TypeOf<TavixEngine::AudioClip>());
    Log({Text("sound "), NameOrNull(clip)});
    // The source is checked even when the clip is missing, so an unset m_Source shows up in either
    // case, after the sound line is logged.
    auto* source = static_cast<TavixEngine::AudioSource*>(ravlex::NullCheck(m_Source));
    if (TavixEngine::Alive(clip))
    {
        // The clip has to be set before Play, which plays the clip the source holds.
        source->set_clip(static_cast<TavixEngine::AudioClip*>(clip));
        source->Play();
        Log({Text("playing "), ravlex::BooleanToString(source->get_isPlaying())});
    }
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ContentProbe, "Assembly-CSharp.dll", "E2E", "ContentProbe")
{
    using T = e2e_scripts::ContentProbe;
    b.Parent<TavixEngine::MonoBehaviour>();
    // Only m_Copy is marked Private, since Start fills it; the other fields are the probe's inputs
    // and keep the default attributes.
    b.Field("m_Copy", &T::m_Copy, ravlex::FieldAttributes::Private);
    b.Field("m_Source", &T::m_Source);
    b.Field("m_PrefabPath", &T::m_PrefabPath);
    b.Field("m_DocumentPath", &T::m_DocumentPath);
    b.Field("m_SoundPath", &T::m_SoundPath);
    b.Method("Start", &T::Start);
}
