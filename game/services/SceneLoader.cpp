// SceneLoader: single and additive loads with the overlay stack, the unload of the last overlay, the adoption of a
// loaded overlay into the holder, and the active camera's lookup.
#include "game/services/SceneLoader.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "game/services/HintMarkers.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dUIManager.h"
#include "scripting/script/Application.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// The collider behind an adopted overlay: far larger than any screen and thin, so it takes the touch rays aimed at
// the overlay's area and nothing in front of it.
constexpr TavixEngine::Vector3 kShieldCentre{0, 0, 10.0f};
// With its centre at 10, a thickness of 0.01 spans 9.995 to 10.005 along the shield's own z axis.
constexpr TavixEngine::Vector3 kShieldSize{9999.9f, 9999.9f, 0.01f};

// The cast is unchecked, so the array must hold object references; an array of plain values would
// be misread.
ravlex::Object* ElementOf(ravlex::Array* array, int32_t index)
{
    return (*static_cast<ravlex::ArrayOf<ravlex::Object*>*>(array))[index];
}

// Accepts any engine object by type but casts it unchecked to a game object, so a component must
// not be passed. Null raises.
TavixEngine::Transform* LoaderTransformOf(TavixEngine::Object* object)
{
    return static_cast<TavixEngine::Transform*>(
        static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(object))->get_transform());
}

// Every component of the class on the object and its active descendants.
template <class C>
ravlex::Array* ComponentsBelow(TavixEngine::GameObject* object)
{
    return static_cast<TavixEngine::Component*>(LoaderTransformOf(object))->GetComponentsInChildrenOfType(TypeOf<C>());
}

// Below content: the anchors get the camera's toolkit camera, the buttons the camera.
void BindBelow(TavixEngine::GameObject* content, TavixEngine::Camera* camera)
{
    // The toolkit camera is looked for on the camera's own game object. A null camera raises here,
    // before any button or anchor has been changed.
    sp2dCamera* toolkitCamera = AsClass<sp2dCamera>(
        static_cast<TavixEngine::GameObject*>(ravlex::NullCheck(camera)->GetGameObject())->GetComponent(
            TypeOf<sp2dCamera>()));
    ravlex::Array* buttons = ComponentsBelow<sp2dButton>(content);
    for (int32_t i = 0; i < buttons->Length(); ++i)
        AsClass<sp2dButton>(ElementOf(buttons, i))->viewCamera = camera;
    ravlex::Array* anchors = ComponentsBelow<sp2dCameraAnchor>(content);
    for (int32_t i = 0; i < anchors->Length(); ++i)
        AsClass<sp2dCameraAnchor>(ElementOf(anchors, i))->toolkitCamera = toolkitCamera;
}

} // namespace

// The stack exists from construction, so LoadScene can record names before Initialize has run; the
// holder, which adoption needs, comes only with Initialize.
SceneLoader::SceneLoader() : loadedScenes(ravlex::New<ravlex::Stack<ravlex::String*>>()) {}

void SceneLoader::Initialize()
{
    holder = TavixEngine::GameObject::New(ravlex::StringNew(names::kSceneHolderName));
    LoaderTransformOf(holder)->AssignParent(LoaderTransformOf(GameServices::Instance()->GetRoot()));
}

void SceneLoader::LoadScene(ravlex::String* name, int32_t mode, ravlex::Object*, float depth)
{
    lastMode = mode;
    // Kept for AdoptLoadedScene, which runs later, from SceneLoadedNotifier::Start. Another
    // LoadScene call before then overwrites it.
    sceneDepth = depth;
    // A number outside the three modes loads nothing and leaves the stack alone, though mode and
    // depth are already recorded.
    switch (static_cast<SceneLoadMode>(mode))
    {
    case SceneLoadMode::Additive:
        TavixEngine::Application::LoadLevelAdditiveByName(name);
        loadedScenes->Push(name);
        break;
    case SceneLoadMode::Single:
        TavixEngine::Application::LoadLevelByName(name);
        // A single load replaces what was loaded, so the older names go: with Menu and Shop on the
        // stack, loading Level leaves only Level.
        loadedScenes->Clear();
        loadedScenes->Push(name);
        break;
    // Here the name is an object path, not a scene name, and the stack is not touched:
    // UnloadLastScene has already popped it. If no live object is found, nothing happens.
    case SceneLoadMode::Unload: {
        TavixEngine::GameObject* found = TavixEngine::GameObject::Find(name);
        if (TavixEngine::Alive(found))
            TavixEngine::Object::Destroy(found, 0);
        break;
    }
    }
}

// Takes the newest name off the stack and destroys the object that AdoptLoadedScene made under
// that name. With Level and Shop stacked, Shop is unloaded and Level becomes the top. The name is
// gone from the stack even if no object is found.
void SceneLoader::UnloadLastScene()
{
    ravlex::String* name = loadedScenes->Pop();
    LoadScene(ravlex::StringConcat(ravlex::StringNew(names::kSceneHolderPath), name),
              static_cast<int32_t>(SceneLoadMode::Unload), nullptr, 0);
}

// Wraps the loaded content in a new object named after the top of the stack and hangs it under the
// holder, where UnloadLastScene and FindSceneContent look for it by path. LoadScene must have
// pushed the name and Initialize must have made the holder.
void SceneLoader::AdoptLoadedScene()
{
    // The content and the camera are looked up before anything is made, so an overlay without them leaves no
    // half-adopted object behind.
    TavixEngine::GameObject* content =
        ravlex::NullCheck(TavixEngine::GameObject::Find(ravlex::StringNew(names::kSceneContentPath)));
    // NullCheck above catches only a null pointer; an object that is no longer alive is caught
    // here and raises the same error through a deliberate null.
    if (!TavixEngine::Alive(content))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    TavixEngine::Camera* camera = FindActiveCamera();
    if (!TavixEngine::Alive(camera))
        ravlex::NullCheck<ravlex::Object>(nullptr);

    TavixEngine::GameObject* discard = TavixEngine::GameObject::Find(ravlex::StringNew(names::kSceneDiscardObjectName));
    if (TavixEngine::Alive(discard))
        TavixEngine::Object::Destroy(discard, 0);
    // Pop and Push together read the top name and leave it in place, since UnloadLastScene needs
    // it later.
    ravlex::String* name = loadedScenes->Pop();
    loadedScenes->Push(name);

    TavixEngine::GameObject* adopted = TavixEngine::GameObject::New(name);
    auto* shield = static_cast<TavixEngine::BoxCollider*>(
        adopted->AddComponentOfType(TypeOf<TavixEngine::BoxCollider>()));
    shield->set_center(kShieldCentre);
    shield->set_size(kShieldSize);

    BindBelow(content, camera);
    sp2dUIManager* manager = sp2dUIManager::Current();
    if (TavixEngine::Alive(manager))
        manager->pickCamera = camera;

    TavixEngine::Transform* adoptedTransform = LoaderTransformOf(adopted);
    LoaderTransformOf(content)->AssignParent(adoptedTransform);
    adoptedTransform->AssignParent(LoaderTransformOf(holder));
    const TavixEngine::Vector3 position = adoptedTransform->GetPosition();
    // Only z changes: at (2, 3, 0) with a depth of -5 the object goes to (2, 3, -5). The content
    // is already its child and moves along with it.
    adoptedTransform->SetPosition({position.x, position.y, sceneDepth});

    // Comes last, when the content is bound to its camera and stands at its final place and depth.
    ravlex::NullCheck(GameServices::Instance()->GetOrCreateManager<HintMarkers>())->Refresh();
}

// Finds the content of an overlay that has been adopted, by holder path, scene name and content
// path. AdoptLoadedScene uses the content path alone, as its content is not under the holder yet.
TavixEngine::GameObject* SceneLoader::FindSceneContent(ravlex::String* name)
{
    return TavixEngine::GameObject::Find(ravlex::StringConcat(
        {ravlex::StringNew(names::kSceneHolderPath), name, ravlex::StringNew(names::kSceneContentPath)}));
}

// Repeats the binding step of adoption for an overlay already under the holder, using the camera
// active now. Missing content or no live camera raises before anything is rebound.
void SceneLoader::BindToolkitCameras(ravlex::String* name)
{
    TavixEngine::GameObject* content = ravlex::NullCheck(FindSceneContent(name));
    TavixEngine::Camera* camera = FindActiveCamera();
    BindBelow(content, camera);
}

// Tries the sources in turn and returns the first live camera: the main one, the first in the list
// of cameras, the current one, and at the end any camera object found in the scene.
TavixEngine::Camera* SceneLoader::FindActiveCamera()
{
    using TavixEngine::Camera;
    Camera* main = Camera::get_main();
    if (TavixEngine::Alive(main))
        return main;
    ravlex::Array* all = Camera::get_allCameras();
    if (all != nullptr && all->Length() > 0)
    {
        Camera* first = AsClass<Camera>(ElementOf(all, 0));
        if (TavixEngine::Alive(first))
            return first;
    }
    Camera* current = Camera::get_current();
    if (TavixEngine::Alive(current))
        return current;
    main = Camera::get_main();
    if (TavixEngine::Alive(main))
        return main;
    auto* found = AsClass<Camera>(TavixEngine::Object::FindFirstObjectOfType(TypeOf<Camera>()));
    // A camera that is not alive becomes a plain null, so that callers can rely on NullCheck, as
    // BindBelow does.
    return TavixEngine::Alive(found) ? found : nullptr;
}

// Adoption starts here and not in LoadScene, which only requests the load and records name and
// depth. A loader that is missing or no longer alive raises.
void SceneLoadedNotifier::Start()
{
    SceneLoader* loader = GameServices::Instance()->GetSceneLoader();
    if (!TavixEngine::Alive(loader))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    loader->AdoptLoadedScene();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SceneLoadMode, "Assembly-CSharp.dll", "TavixGame", "SceneLoadMode")
{
    b.Value("Additive", game::SceneLoadMode::Additive);
    b.Value("Single", game::SceneLoadMode::Single);
    b.Value("Unload", game::SceneLoadMode::Unload);
}

RAVLEX_DEFINE_CLASS(game::SceneLoader, "Assembly-CSharp.dll", "TavixGame", "SceneLoader")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(holder, lastMode, loadedScenes, sceneDepth);
    RAVLEX_METHODS(Initialize, LoadScene, UnloadLastScene, AdoptLoadedScene, FindSceneContent, BindToolkitCameras,
                   FindActiveCamera);
}

RAVLEX_DEFINE_CLASS(game::SceneLoadedNotifier, "Assembly-CSharp.dll", "TavixGame", "SceneLoadedNotifier")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start);
}
