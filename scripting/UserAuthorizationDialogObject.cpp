// UserAuthorizationDialogObject: made and destroyed by the GUI's query, looked up by instance ID every time.
#include "scripting/UserAuthorizationDialogObject.h"

#include "scripting/MonoBehaviour.h"
#include "scripting/ScriptingRuntime.h"

#include "core/Log.h"
#include "core/UserAuthorization.h"
#include "object/AddComponent.h"
#include "object/ClassIDs.h"
#include "object/DestroyObject.h"
#include "object/GameObject.h"

#include <string>

namespace
{
// Serves as both the game object's name and the script class name, so changing it also changes
// which class is attached.
constexpr const char* kDialogObjectName = "UserAuthorizationDialog";
constexpr int32_t kHideInHierarchy = 1;

// Gives null for ID zero, and also when the ID no longer leads to a game object; the caller then
// makes a new dialog if a request is pending.
GameObject* FindDialogObject(const UserAuthorizationState& state)
{
    return state.dialogObject != 0 ? dynamic_cast<GameObject*>(FindLoadedObject(state.dialogObject)) : nullptr;
}

// A missing script class or a failed AddComponent is logged, but the object is still returned. Its
// ID is then stored, so later calls find it instead of creating another one and logging again.
GameObject* CreateDialogObject()
{
    GameObject* gameObject =
        CreateGameObjectWithComponentsAndFlags(kDialogObjectName, true, kHideInHierarchy, {"Transform"});
    if (gameObject == nullptr)
        return nullptr;
    ScriptingClassPtr dialogClass = ScriptingClassFromAssembly("TavixEngine.dll", "TavixEngine", kDialogObjectName);
    std::string error;
    if (dialogClass == nullptr)
        ErrorString("The user-authorization dialog script is missing; the request stays pending.");
    else if (AddComponent(*gameObject, ClassIDs::MonoBehaviour, dialogClass, &error) == nullptr)
        ErrorString(error.c_str());
    return gameObject;
}
} // namespace

MonoBehaviour* GetUserAuthorizationDialogObject(UserAuthorizationState& state)
{
    GameObject* gameObject = FindDialogObject(state);
    if (state.requestedMode == 0)
    {
        // Cleared before the destroy, so code that runs during destruction already sees a state
        // without a dialog.
        state.dialogObject = 0;
        if (gameObject != nullptr)
            DestroyObjectWithChecks(gameObject, false);
        return nullptr;
    }
    if (gameObject == nullptr)
    {
        gameObject = CreateDialogObject();
        if (gameObject == nullptr)
            return nullptr;
        state.dialogObject = gameObject->GetInstanceID();
    }
    // Null when the object carries no MonoBehaviour, for instance because the script could not be
    // attached.
    return static_cast<MonoBehaviour*>(gameObject->FindComponentOfExactClass(ClassIDs::MonoBehaviour));
}

void InstallUserAuthorizationDialogHook()
{
    SetUserAuthorizationDialogHook(&GetUserAuthorizationDialogObject);
}
