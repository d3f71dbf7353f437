// DelayedInvoke: the native side of a behaviour's Invoke, InvokeRepeating, CancelInvoke and IsInvoking,
// on the delayed-call manager.
#pragma once

#include "scripting/ScriptingTypes.h"

class Object;

// Queues a call of the behaviour's parameterless method of that name after the delay (game time), once
// (repeat 0) or every repeat seconds. A repeat neither 0 nor above 0.00001 raises TavixException into the
// calling script and queues nothing, so this runs only under a script call.
void InvokeDelayed(Object* behaviour, ScriptingStringPtr methodName, float delaySeconds, float repeatSeconds);
// Removes every queued invoke of the behaviour with exactly that name; null is the empty name.
void CancelInvoke(Object* behaviour, ScriptingStringPtr methodName);
bool IsInvoking(Object* behaviour, ScriptingStringPtr methodName);
// The delayed call: the method of that name on the behaviour's script object, when it has one.
void InvokeByNameCallback(Object* behaviour, void* methodName);
