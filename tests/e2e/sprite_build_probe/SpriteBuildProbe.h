// SpriteBuildProbe: builds a sprite collection at run time from a texture and an atlas description loaded from the
// resources, shows each listed sprite at its position, asks for one name the description lacks, and on each touch
// that begins makes a sprite from a texture at the touch's world point.
#pragma once

#include "scripting/script/MonoBehaviour.h"
#include "scripting/script/Vector3.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/ClassBuilder.h"

namespace ravlex {
struct String;
}

namespace TavixEngine {
struct Camera;
}

namespace game {
struct sp2dSpriteCollectionData;
}

namespace e2e_scripts {

struct SpriteBuildProbe : TavixEngine::MonoBehaviour {
    TavixEngine::Camera* m_Camera = nullptr;
    ravlex::String* m_AtlasPath = nullptr;       // resource path of the atlas texture
    ravlex::String* m_DescriptionPath = nullptr; // resource path of its description text
    ravlex::String* m_TapTexturePath = nullptr;  // resource path of the texture a touch makes a sprite of
    ravlex::ArrayOf<ravlex::String*>* m_SpriteNames = nullptr;
    ravlex::ArrayOf<TavixEngine::Vector3>* m_Positions = nullptr; // world position of each named sprite
    ravlex::String* m_MissingName = nullptr;                      // asked for, and not in the description
    game::sp2dSpriteCollectionData* builtCollection = nullptr;

    void Start();
    void Update();
};

} // namespace e2e_scripts

RAVLEX_DECLARE_CLASS(e2e_scripts::SpriteBuildProbe)
