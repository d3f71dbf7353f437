// AnimationEvent: a named call into the animated object's scripts at a point of a clip's timeline, and the one
// dispatch that makes the call.
#pragma once

#include <cstdint>
#include <string>

#include "object/PPtr.h"
#include "scripting/ScriptingTypes.h"
#include "serialize/SerializeObject.h"

class AnimationState;
class Component;

struct AnimationEvent
{
    float time = 0.0f;                  // seconds on the clip's timeline
    std::string functionName;           // the script method to call
    std::string data;                   // the string argument (stringParameter to scripts)
    PPtr<Object> objectReferenceParameter;
    float floatParameter = 0.0f;
    int32_t intParameter = 0;           // also passed to enum parameters
    int32_t messageOptions = 0;         // stored and exposed; the dispatch never reads it
    AnimationState* stateSender = nullptr;  // the legacy state firing the event, only while the call runs

    static const char* GetTypeString() { return "AnimationEvent"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TRANSFER(time);
        TRANSFER(functionName);
        TRANSFER(data);
        TRANSFER(objectReferenceParameter);
        TRANSFER(floatParameter);
        TRANSFER(intParameter);
        TRANSFER(messageOptions);
    }
};

// Calls the event's method on every script component of the component's game object, in component order
// (components added by a handler included). False when the game object is not active in the hierarchy, true
// otherwise. While a handler runs, objects cannot be destroyed immediately.
bool FireAnimationEvent(AnimationEvent& event, AnimationState* sender, Component& component);

// The script-side event object handed to the running handler, or null.
ScriptingObjectPtr GetCurrentAnimationEventWrapper();
