// MonoBehaviour: the base class of the game's script components; here its calls of methods by name later.
#pragma once

#include "scripting/script/Object.h"

#include "kits/ravlex/String.h"

namespace TavixEngine {

struct MonoBehaviour : Behaviour {
    // Calls the parameterless method of that name after the delay (scaled game time).
    void Invoke(ravlex::String* methodName, float time);
    // The same, then again every repeatRate seconds; a rate not above 0.00001 raises TavixException.
    void InvokeRepeating(ravlex::String* methodName, float time, float repeatRate);
    void CancelInvoke(ravlex::String* methodName);
    bool IsInvoking(ravlex::String* methodName);
};

} // namespace TavixEngine

RAVLEX_DECLARE_CLASS(TavixEngine::MonoBehaviour)
