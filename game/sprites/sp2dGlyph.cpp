// sp2dGlyph: the toolkit font's glyph and kerning records.
#include "game/sprites/sp2dGlyph.h"

// Registers the glyph and kerning-pair records with the scripting runtime as public, serializable
// classes, naming every field of each so that a font can store and reload them.
RAVLEX_DEFINE_CLASS(game::sp2dGlyph, "Assembly-CSharp.dll", "Game", "sp2dGlyph")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(quadCorner0, quadCorner1, uvCorner0, uvCorner1, uvRotated, gradientUvs, advance, channel);
}

RAVLEX_DEFINE_CLASS(game::sp2dKerningPair, "Assembly-CSharp.dll", "Game", "sp2dKerningPair")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    RAVLEX_FIELDS(first, second, amount);
}
