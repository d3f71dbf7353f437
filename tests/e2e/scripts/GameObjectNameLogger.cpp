// GameObjectNameLogger: component -> transform -> game object -> name, each step an internal call.
#include "tests/e2e/scripts/GameObjectNameLogger.h"

#include "scripting/script/Debug.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

// Both links, component to transform and transform to game object, pass through NullCheck, so a
// missing one is caught at that link and the next call does not run on a null pointer; the name
// itself is logged unchecked.
void GameObjectNameLogger::Start()
{
    TavixEngine::Object* gameObject = ravlex::NullCheck(ravlex::NullCheck(GetTransform())->GetGameObject());
    TavixEngine::Debug::Log(ravlex::StringConcat(
        {ravlex::StringNew("GameObjectNameLogger: transform's game object is "), gameObject->get_name()}));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::GameObjectNameLogger, "Assembly-CSharp.dll", "E2E", "GameObjectNameLogger")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("Start", &e2e_scripts::GameObjectNameLogger::Start);
}
