// SettingsScreen: the start-up's looks and forms, the switches, the mode choices, the reset and the compact layout.
#include "game/menus/SettingsScreen.h"

#include "game/fight/LevelProgress.h"
#include "game/menus/PanelParts.h"
#include "game/names/MenuNames.h"
#include "game/services/AnalyticsEvents.h"
#include "game/services/EventHub.h"
#include "game/services/PrefsStore.h"
#include "game/sprites/sp2dCameraAnchor.h"
#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

namespace game {

namespace settings_ui {

// Goes through RequireAlive, so it is for objects the screen must have. One that may be absent is
// tested with Alive instead, as at the end of Start.
void SetActive(TavixEngine::GameObject* object, bool active)
{
    RequireAlive(object)->SetActive(active);
}

// Only the renderer is switched, so the marker's object stays active and just its picture appears
// or disappears.
void SetMarkerRenderer(TavixEngine::GameObject* marker, bool on)
{
    auto* renderer = AsClass<TavixEngine::Renderer>(RequireAlive(marker)->get_renderer());
    RequireAlive(renderer)->set_enabled(on);
}

// Both the transform and its parent are required, so this cannot be used on an object at the root
// of the scene.
TavixEngine::GameObject* ParentObjectOf(TavixEngine::GameObject* object)
{
    auto* transform = AsClass<TavixEngine::Transform>(RequireAlive(object)->get_transform());
    TavixEngine::Transform* parent = RequireAlive(RequireAlive(transform)->GetParent());
    return AsClass<TavixEngine::GameObject>(parent->GetGameObject());
}

// Begins the event and fills it in but does not send it. A null value leaves the value property
// out, as the full form does; the pause form gives both an action and a value.
void BeginStepEvent(ravlex::String* action, ravlex::String* value)
{
    auto* analytics = panel_parts::Services()->GetOrCreateManager<AnalyticsEvents>();
    analytics->BeginEvent(AnalyticsEventType::Step);
    analytics->SetProperty(AnalyticsEventType::Step, panel_parts::Text(names::AnalyticsActionKey), action);
    if (value != nullptr)  // raw null test: a text
        analytics->SetProperty(AnalyticsEventType::Step, panel_parts::Text(names::AnalyticsValueKey), value);
}

} // namespace settings_ui

// Has to run before any other method here: the switches read and edit the record fetched at this
// point, and saving goes through the manager stored with it.
void SettingsScreen::Awake()
{
    settingsManager = panel_parts::Services()->GetOrCreateManager<SettingsManager>();
    settings = settingsManager->GetSettings();
}

void SettingsScreen::Start()
{
    // Both look sets are hidden first, because the Show methods below touch only the set chosen by
    // altLooks; the other set would otherwise keep whatever state the scene gave it.
    for (TavixEngine::GameObject* look : {soundOnLook, soundOffLook, musicOnLook, musicOffLook, soundOnLookAlt,
                                          soundOffLookAlt, musicOnLookAlt, musicOffLookAlt})
        settings_ui::SetActive(look, false);
    if (fullForm)
    {
        TavixEngine::GameObject* info = TavixEngine::GameObject::Find(panel_parts::Text(names::InfoTextName));
        sp2dTextMesh* mesh = panel_parts::ComponentOf<sp2dTextMesh>(info);
        // The placeholder is replaced inside the text the mesh already holds, so the wording
        // around it is kept. The mesh is rebuilt after the change.
        mesh->ChangeText(ravlex::StringReplace(ravlex::NullCheck(mesh->CurrentText()),
                                               panel_parts::Text(names::InfoPlaceholderText),
                                               panel_parts::Text(names::InfoValueText)));
        mesh->RebuildMesh();
        settings_ui::BeginStepEvent(panel_parts::Text(names::LinkSceneName), nullptr);
    }
    else
    {
        // UseCompactLayout sets these four the opposite way, so it has to be called after Start;
        // called earlier, its choice would be overwritten here.
        settings_ui::SetActive(pausePanelA, true);
        settings_ui::SetActive(pausePanelB, false);
        settings_ui::SetActive(pausePanelC, true);
        settings_ui::SetActive(pausePanelD, false);
        settings_ui::BeginStepEvent(panel_parts::Text(names::SettingsPauseAction),
                                    panel_parts::Text(names::SettingsPauseValue));
    }
    ShowSoundSwitch();
    ShowMusicSwitch();
    ShowControlMode(ravlex::NullCheck(ravlex::NullCheck(settingsManager)->GetSettings())->controlScheme);
    TavixEngine::GameObject* optional =
        TavixEngine::GameObject::Find(panel_parts::Text(names::SettingsOptionalObjectName));
    // This object may be missing from the scene, so a failed search is passed over quietly.
    if (TavixEngine::Alive(optional))
        optional->SetActive(false);
}

// The two looks of a set are opposites, so one of them is shown at a time. With altLooks false and
// sound on, soundOnLook is shown and soundOffLook hidden. It reads the record, so a toggle has to
// change the record before calling this.
void SettingsScreen::ShowSoundSwitch()
{
    const bool on = ravlex::NullCheck(settings)->soundOn;
    settings_ui::SetActive(altLooks ? soundOnLookAlt : soundOnLook, on);
    settings_ui::SetActive(altLooks ? soundOffLookAlt : soundOffLook, !on);
}

// Works as ShowSoundSwitch does, from musicOn and the music looks.
void SettingsScreen::ShowMusicSwitch()
{
    const bool on = ravlex::NullCheck(settings)->musicOn;
    settings_ui::SetActive(altLooks ? musicOnLookAlt : musicOnLook, on);
    settings_ui::SetActive(altLooks ? musicOffLookAlt : musicOffLook, !on);
}

void SettingsScreen::ShowControlMode(int32_t mode)
{
    // Without this test an unknown mode would match no index and switch off all three markers;
    // with it, the markers stay as they were.
    if (mode < 0 || mode > 2)
        return;
    TavixEngine::GameObject* markers[] = {modeMarker0, modeMarker1, modeMarker2};
    for (int32_t index = 0; index < 3; ++index)
        settings_ui::SetMarkerRenderer(markers[index], index == mode);
}

// The flag is flipped in the shared record, handed to the manager and only then drawn, so the
// switch shows the value that was saved.
void SettingsScreen::ToggleSound()
{
    if (!buttonsEnabled)
        return;
    settings->soundOn = !settings->soundOn;
    settingsManager->SetSettings(settings);
    ShowSoundSwitch();
    // The sound player already applies the new switch, so switching sound off makes this click silent.
    panel_parts::PlayClick();
}

void SettingsScreen::ToggleMusic()
{
    if (!buttonsEnabled)
        return;
    settings->musicOn = !settings->musicOn;
    settingsManager->SetSettings(settings);
    ShowMusicSwitch();
    panel_parts::PlayClick();
}

// Stores the mode without a range check; the three public wrappers pass only 0, 1 and 2. A new
// caller has to keep to that range, since ShowControlMode would ignore another value but it would
// still be saved.
void SettingsScreen::SelectControlMode(int32_t mode)
{
    if (!buttonsEnabled)
        return;
    ShowControlMode(mode);
    settings->controlScheme = mode;
    settingsManager->SetSettings(settings);
    panel_parts::PlayClick();
}

void SettingsScreen::OpenResetDialog()
{
    if (!buttonsEnabled)
        return;
    settings_ui::SetActive(resetDialog, true);
    // Blocks the switches, the mode choices, a second opening of the dialog and both scene changes
    // behind it. ConfirmReset and CancelReset do not test the flag and both set it back, so the
    // dialog can be left either way.
    buttonsEnabled = false;
    panel_parts::PlayClick();
}

void SettingsScreen::ConfirmReset()
{
    // A screen without its level progress stops at the null-reference error, before anything is reset.
    auto* own = AsClass<TavixEngine::GameObject>(GetGameObject());
    LevelProgress* progress = panel_parts::ComponentOf<LevelProgress>(own);
    // The level progress is loaded and reset first, then the store, then the option mode. The
    // dialog closes and the buttons come back only after all three have returned.
    progress->Load(false);
    progress->ResetProgress();
    panel_parts::Services()->GetOrCreateManager<PrefsStore>()->ResetProgress();
    settingsManager->ResetOptionMode();
    TavixEngine::Debug::LogInfo(panel_parts::Text(names::ProgressResetLog));
    settings_ui::SetActive(resetDialog, false);
    buttonsEnabled = true;
    SoundPlayer* player = panel_parts::Services()->GetSoundPlayer();
    // The click is found by name and played at this screen's transform, with the player called
    // directly instead of through PlayClick.
    player->PlayClipAt(player->FindClip(panel_parts::Text(names::ClickSoundName)),
                       AsClass<TavixEngine::Transform>(GetTransform()), false, 1.0f, 1.0f);
}

// Leaves progress and settings untouched; it only hides the dialog and lifts the block set by
// OpenResetDialog.
void SettingsScreen::CancelReset()
{
    settings_ui::SetActive(resetDialog, false);
    buttonsEnabled = true;
    panel_parts::PlayClick();
}

void SettingsScreen::GoToMenu()
{
    if (!buttonsEnabled)
        return;
    TavixEngine::Application::LoadLevelByName(panel_parts::Text(names::MenuSceneName));
    panel_parts::PlayClick();
}

void SettingsScreen::OpenLinkScene()
{
    if (!buttonsEnabled)
        return;
    TavixEngine::Application::LoadLevelByName(panel_parts::Text(names::SettingsLinkSceneName));
    panel_parts::PlayClick();
}

// The panel is hidden before the event goes out, so listeners find it already inactive. It does
// not test buttonsEnabled, unlike the two scene changes above.
void SettingsScreen::ClosePanel()
{
    panel_parts::PlayClick();
    AsClass<TavixEngine::GameObject>(GetGameObject())->SetActive(false);
    EventHub::Raise(panel_parts::Text(names::PanelClosedEvent));
}

void SettingsScreen::UseCompactLayout(float y)
{
    // With y at 120 the left anchor gets (-80, 120) and the right one (80, 120), so the switches
    // stay symmetric about the anchor's centre line.
    panel_parts::ComponentOf<sp2dCameraAnchor>(leftSwitchAnchor)->offset = TavixEngine::Vector2{-kCompactSwitchX, y};
    panel_parts::ComponentOf<sp2dCameraAnchor>(rightSwitchAnchor)->offset = TavixEngine::Vector2{kCompactSwitchX, y};
    // The parent is hidden, not the marker itself, so whatever else sits under that parent goes
    // with it. The marker renderers keep their state.
    for (TavixEngine::GameObject* marker : {modeMarker0, modeMarker1, modeMarker2})
        settings_ui::SetActive(settings_ui::ParentObjectOf(marker), false);
    if (fullForm)
    {
        settings_ui::SetActive(fullOnlyA, false);
        settings_ui::SetActive(fullOnlyB, false);
        TavixEngine::GameObject* compact =
            TavixEngine::GameObject::Find(panel_parts::Text(names::SettingsCompactAnchorName));
        // Only the offset's y is set, to 160; its x stays as the scene has it.
        panel_parts::ComponentOf<sp2dCameraAnchor>(compact)->offset.y = kCompactAnchorY;
    }
    else
    {
        // Swaps the panels Start set up: A and C go, B and D come. Nothing in this class swaps
        // them back.
        settings_ui::SetActive(pausePanelA, false);
        settings_ui::SetActive(pausePanelB, true);
        settings_ui::SetActive(pausePanelC, false);
        settings_ui::SetActive(pausePanelD, true);
    }
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::SettingsScreen, "Assembly-CSharp.dll", "TavixGame", "SettingsScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(fullForm, fullOnlyA, fullOnlyB, pausePanelA, pausePanelB, pausePanelC, pausePanelD, resetDialog,
                  modeMarker0, modeMarker1, modeMarker2, soundOnLook, soundOffLook, soundOnLookAlt, soundOffLookAlt,
                  musicOnLook, musicOffLook, musicOnLookAlt, musicOffLookAlt, leftSwitchAnchor, rightSwitchAnchor,
                  altLooks, settingsManager, settings, buttonsEnabled);
    // The private SelectControlMode is left out of the list; the three wrappers with fixed modes
    // are registered in its place.
    RAVLEX_METHODS(Awake, Start, ToggleSound, ToggleMusic, SelectControlMode0, SelectControlMode1,
                   SelectControlMode2, OpenResetDialog, ConfirmReset, CancelReset, GoToMenu, OpenLinkScene,
                   ClosePanel, UseCompactLayout, ShowSoundSwitch, ShowMusicSwitch, ShowControlMode);
}
