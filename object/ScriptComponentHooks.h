// ScriptComponentHooks: what the object system asks of the scripting layer about script components (class 114).
#pragma once

#include <cstdint>
#include <vector>

#include "object/ObjectDefs.h"

class Component;
class Object;

namespace ravlex {
struct Class;
}
// A class of the script runtime; opaque here.
using ScriptingClassPtr = ravlex::Class*;

// Installed by the scripting layer. Every hook may be null: a missing hook answers null, 0 or false, and does
// nothing, so without a scripting layer no script class is ever found.
struct ScriptComponentHooks
{
    // Classes.
    ScriptingClassPtr (*getComponentScriptClass)(Component* scriptComponent) = nullptr;
    // The script-side class the script manager registers for an engine class ID.
    ScriptingClassPtr (*getClassForClassID)(int32_t classID) = nullptr;
    bool (*isSubclassOf)(ScriptingClassPtr klass, ScriptingClassPtr baseClass) = nullptr;
    const char* (*getClassName)(ScriptingClassPtr klass) = nullptr;
    const char* (*getClassNamespace)(ScriptingClassPtr klass) = nullptr;

    // The script assets (MonoScript) that tie classes to files.
    Object* (*findMonoScriptForClass)(ScriptingClassPtr klass) = nullptr;
    Object* (*findMonoScriptByClassName)(const char* className) = nullptr;
    ScriptingClassPtr (*getMonoScriptClass)(Object* monoScript) = nullptr;
    // 0 when the script can be attached; the negative codes name why not.
    int32_t (*getScriptCheckCode)(Object* monoScript) = nullptr;
    bool (*isEditorScript)(Object* monoScript) = nullptr;

    // The attribute queries of "TavixEngine.AttributeHelperEngine".
    ScriptingClassPtr (*getParentTypeDisallowingMultipleInclusion)(ScriptingClassPtr klass) = nullptr;
    void (*getRequiredComponents)(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& outClasses) = nullptr;

    // Giving a new script component its script: by asset, or by class when no asset exists.
    void (*setScript)(Component* scriptComponent, InstanceID monoScript) = nullptr;
    void (*createScriptableObjectInstance)(Component* scriptComponent, ScriptingClassPtr klass) = nullptr;
    // Set while the component's disable and destroy messages run.
    bool (*isDestroyInProgress)(Component* scriptComponent) = nullptr;
    // Raises the script exception with the message in the calling script.
    void (*raiseException)(const char* message) = nullptr;
};

void SetScriptComponentHooks(const ScriptComponentHooks& hooks);
const ScriptComponentHooks& GetScriptComponentHooks();

// A script component's own class; for an engine component the class registered for its class ID.
ScriptingClassPtr GetScriptClassOfComponent(Component* component);
// True when the class is the base or derives from it; false when either is null.
bool ScriptClassIsOrDerivesFrom(ScriptingClassPtr klass, ScriptingClassPtr baseClass);
// "" for a null class or a missing hook.
const char* GetScriptClassName(ScriptingClassPtr klass);
const char* GetScriptClassNamespace(ScriptingClassPtr klass);
