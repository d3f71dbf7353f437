// SceneLoader: loads scenes alone or on top, keeps the stack of the scenes loaded on top, removes the last one, and
// adopts a freshly loaded overlay into the persistent holder: its content under an object named after the scene, at
// the requested depth, behind a large touch-taking collider, bound to the active camera.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Stack.h"

#include <cstdint>

namespace TavixEngine {
struct Camera;
struct GameObject;
}

namespace game {

enum class SceneLoadMode : int32_t { Additive = 0, Single = 1, Unload = 2 };

struct SceneLoader : TavixEngine::MonoBehaviour {
    SceneLoader();
    RAVLEX_STAMP_CONSTRUCTOR(SceneLoader, TavixEngine::MonoBehaviour)

    TavixEngine::GameObject* holder = nullptr;         // kSceneHolderName, under the services' root
    int32_t lastMode = 0;                              // a SceneLoadMode value, of the last LoadScene
    ravlex::Stack<ravlex::String*>* loadedScenes = nullptr;  // since the last single load; top the latest
    float sceneDepth = 0;                              // z of the last LoadScene, used by the adoption

    // Makes the holder under the services' root.
    void Initialize();
    // Additive and Single load at the next frame; Unload destroys the object the name finds at once; any other
    // mode stores mode and depth only. The third argument is not read.
    void LoadScene(ravlex::String* name, int32_t mode, ravlex::Object* unused, float depth = 0);
    // Destroys the adopted object of the top scene; an empty stack raises the stack's error.
    void UnloadLastScene();
    // Run by an overlay's SceneLoadedNotifier.
    void AdoptLoadedScene();
    static TavixEngine::GameObject* FindSceneContent(ravlex::String* name);
    // Below the scene's adopted content: the anchors get the active camera's toolkit camera, the buttons the camera.
    static void BindToolkitCameras(ravlex::String* name);
    // Main, the first of all cameras, current, main, the first camera object; else none.
    static TavixEngine::Camera* FindActiveCamera();
};

// In every overlay scene: when it starts, the services' scene loader adopts the scene.
struct SceneLoadedNotifier : TavixEngine::MonoBehaviour {
    SceneLoadedNotifier() = default;
    RAVLEX_STAMP_CONSTRUCTOR(SceneLoadedNotifier, TavixEngine::MonoBehaviour)

    void Start();
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::SceneLoadMode)
RAVLEX_DECLARE_CLASS(game::SceneLoader)
RAVLEX_DECLARE_CLASS(game::SceneLoadedNotifier)
