// SocialEventKit: the manager bootstrap, the destroyed-subscriber check and handlers by method name.
#include "game/services/SocialEventKit.h"

#include "game/names/ServiceNames.h"
#include "game/services/SocialRestBase.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Object.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/MethodReflection.h"

#include <string>

namespace game {

void SocialEventKit::EnsureManager(ravlex::Class* managerClass, const char* typeName)
{
    try
    {
        ravlex::Object* type = ravlex::ClassGetTypeObject(managerClass);
        ravlex::Array* present = TavixEngine::Object::FindObjectsOfType(type);
        if (present != nullptr && present->Length() > 0)
            return;
        auto* holder = ravlex::New<TavixEngine::GameObject>();
        holder->ConstructNamed(ravlex::StringNew(typeName));
        holder->AddComponentOfType(type);
        auto* parent = static_cast<TavixEngine::Transform*>(SocialRestBase::PersistentObject()->get_transform());
        static_cast<TavixEngine::Transform*>(holder->get_transform())->SetParent(parent, false);
        TavixEngine::Object::DontDestroyOnLoad(holder);
    }
    catch (const ravlex::ScriptException& raised)
    {
        TavixEngine::Debug::LogAsError(ravlex::StringConcat(ravlex::StringNew(names::SocialBootstrapErrorPrefix),
                                                            ravlex::NullCheck(raised.Get())->get_Message()));
    }
}

bool SocialEventKit::IsDestroyedTarget(ravlex::MulticastDelegate* single)
{
    // Only a subscriber of an engine object can have been destroyed; closures and plain objects always run.
    ravlex::Object* target = single->m_target;
    if (!ravlex::IsInstance(target, ravlex::ClassOf<TavixEngine::Object>()))
        return false;
    if (TavixEngine::Alive(static_cast<TavixEngine::Object*>(target)))
        return false;
    const auto* method = static_cast<const ravlex::Method*>(single->method_info);
    const std::string name = method == nullptr ? std::string("<closure>")
                                               : method->declaringClass->name + "." + method->name;
    TavixEngine::Debug::LogAsError(
        ravlex::StringNew((std::string(names::SocialSkippedSubscriberPrefix) + name).c_str()));
    return true;
}

ravlex::MulticastDelegate* SocialEventKit::HandlerFor(ravlex::Class* delegateClass, ravlex::Object* target,
                                                      const char* methodName)
{
    const std::string wanted = methodName;
    for (ravlex::Class* klass = target->GetClass(); klass != nullptr; klass = klass->parent)
        for (const ravlex::Method* method : klass->methods)
            if (method->name == wanted && !method->IsStatic())
                return ravlex::DelegateCreateForMethod(delegateClass, target, method);
    ravlex::Raise<ravlex::MissingMethodException>(methodName);
}

} // namespace game
