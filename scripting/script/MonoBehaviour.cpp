// MonoBehaviour: each call forwards to the engine through the bindings table.
#include "scripting/script/MonoBehaviour.h"

#include "scripting/script/MonoBehaviourBindings.h"

#include "kits/ravlex/ClassBuilder.h"

namespace TavixEngine {

namespace {
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_MONOBEHAVIOUR_CALLS)
} // namespace

void MonoBehaviour::Invoke(ravlex::String* methodName, float time)
{
    MonoBehaviour_Invoke(this, methodName, time);
}

void MonoBehaviour::InvokeRepeating(ravlex::String* methodName, float time, float repeatRate)
{
    MonoBehaviour_InvokeRepeating(this, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke(ravlex::String* methodName)
{
    MonoBehaviour_CancelInvoke(this, methodName);
}

bool MonoBehaviour::IsInvoking(ravlex::String* methodName)
{
    return MonoBehaviour_IsInvoking(this, methodName);
}

} // namespace TavixEngine

RAVLEX_DEFINE_CLASS(TavixEngine::MonoBehaviour, "TavixEngine.dll", "TavixEngine", "MonoBehaviour")
{
    b.Parent<TavixEngine::Behaviour>();
    b.Method("Invoke", &TavixEngine::MonoBehaviour::Invoke);
    b.Method("InvokeRepeating", &TavixEngine::MonoBehaviour::InvokeRepeating);
    b.Method("CancelInvoke", &TavixEngine::MonoBehaviour::CancelInvoke);
    b.Method("IsInvoking", &TavixEngine::MonoBehaviour::IsInvoking);
}
