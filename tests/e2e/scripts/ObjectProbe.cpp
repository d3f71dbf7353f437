// ObjectProbe: each step goes to the log through Debug.Log.
#include "tests/e2e/scripts/ObjectProbe.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

using TavixEngine::GameObject;
using TavixEngine::Object;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Truth(bool value)
{
    return ravlex::BooleanToString(value);
}

ravlex::String* Number(int32_t value)
{
    return ravlex::Int32ToString(value);
}

// Joins the parts first and then adds the prefix by which a test picks out these lines.
void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Objects: "), ravlex::StringConcat(parts)}));
}

// "Class (message)" of the script exception the call raised, or "nothing".
template <class Call>
ravlex::String* RaisedBy(Call call)
{
    // Taking the call as a function lets a raised exception become text in the middle of a Log
    // argument list. Only script exceptions are caught; anything else passes through to the
    // caller.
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

// Runs the steps that need a single frame: creation, searches, cloning and the request to destroy.
// What shows only later is left to Update, which gets at the object through m_Player.
void ObjectProbe::Start()
{
    auto* player = GameObject::New(Text("Player"));
    m_Player = player;
    Log({Text("created "), player->ToString(), Text(" layer "), Number(player->get_layer())});
    Log({Text("unnamed "), GameObject::New(nullptr)->get_name()});
    // The layer is read back through the getter, so the log shows what the call left behind,
    // whatever it did with 32.
    player->set_layer(32);
    Log({Text("layer after set_layer(32) "), Number(player->get_layer())});

    // The hero of the level data carries the tag Player; the tag search finds it, the name search this one.
    GameObject* byName = GameObject::Find(Text("Player"));
    GameObject* byTag = GameObject::FindGameObjectWithTag(Text("Player"));
    // Identity is tested with the engine's equality operator and not by name, since the tag search
    // may return another object. The name of byTag is read only when it is alive.
    Log({Text("found by name "), Truth(Object::EqualityOperator(byName, player)), Text(", by tag "),
         TavixEngine::Alive(byTag) ? byTag->get_name() : Text("null"), Text(", tagged "),
         Number(ravlex::NullCheck(GameObject::FindGameObjectsWithTag(Text("Player")))->Length())});
    // A copy of the hero carries its tag: the tag search now finds two.
    auto* copy = static_cast<GameObject*>(Object::InstantiateClone(byTag));
    // A name of its own keeps the copy from being taken for "Hero" by a name search.
    copy->set_name(Text("Hero Copy"));
    ravlex::Array* tagged = ravlex::NullCheck(GameObject::FindGameObjectsWithTag(Text("Player")));
    // Parts in a braced list are evaluated left to right, so the count is already text when the
    // null clone raises.
    Log({Text("copy "), copy->ToString(), Text(", tagged "), Number(tagged->Length()), Text(", null copy raised "),
         RaisedBy([] { Object::InstantiateClone(nullptr); })});
    Log({Text("undefined tag raised "), RaisedBy([] { GameObject::FindGameObjectsWithTag(Text("Nope")); })});

    // Destruction is only queued here. The next line reads the object in the same frame, and frame
    // 2 logs the comparison again once the queue has run, so the two lines show the change.
    Object::Destroy(player, 0);
    Log({Text("after Destroy alive "), Truth(Object::ExistsOperator(player)), Text(" equals null "),
         Truth(Object::EqualityOperator(player, nullptr))});
}

void ObjectProbe::Update()
{
    ++m_Frame; // the first Update runs in the frame of Start, before the queued destruction
    // Frame 1 falls through without logging, as the destruction has not yet happened.
    if (m_Frame == 2)
    {
        // m_Player still points to the script object, so its text and instance ID can be asked for
        // after the engine's side is destroyed. The equality operator, unlike a plain pointer
        // test, takes that state into account.
        Log({Text("next frame equals null "), Truth(Object::EqualityOperator(m_Player, nullptr)), Text(", text "),
             m_Player->ToString(), Text(", instance ID kept "), Truth(m_Player->GetInstanceIdValue() != 0)});
        auto* keeper = GameObject::New(Text("Keeper"));
        m_Keeper = keeper;
        // Keeper and the probe's own object are marked to outlive the load. Without the second
        // call the probe would go with the old level and nobody would log the result.
        Object::DontDestroyOnLoad(keeper);
        Object::DontDestroyOnLoad(GetGameObject()); // this probe goes on into the next level
        // The counterpart to Keeper: made in the same frame but not marked, so the later search
        // for it shows what the load does to an ordinary object.
        GameObject::New(Text("Dropped"));
        Log({Text("loading Arena")});
        TavixEngine::Application::LoadLevelByName(Text("Arena"));
        return;
    }
    // Polls each frame for an object of the new level, so it doesn't matter how many frames the
    // load takes. A living Keeper is part of the condition: if it did not survive, the line below
    // never appears.
    if (m_Frame > 2 && TavixEngine::Alive(GameObject::Find(Text("ArenaRoot"))) && TavixEngine::Alive(m_Keeper))
    {
        Log({Text("after the load Keeper alive "), Truth(Object::ExistsOperator(m_Keeper)), Text(", found "),
             Truth(TavixEngine::Alive(GameObject::Find(Text("Keeper")))), Text(", Dropped found "),
             Truth(TavixEngine::Alive(GameObject::Find(Text("Dropped")))), Text(", Hero found "),
             Truth(TavixEngine::Alive(GameObject::Find(Text("Hero"))))});
        // Ends the polling: with no Keeper the condition above fails from now on, so the result is
        // logged once.
        m_Keeper = nullptr;
    }
}

} // namespace e2e_scripts

// Registering m_Player and m_Keeper as fields makes the collector see these references between
// frames; a new object reference needs its own line here. They are private to scripts though
// public in C++.
RAVLEX_DEFINE_CLASS(e2e_scripts::ObjectProbe, "Assembly-CSharp.dll", "E2E", "ObjectProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Player", &e2e_scripts::ObjectProbe::m_Player, ravlex::FieldAttributes::Private);
    b.Field("m_Keeper", &e2e_scripts::ObjectProbe::m_Keeper, ravlex::FieldAttributes::Private);
    b.Field("m_Frame", &e2e_scripts::ObjectProbe::m_Frame, ravlex::FieldAttributes::Private);
    b.Method("Start", &e2e_scripts::ObjectProbe::Start);
    b.Method("Update", &e2e_scripts::ObjectProbe::Update);
}
