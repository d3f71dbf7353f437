// CameraLifetimeProbe: destructions from inside a camera's render callbacks.
#include "tests/e2e/scripts/CameraLifetimeProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {
namespace {

using namespace TavixEngine;

void Log(const std::string& line)
{
    Debug::Log(ravlex::StringNew(("CameraLifetimeProbe: " + line).c_str()));
}

// The named game object's component the getter answers (asked through its transform); null when either is gone.
Component* ComponentOf(const char* gameObjectName, Component* (Component::*getter)())
{
    GameObject* gameObject = GameObject::Find(ravlex::StringNew(gameObjectName));
    Component* transform = gameObject != nullptr ? gameObject->get_transform() : nullptr;
    return transform != nullptr ? (transform->*getter)() : nullptr;
}

bool Alive(Object* object)
{
    return Object::ExistsOperator(object);
}

} // namespace

void CameraLifetimeProbe::OnPreCull()
{
    if (m_Role != 3)
        return;
    Component* camera = get_camera();
    if (!Alive(camera))
        return;
    Object::DestroyImmediate(camera, false);
    Log("destroyed its own camera in OnPreCull");
}

void CameraLifetimeProbe::OnPreRender()
{
    if (m_Role != 1)
        return;
    ++m_Renders;
    if (m_Renders == 1)
    {
        Component* light = ComponentOf("Lamp", &Component::get_light);
        if (Alive(light))
        {
            Object::DestroyImmediate(light, false);
            Log("destroyed the lamp's light in OnPreRender");
        }
        return;
    }
    if (m_Renders == 2)
    {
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
    if (m_Role != 1 || m_Renders != 1)
        return;
    Component* spare = ComponentOf("Spare camera", &Component::get_camera);
    if (!Alive(spare))
        return;
    Object::DestroyImmediate(spare, false);
    Log("destroyed the spare camera in OnPostRender");
}

void CameraLifetimeProbe::OnWillRenderObject()
{
    if (m_Role != 2)
        return;
    Component* renderer = get_renderer();
    if (!Alive(renderer))
        return;
    Object::DestroyImmediate(renderer, false);
    Log("destroyed its own renderer in OnWillRenderObject");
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
