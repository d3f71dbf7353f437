// PowerButton: one child object a state, the one of the current state active.
#include "game/fight/PowerButton.h"

#include "game/names/FightNames.h"
#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace game {

namespace {

constexpr const char* kStateChildren[kPowerButtonStateCount] = {
    names::kPowerStateChild0, names::kPowerStateChild1, names::kPowerStateChild2, names::kPowerStateChild3,
    names::kPowerStateChild4};

} // namespace

const char* PowerButton::StateChildName(int32_t state)
{
    if (state < 0 || state >= kPowerButtonStateCount)
        return nullptr;
    return kStateChildren[state];
}

void PowerButton::SetState(int32_t state)
{
    // A state the button has no child for leaves the shown one as it is.
    if (StateChildName(state) == nullptr)
        return;
    auto* own = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    for (int32_t i = 0; i < kPowerButtonStateCount; ++i) {
        TavixEngine::Transform* child = ravlex::NullCheck(own->Find(ravlex::StringNew(kStateChildren[i])));
        ravlex::NullCheck(AsClass<TavixEngine::GameObject>(child->GetGameObject()))->SetActive(i == state);
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PowerButton, "Assembly-CSharp.dll", "TavixGame", "PowerButton")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(SetState);
}
