// TextTag: the default text; the markers' registrations.
#include "game/services/TextTag.h"

#include "game/names/ServiceNames.h"

namespace game {

// The constructor gives a new tag its default text, and the registrations below make that text the
// one field listed, the two markers being plain components that list no field of their own.
TextTag::TextTag() : text(ravlex::StringNew(names::kTextTagDefault)) {}

} // namespace game

RAVLEX_DEFINE_CLASS(game::TextTag, "Assembly-CSharp.dll", "TavixGame", "TextTag")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(text);
}

RAVLEX_DEFINE_CLASS(game::SceneMarker, "Assembly-CSharp.dll", "TavixGame", "SceneMarker")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}

RAVLEX_DEFINE_CLASS(game::SceneMarkerB, "Assembly-CSharp.dll", "TavixGame", "SceneMarkerB")
{
    b.Parent<TavixEngine::MonoBehaviour>();
}
