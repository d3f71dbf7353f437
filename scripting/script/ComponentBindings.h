// ComponentBindings: the internal calls of TavixEngine.Component, shared by the script-side wrappers and the
// engine's registrar. The first argument is the component's script object.
#pragma once

#include "kits/ravlex/Array.h"
#include "kits/ravlex/InternalCall.h"
#include "kits/ravlex/String.h"

// Lists the component calls as an X-macro: whoever passes a macro as X gets each entry as a C++
// name, a script signature and a native function type. The signature leaves out the component
// itself, so the native type has one argument more: GetComponentsForListInternal names five script
// parameters and takes six native ones. Signature and type must change together. Commas inside a
// function type's parentheses don't split the macro argument, and the two adjacent literals of the
// long signature join into one string, so the comma ending the first must stay. A line comment
// inside the list would swallow the entries after it, because the backslashes join the lines
// first.
#define TAVIX_COMPONENT_CALLS(X)                                                                                  \
    X(Component_InternalGetTransform, "TavixEngine.Component::InternalGetTransform()",                            \
      ravlex::Object*(ravlex::Object*))                                                                           \
    X(Component_InternalGetGameObject, "TavixEngine.Component::InternalGetGameObject()",                          \
      ravlex::Object*(ravlex::Object*))                                                                           \
    X(Component_get_rigidbody, "TavixEngine.Component::get_rigidbody()", ravlex::Object*(ravlex::Object*))        \
    X(Component_get_camera, "TavixEngine.Component::get_camera()", ravlex::Object*(ravlex::Object*))              \
    X(Component_get_light, "TavixEngine.Component::get_light()", ravlex::Object*(ravlex::Object*))                \
    X(Component_get_animation, "TavixEngine.Component::get_animation()", ravlex::Object*(ravlex::Object*))        \
    X(Component_get_renderer, "TavixEngine.Component::get_renderer()", ravlex::Object*(ravlex::Object*))          \
    X(Component_get_audio, "TavixEngine.Component::get_audio()", ravlex::Object*(ravlex::Object*))                \
    X(Component_get_guiText, "TavixEngine.Component::get_guiText()", ravlex::Object*(ravlex::Object*))            \
    X(Component_get_guiTexture, "TavixEngine.Component::get_guiTexture()", ravlex::Object*(ravlex::Object*))      \
    X(Component_get_collider, "TavixEngine.Component::get_collider()", ravlex::Object*(ravlex::Object*))          \
    X(Component_GetComponent, "TavixEngine.Component::GetComponent(System.Type)",                                 \
      ravlex::Object*(ravlex::Object*, ravlex::Object*))                                                          \
    X(Component_GetComponents, "TavixEngine.Component::GetComponents(System.Type)",                               \
      ravlex::Array*(ravlex::Object*, ravlex::Object*))                                                           \
    X(Component_GetComponentsForListInternal,                                                                     \
      "TavixEngine.Component::GetComponentsForListInternal(System.Type,System.Type,System.Boolean,System.Boolean," \
      "System.Object)",                                                                                           \
      void(ravlex::Object*, ravlex::Object*, ravlex::Object*, bool, bool, ravlex::Object*))                       \
    X(Component_get_tag, "TavixEngine.Component::get_tag()", ravlex::String*(ravlex::Object*))                    \
    X(Component_set_tag, "TavixEngine.Component::set_tag(System.String)", void(ravlex::Object*, ravlex::String*))
