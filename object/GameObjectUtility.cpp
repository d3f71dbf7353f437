// GameObjectUtility: searches and descriptions over game objects shared by the script API and engine systems.
#include "object/GameObjectUtility.h"

#include <set>

#include "core/FormatString.h"
#include "object/Behaviour.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/HierarchyWalk.h"
#include "object/ScriptComponentHooks.h"
#include "object/TagManager.h"
#include "object/Transform.h"

namespace
{
constexpr uint32_t kMainCameraTag = 5;

} // namespace

GameObject* FindGameObjectWithTag(uint32_t tag)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    for (ActiveGameObjectNode* node = lists->tagged.next; node != &lists->tagged; node = node->next)
        if (node->owner->GetTag() == tag)
            return node->owner;
    return nullptr;
}

void FindGameObjectsWithTag(uint32_t tag, std::vector<GameObject*>& outGameObjects)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return;
    for (ActiveGameObjectNode* node = lists->tagged.next; node != &lists->tagged; node = node->next)
        if (node->owner->GetTag() == tag)
            outGameObjects.push_back(node->owner);
}

Component* FindMainCamera()
{
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(kMainCameraTag, tagged);
    for (GameObject* gameObject : tagged)
    {
        auto* camera = static_cast<Behaviour*>(gameObject->FindComponentOfExactClass(ClassIDs::Camera));
        if (camera != nullptr && camera->GetEnabled())
            return camera;
    }
    return nullptr;
}

int32_t TagNameToTagOrRaise(const std::string& tagName)
{
    const int32_t tag = StringToTag(tagName);
    if (tag == -1)
    {
        const ScriptComponentHooks& hooks = GetScriptComponentHooks();
        if (hooks.raiseException != nullptr)
            hooks.raiseException(FormatString("Tag: %s is not defined!", tagName.c_str()).c_str());
    }
    return tag;
}

void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> gameObjects;
    FindObjectsOfClass(ClassIDs::GameObject, &gameObjects, false);
    std::set<InstanceID> activeIDs;
    for (Object* object : gameObjects)
        if (static_cast<GameObject*>(object)->IsActiveInHierarchy())
            activeIDs.insert(object->GetInstanceID());
    // Receivers may destroy or deactivate game objects later in the order: each is looked up again.
    for (InstanceID instanceID : activeIDs)
    {
        auto* gameObject = static_cast<GameObject*>(FindLoadedObject(instanceID));
        if (gameObject != nullptr && gameObject->IsActiveInHierarchy())
            gameObject->DispatchMessageToComponents(message, data);
    }
}

Component* GameObject::FindComponentInAncestors(int32_t classID)
{
    for (GameObject* gameObject = this; gameObject != nullptr;)
    {
        if (Component* component = gameObject->FindComponentOfExactClass(classID))
            return component;
        Transform* transform = gameObject->FindTransform();
        Transform* father = transform != nullptr ? transform->GetParent() : nullptr;
        gameObject = father != nullptr ? father->GetGameObjectPtr() : nullptr;
    }
    return nullptr;
}

Component* GameObject::FindComponentOfClassOrScript(int32_t classID, Object* monoScript)
{
    if (classID != ClassIDs::MonoBehaviour)
        return FindComponentDerivedFrom(classID);
    const ScriptComponentHooks& hooks = GetScriptComponentHooks();
    ScriptingClassPtr scriptClass =
        monoScript != nullptr && hooks.getMonoScriptClass != nullptr ? hooks.getMonoScriptClass(monoScript) : nullptr;
    if (scriptClass == nullptr)
        return nullptr;
    for (int32_t i = 0; i < GetComponentCount(); ++i)
    {
        if (!IsDerivedFrom(GetComponentClassIDAtIndex(i), ClassIDs::MonoBehaviour))
            continue;
        Component* component = GetComponentAtIndex(i);
        if (ScriptClassIsOrDerivesFrom(GetScriptClassOfComponent(component), scriptClass))
            return component;
    }
    return nullptr;
}

void GameObject::GetComponentsInChildren(bool includeInactive, int32_t classID,
                                         std::vector<Component*>& outComponents)
{
    WalkGameObjectHierarchy(
        *this,
        [&](GameObject& gameObject) {
            if (includeInactive || gameObject.IsActiveInHierarchy())
            {
                for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
                    if (IsDerivedFrom(gameObject.GetComponentClassIDAtIndex(i), classID))
                        if (Component* component = gameObject.GetComponentAtIndex(i))
                            outComponents.push_back(component);
            }
            return true;
        },
        [](GameObject&) {});
}

void GameObject::CollectComponentsOfExactClass(int32_t classID, std::vector<Component*>& outComponents)
{
    WalkGameObjectHierarchy(
        *this,
        [&](GameObject& gameObject) {
            for (int32_t i = 0; i < gameObject.GetComponentCount(); ++i)
                if (gameObject.GetComponentClassIDAtIndex(i) == classID)
                    if (Component* component = gameObject.GetComponentAtIndex(i))
                        outComponents.push_back(component);
            return true;
        },
        [](GameObject&) {});
}

std::string GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    std::string type;
    if (object->GetClassID() == ClassIDs::MonoBehaviour)
    {
        ScriptingClassPtr scriptClass = GetScriptClassOfComponent(static_cast<Component*>(object));
        const std::string nameSpace = GetScriptClassNamespace(scriptClass);
        type = nameSpace.empty() ? GetScriptClassName(scriptClass)
                                 : nameSpace + "." + GetScriptClassName(scriptClass);
    }
    else
    {
        type = "TavixEngine." + object->GetClassNameString();
    }
    return FormatString("%s (%s)", object->GetName(), type.c_str());
}

Object* CastToMonoBehaviour(Object* object)
{
    if (object == nullptr)
        return nullptr;
    const int32_t classID = object->GetClassID();
    return classID >= 0 && classID < kClassIDBound && IsDerivedFrom(classID, ClassIDs::MonoBehaviour) ? object
                                                                                                        : nullptr;
}
