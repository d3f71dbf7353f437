// GameServices: the one entry to the game's shared services: the persistent root object with its scene loader,
// the display profile, the configuration store, and manager components made on demand under the root by type.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/ClassBuilder.h"
#include "kits/ravlex/Corlib.h"

#include <cstdint>

namespace TavixEngine {
struct GameObject;
}

namespace game {

struct ConfigStore;
struct DisplayProfile;
struct SceneLoader;
struct SoundPlayer;

// A plain object, made on first access and never destroyed; what it makes survives scene loads.
struct GameServices : ravlex::Object {
    // Logs the duplicate message when the instance slot is already filled; only Instance fills it.
    GameServices();
    RAVLEX_STAMP_CONSTRUCTOR(GameServices, ravlex::Object)

    int32_t screenClass = 0;                        // 1 to 4 once the display profile chose; 0 before
    TavixEngine::GameObject* root = nullptr;        // named kServicesRootName
    ConfigStore* configStore = nullptr;
    DisplayProfile* displayProfile = nullptr;
    SoundPlayer* soundPlayer = nullptr;
    SceneLoader* sceneLoader = nullptr;

    // Static data, which the collector scans.
    static GameServices* s_instance;

    static GameServices* Instance();
    // Once: a root that still lives makes a second call do nothing.
    void Initialize();

    TavixEngine::GameObject* GetRoot() { return root; }
    ConfigStore* GetConfigStore() { return configStore; }
    DisplayProfile* GetDisplayProfile() { return displayProfile; }
    SoundPlayer* GetSoundPlayer() { return soundPlayer; }
    SceneLoader* GetSceneLoader() { return sceneLoader; }
    int32_t GetScreenClass() { return screenClass; }
    void SetScreenClass(int32_t value) { screenClass = value; }

    // The manager of the component type (a System.Type): found at kManagerPathPrefix + the type's name, else made
    // on an object of that name under the root. A found object without the component gives null; a type that is no
    // component raises ArgumentException before anything is made.
    TavixEngine::Component* GetOrCreateManagerOfType(ravlex::Object* type);
    template <class T>
    T* GetOrCreateManager()
    {
        return static_cast<T*>(
            GetOrCreateManagerOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<T>())));
    }
};

// The root's behaviour: its only work is the pause handler.
struct ServicesRootBehaviour : TavixEngine::MonoBehaviour {
    ServicesRootBehaviour() = default;
    RAVLEX_STAMP_CONSTRUCTOR(ServicesRootBehaviour, TavixEngine::MonoBehaviour)

    // Back from the background (false): the content updater's check once it exists, then the fight's pause menu
    // through the registered game-flow manager. Going to the background does nothing.
    void OnApplicationPause(bool paused);
};

} // namespace game

RAVLEX_DECLARE_CLASS(game::GameServices)
RAVLEX_DECLARE_CLASS(game::ServicesRootBehaviour)
