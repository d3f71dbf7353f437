// HintMarkers: which hint markers show, the tap that ends the hints, and the stored flag.
#include "game/services/HintMarkers.h"

#include "game/names/ServiceNames.h"
#include "game/services/GameServices.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/PlayerPrefs.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/NumberFormat.h"

namespace game {

namespace {

// Decides by hierarchy path which tagged markers stay visible, and ends the hints for good when
// one particular object is tapped. Start fills the path list, loads the stored flag and then hides
// what should not show; later presses arrive through the static NoticePressed, which finds the
// manager and hands them to OnTapped. The state object made in Start is shared by the other steps,
// which raise on a null state. Renderers are only ever switched off here, never back on.
TavixEngine::Transform* HintTransformOf(TavixEngine::GameObject* object)
{
    return static_cast<TavixEngine::Transform*>(ravlex::NullCheck(object)->get_transform());
}

void DisableRenderer(TavixEngine::GameObject* object)
{
    auto* renderer = static_cast<TavixEngine::Renderer*>(object->get_renderer());
    // A missing or destroyed renderer raises a null reference here instead of being skipped.
    if (!TavixEngine::Alive(renderer))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    renderer->set_enabled(false);
}

} // namespace

HintState::HintState() : paths(ravlex::New<ravlex::List<ravlex::String*>>()) {}

void HintMarkers::Start()
{
    state = ravlex::New<HintState>();
    state->paths->Add(ravlex::StringNew(names::kHintPathA));
    // This path must stay last: OnTapped compares the tapped object with the final entry only.
    state->paths->Add(ravlex::StringNew(names::kHintPathB));
    // The flag has to be loaded before Refresh, which hides every tagged marker when it is set.
    Load();
    Refresh();
}

void HintMarkers::Load()
{
    // With nothing stored, the default text is parsed instead, so a first run needs no special
    // case.
    ravlex::NullCheck(state)->done = ravlex::BooleanParse(TavixEngine::PlayerPrefs::GetString(
        ravlex::StringNew(names::kPrefHintsDone), ravlex::StringNew(names::kDefaultFalseText)));
}

void HintMarkers::Save()
{
    TavixEngine::PlayerPrefs::SetStringOrThrow(ravlex::StringNew(names::kPrefHintsDone),
                                               ravlex::StringNew(ravlex::NullCheck(state)->done ? "True" : "False"));
}

void HintMarkers::Refresh()
{
    ravlex::NullCheck(state);
    auto* tagged = static_cast<ravlex::ArrayOf<ravlex::Object*>*>(
        TavixEngine::GameObject::FindGameObjectsWithTag(ravlex::StringNew(names::kHintTag)));
    for (ravlex::Object* entry : *tagged)
    {
        auto* object = static_cast<TavixEngine::GameObject*>(entry);
        // The list holds the paths of the markers' parents, so the marker's own name plays no part
        // in the match.
        if (state->done || !state->paths->Contains(AncestorPath(object)))
            DisableRenderer(object);
    }
}

void HintMarkers::OnTapped(TavixEngine::GameObject* tapped)
{
    ravlex::NullCheck(state);
    const int32_t count = state->paths->Count();
    // The count test comes first so that an empty list never asks for index -1.
    if (count == 0 || !ravlex::StringEquals(FullPath(tapped), state->paths->get_Item(count - 1)))
        return;
    // Set in memory before the marker is looked up, but saved last: an exception in between leaves
    // the stored flag as it was.
    state->done = true;
    auto* marker = static_cast<TavixEngine::Transform*>(HintTransformOf(tapped)->Find(
        ravlex::StringNew(names::kHintMarkerChildName)));
    if (!TavixEngine::Alive(marker))
        ravlex::NullCheck<ravlex::Object>(nullptr);
    DisableRenderer(static_cast<TavixEngine::GameObject*>(marker->GetGameObject()));
    Save();
}

ravlex::String* HintMarkers::AncestorPath(TavixEngine::GameObject* object)
{
    ravlex::String* path = ravlex::StringEmpty();
    ravlex::String* separator = ravlex::StringNew(names::kPathSeparator);
    // Walks upwards and puts each name in front. For C under B under A the path grows from empty
    // to B, then to A and B, with a separator before each name; an object without a parent gets an
    // empty path.
    for (TavixEngine::Transform* step = HintTransformOf(object)->GetParent(); TavixEngine::Alive(step);
         step = step->GetParent())
        path = ravlex::StringConcat({separator, step->get_name(), path});
    return path;
}

ravlex::String* HintMarkers::FullPath(TavixEngine::GameObject* object)
{
    return ravlex::StringConcat(
        {AncestorPath(object), ravlex::StringNew(names::kPathSeparator), ravlex::NullCheck(object)->get_name()});
}

void HintMarkers::NoticePressed(TavixEngine::GameObject* pressed)
{
    GameServices* services = GameServices::Instance();
    // Presses before the services' root exists are ignored, since making the manager needs that
    // root as its parent.
    if (!TavixEngine::Alive(services->GetRoot()) || !TavixEngine::Alive(pressed))
        return;
    ravlex::NullCheck(services->GetOrCreateManager<HintMarkers>())->OnTapped(pressed);
}

} // namespace game

RAVLEX_DEFINE_CLASS(game::HintState, "Assembly-CSharp.dll", "TavixGame", "HintState")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(paths, done);
}

RAVLEX_DEFINE_CLASS(game::HintMarkers, "Assembly-CSharp.dll", "TavixGame", "HintMarkers")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(state);
    RAVLEX_METHODS(Start, Load, Save, Refresh, OnLevelWasLoaded, OnTapped, AncestorPath, FullPath);
}
