// TweenMoverProbe: a move launched through the table form, as game code launches it.
#include "tests/e2e/tween_probe/TweenMoverProbe.h"
#include "tests/e2e/tween_probe/ProbeText.h"

#include "game/tween/TweenEngine.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Corlib.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Hashtable.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

void TweenMoverProbe::Start()
{
    auto* self = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
    // Pairs of key and value, four of them in 8 slots. The vector and the floats are boxed to fit
    // an array of objects, while m_Ease is already an object and goes in as it is.
    auto* items = ravlex::NewArray<ravlex::Object*>(8);
    (*items)[0] = Text("Position");
    (*items)[1] = ravlex::BoxValue(m_Target);
    (*items)[2] = Text("Duration");
    (*items)[3] = ravlex::BoxValue(m_Duration);
    (*items)[4] = Text("StartDelay");
    (*items)[5] = ravlex::BoxValue(m_StartDelay);
    (*items)[6] = Text("Ease");
    (*items)[7] = m_Ease;
    // Read before the tween is launched, so the logged start is the object's own position and not
    // one the tween has touched.
    const TavixEngine::Vector3 start =
        ravlex::NullCheck(static_cast<TavixEngine::Transform*>(GetTransform()))->GetPosition();
    // The object's name opens the line, which keeps the lines of several movers in one log apart.
    LogLine("TweenMover: ", {self->get_name(), Text(" start "), Point(start), Text(" time "),
                             Number(TavixEngine::Time::get_time())});
    game::TweenEngine::TweenPositionTo(self, game::TweenEngine::MakeArgs(items));
}

void TweenMoverProbe::LateUpdate()
{
    // Counts this component's own late updates, starting at 1.
    m_Frame = m_Frame + 1;
    auto* self = static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(GetGameObject()));
    // The tweens are counted as components on the object, not through the registry, so the number
    // falls to 0 only when the component itself is gone.
    auto* tweens = self->GetComponentsOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<game::TweenEngine>()));
    // Being read in LateUpdate, the position includes whatever the updates of this frame did to
    // it.
    const TavixEngine::Vector3 position =
        ravlex::NullCheck(static_cast<TavixEngine::Transform*>(GetTransform()))->GetPosition();
    LogLine("TweenMover: ", {self->get_name(), Text(" frame "), Number(static_cast<float>(m_Frame)), Text(" position "),
                             Point(position), Text(" dt "), Number(TavixEngine::Time::get_deltaTime()), Text(" time "),
                             Number(TavixEngine::Time::get_time()), Text(" tweens "),
                             Number(static_cast<float>(tweens->Length()))});
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::TweenMoverProbe, "Assembly-CSharp.dll", "E2E", "TweenMoverProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Target, m_Duration, m_StartDelay, m_Ease);
    // The counter is running state and so is registered as private, apart from the four fields
    // that describe the move.
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
}
