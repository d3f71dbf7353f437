// sp2dFont: the build-time font source.
#include "game/sprites/sp2dFont.h"

RAVLEX_DEFINE_CLASS(game::sp2dFont, "Assembly-CSharp.dll", "Game", "sp2dFont")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(sheetSize, sizeFactor, charPadding);
}
