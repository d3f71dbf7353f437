// ContactDestroyer: Destroy queues the destruction of the whole object, body and colliders with it.
#include "tests/e2e/scripts/ContactDestroyer.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

// Both handlers ignore what they hit and hand on just their own message name, so the log tells
// which kind of contact ended the object.
void ContactDestroyer::OnCollisionEnter(TavixEngine::Collision*) { DestroyOwnObject("OnCollisionEnter"); }
void ContactDestroyer::OnTriggerEnter(TavixEngine::Collider*) { DestroyOwnObject("OnTriggerEnter"); }

void ContactDestroyer::DestroyOwnObject(const char* message)
{
    TavixEngine::Object* own = ravlex::NullCheck(GetGameObject());
    // The line is logged before Destroy is called, while the object can still be asked for its
    // name.
    TavixEngine::Debug::Log(ravlex::StringConcat({ravlex::StringNew("ContactDestroyer: "), own->get_name(),
                                                  ravlex::StringNew(" destroys itself on "),
                                                  ravlex::StringNew(message)}));
    // The game object is passed, not this component: destroying the component alone would leave
    // the object and its colliders in the scene.
    Object::Destroy(own, 0.0f);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ContactDestroyer, "Assembly-CSharp.dll", "E2E", "ContactDestroyer")
{
    using T = e2e_scripts::ContactDestroyer;
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnCollisionEnter", &T::OnCollisionEnter);
    b.Method("OnTriggerEnter", &T::OnTriggerEnter);
}
