// ConnectionRetryScreen: the overlay's retry.
#include "game/menus/ConnectionRetryScreen.h"

#include "game/menus/AccountStartup.h"
#include "game/menus/NameEntryGuiScreen.h"
#include "game/menus/NameEntryScreen.h"
#include "game/names/MenuNames.h"
#include "game/services/GameServices.h"
#include "game/services/SceneLoader.h"
#include "game/sprites/ScriptClassCast.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace {

// Sends the account request again after a connection error, through whichever screen lies under
// the overlay. Retry closes the overlay, picks the screen by the loaded level's name and calls
// that screen's own request method. ScreenOn looks the screen up by object name and component
// type, and gives null when no live object has that name.
template <class Screen>
Screen* ScreenOn(const char* objectName)
{
    TavixEngine::GameObject* holder = TavixEngine::GameObject::Find(ravlex::StringNew(objectName));
    return TavixEngine::Alive(holder) ? AsClass<Screen>(holder->GetComponent(TypeOf<Screen>())) : nullptr;
}

} // namespace

void ConnectionRetryScreen::Retry()
{
    GameServices::Instance()->GetSceneLoader()->UnloadLastScene();
    ravlex::String* level = TavixEngine::Application::get_loadedLevelName();
    if (ravlex::StringEquals(level, ravlex::StringNew(names::AccountSceneName)))
    {
        TavixEngine::Debug::LogInfo(ravlex::StringNew(names::AccountSceneLog));
        // A missing screen raises here, after the overlay has already been unloaded.
        ravlex::NullCheck(ScreenOn<AccountStartup>(names::AccountSetupObjectName))->CreateRandomAccount();
        return;
    }
    TavixEngine::Debug::LogInfo(ravlex::StringNew(names::OtherSceneLog));
    // Both name entry variants are looked up on the same object, so the component type tells them
    // apart. This one is tried first, and its return keeps a retry to one submit.
    NameEntryScreen* screen = ScreenOn<NameEntryScreen>(names::UiCameraName);
    if (TavixEngine::Alive(screen))
    {
        screen->Submit();
        return;
    }
    // The GUI variant of the name entry submits through its own screen.
    ravlex::NullCheck(ScreenOn<NameEntryGuiScreen>(names::UiCameraName))->Submit();
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::ConnectionRetryScreen, "Assembly-CSharp.dll", "TavixGame", "ConnectionRetryScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, Update, Retry);
}
