// AddComponent: the checked ways of adding components to a game object, requirements first, and the check that
// decides whether a component may be removed.
#include "object/AddComponent.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/FormatString.h"
#include "core/Log.h"
#include "object/ClassRegistry.h"
#include "object/ComponentRequirements.h"
#include "object/GameObject.h"

namespace
{
// Object::OnAfterLoad mode of a component added from code.
constexpr int32_t kAddComponentAwakeMode = 4;
// Hide flag 8: the game object is a generated prefab.
constexpr int32_t kAddComponentGeneratedPrefabHideFlag = 8;
// AddComponentByName strips this prefix, so that a name may be given with or without the
// namespace.
constexpr const char* kAddComponentEnginePrefix = "TavixEngine.";

// Callers may pass no error string. A message replaces what the string held, whereas AddComponent
// appends the errors of the producing step.
void AddComponentSetError(std::string* error, const std::string& message)
{
    if (error != nullptr)
        *error = message;
}

// The range is tested first because a failed look-up by name gives a negative ID. Derivation is
// asked only of a registered class.
bool AddComponentIsComponentClass(int32_t classID)
{
    return classID >= 0 && classID < kClassIDBound && ClassRegistry::FindClass(classID) != nullptr &&
           IsDerivedFrom(classID, ClassIDs::Component);
}

bool AddComponentIsAbstract(int32_t classID)
{
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(classID);
    return entry != nullptr && entry->isAbstract;
}

// CanAddComponent calls this before it has checked the ID, so the registry has to give some name
// for an unknown class too.
const char* AddComponentClassName(int32_t classID)
{
    return ClassRegistry::GetClassName(classID).c_str();
}

// A pending entry of a derived class counts as well, so a requirement for a base class is met by a
// derived class that is about to be added.
bool AddComponentPendingDerivesFrom(const LabeledArray<ComponentToAdd>& pending, int32_t classID)
{
    for (const ComponentToAdd& entry : pending)
        if (IsDerivedFrom(entry.classID, classID))
            return true;
    return false;
}

// Step shared by engine and script requirements: an abstract class cannot be added for the caller.
bool AddComponentRequire(GameObject& gameObject, int32_t requiredClassID, ScriptingClassPtr scriptClass,
                         LabeledArray<ComponentToAdd>& toAdd, LabeledArray<ComponentToAdd>& pending,
                         std::string* error)
{
    // The caller must choose, so the message lists the candidates. With two classes A and B it
    // reads "'A' or 'B'".
    if (AddComponentIsAbstract(requiredClassID))
    {
        std::vector<int32_t> concrete;
        ClassRegistry::CollectDerivedClassIDs(requiredClassID, concrete, true);
        std::string choices;
        for (int32_t classID : concrete)
        {
            if (!choices.empty())
                choices += " or ";
            choices += FormatString("'%s'", AddComponentClassName(classID));
        }
        AddComponentSetError(error,
                             FormatString("Adding component failed. Add required component of type %s to the game "
                                          "object '%s' first.",
                                          choices.c_str(), gameObject.GetName()));
        return false;
    }
    // Goes back into CanAddComponent, so a required class passes the same checks and brings its
    // own requirements. The shared pending list is what ends this recursion.
    return CanAddComponent(gameObject, requiredClassID, scriptClass, toAdd, pending, error);
}

// The message for a script that cannot be attached, by its check code.
std::string AddComponentScriptCheckMessage(Object& monoScript, int32_t code)
{
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    const char* name = monoScript.GetName();
    // The order of the checks decides the message. A file name mismatch wins over the editor
    // script text, and that text wins over the remaining codes: an editor script with code -5 is
    // reported as an editor script, not as an interface.
    if (code == -3)
        return FormatString("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                            "defined in the script!",
                            name);
    if (hooks.isEditorScript != nullptr && hooks.isEditorScript(&monoScript))
        return FormatString("Can't add script behaviour %s because it is an editor script. To attach a script it "
                            "needs to be outside the 'Editor' folder.",
                            name);
    if (code == -5)
        return FormatString("Can't add script behaviour %s. The script can't be an interface!", name);
    if (code == -4)
        return FormatString("Can't add script behaviour %s. The script class can't be abstract!", name);
    if (code == -1)
        return FormatString("Script %s has not finished compilation yet. Please wait until compilation of the script "
                            "has finished and try again.",
                            name);
    if (code == -6)
        return FormatString("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name);
    // Reached for codes not handled above, so a new check code would get this text until it has a
    // branch of its own.
    return FormatString("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name);
}

// True when a pending entry is, or derives from, the script class.
bool AddComponentPendingMatchesScript(const LabeledArray<ComponentToAdd>& pending, ScriptingClassPtr klass)
{
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    for (const ComponentToAdd& entry : pending)
    {
        // An entry for a script carries its script class. An entry for an engine class is mapped
        // from its class ID through the hook, so that both kinds can be compared with the required
        // class.
        ScriptingClassPtr entryClass = entry.scriptClass;
        if (entry.classID != ClassIDs::MonoBehaviour)
            entryClass = hooks.getClassForClassID != nullptr ? hooks.getClassForClassID(entry.classID) : nullptr;
        if (ScriptClassIsOrDerivesFrom(entryClass, klass))
            return true;
    }
    return false;
}

// Steps of a script component: its asset's check code, single inclusion, and the script's own requirements.
bool AddComponentCheckScript(GameObject& gameObject, ScriptingClassPtr scriptClass,
                             LabeledArray<ComponentToAdd>& toAdd, LabeledArray<ComponentToAdd>& pending,
                             std::string* error)
{
    // Hooks may be unset, and a step whose hook is missing is skipped. CanAddComponent puts the
    // script on the pending list before it calls this.
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    Object* monoScript = scriptClass != nullptr && hooks.findMonoScriptForClass != nullptr
                             ? hooks.findMonoScriptForClass(scriptClass)
                             : nullptr;
    // Without a script asset there is no check code to ask for, and the class goes on to the next
    // steps.
    if (monoScript != nullptr && hooks.getScriptCheckCode != nullptr)
    {
        if (const int32_t code = hooks.getScriptCheckCode(monoScript); code != 0)
        {
            AddComponentSetError(error, AddComponentScriptCheckMessage(*monoScript, code));
            return false;
        }
    }

    const char* scriptName = GetScriptClassName(scriptClass);
    // The class that sets the limit may be a parent of the one being added. Comparing with it
    // makes two different scripts under one such parent exclude each other.
    ScriptingClassPtr single = scriptClass != nullptr && hooks.getParentTypeDisallowingMultipleInclusion != nullptr
                                   ? hooks.getParentTypeDisallowingMultipleInclusion(scriptClass)
                                   : nullptr;
    if (single != nullptr)
    {
        for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
        {
            // Engine components are passed over, as the limit concerns script classes.
            if (gameObject.GetComponentClassIDAtIndex(i) != ClassIDs::MonoBehaviour)
                continue;
            ScriptingClassPtr existing = GetScriptClassOfComponent(gameObject.GetComponentAtIndex(i));
            if (!ScriptClassIsOrDerivesFrom(existing, single))
                continue;
            // If the present script is the limiting class itself, naming it is enough. If D1 and
            // D2 derive from a limiting class B, adding D2 beside D1 takes the longer text, which
            // also names B.
            if (existing == single)
                AddComponentSetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the "
                                                         "game object!",
                                                         scriptName, gameObject.GetName(), GetScriptClassName(existing)));
            else
                AddComponentSetError(error, FormatString("Can't add '%s' to %s because a '%s' is already added to the "
                                                         "game object!\nA GameObject can only contain one '%s' component",
                                                         scriptName, gameObject.GetName(), GetScriptClassName(existing),
                                                         GetScriptClassName(single)));
            return false;
        }
    }

    std::vector<ScriptingClassPtr> required;
    if (scriptClass != nullptr && hooks.getRequiredComponents != nullptr)
        hooks.getRequiredComponents(scriptClass, required);
    for (ScriptingClassPtr requiredClass : required)
    {
        // The script itself is already pending, so a requirement for itself, or a circle of
        // scripts that require each other, ends here.
        if (requiredClass == nullptr || AddComponentPendingMatchesScript(pending, requiredClass))
            continue;
        // A component already on the object meets the requirement if its class is the required one
        // or derives from it.
        bool present = false;
        for (int32_t i = 0; i < gameObject.GetComponentCount() && !present; ++i)
            present = IsComponentOfScriptClass(gameObject.GetComponentAtIndex(i), requiredClass);
        if (present)
            continue;
        // Stays -1 when the requirement is not an engine component class, and the script path
        // below then handles it.
        int32_t engineClassID = -1;
        // The namespace is compared before the name, so that a user's script that shares a name
        // with an engine class is not taken for it.
        if (std::strcmp(GetScriptClassNamespace(requiredClass), "TavixEngine") == 0)
        {
            engineClassID = ClassRegistry::FindClassIDByName(GetScriptClassName(requiredClass));
            // A class found by name may still be no component. It is then treated like a script
            // class.
            if (!AddComponentIsComponentClass(engineClassID))
                engineClassID = -1;
        }
        if (engineClassID >= 0)
        {
            if (!AddComponentRequire(gameObject, engineClassID, nullptr, toAdd, pending, error))
                return false;
            continue;
        }
        // A required class that has no script asset is passed over without an error, and the
        // component can still be added.
        if (hooks.findMonoScriptForClass == nullptr || hooks.findMonoScriptForClass(requiredClass) == nullptr)
            continue;
        if (!AddComponentRequire(gameObject, ClassIDs::MonoBehaviour, requiredClass, toAdd, pending, error))
            return false;
    }
    return true;
}
} // namespace

// Works in two phases: the whole set of needed components is checked first, then produced in
// order. A failed check thus leaves the game object as it was. The requested class comes last in
// the list, after its requirements, so the last component produced is the answer.
Component* AddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass, std::string* error)
{
    LabeledArray<ComponentToAdd> toAdd(kMemTempAlloc);
    LabeledArray<ComponentToAdd> pending(kMemTempAlloc);
    if (!CanAddComponent(gameObject, classID, scriptClass, toAdd, pending, error) || toAdd.Size() == 0)
        return nullptr;
    // Taken while the object certainly exists. After a script has run, the reference may be stale
    // and must not be read to get the ID.
    const InstanceID gameObjectID = gameObject.GetInstanceID();
    Component* produced = nullptr;
    for (const ComponentToAdd& entry : toAdd)
    {
        // A script component added before may have destroyed the game object in its Awake or OnEnable.
        if (FindLoadedObject(gameObjectID) != &gameObject)
            return nullptr;
        std::string localError;
        // A required component that fails to be produced does not stop the loop. The result is
        // that of the last entry, and null if that one failed.
        produced = ProduceComponent(gameObject, entry.classID, entry.scriptClass, &localError);
        // Appended, so that the messages of several failed entries are all kept.
        if (!localError.empty() && error != nullptr)
            *error += localError;
    }
    return produced;
}

// Fills two lists: pending receives a class before its requirements are visited, toAdd receives it
// after them. If A requires B and B requires C, pending becomes A, B, C and toAdd becomes C, B, A.
// After a failure both may hold partial results, so toAdd must be used only when the answer is
// true.
bool CanAddComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                     LabeledArray<ComponentToAdd>& toAdd, LabeledArray<ComponentToAdd>& pending, std::string* error)
{
    const char* className = AddComponentClassName(classID);
    if (!AddComponentIsComponentClass(classID))
    {
        AddComponentSetError(error, FormatString("Can't add component because '%s' is not derived from Component.",
                                                 className));
        return false;
    }
    if (Component* conflict = gameObject.FindConflictingComponent(classID))
    {
        AddComponentSetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the existing "
                                                 "'%s' derived component!",
                                                 className, gameObject.GetName(),
                                                 conflict->GetClassNameString().c_str()));
        return false;
    }
    // The check above sees only components already on the object. This one catches a conflict with
    // a class accepted earlier in the same request but not yet added.
    for (const ComponentToAdd& entry : pending)
    {
        for (int32_t conflictClassID : GetConflictingComponentClasses(classID))
        {
            if (!IsDerivedFrom(entry.classID, conflictClassID))
                continue;
            AddComponentSetError(error, FormatString("Can't add component '%s' to %s because it conflicts with the "
                                                     "'%s' derived component!",
                                                     className, gameObject.GetName(),
                                                     AddComponentClassName(conflictClassID)));
            return false;
        }
    }
    // The count includes components of derived classes. For scripts, the limit per script class is
    // checked later, in AddComponentCheckScript.
    if (gameObject.CountComponentsDerivedFrom(classID) > 0 && !AllowsMultipleComponents(classID))
    {
        AddComponentSetError(error, FormatString("Can't add component '%s' to %s because such a component is already "
                                                 "added to the game object!",
                                                 className, gameObject.GetName()));
        return false;
    }
    // Both conditions are needed: the flag alone, on an object that is not persistent, does not
    // refuse the component.
    if (gameObject.IsPersistent() && (gameObject.GetHideFlags() & kAddComponentGeneratedPrefabHideFlag) != 0)
    {
        AddComponentSetError(error, FormatString("Can't add component '%s' to %s because the game object is a "
                                                 "generated prefab and can only be modified through an "
                                                 "AssetPostprocessor.",
                                                 className, gameObject.GetName()));
        return false;
    }
    // Meets a direct request for an abstract class. A required abstract class is stopped earlier,
    // in AddComponentRequire, with a message that lists the choices.
    if (AddComponentIsAbstract(classID))
    {
        AddComponentSetError(error, FormatString("Cannot add component of type '%s' because it is abstract. Add "
                                                 "component of type that is derived from '%s' instead.",
                                                 className, className));
        return false;
    }
    // Entered before the requirements are looked at, which ends circles. If A requires B and B
    // requires A, the visit to B finds A pending and skips it, and toAdd becomes B, A.
    pending.PushBack({classID, scriptClass});

    // Copied: the recursion below may build the tables' entries for other classes.
    const std::vector<int32_t> required = GetRequiredComponentClasses(classID);
    for (int32_t requiredClassID : required)
    {
        // A requirement is met by a component on the object or by a pending entry, and in both
        // cases a derived class will do.
        if (gameObject.CountComponentsDerivedFrom(requiredClassID) > 0 ||
            AddComponentPendingDerivesFrom(pending, requiredClassID))
            continue;
        if (!AddComponentRequire(gameObject, requiredClassID, nullptr, toAdd, pending, error))
            return false;
    }
    // An engine class is complete at this point. It is listed after its requirements so that they
    // exist when it is produced.
    if (classID != ClassIDs::MonoBehaviour)
    {
        toAdd.PushBack({classID, scriptClass});
        return true;
    }
    // The script's own requirements must enter toAdd before the script does, so that they are
    // there when its callbacks run.
    if (!AddComponentCheckScript(gameObject, scriptClass, toAdd, pending, error))
        return false;
    toAdd.PushBack({ClassIDs::MonoBehaviour, scriptClass});
    return true;
}

// Creates and attaches one component without the checks of CanAddComponent, apart from a second
// Transform. The answer is null also when the component was made but destroyed by its own
// callbacks, and the error string then stays untouched.
Component* ProduceComponent(GameObject& gameObject, int32_t classID, ScriptingClassPtr scriptClass,
                            std::string* error)
{
    if (classID == ClassIDs::Transform && gameObject.FindComponentOfExactClass(ClassIDs::Transform) != nullptr)
    {
        AddComponentSetError(error, FormatString("Can't add a %s component because one is already added.", "Transform"));
        return nullptr;
    }
    Object* object = Object::CreateFromClassID(classID, 0, kMemBaseObject, kCreateObjectDefault);
    if (object == nullptr)
    {
        AddComponentSetError(error, FormatString("Can't add component because the component '%s' can't be produced.",
                                                 AddComponentClassName(classID)));
        return nullptr;
    }
    // The cast relies on the caller having checked that the class derives from Component.
    auto* component = static_cast<Component*>(object);
    // Gives the new component its default values before it is attached and its callbacks can see
    // it.
    component->Reset();
    // The steps below run the component's callbacks, and the script's own may destroy it or its game object.
    const InstanceID instanceID = component->GetInstanceID();
    gameObject.AddComponentInternal(component);
    // Looks the component up by ID and compares addresses, because the pointer itself may no
    // longer be read.
    if (FindLoadedObject(instanceID) != component)
        return nullptr;

    if (classID == ClassIDs::MonoBehaviour)
    {
        const ScriptComponentHooks& hooks = GetScriptComponentHooks();
        // With a script asset the component is bound to the asset. Without one, the script object
        // is created straight from the class.
        Object* monoScript = scriptClass != nullptr && hooks.findMonoScriptForClass != nullptr
                                 ? hooks.findMonoScriptForClass(scriptClass)
                                 : nullptr;
        if (monoScript != nullptr && hooks.setScript != nullptr)
            hooks.setScript(component, monoScript->GetInstanceID());
        else if (monoScript == nullptr && hooks.createScriptableObjectInstance != nullptr)
            hooks.createScriptableObjectInstance(component, scriptClass);
        // Its own script may have destroyed it.
        if (FindLoadedObject(instanceID) != component)
            return nullptr;
    }

    // Reset a second time, now that the script is bound, and then adjusted from the other
    // components on the object. Both come before the load callback, which should find the final
    // values.
    component->Reset();
    component->ResetFromSiblings();
    if (classID == ClassIDs::Transform || classID == ClassIDs::RectTransform)
        gameObject.FixTransformComponent(classID == ClassIDs::Transform, true);
    component->OnAfterLoad(kAddComponentAwakeMode);
    // The load callback can run the script's Awake, so the component is looked up once more before
    // it is handed out.
    return FindLoadedObject(instanceID) == component ? component : nullptr;
}

// The name must not be null, as it is compared at once; AddComponentsByName stops at a null before
// it calls this.
Component* AddComponentByName(GameObject& gameObject, const char* name, std::string* error)
{
    // "TavixEngine.Transform" becomes "Transform". The messages below use the shortened name too.
    if (std::strncmp(name, kAddComponentEnginePrefix, std::strlen(kAddComponentEnginePrefix)) == 0)
        name += std::strlen(kAddComponentEnginePrefix);
    // Engine classes are tried first, so an engine component wins over a script of the same name.
    const int32_t classID = ClassRegistry::FindClassIDByName(name);
    if (AddComponentIsComponentClass(classID))
        return AddComponent(gameObject, classID, nullptr, error);
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    Object* monoScript = hooks.findMonoScriptByClassName != nullptr ? hooks.findMonoScriptByClassName(name) : nullptr;
    // A script is added under the MonoBehaviour class ID, with its script class telling which one
    // it is.
    if (monoScript != nullptr)
    {
        ScriptingClassPtr scriptClass =
            hooks.getMonoScriptClass != nullptr ? hooks.getMonoScriptClass(monoScript) : nullptr;
        return AddComponent(gameObject, ClassIDs::MonoBehaviour, scriptClass, error);
    }
    // A negative ID means that neither an engine class nor a script has this name. Otherwise the
    // class exists but is no component.
    if (classID < 0)
        AddComponentSetError(error, FormatString("Can't add component because class '%s' doesn't exist!", name));
    else
        AddComponentSetError(error, FormatString("Can't add component because '%s' is not derived from Component.",
                                                 name));
    return nullptr;
}

// A null name ends the list: {"A", nullptr, "B"} adds only A. A name that fails is logged, and the
// next one is still tried.
void AddComponentsByName(GameObject& gameObject, std::initializer_list<const char*> names)
{
    for (const char* name : names)
    {
        if (name == nullptr)
            return;
        // Fresh for each name, so that an earlier message is not logged again.
        std::string error;
        if (AddComponentByName(gameObject, name, &error) == nullptr)
            ErrorString(error.c_str());
    }
}

// Builds the game object by hand and answers null only if its memory cannot be had. Components
// that fail to be added are logged, and the game object is returned without them.
GameObject* CreateGameObjectWithComponentsAndFlags(const std::string& name, bool activate, int32_t hideFlags,
                                                   std::initializer_list<const char*> names)
{
    void* memory = AllocateObjectMemory(sizeof(GameObject), kMemBaseObject);
    if (memory == nullptr)
        return nullptr;
    auto* gameObject = new (memory) GameObject(kMemBaseObject, kCreateObjectDefault);
    // The ID has to exist before components are added, because AddComponent looks the game object
    // up by it between entries.
    gameObject->AssignNewInstanceID();
    gameObject->SetHideFlags(hideFlags);
    gameObject->Reset();
    gameObject->SetName(name.c_str());
    gameObject->OnAfterLoad(kAddComponentAwakeMode);
    // Done before the components are added, so that they join an object that is already active.
    if (activate)
        gameObject->Activate();
    AddComponentsByName(*gameObject, names);
    return gameObject;
}

GameObject* CreateGameObjectWithComponents(const std::string& name, std::initializer_list<const char*> names)
{
    return CreateGameObjectWithComponentsAndFlags(name, true, 0, names);
}

// A null name is replaced by "New Game Object".
GameObject* CreateGameObjectWithTransform(const char* name)
{
    return CreateGameObjectWithComponents(name != nullptr ? name : "New Game Object", {"Transform"});
}

// Refuses when the removal would leave another component without a class it requires. A component
// that is not attached to a game object is refused too, but without a message.
bool CanRemoveComponent(Component& component, std::string* error)
{
    GameObject* gameObject = component.GetGameObjectPtr();
    if (gameObject == nullptr || gameObject->GetComponentIndex(&component) < 0)
        return false;
    const int32_t classID = component.GetClassID();
    if (classID == ClassIDs::Transform)
    {
        AddComponentSetError(error, FormatString("Can't destroy Transform component of '%s'. If you want to destroy the "
                                                 "game object, please call 'Destroy' on the game object instead. "
                                                 "Destroying the transform component is not allowed.",
                                                 gameObject->GetName()));
        return false;
    }
    // Collects the class names of the components that require this class, joined by ", " for the
    // message.
    std::string dependents;
    // Runs of entries of one class (a crowd of script components) share one look-up of what that class requires.
    int32_t lookedUpClassID = 0;
    // Points into the requirement tables. It is fetched again when the class changes, and no other
    // table look-up happens while it is in use. It starts as null so that the first entry is
    // looked up whatever its ID.
    const std::vector<int32_t>* required = nullptr;
    for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
    {
        const int32_t entryClassID = gameObject->GetComponentClassIDAtIndex(i);
        if (required == nullptr || entryClassID != lookedUpClassID)
        {
            required = &GetRequiredComponentClasses(entryClassID);
            lookedUpClassID = entryClassID;
        }
        // The binary search needs the required class IDs in ascending order.
        if (std::binary_search(required->begin(), required->end(), classID))
        {
            if (!dependents.empty())
                dependents += ", ";
            dependents += AddComponentClassName(entryClassID);
        }
    }
    // Another component of the same kind keeps the dependents served; counted only when there are dependents.
    int32_t sameKind = 0;
    if (!dependents.empty())
    {
        ScriptingClassPtr scriptClass =
            classID == ClassIDs::MonoBehaviour ? GetScriptClassOfComponent(&component) : nullptr;
        for (int32_t i = 0; i < gameObject->GetComponentCount(); ++i)
        {
            const int32_t entryClassID = gameObject->GetComponentClassIDAtIndex(i);
            if (classID == ClassIDs::MonoBehaviour)
            {
                // All scripts share one class ID, so two of them are the same kind only if their
                // script classes are equal.
                if (entryClassID == ClassIDs::MonoBehaviour && scriptClass != nullptr &&
                    GetScriptClassOfComponent(gameObject->GetComponentAtIndex(i)) == scriptClass)
                    ++sameKind;
            }
            else if (entryClassID == classID)
            {
                ++sameKind;
            }
        }
    }
    // With dependents present, removing the single component gives a count of 1 and is refused.
    // With two of the kind the count is 2 and one may go.
    if (!dependents.empty() && sameKind < 2)
    {
        AddComponentSetError(error, FormatString("Can't remove %s because %s depends on it",
                                                 GetComponentDisplayName(component).c_str(), dependents.c_str()));
        return false;
    }
    // Success clears the error string, so a message from an earlier call does not linger.
    // CanAddComponent leaves the string alone when it succeeds.
    AddComponentSetError(error, std::string());
    return true;
}

// True for the class itself and for classes derived from it; the requirement check in
// AddComponentCheckScript counts both as present.
bool IsComponentOfScriptClass(Component* component, ScriptingClassPtr klass)
{
    return ScriptClassIsOrDerivesFrom(GetScriptClassOfComponent(component), klass);
}

std::string GetComponentDisplayName(Object& object)
{
    // The class ID would give the same name for every script, so the script class's name is used
    // instead: a class Mover reads "Mover (Script)".
    if (object.GetClassID() == ClassIDs::MonoBehaviour)
        return std::string(GetScriptClassName(GetScriptClassOfComponent(static_cast<Component*>(&object)))) +
               " (Script)";
    return object.GetClassNameString();
}
