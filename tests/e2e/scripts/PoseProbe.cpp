// PoseProbe: logs the wake-up time, then per frame the time, the first child's local pose and the animated field.
#include "tests/e2e/scripts/PoseProbe.h"

#include "scripting/script/Debug.h"
#include "scripting/script/Quaternion.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <cstdio>

namespace e2e_scripts {

namespace {

// Records when the component wakes and then, once per frame, the state that an animation should
// have driven. Awake and LateUpdate each format into a local buffer and pass it to Log, and they
// share no state.
void Log(const char* text)
{
    TavixEngine::Debug::Log(ravlex::StringNew(text));
}

} // namespace

void PoseProbe::Awake()
{
    char text[64];
    std::snprintf(text, sizeof(text), "PoseProbe Awake %.9g", static_cast<double>(TavixEngine::Time::get_time()));
    Log(text);
}

void PoseProbe::LateUpdate()
{
    auto* self = static_cast<TavixEngine::Transform*>(ravlex::NullCheck(GetTransform()));
    // The object needs at least one child, since the pose is read from index 0 and the result must
    // pass NullCheck before use.
    TavixEngine::Transform* child = ravlex::NullCheck(self->GetChild(0));
    const TavixEngine::Vector3 p = child->GetLocalPosition();
    const TavixEngine::Quaternion q = child->GetLocalRotation();
    char text[256];
    // Nine significant digits are enough to tell any two floats apart. Each of the nine values
    // takes at most 15 characters, so with about 32 of labels and spaces the line fits in 256.
    std::snprintf(text, sizeof(text), "PoseProbe %.9g pos %.9g %.9g %.9g rot %.9g %.9g %.9g %.9g level %.9g",
                  static_cast<double>(TavixEngine::Time::get_time()), static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z), static_cast<double>(q.x),
                  static_cast<double>(q.y), static_cast<double>(q.z), static_cast<double>(q.w),
                  static_cast<double>(m_Level));
    Log(text);
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::PoseProbe, "Assembly-CSharp.dll", "E2E", "PoseProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Level);
    RAVLEX_METHODS(Awake, LateUpdate);
}
