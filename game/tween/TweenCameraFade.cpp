// TweenCameraFade: the camera fade overlay, one full-screen GUI texture object kept in CameraFade, and the two
// fade tweens, which are colour tweens aimed at it.
#include "game/tween/TweenEngine.h"
#include "game/tween/TweenTexts.h"
#include "game/tween/TweenTransformRules.h"

#include "scripting/script/Debug.h"
#include "scripting/script/GUIElement.h"
#include "scripting/script/GameObject.h"
#include "scripting/script/Renderer.h"
#include "scripting/script/Texture.h"
#include "scripting/script/Transform.h"

#include "kits/ravlex/Boxing.h"
#include "kits/ravlex/Hashtable.h"

namespace game {

namespace {

using TavixEngine::Color;
using TavixEngine::GameObject;
using TavixEngine::Texture2D;
using namespace TweenText;

// Created fully transparent: only a fade tween makes it show.
constexpr Color kOverlayStartColor{0.5f, 0.5f, 0.5f, 0.0f};
// Fill of the default texture. Its alpha is 1 because the overlay's transparency is kept in the
// component's colour, which starts at alpha 0.
constexpr Color kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};

// DestroyFadeOverlay leaves CameraFade set, so the engine's existence test is asked instead of
// comparing the pointer with null.
bool OverlayExists()
{
    return TavixEngine::Object::ExistsOperator(TweenEngine::CameraFade);
}

TavixEngine::Transform* OverlayTransform()
{
    return TransformOf(TweenEngine::CameraFade);
}

// The cast is unchecked and CameraFade is used as it stands: call this only once the overlay
// exists and has its GUI texture component.
TavixEngine::GUITexture* OverlayTexture()
{
    return static_cast<TavixEngine::GUITexture*>(TweenEngine::CameraFade->get_guiTexture());
}

// Steps 2 to 5 of creating, the texture made by `makeTexture` once the component is there.
template <class MakeTexture>
GameObject* BuildOverlay(int32_t depth, MakeTexture makeTexture)
{
    GameObject* overlay = GameObject::New(TweenKey(FadeObjectName));
    // Stored before the next steps because OverlayTransform and OverlayTexture both find the
    // object through CameraFade.
    TweenEngine::CameraFade = overlay;
    // Depth travels as the z coordinate, the only one SetFadeOverlayDepth changes later.
    OverlayTransform()->SetPosition(TavixEngine::Vector3{0.5f, 0.5f, static_cast<float>(depth)});
    overlay->AddComponent(TweenKey(GuiTextureTypeName));
    TavixEngine::GUITexture* shown = OverlayTexture();
    shown->set_texture(makeTexture());
    shown->SetColor(kOverlayStartColor);
    return overlay;
}

// The short forms test before they build a table; the table forms test again.
bool ReportMissingOverlay()
{
    // True means missing, so callers go on only when this returns false.
    if (OverlayExists())
        return false;
    TavixEngine::Debug::LogAsError(TweenKey(MsgNoCameraFade));
    return true;
}

} // namespace

Texture2D* TweenEngine::MakeSolidScreenTexture(Color color)
{
    auto* texture = ravlex::New<Texture2D>();
    texture->ConstructWithFormat(TavixEngine::Screen::get_width(), TavixEngine::Screen::get_height(),
                                 TavixEngine::kFormatARGB32, false);
    // The size is read again: the texture is filled to the screen as it is now.
    const int32_t width = TavixEngine::Screen::get_width();
    const int32_t height = TavixEngine::Screen::get_height();
    // One Color per pixel: a 1920 by 1080 screen takes 2,073,600 elements, so this is a costly
    // call to repeat.
    auto* pixels = ravlex::NewArray<Color>(width * height);
    for (int32_t i = 0; i < width * height; ++i)
        pixels->Elements()[i] = color;
    texture->SetPixels(0, 0, width, height, pixels, 0);
    // SetPixels changes the texture's pixel data; applying it is what brings the change to
    // rendering.
    texture->ApplyDefault();
    return texture;
}

// Returns null when an overlay already exists, and leaves that one's texture and depth as they
// were.
GameObject* TweenEngine::CreateFadeOverlay(Texture2D* texture, int32_t depth)
{
    if (OverlayExists())
        return nullptr;
    return BuildOverlay(depth, [texture] { return texture; });
}

GameObject* TweenEngine::CreateFadeOverlay(Texture2D* texture)
{
    // The defaults must be loaded before DefaultFadeDepth is read.
    TweenDefaults::Load();
    return CreateFadeOverlay(texture, TweenDefaults::DefaultFadeDepth);
}

GameObject* TweenEngine::CreateFadeOverlay()
{
    // Tested here too, since this form goes straight to BuildOverlay, which would overwrite
    // CameraFade and lose track of the first overlay. It also spares making a screen-sized texture
    // for nothing.
    if (OverlayExists())
        return nullptr;
    TweenDefaults::Load();
    return BuildOverlay(TweenDefaults::DefaultFadeDepth, [] { return MakeSolidScreenTexture(kOpaqueBlack); });
}

// Without an overlay this does nothing and logs nothing, unlike the fade tweens.
void TweenEngine::SetFadeOverlayDepth(int32_t depth)
{
    if (!OverlayExists())
        return;
    TavixEngine::Transform* transform = OverlayTransform();
    // The position is read back so x and y survive: depth 5 turns (0.5, 0.5, z) into (0.5, 0.5,
    // 5).
    TavixEngine::Vector3 position = WorldPositionOf(transform);
    position.z = static_cast<float>(depth);
    transform->SetPosition(position);
}

void TweenEngine::SetFadeOverlayTexture(Texture2D* texture)
{
    if (OverlayExists())
        OverlayTexture()->set_texture(texture);
}

// Once the engine no longer counts the object as existing, the create forms build a new one.
void TweenEngine::DestroyFadeOverlay()
{
    if (OverlayExists())
        TavixEngine::Object::DestroyWithoutDelay(CameraFade);
}

// A missing overlay is logged, not raised, and args is then left untouched.
void TweenEngine::TweenCameraFadeFrom(Table* args)
{
    if (!ReportMissingOverlay())
        TweenColorFrom(CameraFade, args);
}

void TweenEngine::TweenCameraFadeTo(Table* args)
{
    if (!ReportMissingOverlay())
        TweenColorTo(CameraFade, args);
}

void TweenEngine::TweenCameraFadeFrom(float amount, float duration)
{
    // Returning early on a missing overlay also means the error is logged once, as the table form
    // is not reached.
    if (!ReportMissingOverlay())
        TweenCameraFadeFrom(ShortFormTable({{ArgAmount, ravlex::BoxValue(amount)}}, duration));
}

void TweenEngine::TweenCameraFadeTo(float amount, float duration)
{
    // Amount 0.8 and duration 2 become a table, which the table form passes to TweenColorTo with
    // CameraFade as its target.
    if (!ReportMissingOverlay())
        TweenCameraFadeTo(ShortFormTable({{ArgAmount, ravlex::BoxValue(amount)}}, duration));
}

} // namespace game
