// sp2dTextSettings: the toolkit text mesh's settings record.
#include "game/sprites/sp2dTextSettings.h"

#include "game/sprites/sp2dFontData.h"

#include "kits/ravlex/String.h"

namespace game {

// Text starts as the empty string and not as null, because the word wrap null-checks its source.
sp2dTextSettings::sp2dTextSettings() : text(ravlex::StringEmpty()) {}

} // namespace game

RAVLEX_DEFINE_CLASS(game::sp2dTextSettings, "Assembly-CSharp.dll", "Game", "sp2dTextSettings")
{
    b.Flags(ravlex::TypeAttributes::Public | ravlex::TypeAttributes::Serializable);
    // The version is stored with the rest, so an upgraded record is not overwritten from the
    // legacy fields after loading.
    RAVLEX_FIELDS(version, font, text, color, color2, useGradient, textureGradient, anchor, scale, kerning, maxChars,
                  inlineStyling, formatting, wordWrapWidth, spacing, lineSpacing);
}
