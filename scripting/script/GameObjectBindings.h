// GameObjectBindings: the internal calls of TavixEngine.GameObject, shared by the script-side wrappers and the
// engine's registrar. The first argument of an instance call is the game object's script object.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

// The four search options go in the order typed result, recursive, include inactive, upward.
#define TAVIX_GAMEOBJECT_CALLS(X)                                                                                   \
    X(GameObject_GetComponent, "TavixEngine.GameObject::GetComponent(System.Type)",                                 \
      ravlex::Object*(ravlex::Object*, ravlex::Object*))                                                            \
    X(GameObject_set_isStatic, "TavixEngine.GameObject::set_isStatic(System.Boolean)", void(ravlex::Object*, bool)) \
    X(GameObject_GetComponentsForListInternal,                                                                      \
      "TavixEngine.GameObject::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean,"  \
      "System.Boolean,System.Object)",                                                                              \
      void(ravlex::Object*, ravlex::Object*, ravlex::Object*, bool, bool, bool, ravlex::Object*))                   \
    X(GameObject_GetComponentsInternal,                                                                             \
      "TavixEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"      \
      "System.Boolean)",                                                                                            \
      ravlex::Array*(ravlex::Object*, ravlex::Object*, bool, bool, bool, bool))                                     \
    X(GameObject_get_transform, "TavixEngine.GameObject::get_transform()", ravlex::Object*(ravlex::Object*))        \
    X(GameObject_get_rigidbody, "TavixEngine.GameObject::get_rigidbody()", ravlex::Object*(ravlex::Object*))        \
    X(GameObject_get_light, "TavixEngine.GameObject::get_light()", ravlex::Object*(ravlex::Object*))                \
    X(GameObject_get_animation, "TavixEngine.GameObject::get_animation()", ravlex::Object*(ravlex::Object*))        \
    X(GameObject_get_renderer, "TavixEngine.GameObject::get_renderer()", ravlex::Object*(ravlex::Object*))          \
    X(GameObject_get_audio, "TavixEngine.GameObject::get_audio()", ravlex::Object*(ravlex::Object*))                \
    X(GameObject_get_guiText, "TavixEngine.GameObject::get_guiText()", ravlex::Object*(ravlex::Object*))            \
    X(GameObject_get_guiTexture, "TavixEngine.GameObject::get_guiTexture()", ravlex::Object*(ravlex::Object*))      \
    X(GameObject_get_collider, "TavixEngine.GameObject::get_collider()", ravlex::Object*(ravlex::Object*))          \
    X(GameObject_get_layer, "TavixEngine.GameObject::get_layer()", int32_t(ravlex::Object*))                        \
    X(GameObject_set_layer, "TavixEngine.GameObject::set_layer(System.Int32)", void(ravlex::Object*, int32_t))      \
    X(GameObject_set_active, "TavixEngine.GameObject::set_active(System.Boolean)", void(ravlex::Object*, bool))     \
    X(GameObject_SetActive, "TavixEngine.GameObject::SetActive(System.Boolean)", void(ravlex::Object*, bool))       \
    X(GameObject_get_activeSelf, "TavixEngine.GameObject::get_activeSelf()", bool(ravlex::Object*))                 \
    X(GameObject_get_activeInHierarchy, "TavixEngine.GameObject::get_activeInHierarchy()", bool(ravlex::Object*))   \
    X(GameObject_SetActiveRecursively, "TavixEngine.GameObject::SetActiveRecursively(System.Boolean)",              \
      void(ravlex::Object*, bool))                                                                                  \
    X(GameObject_FindGameObjectWithTag, "TavixEngine.GameObject::FindGameObjectWithTag(System.String)",             \
      ravlex::Object*(ravlex::String*))                                                                             \
    X(GameObject_FindGameObjectsWithTag, "TavixEngine.GameObject::FindGameObjectsWithTag(System.String)",           \
      ravlex::Array*(ravlex::String*))                                                                              \
    X(GameObject_SendMessage,                                                                                       \
      "TavixEngine.GameObject::SendMessage(System.String,System.Object,TavixEngine.SendMessageOptions)",            \
      void(ravlex::Object*, ravlex::String*, ravlex::Object*, int32_t))                                             \
    X(GameObject_AddComponent, "TavixEngine.GameObject::AddComponent(System.String)",                               \
      ravlex::Object*(ravlex::Object*, ravlex::String*))                                                            \
    X(GameObject_Internal_AddComponentWithType, "TavixEngine.GameObject::Internal_AddComponentWithType(System.Type)", \
      ravlex::Object*(ravlex::Object*, ravlex::Object*))                                                            \
    X(GameObject_Internal_CreateGameObject,                                                                         \
      "TavixEngine.GameObject::Internal_CreateGameObject(TavixEngine.GameObject,System.String)",                    \
      void(ravlex::Object*, ravlex::String*))                                                                       \
    X(GameObject_Find, "TavixEngine.GameObject::Find(System.String)", ravlex::Object*(ravlex::String*))
