// PersistAcrossScenes: the object survives the loads.
#include "game/services/PersistAcrossScenes.h"

#include "game/sprites/ScriptClassCast.h"

#include "scripting/script/Transform.h"

namespace game {

// Keeps the object that carries this component alive across scene loads, reaching it through its
// transform; the null check raises before the engine call when no transform comes back.
void PersistAcrossScenes::Awake()
{
    auto* transform = ravlex::NullCheck(AsClass<TavixEngine::Transform>(GetTransform()));
    TavixEngine::Object::DontDestroyOnLoad(static_cast<TavixEngine::Object*>(transform->GetGameObject()));
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::PersistAcrossScenes, "Assembly-CSharp.dll", "TavixGame", "PersistAcrossScenes")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
