// FightPause: the registered fight manager and the services' pause step.
#include "game/services/FightPause.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/String.h"

namespace game {

namespace {
// Static data, which the collector scans: the registered manager stays reachable while it is registered.
TavixEngine::MonoBehaviour* s_Manager = nullptr;
} // namespace

void RegisterFightPause(TavixEngine::MonoBehaviour* manager)
{
    s_Manager = manager;
}

void UnregisterFightPause(TavixEngine::MonoBehaviour* manager)
{
    if (s_Manager == manager)
        s_Manager = nullptr;
}

bool OpenFightPauseMenu()
{
    if (!TavixEngine::Alive(s_Manager))
        return false;
    TavixEngine::GameObject* flow = TavixEngine::GameObject::Find(ravlex::StringNew(names::kGameFlowObjectName));
    if (!TavixEngine::Alive(flow) || !TavixEngine::Alive(s_Manager->GetGameObject()) ||
        s_Manager->GetGameObject() != flow)
        return false;
    auto* pause = dynamic_cast<FightPause*>(s_Manager);
    if (pause == nullptr || pause->IsPaused())
        return false;
    pause->OpenPauseMenu();
    return true;
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::FightPause, "Assembly-CSharp.dll", "TavixGame", "FightPause")
{
    using I = game::FightPause;
    constexpr uint16_t kAbstract = ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual |
                                   ravlex::MethodAttributes::Abstract;
    b.Method("IsPaused", &I::IsPaused, kAbstract);
    b.Method("OpenPauseMenu", &I::OpenPauseMenu, kAbstract);
}
