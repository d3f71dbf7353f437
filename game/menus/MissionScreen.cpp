// MissionScreen: the rows are made from the level progress of the fight scene when it is still there, else from the
// screen's own after a load with advancing; each row's routine waits its delay, then shows the row.
#include "game/menus/MissionScreen.h"

#include "game/fight/LevelProgress.h"
#include "game/menus/PanelParts.h"
#include "game/menus/ScoreResultsScreen.h"
#include "game/names/FightNames.h"
#include "game/names/MenuNames.h"
#include "game/names/ServiceNames.h"
#include "game/services/TextFormatUtil.h"

#include "scripting/script/Animation.h"
#include "scripting/script/Coroutine.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Quaternion.h"

#include "kits/ravlex/Exception.h"

namespace game {

namespace mission_parts {

using panel_parts::Text;

// Takes the mission rows from level progress to their final look. Start settles which
// LevelProgress to read and starts one MissionRowRoutine per animated row. After its wait the
// routine calls ShowRow, which creates the row under the list object and hands the mission's data
// to MissionRow::Show. ShowRow and ShowLevelUp read levelProgress later, so Start must set it
// before it starts a routine or the delayed popup. Show also depends on the children and colour
// that the row's Awake has cached.
TavixEngine::Renderer* RendererAt(TavixEngine::Transform* transform)
{
    return RequireAlive(AsClass<TavixEngine::Renderer>(
        AsClass<TavixEngine::GameObject>(RequireAlive(transform)->GetGameObject())->get_renderer()));
}

sp2dTextMesh* MeshAt(TavixEngine::Transform* transform)
{
    auto* object = AsClass<TavixEngine::GameObject>(RequireAlive(transform)->GetGameObject());
    return RequireAlive(AsClass<sp2dTextMesh>(object->GetComponent(TypeOf<sp2dTextMesh>())));
}

} // namespace mission_parts

namespace missions = mission_parts;

MissionScreen::MissionScreen() : animateRows(true) {}

void MissionScreen::Start()
{
    TavixEngine::GameObject* flow = TavixEngine::GameObject::Find(missions::Text(names::kGameFlowObjectName));
    if (TavixEngine::Object::ExistsOperator(flow)) {
        levelProgress = panel_parts::ComponentOf<LevelProgress>(flow);
    } else {
        levelProgress = panel_parts::ComponentOf<LevelProgress>(AsClass<TavixEngine::GameObject>(GetGameObject()));
        levelProgress->Load(true);
    }
    const bool advanced = levelProgress->levelAdvanced;
    // Level 1 has no previous level, so reaching it brings no old rows. The old rows come at 0,
    // 0.5 and 1 second, and only when rows are animated.
    if (levelProgress->levelNumber > 1 && advanced) {
        for (int32_t index = 0; index < 3; ++index)
            if (animateRows)
                StartCoroutineFromEnumerator(ShowRowLater(index, false, true, 0.5f * static_cast<float>(index)));
    }
    for (int32_t index = 0; index < 3; ++index) {
        // After an advance the new rows wait two seconds more: index 2 appears at 0.5 * 2 + 2 = 3
        // seconds instead of 1. Without animation the rows are made at once, with no routine and
        // no extra wait.
        if (animateRows)
            StartCoroutineFromEnumerator(
                ShowRowLater(index, true, true, 0.5f * static_cast<float>(index) + (advanced ? 2.0f : 0.0f)));
        else
            ShowRow(index, true, false);
    }
    // The number comes from the stored preference, not from levelProgress.
    panel_parts::SetMeshText(
        panel_parts::ChildPart(this, names::MissionLevelTextChild),
        PadLeft(ravlex::Int32ToString(TavixEngine::PlayerPrefs::GetIntOrZero(missions::Text(names::LevelNumberKey))), 2));
    if (!showLevelNumber) {
        panel_parts::ShowChild(this, names::MissionLevelTextChild, false);
        panel_parts::ShowChild(this, names::MissionLevelLabelChild, false);
    }
    // This test does not look at levelNumber or animateRows, so the popup also comes for level 1
    // and for rows that are not animated. It is due together with the first new animated row.
    if (advanced)
        Invoke(missions::Text(names::ShowLevelUpMethodName), 2.0f);
}

// Only fills in the routine; the wait begins when the caller starts it as a coroutine. Each value
// is stored twice, and MoveNext reads the copies without the Argument suffix.
ravlex::IEnumerator* MissionScreen::ShowRowLater(int32_t index, bool current, bool animate, float delay)
{
    auto* routine = ravlex::New<MissionRowRoutine>();
    routine->delayArgument = routine->delay = delay;
    routine->indexArgument = routine->index = index;
    routine->currentArgument = routine->current = current;
    routine->animateArgument = routine->animate = animate;
    routine->owner = this;
    return routine;
}

void MissionScreen::ShowRow(int32_t index, bool current, bool animate)
{
    TavixEngine::GameObject* list = RequireAlive(TavixEngine::GameObject::Find(missions::Text(names::LevelProgressObjectName)));
    auto* listTransform = static_cast<TavixEngine::Transform*>(list->get_transform());
    const TavixEngine::Vector3 p = listTransform->GetPosition();
    // The previous level is asked for only by the routines that Start makes when levelNumber is
    // above 1.
    LevelRecord record = current ? levelProgress->GetCurrentLevel() : levelProgress->GetPreviousLevel();
    // A level of fewer missions has a row only for each mission it has: the mission is read before its row is made.
    if (record.missions == nullptr || index >= record.missions->Length())  // raw null test: an array
        return;
    MissionEntry mission = record.missions->Elements()[index];
    // Index 0 gets the highest y: the offsets from the list are 148, 114 and 80 for indexes 0, 1
    // and 2. The old and the new row of one index share the same place.
    TavixEngine::Vector3 at{p.x + 43.0f, p.y + 80.0f + 34.0f * static_cast<float>(2 - index), p.z - 1.0f};
    TavixEngine::Quaternion identity = TavixEngine::Quaternion::GetIdentity();
    auto* row = AsClass<TavixEngine::GameObject>(
        TavixEngine::Object::InstantiateAt(RequireAlive(rowPrefab), &at, &identity));
    static_cast<TavixEngine::Transform*>(RequireAlive(row)->get_transform())->AssignParent(listTransform);
    const auto kind = static_cast<StatKind>(mission.statKind);
    // Both figures are fetched for the mission's kind; MissionRow::Show picks the one that
    // countsPerRun calls for. The index goes over as a number from 1, which selects the badge.
    const int32_t levelStat = levelProgress->GetLevelStat(kind);
    const int32_t bestRunStat = levelProgress->GetBestRunStat(kind);
    panel_parts::ComponentOf<MissionRow>(row)->Show(animate, mission.text, mission.done, index + 1,
                                                    mission.countsPerRun, mission.target, levelStat, bestRunStat);
    // An old row gives way just as its successor is due: index 1 appears at 0.5 seconds and is
    // removed at 2.5, when the new row of index 1 comes.
    if (!current)
        TavixEngine::Object::Destroy(row, 2.0f);
}

void MissionScreen::ShowLevelUp()
{
    TavixEngine::GameObject* camera = TavixEngine::GameObject::Find(missions::Text(names::UiCameraName));
    panel_parts::ComponentOf<ScoreResultsScreen>(camera)->ShowLevelUp(RequireAlive(levelProgress)->levelNumber);
}

ravlex::String* MissionScreen::PadLeft(ravlex::String* text, int32_t width)
{
    return TextFormatUtil::PadLeft(text, width);
}

// The first call hands out the wait and returns true; the call after the wait shows the row and
// returns false, which ends the coroutine. Dispose sets state to -1, so a later call does nothing.
bool MissionRowRoutine::MoveNext()
{
    if (state == 0) {
        auto* wait = ravlex::New<TavixEngine::WaitForSeconds>();
        wait->Construct(delay);
        currentValue = wait;
        state = 1;
        return true;
    }
    if (state == 1) {
        // The state is set before the row is made, so an exception out of ShowRow leaves the
        // routine finished and the row is not tried twice.
        state = -1;
        RequireAlive(owner)->ShowRow(index, current, animate);
        return false;
    }
    return false;
}

void MissionRowRoutine::Reset()
{
    ravlex::Raise<ravlex::NotSupportedException>("Specified method is not supported.");
}

void MissionRow::Awake()
{
    auto* own = static_cast<TavixEngine::Transform*>(GetTransform());
    checkMark = own->Find(missions::Text(names::MissionCheckChild));
    textChild = own->Find(missions::Text(names::CurrentPriceTextChild));
    // ShowDone starts from this colour and changes only its alpha.
    textColor = missions::MeshAt(textChild)->CurrentColor();
}

void MissionRow::Show(bool animate, ravlex::String* text, bool done, int32_t number, bool countsPerRun, int32_t target,
                      int32_t levelStat, int32_t bestRunStat)
{
    ravlex::String* shown = text;
    // A mission counted per run adds the best run while that is below the target; the others add
    // what is left. With a target of 50 and a level figure of 30, the text gets 20 between prefix
    // and suffix. At 50 or more the plain text stays. The done flag plays no part here.
    if (countsPerRun) {
        if (bestRunStat < target)
            shown = ravlex::StringConcat({text, missions::Text(names::MissionBestPrefix),
                                          ravlex::Int32ToString(bestRunStat), missions::Text(names::MissionBestSuffix)});
    } else if (levelStat < target) {
        shown = ravlex::StringConcat({text, missions::Text(names::MissionLeftPrefix),
                                      ravlex::Int32ToString(target - levelStat), missions::Text(names::MissionLeftSuffix)});
    }
    SetText(shown);
    const char* badges[] = {names::MissionNumberChild1, names::MissionNumberChild2, names::MissionNumberChild3};
    // A number outside 1 to 3 leaves the badges as they are.
    if (number >= 1 && number <= 3)
        for (int32_t i = 0; i < 3; ++i)
            panel_parts::ShowChild(this, badges[i], i == number - 1);
    // This has to follow the badge loop: ShowDone hides all three badges, and the loop would bring
    // one back if it ran later.
    if (done)
        ShowDone();
    else
        missions::RendererAt(checkMark)->set_enabled(false);
    // The Animation is looked up only here, so a row shown without animation does not need one.
    if (animate)
        RequireAlive(AsClass<TavixEngine::Animation>(AsClass<TavixEngine::GameObject>(GetGameObject())->get_animation()))
            ->Play();
}

void MissionRow::SetText(ravlex::String* text)
{
    sp2dTextMesh* mesh = missions::MeshAt(textChild);
    mesh->ChangeText(text);
    mesh->RebuildMesh();
}

void MissionRow::ShowDone()
{
    missions::RendererAt(checkMark)->set_enabled(true);
    for (const char* badge : {names::MissionNumberChild1, names::MissionNumberChild2, names::MissionNumberChild3})
        panel_parts::ShowChild(this, badge, false);
    // The alpha is set to a fixed value, not multiplied, so a second call gives the same look.
    textColor.a = 0.6f;
    missions::MeshAt(textChild)->ChangeColor(textColor);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::MissionScreen, "Assembly-CSharp.dll", "TavixGame", "MissionScreen")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(levelProgress, rowPrefab, animateRows, showLevelNumber);
    // Start hands ShowLevelUp to Invoke by name, so the method has to stay in this list.
    RAVLEX_METHODS(Start, ShowRowLater, ShowRow, ShowLevelUp, PadLeft);
}

RAVLEX_DEFINE_CLASS(game::MissionRowRoutine, "Assembly-CSharp.dll", "TavixGame", "MissionRowRoutine")
{
    using T = game::MissionRowRoutine;
    b.Interface<ravlex::IEnumerator>().Flags(ravlex::TypeAttributes::Sealed);
    RAVLEX_FIELDS(delay, index, current, animate, state, currentValue, delayArgument, indexArgument, currentArgument,
                  animateArgument, owner);
    // These three are the IEnumerator members, registered as virtual under the names that callers
    // of the interface use.
    b.VirtualMethod("MoveNext", &T::MoveNext);
    b.VirtualMethod("get_Current", &T::get_Current);
    b.VirtualMethod("Reset", &T::Reset);
    RAVLEX_METHODS(get_CurrentTyped, Dispose);
}

RAVLEX_DEFINE_CLASS(game::MissionRow, "Assembly-CSharp.dll", "TavixGame", "MissionRow")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(checkMark, textChild, textColor);
    RAVLEX_METHODS(Awake, Show, SetText, ShowDone);
}
