// ServicesProbe: the services started by the boot scene, and each overlay step logged from what the engine holds.
#include "tests/e2e/services_probe/ServicesProbe.h"

#include "game/names/ServiceNames.h"
#include "game/services/ConfigStore.h"
#include "game/services/DisplayProfile.h"
#include "game/services/GameServices.h"
#include "game/services/SceneLoader.h"
#include "game/services/SessionStore.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dButton.h"
#include "game/sprites/sp2dCamera.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "game/sprites/sp2dToolkitSettings.h"
#include "game/sprites/sp2dUIManager.h"
#include "scripting/script/Application.h"
#include "scripting/script/Camera.h"
#include "scripting/script/Collision.h"
#include "scripting/script/Debug.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace e2e_scripts {

namespace {

// The frames of the overlay steps: each load completes at the next frame and its notifier starts then.
constexpr int32_t kReportFirstFrame = 6;
// Update compares the frame for equality in one else-if chain, so these frames must differ and
// keep their order. The second overlay is requested at frame 6 and reported six frames later,
// before the unload at 14.
constexpr int32_t kReportSecondFrame = 12;
constexpr int32_t kUnloadFrame = 14;
// Four frames after the unload, so that the lookups show what is left once it has taken effect.
constexpr int32_t kReportUnloadFrame = 18;
// Enough of a document to tell which one was read; its length tells the rest.
constexpr int32_t kShownDocumentUnits = 40;
constexpr const char* kFirstOverlay = "Loadout";
constexpr const char* kSecondOverlay = "Extras";
// Written by ServicesProbe in the boot scene and read by ServicesTapTarget in whichever scene
// holds it, so both must use this one key.
constexpr const char* kSessionKey = "probe.carried";

void Log(const std::string& line)
{
    TavixEngine::Debug::Log(ravlex::StringNew(("Services: " + line).c_str()));
}

std::string Utf8(ravlex::String* text)
{
    return text != nullptr ? ravlex::StringToUtf8(text) : "<null>";
}

// "%g" drops trailing zeros and keeps six significant digits: -20.0f logs as "-20" and 0.5f as
// "0.5".
std::string Number(float value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

std::string NameOf(TavixEngine::Object* object)
{
    return TavixEngine::Alive(object) ? Utf8(object->get_name()) : "<none>";
}

// Reads through the object without a test, so callers must have a live one; ReportAdopted checks
// before it calls.
TavixEngine::Transform* TransformOf(TavixEngine::GameObject* object)
{
    return static_cast<TavixEngine::Transform*>(object->get_transform());
}

game::SceneLoader* Loader()
{
    return game::GameServices::Instance()->GetSceneLoader();
}

std::string Stack()
{
    std::string names;
    // Each name goes in front of those before it, so the text is the reverse of the order in which
    // loadedScenes lists them: Extras then Loadout gives "Loadout,Extras". The comma is left out
    // for the first name only.
    for (ravlex::String* name : *Loader()->loadedScenes)
        names = Utf8(name) + (names.empty() ? "" : ",") + names;
    return names;
}

// The adopted overlay as the engine holds it: its parent and depth, its collider, and the content's bindings.
void ReportAdopted(const char* name)
{
    // Looks the overlay up by its path below the scene holder, so an object of that name elsewhere
    // does not count. If it is not there, the "missing" line is all that is logged.
    TavixEngine::GameObject* adopted =
        TavixEngine::GameObject::Find(ravlex::StringNew((std::string(game::names::kSceneHolderPath) + name).c_str()));
    if (!TavixEngine::Alive(adopted))
    {
        Log(std::string("adopted ") + name + " missing");
        return;
    }
    TavixEngine::Transform* transform = TransformOf(adopted);
    auto* shield = game::AsClass<TavixEngine::BoxCollider>(
        adopted->GetComponent(game::TypeOf<TavixEngine::BoxCollider>()));
    std::string line = std::string("adopted ") + name + " parent=" + NameOf(transform->GetParent()) +
                       " z=" + Number(transform->GetPosition().z);
    // The whole field is left out when there is no collider. A center z of 5 and a size of (100,
    // 50, 1) give " collider=5/100x50x1".
    if (TavixEngine::Alive(shield))
        line += " collider=" + Number(shield->get_center().z) + "/" + Number(shield->get_size().x) + "x" +
                Number(shield->get_size().y) + "x" + Number(shield->get_size().z);
    TavixEngine::GameObject* content = game::SceneLoader::FindSceneContent(ravlex::StringNew(name));
    line += " content=" + NameOf(content);
    if (TavixEngine::Alive(content))
    {
        auto* anchor = game::AsClass<game::sp2dCameraAnchor>(
            content->GetComponentInChildrenOfType(game::TypeOf<game::sp2dCameraAnchor>()));
        auto* button = game::AsClass<game::sp2dButton>(
            content->GetComponentInChildrenOfType(game::TypeOf<game::sp2dButton>()));
        // The camera gets its own test because its game object is fetched through it before NameOf
        // could check anything. The button's viewCamera goes to NameOf directly.
        line += " anchor=" + (TavixEngine::Alive(anchor) && TavixEngine::Alive(anchor->toolkitCamera)
                                  ? NameOf(anchor->toolkitCamera->GetGameObject())
                                  : std::string("<none>"));
        line += " button=" + (TavixEngine::Alive(button) ? NameOf(button->viewCamera) : std::string("<none>"));
    }
    game::sp2dUIManager* manager = game::sp2dUIManager::Current();
    line += " ui=" + (TavixEngine::Alive(manager) ? NameOf(manager->pickCamera) : std::string("<none>"));
    line += std::string(" discard=") +
            (TavixEngine::Alive(TavixEngine::GameObject::Find(ravlex::StringNew(game::names::kSceneDiscardObjectName)))
                 ? "kept"
                 : "gone");
    Log(line);
}

} // namespace

void ServicesProbe::Start()
{
    game::GameServices* services = game::GameServices::Instance();
    // Called twice on purpose: the child count logged below is taken after both calls, so children
    // added by the second one would show in it.
    services->Initialize();
    services->Initialize();
    TavixEngine::GameObject* root = services->GetRoot();
    Log("root " + NameOf(root) + " children=" + std::to_string(TransformOf(root)->get_childCount()));

    game::DisplayProfile* profile = services->GetDisplayProfile();
    Log("display platform=" + Utf8(game::sp2dToolkitSettings::CurrentPlatform()) +
        " scale=" + Number(profile->GetContentScale()) + " divisor=" + Number(profile->GetUiSizeDivisor()) +
        " class=" + std::to_string(services->GetScreenClass()));

    Log("data folder " + Utf8(TavixEngine::Application::get_persistentDataPath()));
    ravlex::String* document = services->GetConfigStore()->GetText(ravlex::StringNew("probe"));
    // Substring must not reach past the end, hence the smaller of the two lengths: a document of
    // 25 units is shown whole, one of 100 is cut to 40 while the next line still logs 100.
    const std::string shown = Utf8(ravlex::StringSubstring(document, 0, std::min(document->Length(), kShownDocumentUnits)));
    Log("config " + std::to_string(document->Length()) + " " + shown);
    Log("config top " + Utf8(services->GetConfigStore()->GetText(ravlex::StringNew("toplevel"))));
    // An absent document is expected to raise. The exception is caught here so that Start still
    // reaches the session value and the first load, and the class name tells a null reference from
    // any other script error.
    try
    {
        services->GetConfigStore()->GetText(ravlex::StringNew("absent"));
        Log("config absent found");
    }
    catch (const ravlex::ScriptException& raised)
    {
        const bool nullReference = raised.Get()->GetClass()->FullName() == "System.NullReferenceException";
        Log(std::string("config absent raised ") + (nullReference ? "the null reference" : "another error"));
    }

    // Stored before the overlay is requested, so that the value is there when a ServicesTapTarget
    // in the overlay starts and reads it.
    services->GetOrCreateManager<game::SessionStore>()->SetValue(ravlex::StringNew(kSessionKey),
                                                                 ravlex::StringNew("from the boot scene"));
    Loader()->LoadScene(ravlex::StringNew(kFirstOverlay), static_cast<int32_t>(game::SceneLoadMode::Additive),
                        nullptr, -20);
    // The stack is read in the same frame as the request, so it shows the loader's list before the
    // overlay is reported at frame 6.
    Log("load " + std::string(kFirstOverlay) + " stack=" + Stack());
}

void ServicesProbe::Update()
{
    // Counted before the tests, so the first Update is frame 1 and the frame constants count
    // Update calls.
    ++m_Frame;
    if (m_Frame == kReportFirstFrame)
    {
        ReportAdopted(kFirstOverlay);
        Loader()->LoadScene(ravlex::StringNew(kSecondOverlay), static_cast<int32_t>(game::SceneLoadMode::Additive),
                            nullptr, -40);
        Log("load " + std::string(kSecondOverlay) + " stack=" + Stack());
    }
    else if (m_Frame == kReportSecondFrame)
    {
        ReportAdopted(kSecondOverlay);
    }
    else if (m_Frame == kUnloadFrame)
    {
        Loader()->UnloadLastScene();
        Log("unload stack=" + Stack());
    }
    else if (m_Frame == kReportUnloadFrame)
    {
        Log(std::string("after unload ") + kSecondOverlay + "=" +
            NameOf(TavixEngine::GameObject::Find(ravlex::StringNew(
                (std::string(game::names::kSceneHolderPath) + kSecondOverlay).c_str()))) +
            " " + kFirstOverlay + "=" +
            NameOf(game::SceneLoader::FindSceneContent(ravlex::StringNew(kFirstOverlay))));
        // Asks for the manager by the same type as Start did; the value logged shows whether it
        // outlived the loads and the unload.
        auto* store = game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
        Log("session " + Utf8(static_cast<ravlex::String*>(store->GetValue(ravlex::StringNew(kSessionKey)))));
    }
}

// Logs the object's name with the value, so that the line tells which scene's target read it. A
// value that did not carry over as null logs "<null>".
void ServicesTapTarget::Start()
{
    auto* store = game::GameServices::Instance()->GetOrCreateManager<game::SessionStore>();
    Log("session in " + NameOf(GetGameObject()) + " " +
        Utf8(static_cast<ravlex::String*>(store->GetValue(ravlex::StringNew(kSessionKey)))));
}

void ServicesTapTarget::OnFightDown()
{
    Log("pressed " + NameOf(GetGameObject()));
}

// Paired with OnDestroy: what registers here must unregister there, or the game would keep a pause
// object that has been destroyed.
void ServicesPauseProbe::Awake()
{
    game::RegisterFightPause(this);
}

void ServicesPauseProbe::OnDestroy()
{
    game::UnregisterFightPause(this);
}

void ServicesPauseProbe::OnApplicationPause(bool paused)
{
    Log(std::string("application pause ") + (paused ? "true" : "false"));
}

// Opens no menu; the log line alone shows that the call arrived.
void ServicesPauseProbe::OpenPauseMenu()
{
    Log("pause menu opened");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::ServicesProbe, "Assembly-CSharp.dll", "E2E", "ServicesProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Frame);
    RAVLEX_METHODS(Start, Update);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::ServicesTapTarget, "Assembly-CSharp.dll", "E2E", "ServicesTapTarget")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_METHODS(Start, OnFightDown);
}

RAVLEX_DEFINE_CLASS(e2e_scripts::ServicesPauseProbe, "Assembly-CSharp.dll", "E2E", "ServicesPauseProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    // IsPaused and OpenPauseMenu are registered one by one below because they carry the Virtual
    // attribute, which .NET metadata requires of methods that implement an interface.
    b.Interface<game::FightPause>();
    RAVLEX_METHODS(Awake, OnDestroy, OnApplicationPause);
    b.Method("IsPaused", &e2e_scripts::ServicesPauseProbe::IsPaused,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
    b.Method("OpenPauseMenu", &e2e_scripts::ServicesPauseProbe::OpenPauseMenu,
             ravlex::MethodAttributes::Public | ravlex::MethodAttributes::Virtual);
}
