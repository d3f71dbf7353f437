// FightPause: the registered fight manager and the services' pause step.
#include "game/services/FightPause.h"

#include "game/names/ServiceNames.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {
// Static data, which the collector scans: the registered manager stays reachable while it is registered.
TavixEngine::MonoBehaviour* s_Manager = nullptr;
} // namespace

void RegisterFightPause(TavixEngine::MonoBehaviour* manager)
{
    // Nothing is tested here: LiveManager checks that the manager is alive at each use, and the
    // casts below check what it implements.
    s_Manager = manager;
}

void UnregisterFightPause(TavixEngine::MonoBehaviour* manager)
{
    // Only the current manager can clear the slot. If A registers, B replaces it and A is
    // destroyed afterwards, A's call leaves B registered.
    if (s_Manager == manager)
        s_Manager = nullptr;
}

namespace {
// The registered manager while it is alive on the object kGameFlowObjectName, else null.
TavixEngine::MonoBehaviour* LiveManager()
{
    // This comes first because s_Manager is dereferenced below, and a destroyed script can still
    // be registered.
    if (!TavixEngine::Alive(s_Manager))
        return nullptr;
    TavixEngine::GameObject* flow = TavixEngine::GameObject::Find(ravlex::StringNew(names::kGameFlowObjectName));
    // A living manager on any other object counts as none, so both callers see the same null as
    // when nothing is registered.
    if (!TavixEngine::Alive(flow) || !TavixEngine::Alive(s_Manager->GetGameObject()) ||
        s_Manager->GetGameObject() != flow)
        return nullptr;
    return s_Manager;
}
} // namespace

bool OpenFightPauseMenu()
{
    // A cast across to an interface that MonoBehaviour does not derive from, so it needs the
    // run-time type. It gives null both for no manager and for one that does not implement
    // FightPause.
    auto* pause = dynamic_cast<FightPause*>(LiveManager());
    if (pause == nullptr || pause->IsPaused())
        return false;
    pause->OpenPauseMenu();
    return true;
}

FightContinues* CurrentFightContinues()
{
    // Unlike the pause step, this raises instead of returning null, also when the live manager
    // does not implement FightContinues.
    return ravlex::NullCheck(dynamic_cast<FightContinues*>(LiveManager()));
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

RAVLEX_DEFINE_CLASS(game::FightContinues, "Assembly-CSharp.dll", "TavixGame", "FightContinues")
{
    using I = game::FightContinues;
    constexpr uint16_t kAbstract = ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual |
                                   ravlex::MethodAttributes::Abstract;
    b.Method("GetContinuesUsed", &I::GetContinuesUsed, kAbstract);
    b.Method("GetPremiumCollected", &I::GetPremiumCollected, kAbstract);
}
