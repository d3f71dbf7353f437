// FollowerProbe: the follower set up as a phase sets it up, from a configuration its reader made.
#include "tests/e2e/fight_probe/FollowerProbe.h"

#include "game/fight/VerticalFollower.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Time.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"
#include "kits/ravlex/String.h"
#include "kits/ravlex/Xml.h"

namespace e2e_scripts {

namespace {

ravlex::String* Text(const char* utf8)
{
    return ravlex::StringNew(utf8);
}

ravlex::String* Number(float value)
{
    return ravlex::SingleToString(value, Text("R"));
}

ravlex::String* Flag(bool value)
{
    return Text(value ? "true" : "false");
}

} // namespace

void FollowerProbe::LateUpdate()
{
    m_Frame = m_Frame + 1;
    game::VerticalFollower* follower = ravlex::NullCheck(m_Follower);
    auto* moverTransform =
        ravlex::NullCheck(game::AsClass<TavixEngine::Transform>(ravlex::NullCheck(m_Mover)->get_transform()));
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {Text("FollowerProbe: frame "), Number(static_cast<float>(m_Frame)), Text(" y "),
         Number(moverTransform->GetPosition().y), Text(" dt "), Number(TavixEngine::Time::get_deltaTime()),
         Text(" active "), Flag(follower->IsActive()), Text(" enabled "), Flag(follower->get_enabled())}));
    if (m_Frame != 1)
        return;
    // After the first frame's updates, so the follower's first step is the second frame's.
    auto* document = ravlex::New<ravlex::XmlDocument>();
    document->LoadXml(m_FollowElement);
    follower->Setup(game::VerticalFollower::ReadConfig(document->FirstChild()));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::FollowerProbe, "Assembly-CSharp.dll", "E2E", "FollowerProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_FollowElement, m_Follower, m_Mover);
    RAVLEX_FIELD(m_Frame, ravlex::FieldAttributes::Private);
}
