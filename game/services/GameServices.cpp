// GameServices: the instance slot, the start-up of the services in their order, managers by type under the root,
// and the root's pause handler.
#include "game/services/GameServices.h"

#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/ContentUpdater.h"
#include "game/services/DisplayProfile.h"
#include "game/services/FightPause.h"
#include "game/services/HintMarkers.h"
#include "game/services/PelladromeBootstrap.h"
#include "game/services/SceneLoader.h"
#include "game/services/SettingsManager.h"
#include "game/services/SoundPlayer.h"
#include "game/sprites/PressNotice.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/Metadata.h"
#include "kits/ravlex/String.h"

#include <string>

namespace game {

namespace {

TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return static_cast<TavixEngine::Transform*>(object->get_transform());
}

} // namespace

GameServices* GameServices::s_instance = nullptr;

GameServices::GameServices()
{
    if (s_instance != nullptr)  // raw null test: a plain object, which no scene load destroys
        TavixEngine::Debug::LogAsError(ravlex::StringNew(names::kServicesDuplicateMessage));
}

GameServices* GameServices::Instance()
{
    if (s_instance == nullptr)  // raw null test: a plain object, which no scene load destroys
        s_instance = ravlex::New<GameServices>();
    return s_instance;
}

void GameServices::Initialize()
{
    if (TavixEngine::Alive(root))
        return;
    root = TavixEngine::GameObject::New(ravlex::StringNew(names::kServicesRootName));
    root->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<ServicesRootBehaviour>()));
    TavixEngine::Object::DontDestroyOnLoad(root);

    displayProfile = ravlex::New<DisplayProfile>();
    displayProfile->Configure();

    configStore = ravlex::New<ConfigStore>();
    configStore->SetResourceFolder(ravlex::StringNew(names::kConfigFolder));

    soundPlayer = static_cast<SoundPlayer*>(
        root->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<SoundPlayer>())));
    soundPlayer->PreloadClips();

    sceneLoader = static_cast<SceneLoader*>(
        root->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<SceneLoader>())));
    sceneLoader->Initialize();

    // The settings manager applies the stored switches to the sound player as it wakes.
    GetOrCreateManager<SettingsManager>();
    GetOrCreateManager<HintMarkers>();
    SetPressNoticeReceiver(&HintMarkers::NoticePressed);

    // The SDK's object wakes its bootstrap as it is made; it is not under the root, so it is kept on its own.
    TavixEngine::GameObject* sdk = TavixEngine::GameObject::New(ravlex::StringNew(names::kSdkObjectName));
    sdk->AddComponentOfType(ravlex::ClassGetTypeObject(ravlex::ClassOf<PelladromeBootstrap>()));
    TavixEngine::Object::DontDestroyOnLoad(sdk);
}

TavixEngine::Component* GameServices::GetOrCreateManagerOfType(ravlex::Object* type)
{
    ravlex::Class* klass = ravlex::ClassFromSystemType(ravlex::NullCheck(type));
    if (klass == nullptr || !ravlex::ClassIsSubclassOf(klass, ravlex::ClassOf<TavixEngine::Component>()))
        ravlex::Raise<ravlex::ArgumentException>(
            ("GetOrCreateManager: " + (klass ? klass->name : std::string("?")) + " is not a component").c_str());
    ravlex::String* name = ravlex::StringNew(klass->name.c_str());
    TavixEngine::GameObject* found =
        TavixEngine::GameObject::Find(ravlex::StringConcat(ravlex::StringNew(names::kManagerPathPrefix), name));
    if (!TavixEngine::Alive(found))
    {
        TavixEngine::GameObject* made = TavixEngine::GameObject::New(name);
        TransformOf(made)->AssignParent(TransformOf(ravlex::NullCheck(root)));
        TavixEngine::Component* added = made->AddComponentOfType(type);
        TavixEngine::Object::DontDestroyOnLoad(made);
        return added;
    }
    return found->GetComponent(type);
}

void ServicesRootBehaviour::OnApplicationPause(bool paused)
{
    if (paused)
        return;
    // A check that cannot start (no backend here) must not keep the fight's pause menu shut.
    try
    {
        GameServices::Instance()->GetOrCreateManager<ContentUpdater>()->CheckForUpdate();
    }
    catch (const ravlex::ScriptException& error)
    {
        TavixEngine::Debug::Log(
            ravlex::StringConcat(ravlex::StringNew(names::kLogContentCheckFailed), error.Get()->m_message));
    }
    OpenFightPauseMenu();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::GameServices, "Assembly-CSharp.dll", "TavixGame", "GameServices")
{
    using S = game::GameServices;
    RAVLEX_FIELDS(screenClass, root, configStore, displayProfile, soundPlayer, sceneLoader);
    b.StaticField("instance", &S::s_instance);
    b.Method("Instance", &S::Instance);
    b.Method("Initialize", &S::Initialize);
    b.Method("GetRoot", &S::GetRoot);
    b.Method("GetConfigStore", &S::GetConfigStore);
    b.Method("GetDisplayProfile", &S::GetDisplayProfile);
    b.Method("GetSoundPlayer", &S::GetSoundPlayer);
    b.Method("GetSceneLoader", &S::GetSceneLoader);
    b.Method("GetScreenClass", &S::GetScreenClass);
    b.Method("SetScreenClass", &S::SetScreenClass);
    b.Method("GetOrCreateManager", &S::GetOrCreateManagerOfType);
}

RAVLEX_DEFINE_CLASS(game::ServicesRootBehaviour, "Assembly-CSharp.dll", "TavixGame", "ServicesRootBehaviour")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    b.Method("OnApplicationPause", &game::ServicesRootBehaviour::OnApplicationPause);
}
