// OverlayProbe: each step goes to the log through Debug.Log with the frame's game time.
#include "tests/e2e/dialog_probe/OverlayProbe.h"
#include "tests/e2e/dialog_probe/ProbeLines.h"

#include "game/fight/SharedOverlays.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/services/GameServices.h"
#include "game/services/PrefsStore.h"
#include "game/sprites/ScriptClassCast.h"
#include "game/sprites/sp2dUIManager.h"

#include "scripting/script/Application.h"
#include "scripting/script/Camera.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Resources.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

#include <string>

namespace e2e_scripts {

namespace {

namespace names = game::names;

// The page the popup shows and its depth, as the lobby shows it.
constexpr int32_t kOverlayPage = 3;
constexpr float kOverlayDepth = 2.0f;
// The probe's frames (counted from its first Update) that show the loading overlay and leave for the next scene.
constexpr int32_t kShowOverlayFrame = 45;
// The load is asked for five frames after the overlay is shown (45 to 50), so the overlay stays up
// across several frames of the old scene before the change.
constexpr int32_t kOverlayLoadFrame = 50;

using probe_lines::Flag;
using probe_lines::Number;

void OverlayLog(const std::string& line)
{
    // The helper adds the game time itself, so callers pass only the step: "popup gone frame 30"
    // at 0.5 seconds is logged as "Overlay: popup gone frame 30 t=0.5000".
    probe_lines::Log("Overlay: ", line);
}

// Gives "none" for an object that is not alive, so reports can pass a pointer without testing it
// first.
std::string OverlayNameOf(TavixEngine::Object* object)
{
    return TavixEngine::Alive(object) ? ravlex::StringToUtf8(object->get_name()) : "none";
}

// Unlike OverlayNameOf this needs an object that exists; callers whose object may be gone test it
// with Alive beforehand.
TavixEngine::Transform* OverlayTransformOf(TavixEngine::GameObject* object)
{
    return game::AsClass<TavixEngine::Transform>(ravlex::NullCheck(object)->get_transform());
}

// Both the transform and its parent are tested, so a transform at the top of the hierarchy also
// reads "none".
std::string OverlayParentName(TavixEngine::Transform* transform)
{
    TavixEngine::Transform* parent = TavixEngine::Alive(transform) ? transform->GetParent() : nullptr;
    return TavixEngine::Alive(parent) ? OverlayNameOf(parent->GetGameObject()) : "none";
}

} // namespace

void OverlayProbe::Start()
{
    // The probe has to outlive this scene, because the second half of its work runs in
    // OnLevelWasLoaded after the next one arrives.
    TavixEngine::Object::DontDestroyOnLoad(GetGameObject());
    game::GameServices* services = game::GameServices::Instance();
    services->Initialize();
    // Must follow Initialize: activating the screen wakes its camera binder, which needs the
    // services' scene loader.
    ravlex::NullCheck(m_Screen)->SetActive(true);
    services->GetOrCreateManager<game::PrefsStore>()->SetValue(ravlex::StringNew(names::PlayerNameKey), m_PlayerName);
    TavixEngine::Object* prefab = TavixEngine::Resources::Load(ravlex::StringNew(names::InfoPopupPrefabPath),
                                                               game::TypeOf<TavixEngine::GameObject>());
    OverlayLog(std::string("prefab ") + names::InfoPopupPrefabPath + " " + Flag(TavixEngine::Alive(prefab)));
    // Without the prefab both popup fields stay null. Update still runs, its popup checks find
    // nothing alive, and the overlay steps go ahead as usual.
    if (!TavixEngine::Alive(prefab))
        return;
    m_Popup = game::AsClass<TavixEngine::GameObject>(TavixEngine::Object::InstantiateClone(prefab));
    m_PopupBehaviour = game::AsClass<game::InfoPopup>(m_Popup->GetComponent(game::TypeOf<game::InfoPopup>()));
    ravlex::NullCheck(m_PopupBehaviour)->ShowPage(kOverlayPage, kOverlayDepth);
    // Listed in page order, so the logged names follow the page numbers. Pages that are not alive
    // are skipped, and with none active the line simply ends in "active".
    TavixEngine::GameObject* const pages[] = {
        m_PopupBehaviour->page0, m_PopupBehaviour->page1, m_PopupBehaviour->page2,  m_PopupBehaviour->page3,
        m_PopupBehaviour->page4, m_PopupBehaviour->page5, m_PopupBehaviour->page6,  m_PopupBehaviour->page7,
        m_PopupBehaviour->page8, m_PopupBehaviour->page9, m_PopupBehaviour->page10, m_PopupBehaviour->page11};
    std::string active;
    for (TavixEngine::GameObject* page : pages)
        if (TavixEngine::Alive(page) && page->get_activeSelf())
            active += " " + OverlayNameOf(page);
    const TavixEngine::Vector3 at = OverlayTransformOf(m_Popup)->GetPosition();
    OverlayLog("popup at " + Number(at.x) + " " + Number(at.y) + " " + Number(at.z) + " active" + active);
}

void OverlayProbe::Update()
{
    // Counted before the tests, so the first Update is frame 1. The steps compare for equality and
    // the count runs on after the scene load, so none of them repeats.
    ++m_Frame;
    if (m_Frame == 1)
    {
        TavixEngine::Camera* camera = TavixEngine::Alive(m_Manager) ? m_Manager->pickCamera : nullptr;
        OverlayLog("manager camera " + (TavixEngine::Alive(camera) ? OverlayNameOf(camera->GetGameObject()) : std::string("none")));
    }
    WatchPopup();
    if (m_Frame == kShowOverlayFrame)
    {
        game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>()->Show();
        ReportOverlay("shown");
    }
    if (m_Frame == kOverlayLoadFrame)
        TavixEngine::Application::LoadLevelByName(ravlex::StringNew(names::ScoreResultsNextScene));
}

// Follows the popup through two one-way flags: m_Closing is set while its delayed destroy call is
// pending, and m_Gone once the object has died after that. A popup that vanished without the
// pending call being seen would log neither line.
void OverlayProbe::WatchPopup()
{
    if (!m_Closing && TavixEngine::Alive(m_PopupBehaviour) &&
        m_PopupBehaviour->IsInvoking(ravlex::StringNew(names::InfoPopupDestroyMethod)))
    {
        m_Closing = true;
        OverlayLog("popup closing frame " + std::to_string(m_Frame));
    }
    // Nothing clears m_Popup when the popup is destroyed, so the end is detected with Alive and
    // not by comparing the pointer with null.
    if (m_Closing && !m_Gone && !TavixEngine::Alive(m_Popup))
    {
        m_Gone = true;
        OverlayLog("popup gone frame " + std::to_string(m_Frame));
    }
    // The closing animation's scale, held at 1 until the close runs it on.
    if (TavixEngine::Alive(m_Popup) && (m_Closing || m_Frame == 1))
        OverlayLog("popup scale " + Number(OverlayTransformOf(m_Popup)->GetLocalScale().x) + " frame " +
                   std::to_string(m_Frame));
}

// Called before the load, after it and after hiding, so the three lines can be compared field by
// field.
void OverlayProbe::ReportOverlay(const char* when)
{
    auto* manager = game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>();
    TavixEngine::GameObject* overlay = manager->overlay;
    // Guards the calls that need a live object. With a dead overlay the line reads "alive False
    // active False name none parent none", while the root and clone count still come from the
    // manager.
    const bool alive = TavixEngine::Alive(overlay);
    TavixEngine::Transform* managerTransform = game::AsClass<TavixEngine::Transform>(manager->GetTransform());
    OverlayLog(std::string("overlay ") + when + " alive " + Flag(alive) + " active " +
        Flag(alive && overlay->get_activeSelf()) + " name " + OverlayNameOf(overlay) + " parent " +
        (alive ? OverlayParentName(OverlayTransformOf(overlay)) : "none") + " root " + OverlayParentName(managerTransform) +
        " clones " + std::to_string(managerTransform->get_childCount()));
}

void OverlayProbe::OnLevelWasLoaded(int32_t level)
{
    // Only the first load is reported; later ones leave the overlay alone.
    if (m_Loaded)
        return;
    m_Loaded = true;
    OverlayLog("loaded level " + std::to_string(level) + " " +
        ravlex::StringToUtf8(TavixEngine::Application::get_loadedLevelName()));
    // Reported before Hide, to show that the overlay came through the load still in the state Show
    // left it.
    ReportOverlay("after load");
    game::GameServices::Instance()->GetOrCreateManager<game::LoadingOverlay>()->Hide();
    ReportOverlay("hidden");
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::OverlayProbe, "Assembly-CSharp.dll", "E2E", "OverlayProbe")
{
    using T = e2e_scripts::OverlayProbe;
    // The runtime finds Start, Update and OnLevelWasLoaded by their registered names; WatchPopup
    // and ReportOverlay are called only from C++ and need no entry.
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_Screen, m_Manager, m_PlayerName);
    b.Field("m_Popup", &T::m_Popup, ravlex::FieldAttributes::Private);
    b.Field("m_PopupBehaviour", &T::m_PopupBehaviour, ravlex::FieldAttributes::Private);
    b.Field("m_Frame", &T::m_Frame, ravlex::FieldAttributes::Private);
    b.Field("m_Closing", &T::m_Closing, ravlex::FieldAttributes::Private);
    b.Field("m_Gone", &T::m_Gone, ravlex::FieldAttributes::Private);
    b.Field("m_Loaded", &T::m_Loaded, ravlex::FieldAttributes::Private);
    RAVLEX_METHODS(Start, Update, OnLevelWasLoaded);
}
