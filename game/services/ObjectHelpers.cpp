// ObjectHelpers: the scan of every component for a class or interface, the copy of a component's resource, the
// speed of an animation's states, and the name order of engine objects.
#include "game/services/ObjectHelpers.h"

#include "scripting/script/Animation.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/IDisposable.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/StringOperations.h"

namespace game {

namespace {

// Disposes the enumerator on every way out of the walk.
struct DisposeOnExit {
    ravlex::IEnumerator* enumerator;
    ~DisposeOnExit()
    {
        // The cast gives null for an enumerator that is not disposable, and for a null one, so the
        // destructor then does nothing.
        if (auto* disposable = dynamic_cast<ravlex::IDisposable*>(enumerator))
            disposable->Dispose();
    }
};

} // namespace

TavixEngine::GameObject* FindOwnPart(TavixEngine::Component* owner, const char* name)
{
    ravlex::Object* transform = ravlex::NullCheck(owner)->GetTransform();
    auto* own = static_cast<TavixEngine::Transform*>(
        ravlex::IsInstance(ravlex::NullCheck(transform), ravlex::ClassOf<TavixEngine::Transform>()));
    // The lookup starts from the owner's own transform, so a part of the same name under another
    // owner is not taken while the owner has one itself.
    TavixEngine::Transform* child = ravlex::NullCheck(own)->Find(ravlex::StringNew(name));
    if (TavixEngine::Alive(child))
        return static_cast<TavixEngine::GameObject*>(
            ravlex::IsInstance(child->GetGameObject(), ravlex::ClassOf<TavixEngine::GameObject>()));
    // This search covers the whole scene, so the object it gives may lie outside the owner's
    // hierarchy.
    return TavixEngine::GameObject::Find(ravlex::StringNew(name));
}

void SetAnimationSpeed(TavixEngine::Animation* animation, float speed)
{
    ravlex::IEnumerator* walk = ravlex::NullCheck(animation)->GetEnumerator();
    // The guard stands before the first MoveNext, so a raise from the walk or from the null check
    // on a state still disposes the enumerator.
    DisposeOnExit guard{walk};
    while (walk->MoveNext())
    {
        auto* state = static_cast<TavixEngine::AnimationState*>(
            ravlex::IsInstance(walk->get_Current(), ravlex::ClassOf<TavixEngine::AnimationState>()));
        ravlex::NullCheck(state)->set_speed(speed);
    }
}

// Works in two passes: matches go into a growing list first, since their number is unknown, and
// then into an array of exactly that length.
ravlex::Array* ObjectHelpers::FindAllImplementingClass(ravlex::Class* klass)
{
    auto* found = ravlex::New<ravlex::List<ravlex::Object*>>();
    auto* objects = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(TavixEngine::Object::FindObjectsOfType(
        ravlex::ClassGetTypeObject(ravlex::ClassOf<TavixEngine::GameObject>())));
    // The engine is asked for the base Component type and the filtering is done here by
    // IsInstance, which accepts an interface as well as a class.
    ravlex::Object* componentType = ravlex::ClassGetTypeObject(ravlex::ClassOf<TavixEngine::Component>());
    for (ravlex::Object* object : *objects)
    {
        auto* components = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
            static_cast<TavixEngine::GameObject*>(object)->GetComponentsOfType(componentType));
        for (ravlex::Object* component : *components)
            if (ravlex::IsInstance(component, klass) != nullptr)
                found->Add(component);
    }
    ravlex::Array* result = ravlex::ArrayNew(klass, found->Count());
    // Each element already passed IsInstance against klass, so it fits the array's element class
    // although it is written through an Object view.
    for (int32_t i = 0; i < found->Count(); ++i)
        static_cast<ravlex::ArrayOf<ravlex::Object*>*>(result)->Elements()[i] = found->get_Item(i);
    return result;
}

TavixEngine::Component* ObjectHelpers::InstantiateFromResourcesOfType(ravlex::Object* type)
{
    ravlex::Class* klass = ravlex::ClassFromSystemType(ravlex::NullCheck(type));
    TavixEngine::Object* source =
        TavixEngine::Resources::LoadAnyType(ravlex::StringNew(ravlex::NullCheck(klass)->name.c_str()));
    // The null check on a literal null is there for its exception alone; control does not go on to
    // the cloning with a dead source.
    if (!TavixEngine::Alive(source))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    TavixEngine::Object* copy = TavixEngine::Object::InstantiateClone(source);
    auto* object = static_cast<TavixEngine::GameObject*>(
        ravlex::IsInstance(copy, ravlex::ClassOf<TavixEngine::GameObject>()));
    if (object == nullptr)  // raw null test: the cast's answer for a copy of another kind
        ravlex::Raise<ravlex::InvalidCastException>("Specified cast is not valid.");
    // The caller receives only the component and reaches the new object through it.
    return object->GetComponent(type);
}

// Equal names compare as 0, so the order among objects of the same name is left to the sort that
// uses this.
int32_t NameComparer::Compare(TavixEngine::Object* a, TavixEngine::Object* b)
{
    // Both checks on a come before b is touched, so with two null arguments it is a that raises.
    ravlex::String* nameA = ravlex::NullCheck(ravlex::NullCheck(a)->get_name());
    ravlex::String* nameB = ravlex::NullCheck(b)->get_name();
    return ravlex::StringCompareInvariantCulture(nameA, nameB);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ObjectHelpers, "Assembly-CSharp.dll", "TavixGame", "ObjectHelpers")
{
    // Registered without the OfType ending: a lookup by name must use this shorter form, and it
    // reaches the overload that takes a type object.
    b.Method("InstantiateFromResources", &game::ObjectHelpers::InstantiateFromResourcesOfType);
}

RAVLEX_DEFINE_CLASS(game::NameComparer, "Assembly-CSharp.dll", "TavixGame", "NameComparer")
{
    RAVLEX_METHODS(Compare);
}
