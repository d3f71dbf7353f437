// CameraLifetimeProbe: destructions from inside a camera's render callbacks.
#include "tests/e2e/scripts/CameraLifetimeProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {
namespace {

using namespace TavixEngine;

// Destroys a light, cameras and a renderer from inside render callbacks and later logs which of
// them are gone. m_Role decides what a probe does: 1 runs a sequence over two renders, 2 destroys
// its own renderer and 3 its own camera. For role 1, OnPreRender counts the renders in m_Renders,
// and OnPostRender relies on that count. The other objects are looked up by name, so the level has
// to use the same names.
void Log(const std::string& line)
{
    Debug::Log(ravlex::StringNew(("CameraLifetimeProbe: " + line).c_str()));
}

// The named game object's component the getter answers (asked through its transform); null when either is gone.
Component* ComponentOf(const char* gameObjectName, Component* (Component::*getter)())
{
    GameObject* gameObject = GameObject::Find(ravlex::StringNew(gameObjectName));
    // The getters are members of Component, so they are called on the transform, not on the game
    // object.
    Component* transform = Alive(gameObject) ? gameObject->get_transform() : nullptr;
    return Alive(transform) ? (transform->*getter)() : nullptr;
}

// Destroys the component now and logs what was done; nothing when it is gone already.
void DestroyNow(Component* component, const char* what)
{
    if (!Alive(component))
        return;
    // The component is gone when this call returns, while the render callback is still running;
    // false means that assets may not be destroyed.
    Object::DestroyImmediate(component, false);
    Log(std::string("destroyed ") + what);
}

} // namespace

void CameraLifetimeProbe::OnPreCull()
{
    if (m_Role == 3)
        DestroyNow(get_camera(), "its own camera in OnPreCull");
}

void CameraLifetimeProbe::OnPreRender()
{
    if (m_Role != 1)
        return;
    // Counted before the tests, so the first render is 1 and destroys the light, the second is 2
    // and reports, and later ones do nothing.
    ++m_Renders;
    if (m_Renders == 1)
    {
        DestroyNow(ComponentOf("Lamp", &Component::get_light), "the lamp's light in OnPreRender");
        return;
    }
    if (m_Renders == 2)
    {
        // An object that cannot be found also counts as gone. Role 1 destroys only the light and
        // the spare camera; the other two answers depend on what happened outside this role.
        const bool lightGone = !Alive(ComponentOf("Lamp", &Component::get_light));
        const bool spareGone = !Alive(ComponentOf("Spare camera", &Component::get_camera));
        const bool doomedGone = !Alive(ComponentOf("Doomed camera", &Component::get_camera));
        const bool rendererGone = !Alive(ComponentOf("Vanishing", &Component::get_renderer));
        Log(std::string("gone: light ") + (lightGone ? "yes" : "no") + ", spare camera " + (spareGone ? "yes" : "no") +
            ", doomed camera " + (doomedGone ? "yes" : "no") + ", renderer " + (rendererGone ? "yes" : "no"));
    }
}

void CameraLifetimeProbe::OnPostRender()
{
    // OnPreRender has already raised the count for this render, so 1 still means the first one.
    if (m_Role == 1 && m_Renders == 1)
        DestroyNow(ComponentOf("Spare camera", &Component::get_camera), "the spare camera in OnPostRender");
}

void CameraLifetimeProbe::OnWillRenderObject()
{
    if (m_Role == 2)
        DestroyNow(get_renderer(), "its own renderer in OnWillRenderObject");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::CameraLifetimeProbe, "Assembly-CSharp.dll", "E2E", "CameraLifetimeProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Role, m_Renders);
    b.Method("OnPreCull", &e2e_scripts::CameraLifetimeProbe::OnPreCull);
    b.Method("OnPreRender", &e2e_scripts::CameraLifetimeProbe::OnPreRender);
    b.Method("OnPostRender", &e2e_scripts::CameraLifetimeProbe::OnPostRender);
    b.Method("OnWillRenderObject", &e2e_scripts::CameraLifetimeProbe::OnWillRenderObject);
}
