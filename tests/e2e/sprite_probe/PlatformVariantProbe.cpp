// PlatformVariantProbe: the asset platform by the screen's height, switched by a tap.
#include "tests/e2e/sprite_probe/PlatformVariantProbe.h"

#include "game/names/SpriteNames.h"
#include "game/sprites/sp2dBaseSprite.h"
#include "game/sprites/sp2dFontData.h"
#include "game/sprites/sp2dSpriteCollectionData.h"
#include "game/sprites/sp2dTextMesh.h"
#include "game/sprites/sp2dToolkitSettings.h"

#include "scripting/script/Application.h"
#include "scripting/script/Debug.h"
#include "scripting/script/Input.h"
#include "scripting/script/Renderer.h"

#include "kits/ravlex/Exception.h"
#include "kits/ravlex/String.h"

namespace e2e_scripts {

// The probe plays one of two parts, depending on m_NextLevel. With a level name it chooses the
// platform by screen height and loads that level; without one it waits for touches and has Show
// switch between the two platforms in place. The current platform in the toolkit settings links
// the two, as it is set before the load and read on a tap.
void PlatformVariantProbe::Update()
{
    if (m_NextLevel != nullptr && m_NextLevel->Length() > 0)
    {
        // The limit itself counts as high: with a limit of 600, a height of 600 takes the second
        // platform and 599 the first.
        const bool high = TavixEngine::Screen::get_height() >= m_HighFromHeight;
        ravlex::String* platform =
            ravlex::StringNew(high ? game::names::SecondPlatformName : game::names::FirstPlatformName);
        game::sp2dToolkitSettings::ChangeCurrentPlatform(platform);
        TavixEngine::Debug::Log(ravlex::StringConcat(ravlex::StringNew("PlatformVariantProbe: platform "), platform));
        ravlex::String* level = m_NextLevel;
        // Cleared before the load, so a further Update of this object does not request the level
        // again; the local copy keeps the name for the call.
        m_NextLevel = nullptr;
        TavixEngine::Application::LoadLevelByName(level);
        return;
    }
    for (int32_t i = 0; i < TavixEngine::Input::get_touchCount(); ++i)
    {
        if (TavixEngine::Input::GetTouch(i).m_Phase != TavixEngine::Began)
            continue;
        // Any platform other than the first leads back to the first. Two touches that begin in one
        // frame switch twice and end where they started.
        const bool wasFirst = ravlex::StringEquals(game::sp2dToolkitSettings::CurrentPlatform(),
                                                   ravlex::StringNew(game::names::FirstPlatformName));
        Show(ravlex::StringNew(wasFirst ? game::names::SecondPlatformName : game::names::FirstPlatformName));
    }
}

void PlatformVariantProbe::Show(ravlex::String* platform)
{
    game::sp2dToolkitSettings::ChangeCurrentPlatform(platform);
    // The order matters: the platform is changed first, then the stub drops the variant it
    // remembers, and only then do the sprites refresh, so that they do not pick up the old one
    // again.
    ravlex::NullCheck(m_Stub)->ForgetVariant();
    for (game::sp2dBaseSprite* sprite : *ravlex::NullCheck(m_Sprites))
    {
        ravlex::NullCheck(sprite)->RefreshActiveCollection();
        sprite->RebuildAll();
    }
    // The font part is optional, and the texts are required only when the font stub is alive. The
    // sprite stub and the sprite list must be present in any case.
    if (TavixEngine::Alive(m_FontStub))
    {
        m_FontStub->ForgetVariant();
        for (game::sp2dTextMesh* text : *ravlex::NullCheck(m_Texts))
            ravlex::NullCheck(text)->RebuildAll();
    }
    TavixEngine::Debug::Log(ravlex::StringConcat(ravlex::StringNew("PlatformVariantProbe: platform "), platform));
}

} // namespace e2e_scripts

RAVLEX_DEFINE_CLASS(e2e_scripts::PlatformVariantProbe, "Assembly-CSharp.dll", "E2E", "PlatformVariantProbe")
{
    b.Parent<TavixEngine::MonoBehaviour>();
    RAVLEX_FIELDS(m_NextLevel, m_Stub, m_Sprites, m_FontStub, m_Texts, m_HighFromHeight);
    RAVLEX_METHODS(Update, Show);
}
