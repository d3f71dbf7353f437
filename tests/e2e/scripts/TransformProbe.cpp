// TransformProbe: each step goes to the log through Debug.Log.
#include "tests/e2e/scripts/TransformProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"

#include <initializer_list>

namespace e2e_scripts {

namespace {

using TavixEngine::Transform;
using TavixEngine::Vector3;

// The text "after 10 frames" in Update spells this number out, so the two have to change together.
constexpr int32_t kMoves = 10;

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Truth(bool value)
{
    return ravlex::BooleanToString(value);
}

// The parts are joined first and the prefix is put before the result, so one call gives one log
// line however many parts it gets.
void Log(std::initializer_list<const ravlex::String*> parts)
{
    TavixEngine::Debug::Log(ravlex::StringConcat({Text("Transform: "), ravlex::StringConcat(parts)}));
}

// "Class (message)" of the script exception the call raised, or "nothing".
template <class Call>
ravlex::String* RaisedBy(Call call)
{
    // Catches script exceptions alone; another kind of C++ exception goes on to the caller.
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

Transform* OwnTransform(TransformProbe* probe)
{
    return static_cast<Transform*>(ravlex::NullCheck(probe->GetTransform()));
}

} // namespace

void TransformProbe::Start()
{
    Transform* self = OwnTransform(this);
    // The object must sit under a parent, since the lines below read the parent's name and search
    // its children.
    Transform* parent = ravlex::NullCheck(self->GetParent());
    Log({Text("start world "), self->GetPosition().Format(), Text(" local "), self->GetLocalPosition().Format(),
         Text(" parent "), parent->get_name()});
    // Both answers are compared by pointer, so True means the very same Transform and not one of
    // equal name. GetChild runs inside RaisedBy, so what it raises becomes part of this line and
    // Start goes on to the tag line.
    Log({Text("parent finds Child "), Truth(parent->Find(Text("Child")) == self), Text(", Child/.. "),
         Truth(self->Find(Text("..")) == parent), Text(", child 1 raised "),
         RaisedBy([parent] { parent->GetChild(1); })});
    Log({Text("tag "), get_tag(), Text(", active and enabled "), Truth(get_isActiveAndEnabled())});
}

void TransformProbe::Update()
{
    if (m_Moves >= kMoves)
        return;
    Transform* self = OwnTransform(this);
    Vector3 step;
    step.Set(1, 0, 0);
    // The 0 picks world space. Ten steps of (1, 0, 0) take a world x of 3 to 13, while under an
    // unrotated parent scaled by 2 the local x grows by only 5; that is why both positions are
    // logged.
    self->MoveBy(0, step);
    // The count goes up after the move, so the tenth move is already in the logged positions, and
    // the guard above keeps the line from coming twice.
    if (++m_Moves == kMoves)
        Log({Text("after 10 frames world "), self->GetPosition().Format(), Text(" local "),
             self->GetLocalPosition().Format()});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TransformProbe, "Assembly-CSharp.dll", "E2E", "TransformProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Field("m_Moves", &e2e_scripts::TransformProbe::m_Moves, ravlex::FieldAttributes::Private);
    b.Method("Start", &e2e_scripts::TransformProbe::Start);
    b.Method("Update", &e2e_scripts::TransformProbe::Update);
}
