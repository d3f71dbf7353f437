// PlatformVariantProbe: with a level to load it stands in for the display set-up: on its first frame it picks the
// first or the second asset platform by the screen's pixel height and loads that level. Without one, on each touch
// that begins it switches to the other platform: the stub collection and the stub font forget their variants and
// the sprites and texts show the new ones.
#pragma once

#include "scripting/script/MonoBehaviour.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

namespace game {
struct sp2dBaseSprite;
struct sp2dFontData;
struct sp2dSpriteCollectionData;
struct sp2dTextMesh;
} // namespace game

namespace e2e_scripts {

struct PlatformVariantProbe : TavixEngine::MonoBehaviour {
    ravlex::String* m_NextLevel = nullptr;
    game::sp2dSpriteCollectionData* m_Stub = nullptr;
    ravlex::ArrayOf<game::sp2dBaseSprite*>* m_Sprites = nullptr;
    game::sp2dFontData* m_FontStub = nullptr; // optional, with the texts drawn in it
    ravlex::ArrayOf<game::sp2dTextMesh*>* m_Texts = nullptr;
    int32_t m_HighFromHeight = 640; // screens at least this many pixels high take the second platform

    void Update();
    // Makes the platform current, drops the stubs' variants and rebuilds every sprite and text on the new ones.
    void Show(ravlex::String* platform);
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::PlatformVariantProbe)
