// ResourcesProbe: each step goes to the log through Debug.Log.
#include "tests/e2e/scripts/ResourcesProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/LayerMask.h"
#include "scripting/script/Resources.h"
#include "scripting/script/ScriptableObject.h"

#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

using TavixEngine::GameObject;
using TavixEngine::Object;
using TavixEngine::Resources;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value);
}

// A dead or null object becomes the text "null", so the result of a failed load can go straight
// into a log line.
ravlex::String* NameOrNull(Object* object)
{
    return TavixEngine::Alive(object) ? object->ToString() : Text("null");
}

// The inner concatenation joins the parts and the outer one puts the prefix before them, so
// callers never write "Resources: " themselves.
void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Resources: "), ravlex::StringConcat(parts)}));
}

// "Class (message)" of the script exception the call raised, or "nothing".
template <class Call>
ravlex::String* RaisedBy(Call call)
{
    // Only script exceptions are turned into text; any other C++ exception leaves this function
    // and ends the caller's step.
    try
    {
        call();
    }
    catch (const ravlex::ScriptException& raised)
    {
        return ravlex::StringConcat({Text(raised.Get()->GetClass()->FullName().c_str()), Text(" ("),
                                     raised.Get()->m_message, Text(")")});
    }
    // Reached only when the call returned normally; its result is dropped.
    return Text("nothing");
}

template <class T>
ravlex::Object* TypeOf()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<T>());
}

ravlex::Object* TypeOfGameObject()
{
    return ravlex::ClassGetTypeObject(ravlex::ClassOf<GameObject>());
}

} // namespace

void ResourcesProbe::Start()
{
    // The prefab lives in its own asset file; the resource map in mainData lists it under a lower-case path.
    Object* prefab = Resources::Load(Text("Enemies/Grunt"), TypeOfGameObject());
    Log({Text("prefab "), NameOrNull(prefab)});
    // A failed load leaves m_Grunt null and logs no name, but the later steps still run.
    if (TavixEngine::Alive(prefab))
    {
        m_Grunt = Object::InstantiateClone(prefab);
        TavixEngine::Debug::Log(m_Grunt->get_name());
    }
    // Length is read straight from both results, so this step needs an array back even for a
    // folder that holds nothing.
    Log({Text("folder Enemies holds "), Number(Resources::LoadAllAnyType(Text("Enemies"))->Length()),
         Text(", folder Nowhere holds "), Number(Resources::LoadAllAnyType(Text("Nowhere"))->Length())});

    // One name of each kind: a layer expected to exist and one that is not, so the mask shows how
    // an unknown name is treated beside a known one.
    auto* names = ravlex::NewArray<ravlex::String*>(2);
    (*names)[0] = Text("Default");
    (*names)[1] = Text("Nope");
    // A 32-bit mask has bits 0 to 31, so layer 32 is the first number past the range. The quotes
    // keep an empty name visible in the line.
    Log({Text("mask of Default and Nope "), Number(TavixEngine::LayerMask::GetMaskOfNames(names)),
         Text(", layer of Nope "), Number(TavixEngine::LayerMask::NameToLayer(Text("Nope"))), Text(", name of 32 '"),
         TavixEngine::LayerMask::LayerToName(32), Text("'")});
    // "Soft.psd" is listed as a texture only, so there is no font of that name.
    Log({Text("builtin Soft.psd as Font "),
         NameOrNull(Resources::GetBuiltinResource(TypeOf<TavixEngine::Font>(), Text("Soft.psd"))),
         Text(", empty path raised "),
         RaisedBy([] { Resources::GetBuiltinResource(TypeOf<TavixEngine::Font>(), Text("")); })});
    // The class is asked for by its name as text, so an unknown one can only show at run time; a
    // null result is logged as "null".
    Log({Text("scriptable object Nope "),
         NameOrNull(TavixEngine::ScriptableObject::CreateInstance(Text("Nope")))});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ResourcesProbe, "Assembly-CSharp.dll", "E2E", "ResourcesProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Grunt", &e2e_scripts::ResourcesProbe::m_Grunt, ravlex::FieldAttributes::Private);
    b.Method("Start", &e2e_scripts::ResourcesProbe::Start);
}
