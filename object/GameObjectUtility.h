// GameObjectUtility: searches and descriptions over game objects shared by the script API and engine systems.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class Component;
class GameObject;
class Object;
struct MessageData;
struct MessageIdentifier;

// Only the active, tagged game objects are searched: tag 0 never matches.
GameObject* FindGameObjectWithTag(uint32_t tag);
void FindGameObjectsWithTag(uint32_t tag, std::vector<GameObject*>& outGameObjects);
// The first enabled camera among the game objects tagged "MainCamera".
Component* FindMainCamera();
// -1 after raising the script exception "Tag: %s is not defined!" for an unknown name.
int32_t TagNameToTagOrRaise(const std::string& tagName);
// Every game object active when the broadcast starts, in instance-ID order, that is still alive and active when
// its turn comes.
void BroadcastMessageToActiveGameObjects(const MessageIdentifier& message, MessageData& data);
// "null", or "name (type)" where the type is "TavixEngine." and the class name, or a script's full class name.
std::string GetObjectDescription(Object* object);
// The object when it is a script component, else null.
Object* CastToMonoBehaviour(Object* object);
