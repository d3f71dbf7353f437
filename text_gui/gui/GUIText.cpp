// GUIText: the stored form, the font and material drawing uses, the placement of the laid-out text block and its
// screen rectangle.
#include "text_gui/gui/GUIText.h"

#include <cmath>

#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/CameraRegistry.h"
#include "render/Mesh.h"
#include "render/RenderHelpers.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "shaders/Material.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/text/TextMeshCache.h"
#include "text_gui/text/UTF16String.h"

namespace
{
constexpr const char* kDefaultFontName = "Arial.ttf";
constexpr int16_t kStoredVersion = 3;
constexpr int32_t kCentreAlignment = 1;
constexpr int32_t kRightAlignment = 2;
// The non-pixel-correct path maps the font's pixel scale to viewport units by this factor.
constexpr float kViewportUnitsPerScaledPixel = 0.05f;

// The built-in font, looked up when first needed and kept; its material is checked on that first lookup only.
struct DefaultFontState
{
    // Kept as an instance ID and looked up again on every use, so no pointer to an unloaded font
    // is held. 0 means none was found.
    InstanceID font = 0;
    // Limits the missing-material message to one log line until CleanupClass resets the state.
    bool materialChecked = false;
    bool materialMissing = false;
};
DefaultFontState gDefaultFont;

Font* FindDefaultFont()
{
    // The kept ID is resolved and its class checked before the cast. The registry is searched only
    // when that gives nothing.
    if (auto* kept = static_cast<Font*>(CheckReferencedClass(FindLoadedObject(gDefaultFont.font), ClassIDs::Font)))
        return kept;
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    Object* found = registry != nullptr ? registry->Find(ClassIDs::Font, kDefaultFontName) : nullptr;
    auto* font = static_cast<Font*>(CheckReferencedClass(found, ClassIDs::Font));
    // A failed search is not remembered as final: it stores 0, and a later call can still find the
    // font.
    gDefaultFont.font = font != nullptr ? font->GetInstanceID() : 0;
    return font;
}

float SnapPixel(float v)
{
    // Rounds to the nearest whole pixel with halves going up, also below zero: 2.5 gives 3 and
    // -2.5 gives -2.
    return std::floor(v + 0.5f);
}

// Pixel-correct position of the element in an area: px, py.
Vector2f PixelPosition(const GUITextPlacementInput& in, const Vector2f& area)
{
    // The offset is added before rounding, so fractions combine: position 0.5 in an area 801 wide
    // with offset 0.25 gives 400.75, which snaps to 401.
    return Vector2f(SnapPixel(in.position.x * area.x + in.pixelOffset.x),
                    SnapPixel(in.position.y * area.y + in.pixelOffset.y));
}

Vector2f ViewportScale(const GUITextPlacementInput& in)
{
    // The y factor is negative because the mesh's y runs down the text while the viewport's y runs
    // up. Scale 1 with a font pixel scale of 0.1 gives (0.005, -0.005).
    return Vector2f(in.scale.x * in.fontPixelScale * kViewportUnitsPerScaledPixel,
                    in.scale.y * in.fontPixelScale * -kViewportUnitsPerScaledPixel);
}
} // namespace

// Builds the matrix that takes mesh units to pixels of the area, or to viewport fractions when not
// pixel-correct. It must agree with GUITextScreenRect on y, or the reported rect drifts from the
// drawn text.
void GUITextViewMatrix(const GUITextPlacementInput& in, int32_t alignment, const Vector2f& area, Matrix4x4f& out)
{
    float ox = in.anchorOffset.x;
    const float oy = in.anchorOffset.y;
    // Centred and right-aligned text moves right by half or all of the block width. The half is
    // snapped in pixel-correct mode so that an odd width, such as 101, shifts by 51 rather than
    // 50.5.
    if (alignment == kCentreAlignment)
        ox += in.pixelCorrect ? SnapPixel(in.width / 2.0f) : in.width / 2.0f;
    else if (alignment == kRightAlignment)
        ox += in.width;
    if (in.pixelCorrect)
    {
        const Vector2f p = PixelPosition(in, area);
        // The order of these three calls matters: a mesh point (x, y) ends at (p.x + ox + x, p.y +
        // oy - y). With p (400, 300), ox 10 and oy 0, the point (0, 20) lands at (410, 280).
        out.SetTranslate(Vector3f(p.x, p.y, 0.0f));
        out.Scale(Vector3f(1.0f, -1.0f, 1.0f));
        out.Translate(Vector3f(ox, -oy, 0.0f));
        return;
    }
    const Vector2f s = ViewportScale(in);
    // The anchor offset is in mesh units, so it is scaled before being added to the position.
    // Nothing is snapped on this path, and the pixel offset is not used.
    out.SetTranslate(Vector3f(in.position.x + ox * s.x, in.position.y - oy * s.y, 0.0f));
    out.Scale(Vector3f(s.x, s.y, 1.0f));
}

Rectf GUITextScreenRect(const GUITextPlacementInput& in, const Vector2f& window)
{
    const float ox = in.anchorOffset.x;
    const float oy = in.anchorOffset.y;
    Rectf rect;
    if (in.pixelCorrect)
    {
        const Vector2f p = PixelPosition(in, window);
        // The text hangs down from its top edge, hence the negative height. The alignment shift of
        // the view matrix is not added here.
        rect = Rectf(ox + p.x, oy + p.y, in.width, -in.height);
    }
    else
    {
        const Vector2f s = ViewportScale(in);
        // The viewport fractions are multiplied by the window size to give pixels. The height
        // comes out negative for a positive y scale.
        rect = Rectf((in.position.x + ox * s.x) * window.x, (in.position.y - oy * s.y) * window.y,
                     in.width * s.x * window.x, in.height * s.y * window.y);
    }
    // Turns the rect so that y is the lower edge and the height is positive: y 100 with height -20
    // becomes y 80 with height 20.
    if (rect.height < 0.0f)
    {
        rect.y += rect.height;
        rect.height = -rect.height;
    }
    return rect;
}

GUIText::GUIText(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode)
{
}

void GUIText::Reset()
{
    Super::Reset();
    // Only the layout settings below get defaults here; the text, font, material and colour are
    // not assigned.
    m_PixelCorrect = true;
    m_Anchor = 0;
    m_Alignment = 0;
    m_LineSpacing = 1.0f;
    m_TabSize = 4.0f;
    m_PixelOffset = Vector2f(0.0f, 0.0f);
}

void GUIText::SetFont(Font* font)
{
    m_Font = PPtr<Font>(font);
}

// Chooses what to draw with: the component's own material wins over its font's, and the built-in
// font fills in whichever of the two is still missing. The outputs are written only on success.
bool GUIText::GetFontAndMaterial(Font*& outFont, Material*& outMaterial)
{
    Font* font = m_Font.Resolve();
    Material* material = m_Material.Resolve();
    if (font != nullptr && material == nullptr)
        material = font->GetMaterial().Resolve();
    if (font == nullptr || material == nullptr)
    {
        Font* fallback = FindDefaultFont();
        if (fallback == nullptr)
        {
            LogString("Couldn't load default font!");
            return false;
        }
        Material* fallbackMaterial = fallback->GetMaterial().Resolve();
        if (!gDefaultFont.materialChecked)
        {
            gDefaultFont.materialChecked = true;
            gDefaultFont.materialMissing = fallbackMaterial == nullptr;
            if (gDefaultFont.materialMissing)
                LogString("Couldn't load default font material!");
        }
        // Once the material was found missing, every call that needs the fallback fails, even if
        // only the font was lacking, until CleanupClass clears the flag.
        if (gDefaultFont.materialMissing)
            return false;
        if (font == nullptr)
            font = fallback;
        if (material == nullptr)
            material = fallbackMaterial;
        // The built-in font's material went after it was checked: nothing to draw with.
        if (material == nullptr)
            return false;
    }
    outFont = font;
    outMaterial = material;
    return true;
}

Material* GUIText::GetMaterialForScript()
{
    // Gives the material drawing would use, which may be the font's or the built-in one rather
    // than the assigned one.
    Font* font = nullptr;
    Material* material = nullptr;
    return GetFontAndMaterial(font, material) ? material : nullptr;
}

void GUIText::SetMaterial(Material* material)
{
    m_Material = PPtr<Material>(material);
}

CachedTextMesh* GUIText::GetTextMesh(Font* font)
{
    // No mesh is kept in the component. Each call asks the cache again with the current text and
    // settings, so changed fields need no invalidation here.
    const UTF16String text(m_Text.c_str());
    return TextMeshCache::Get(text.text, text.length, font, m_Anchor, m_Alignment, m_RichText, m_PixelCorrect,
                              m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, m_FontStyle);
}

bool GUIText::MakePlacement(Font& font, CachedTextMesh*& outMesh, GUITextPlacementInput& out)
{
    outMesh = GetTextMesh(&font);
    if (outMesh == nullptr)
        return false;
    // The size must be filled in first, since the anchor offset below is computed from it.
    out.width = outMesh->textRect.width;
    out.height = outMesh->textRect.height;
    out.anchorOffset = outMesh->GetAlignmentOffset(Rectf(0.0f, 0.0f, -out.width, 2.0f * out.height));
    out.pixelOffset = m_PixelOffset;
    out.pixelCorrect = m_PixelCorrect;
    out.fontPixelScale = font.GetPixelScale();
    GameObject* gameObject = GetGameObjectPtr();
    // Without a transform, position and scale keep the defaults of the placement struct.
    if (Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr)
    {
        const Vector3f p = transform->GetWorldPosition();
        const Vector3f s = transform->GetApproxWorldScale();
        out.position = Vector2f(p.x, p.y);
        out.scale = Vector2f(s.x, s.y);
    }
    return true;
}

void GUIText::Render(const Rectf& cameraRect)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    Font* font = nullptr;
    Material* material = nullptr;
    // Empty text is tested first, so it never triggers the font lookup or its log messages.
    if (m_Text.empty() || device == nullptr || !GetFontAndMaterial(font, material))
        return;
    CachedTextMesh* mesh = nullptr;
    GUITextPlacementInput placement;
    if (!MakePlacement(*font, mesh, placement) || mesh->GetMesh() == nullptr || mesh->GetMesh()->GetVertexCount() == 0)
        return;
    DeviceMatrixScope scope(*device);
    Matrix4x4f projection;
    // On devices with a half-texel offset the whole pixel window shifts by 0.5, for example 0.5 to
    // 800.5 for a width of 800, so that texels line up with pixels.
    const float half = device->HasHalfTexelOffset() ? 0.5f : 0.0f;
    if (m_PixelCorrect)
        projection.SetOrtho(half, cameraRect.width + half, half, cameraRect.height + half, -1.0f, 100.0f);
    else
        projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    Matrix4x4f view;
    GUITextViewMatrix(placement, m_Alignment, Vector2f(cameraRect.width, cameraRect.height), view);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(view);
    // The transform's position and scale are already in the view matrix, so a world matrix other
    // than identity would apply them twice.
    device->SetWorldMatrix(identity);
    const int32_t passes = material->GetPassCount();
    // A pass that yields no bindings is skipped and the remaining ones still draw.
    for (int32_t pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* bindings = material->SetPass(pass))
            mesh->Render(*bindings);
}

Rectf GUIText::GetScreenRect(const Rectf&)
{
    Font* font = nullptr;
    Material* material = nullptr;
    // The material is not needed for the rect, but without one Render draws nothing, so the rect
    // is empty too.
    if (m_Text.empty() || !GetFontAndMaterial(font, material))
        return Rectf();
    CachedTextMesh* mesh = nullptr;
    GUITextPlacementInput placement;
    if (!MakePlacement(*font, mesh, placement))
        return Rectf();
    CameraRegistry* cameras = GetCameraRegistryPtr();
    // The camera rect argument is ignored: the result is relative to the whole window, or to a
    // zero-sized one when there is no camera registry.
    const Rectf window = cameras != nullptr ? cameras->GetWindowRect() : Rectf();
    return GUITextScreenRect(placement, Vector2f(window.width, window.height));
}

template <class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
    // The element base stores nothing of its own.
    Behaviour::Transfer(transfer);
    // The calls below fix the order of the stored fields, so moving, adding or removing one
    // changes the stored layout.
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Text, "m_Text", kMetaPlainField);
    // The string has a variable length, so the stream is realigned before the fields that follow.
    transfer.Align();
    transfer.Transfer(m_Anchor, "m_Anchor", kMetaPlainField);
    transfer.Transfer(m_Alignment, "m_Alignment", kMetaPlainField);
    TRANSFER(m_PixelOffset);
    TRANSFER(m_LineSpacing);
    TRANSFER(m_TabSize);
    TRANSFER(m_Font);
    TRANSFER(m_Material);
    TRANSFER(m_FontSize);
    TRANSFER(m_FontStyle);
    TRANSFER(m_Color);
    TRANSFER(m_PixelCorrect);
    TRANSFER(m_RichText);
}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)

void GUIText::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GUIText, sizeof(GUIText), &ProduceObject<GUIText>);
}

void GUIText::CleanupClass()
{
    // Drops the kept font ID and the material flags, so the next use searches and checks afresh.
    gDefaultFont = DefaultFontState();
}
