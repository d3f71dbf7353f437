// LayoutItem: the default alignment.
#include "game/services/LayoutItem.h"

#include "game/names/MenuNames.h"

namespace game {

// Gives a new item its centred alignment text and registers the width, height and alignment fields
// with the script class.
LayoutItem::LayoutItem() : alignment(ravlex::StringNew(names::AlignCentreText)) {}

} // namespace game

RAVLEX_DEFINE_CLASS(game::LayoutItem, "Assembly-CSharp.dll", "TavixGame", "LayoutItem")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(width, height, alignment);
}
