// SceneRelay: the clean-up and the delayed load of the stored next screen.
#include "game/menus/SceneRelay.h"

#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/ObjectPool.h"
#include "game/services/SessionStore.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Application.h"

#include "kits/ravlex/Runtime.h"

namespace game {

void SceneRelay::Start()
{
    ObjectPool::ClearPools();
    ravlex::GCCollect();
    Invoke(ravlex::StringNew(names::RelayLoadMethodName), kLoadDelaySeconds);
}

void SceneRelay::LoadNext()
{
    SessionStore* session = GameServices::Instance()->GetOrCreateManager<SessionStore>();
    ravlex::String* key = ravlex::StringNew(names::kFlowNextScreen);
    // A missing key leads to the menu like an empty one, so the game never stays in this scene.
    ravlex::String* next = session->Contains(key) ? AsClass<ravlex::String>(session->GetValue(key)) : nullptr;
    session->Remove(key);
    if (next == nullptr || next->Length() == 0)
        next = ravlex::StringNew(names::MenuSceneName);
    TavixEngine::Application::LoadLevelByName(next);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SceneRelay, "Assembly-CSharp.dll", "TavixGame", "SceneRelay")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, LoadNext);
}
