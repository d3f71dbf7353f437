// GUITexture: the stored form, the screen rectangle, the element's material of the GUI texture shader, the
// nine-slice quad and DrawGUITexture.
#include "text_gui/gui/GUITexture.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/DynamicVBO.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/VertexChannels.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "object/GameObject.h"
#include "object/Transform.h"
#include "persistence/BuiltinAssetRegistry.h"
#include "render/RenderHelpers.h"
#include "serialize/Transfer.h"
#include "serialize/TransferFlags.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/Texture.h"

namespace
{
// Draws textured quads in whole screen pixels, with or without borders, for a scene element and
// for direct callers. Both paths end in DrawQuadMesh, which needs a material that already holds
// the texture. An element has its own material, rebuilt when its texture is set or when Render
// sees that the texture's size or mip limit changed; direct callers without a material share one
// and write their texture into it before drawing. Materials are held by instance ID and looked up
// on use, so a destroyed one is noticed. Element rectangles have y up, those given to
// DrawGUITexture y down.
constexpr const char* kGUITextureShaderName = "Internal-GUITexture.shader";
// Must describe the same data as GUIQuadVertex, since DrawQuadMesh copies the structs byte for
// byte: 12 bytes of position, 4 of colour and 8 of texture coordinate make its 24.
constexpr uint32_t kQuadChannels =
    (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0);

// The shared material of the GUI texture shader, made on first use.
InstanceID gSharedMaterial = 0;

Shader* FindGUITextureShader()
{
    BuiltinAssetRegistry* registry = GetBuiltinAssetRegistry();
    Object* found = registry != nullptr ? registry->Find(ClassIDs::Shader, kGUITextureShaderName) : nullptr;
    // The class ID is compared before the cast because the registry hands back a plain Object.
    return found != nullptr && found->GetClassID() == ClassIDs::Shader ? static_cast<Shader*>(found) : nullptr;
}

// Returns null while the shader cannot be found. The failure is not remembered, so the next call
// tries again.
Material* LoadGUITextureMaterial()
{
    if (auto* material = static_cast<Material*>(FindLoadedObject(gSharedMaterial)))
        return material;
    Shader* shader = FindGUITextureShader();
    if (shader == nullptr)
        return nullptr;
    Material* material = Material::CreateWithShader(shader, Material::kEngineMaterialHideFlags);
    gSharedMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

// The part of the quality setting that matters to this texture. A texture without mips reports 0,
// so a change of the global limit does not make Render rebuild its material.
int32_t MipLimitStateOf(const Texture* texture)
{
    if (texture == nullptr || texture->HasMips())
        return Texture::GetTextureQualityLimit();
    return 0;
}


// u of a border: 0 for a texture without width, so that no division by zero reaches the quad.
float BorderFraction(int32_t border, int32_t side)
{
    return side > 0 ? static_cast<float>(border) / static_cast<float>(side) : 0.0f;
}

// Scale and offset are written together with the texture because the material may still hold those
// of the texture drawn before.
void SetGUITextureProperty(Material& material, Texture& texture)
{
    material.SetTexture(FastPropertyName("_MainTex"), PPtr<Texture>(&texture));
    material.SetTextureScale(FastPropertyName("_MainTex"), GUITextureScaleFor(texture));
    material.SetTextureOffset(FastPropertyName("_MainTex"), Vector2f(0.0f, 0.0f));
}

// The vertices and indices into a chunk of the device's dynamic buffer, drawn once per pass of the material.
void DrawQuadMesh(Material& material, const GUIQuadVertex* vertices, int32_t vertexCount, const uint16_t* indices,
                  int32_t indexCount)
{
    // Without a device or its dynamic buffer the draw is silently dropped.
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    DynamicVBO* dynamic = device != nullptr ? device->GetDynamicVBO() : nullptr;
    if (dynamic == nullptr)
        return;
    void* vertexOut = nullptr;
    void* indexOut = nullptr;
    if (!dynamic->GetChunk(kQuadChannels, static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount),
                           kDynamicTriangles, &vertexOut, &indexOut) ||
        vertexOut == nullptr || indexOut == nullptr)
    {
        // A full buffer: nothing is drawn this time.
        dynamic->ReleaseChunk(0, 0);
        return;
    }
    // The chunk was requested with exactly these counts, so both copies fill it completely. The
    // caller's arrays are not needed after this, which is why they can live on the stack.
    std::memcpy(vertexOut, vertices, sizeof(GUIQuadVertex) * size_t(vertexCount));
    std::memcpy(indexOut, indices, sizeof(uint16_t) * size_t(indexCount));
    dynamic->ReleaseChunk(static_cast<uint32_t>(vertexCount), static_cast<uint32_t>(indexCount));
    const int32_t passes = material.GetPassCount();
    // One filled chunk serves all the passes. A pass for which SetPass gives no bindings is
    // skipped and the others still draw.
    for (int32_t pass = 0; pass < passes; ++pass)
        if (const VertexChannelBindings* bindings = material.SetPass(pass))
            dynamic->DrawChunk(*bindings);
}

// Crosses four columns with four rows. Vertex row * 4 + column is the numbering
// FillSlicedQuadIndices relies on, so the two must change together; row 0 is the bottom edge for
// both callers.
void FillColumnsAndRows(GUIQuadVertex out[kSlicedQuadVertexCount], const float xs[4], const float us[4],
                        const float ys[4], const float vs[4], PackedColorRGBA color)
{
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            out[row * 4 + column] = GUIQuadVertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
}
} // namespace

void FillSlicedQuadIndices(uint16_t indices[kSlicedQuadIndexCount])
{
    int32_t k = 0;
    for (int32_t row = 0; row < 3; ++row)
        for (int32_t column = 0; column < 3; ++column)
        {
            // The cell's first corner; a + 1 is the next column and a + 4 the next row. The first
            // cell gives 0, 4, 1, 1, 4, 5 and the last, with a = 10, gives 10, 14, 11, 11, 14, 15.
            // Nine cells of six fill the 54 entries.
            const uint16_t a = static_cast<uint16_t>(row * 4 + column);
            const uint16_t cell[6] = {a, uint16_t(a + 4), uint16_t(a + 1), uint16_t(a + 1), uint16_t(a + 4),
                                      uint16_t(a + 5)};
            std::copy(cell, cell + 6, indices + k);
            k += 6;
        }
}

float RoundGUIPixel(float v)
{
    // Halves go up for negative values too: -2.5 becomes -2, where std::round would give -3. Edges
    // therefore round the same way on both sides of zero.
    return std::floor(v + 0.5f);
}

// The used part of a padded texture, per axis. A 100 x 60 texture kept as 128 x 64 gives (0.78125,
// 0.9375), so that coordinate 1 falls on the last real texel column and row and not in the
// padding.
Vector2f GUITextureScaleFor(const Texture& texture)
{
    const int32_t width = texture.GetDataWidth();
    const int32_t height = texture.GetDataHeight();
    // A power of two has a single bit set, so v & (v - 1) is 0. Zero would pass that test as well,
    // hence the checks for sizes above 0.
    const bool powerOfTwo = width > 0 && height > 0 && (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
    if (texture.GetDimension() != 2 || powerOfTwo || texture.UsesOwnSizeOnDevice())
        return Vector2f(1.0f, 1.0f);
    // Dropped mip levels halve both sizes, so data and device sizes are shifted alike. The mask
    // keeps the shift count within 0..31, as shifting a 32-bit value by more is undefined.
    const int32_t limit = texture.HasMips() ? (Texture::GetTextureQualityLimit() & 31) : 0;
    const auto ratio = [limit](int32_t data, int32_t gpu) {
        // A device size that shifts down to 0 would be a division by zero; the scale is then 1.
        const int32_t shiftedGpu = gpu >> limit;
        return shiftedGpu < 1 ? 1.0f : static_cast<float>(data >> limit) / static_cast<float>(shiftedGpu);
    };
    return Vector2f(ratio(width, texture.GetGLWidth()), ratio(height, texture.GetGLHeight()));
}

GUITexture::GUITexture(MemoryLabel label, ObjectCreationMode mode) : GUIElement(label, mode)
{
}

GUITexture::~GUITexture()
{
    // The material belongs to this element alone and goes with it. The lookup by ID copes with a
    // material that has already been destroyed.
    if (Object* material = FindLoadedObject(ownMaterial))
        DeleteObjectNow(material);
}

void GUITexture::Reset()
{
    Super::Reset();
    m_Color = ColorRGBAf(0.5f, 0.5f, 0.5f, 0.5f);
    m_PixelInset = Rectf();
    m_LeftBorder = m_RightBorder = m_TopBorder = m_BottomBorder = 0;
}

void GUITexture::OnAfterLoad(int32_t mode)
{
    Super::OnAfterLoad(mode);
    // The material is not stored, so it is built here from the loaded texture reference. The
    // remembered texture state is not set, and as it starts at -1 the first Render of a new
    // element builds the material once more.
    UpdatePropertySheet();
}

void GUITexture::SetTexture(Texture* texture)
{
    m_Texture = PPtr<Texture>(texture);
    // Remembered now so that the next Render does not take the new texture's size for a change and
    // rebuild again.
    RememberTextureState(texture);
    UpdatePropertySheet();
}

void GUITexture::SetColor(const ColorRGBAf& color)
{
    m_Color = color;
    UpdatePropertySheet();
}

void GUITexture::SetBorders(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    // Borders only enter the vertices, which are computed at each draw, so the material needs no
    // update.
    m_LeftBorder = left;
    m_RightBorder = right;
    m_TopBorder = top;
    m_BottomBorder = bottom;
}

void GUITexture::RememberTextureState(Texture* texture)
{
    seenWidth = texture != nullptr ? texture->GetDataWidth() : 0;
    seenHeight = texture != nullptr ? texture->GetDataHeight() : 0;
    seenMipLimit = MipLimitStateOf(texture);
}

Material* GUITexture::GetOwnMaterial() const
{
    return static_cast<Material*>(FindLoadedObject(ownMaterial));
}

// Replaces the material instead of editing it. A pointer from GetOwnMaterial is therefore invalid
// after this call and has to be fetched again.
void GUITexture::UpdatePropertySheet()
{
    Material* shared = LoadGUITextureMaterial();
    Texture* texture = m_Texture.Resolve();
    if (texture == nullptr || shared == nullptr)
        return;
    if (Object* old = FindLoadedObject(ownMaterial))
        DeleteObjectNow(old);
    Material* own = Material::CreateWithShader(shared->GetShader(), Material::kEngineMaterialHideFlags);
    ownMaterial = own != nullptr ? own->GetInstanceID() : 0;
    if (own != nullptr)
        SetGUITextureProperty(*own, *texture);
}

// The transform gives centre and size as fractions of the camera's image, and the inset adds
// pixels. With camera width 1000, position 0.5, scale 0.2 and an inset of x 10, width 20, the left
// edge is 10 + 1000 * 0.4 = 410 and the right edge 600 + 10 + 20 = 630, so the width is 220.
// Without a transform, position 0 and scale 1 are used.
Rectf GUITexture::GetScreenRect(const Rectf& cameraRect)
{
    Vector3f p(0.0f, 0.0f, 0.0f);
    Vector3f s(1.0f, 1.0f, 1.0f);
    GameObject* gameObject = GetGameObjectPtr();
    if (Transform* transform = gameObject != nullptr ? gameObject->FindTransform() : nullptr)
    {
        p = transform->GetWorldPosition();
        s = transform->GetApproxWorldScale();
    }
    const Rectf& inset = m_PixelInset;
    Rectf r;
    r.x = inset.x + cameraRect.width * (p.x - s.x / 2.0f);
    r.y = inset.y + cameraRect.height * (p.y - s.y / 2.0f);
    r.width = cameraRect.width * (p.x + s.x / 2.0f) + inset.x + inset.width - r.x;
    r.height = cameraRect.height * (p.y + s.y / 2.0f) + inset.y + inset.height - r.y;
    return r;
}

bool GUITexture::BuildSlicedQuad(const Rectf& rect, GUIQuadVertex out[kSlicedQuadVertexCount]) const
{
    const Texture* texture = m_Texture.Resolve();
    if (texture == nullptr)
        return false;
    const int32_t w = texture->GetDataWidth();
    const int32_t h = texture->GetDataHeight();
    // Edges are rounded, not the size, so rectangles sharing an edge meet without a gap: x 10.4
    // with width 100.2 runs from 10 to 111.
    const float left = RoundGUIPixel(rect.x);
    const float right = RoundGUIPixel(rect.x + rect.width);
    const float bottom = RoundGUIPixel(rect.y);
    const float top = RoundGUIPixel(rect.y + rect.height);
    // Borders are whole pixels added after the rounding, so the inner edges also land on whole
    // pixels and the corners keep their size while the middle stretches.
    const float xs[4] = {left, left + m_LeftBorder, right - m_RightBorder, right};
    // The same border as a share of the texture: 16 pixels of a 64 pixel wide texture put the
    // inner columns at 0.25 and 0.75.
    const float us[4] = {0.0f, BorderFraction(m_LeftBorder, w), 1.0f - BorderFraction(m_RightBorder, w), 1.0f};
    const float ys[4] = {bottom, bottom + m_BottomBorder, top - m_TopBorder, top};
    const float vs[4] = {0.0f, BorderFraction(m_BottomBorder, h), 1.0f - BorderFraction(m_TopBorder, h), 1.0f};
    FillColumnsAndRows(out, xs, us, ys, vs, GUIColorToPacked(m_Color));
    return true;
}

void GUITexture::DrawSlicedQuad(const Rectf& rect)
{
    GUIQuadVertex vertices[kSlicedQuadVertexCount];
    Material* material = GetOwnMaterial();
    if (material == nullptr || !BuildSlicedQuad(rect, vertices))
        return;
    uint16_t indices[kSlicedQuadIndexCount];
    FillSlicedQuadIndices(indices);
    DrawQuadMesh(*material, vertices, kSlicedQuadVertexCount, indices, kSlicedQuadIndexCount);
}

void GUITexture::Render(const Rectf& cameraRect)
{
    Texture* texture = m_Texture.Resolve();
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    if (texture == nullptr || device == nullptr)
        return;
    // The material's texture scale was computed from these values, so it is out of date once one
    // of them differs. The last test covers a material that was never made or has been destroyed.
    if (texture->GetDataWidth() != seenWidth || texture->GetDataHeight() != seenHeight ||
        MipLimitStateOf(texture) != seenMipLimit || GetOwnMaterial() == nullptr)
    {
        RememberTextureState(texture);
        UpdatePropertySheet();
    }
    // Only the camera rectangle's size counts here, as in the projection below, so the element's
    // coordinates start at the camera image's own corner.
    const Rectf screenRect = GetScreenRect(cameraRect);
    DeviceMatrixScope scope(*device);
    Matrix4x4f projection;
    // One unit is one pixel. The quad's z of 0 lies inside the depth range from -1 to 100.
    projection.SetOrtho(0.0f, cameraRect.width, 0.0f, cameraRect.height, -1.0f, 100.0f);
    Matrix4x4f identity;
    identity.SetIdentity();
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(identity);
    device->SetWorldMatrix(identity);
    DrawSlicedQuad(screenRect);
}

template <class TransferFunction>
void GUITexture::Transfer(TransferFunction& transfer)
{
    // The element base stores nothing of its own.
    Behaviour::Transfer(transfer);
    // The material and the remembered texture state are left out of the stored form, since both
    // can be derived from the texture again.
    transfer.Transfer(m_Texture, "m_Texture", kMetaPlainField);
    transfer.Transfer(m_Color, "m_Color", kMetaPlainField);
    TRANSFER(m_PixelInset);
    TRANSFER(m_LeftBorder);
    TRANSFER(m_RightBorder);
    TRANSFER(m_TopBorder);
    TRANSFER(m_BottomBorder);
}

IMPLEMENT_OBJECT_SERIALIZE(GUITexture)

void GUITexture::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::GUITexture, sizeof(GUITexture), &ProduceObject<GUITexture>);
}

void GUITexture::CleanupClass()
{
    if (Object* material = FindLoadedObject(gSharedMaterial))
        DeleteObjectNow(material);
    // With the ID cleared, a later draw makes a new shared material.
    gSharedMaterial = 0;
}

PackedColorRGBA GUIColorToPacked(const ColorRGBAf& c)
{
    const auto channel = [](float v) {
        // NaN is replaced first because std::clamp would pass it through, and converting NaN to an
        // integer is undefined. As an example, 0.5 gives 127.5 + 0.5 = 128.
        const float clamped = std::clamp(std::isnan(v) ? 0.0f : v, 0.0f, 1.0f);
        return static_cast<uint8_t>(clamped * 255.0f + 0.5f);
    };
    return PackedColorRGBA(channel(c.r), channel(c.g), channel(c.b), channel(c.a));
}

void DrawGUITexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t left, int32_t right,
                    int32_t top, int32_t bottom, PackedColorRGBA color, Material* material)
{
    Material* shared = LoadGUITextureMaterial();
    if (texture == nullptr)
    {
        ErrorString("DrawGUITexture: texture is null");
        return;
    }
    // A caller's material is not copied: its _MainTex, scale and offset are overwritten below and
    // stay so after the draw.
    Material* drawWith = material != nullptr ? material : shared;
    if (drawWith == nullptr)
        return;
    const int32_t w = texture->GetDataWidth();
    const int32_t h = texture->GetDataHeight();
    const float uLeft = sourceRect.x;
    const float uRight = sourceRect.x + sourceRect.width;
    const float vStart = sourceRect.y;
    const float vEnd = sourceRect.y + sourceRect.height;
    const float x0 = RoundGUIPixel(screenRect.x);
    const float x1 = RoundGUIPixel(screenRect.x + screenRect.width);
    // y grows downwards here, so the rectangle's y is its top edge. The v coordinates still run
    // from the bottom edge to the top one, which keeps the image upright.
    const float yTop = RoundGUIPixel(screenRect.y);
    const float yBottom = RoundGUIPixel(screenRect.y + screenRect.height);
    SetGUITextureProperty(*drawWith, *texture);
    if (left != 0 || right != 0 || top != 0 || bottom != 0)
    {
        GUIQuadVertex vertices[kSlicedQuadVertexCount];
        const float xs[4] = {x0, x0 + left, x1 - right, x1};
        // Border shares are taken of the whole texture's width, not of the source rectangle, so a
        // border covers its own number of texels even when only part of the texture is drawn.
        const float us[4] = {uLeft, uLeft + BorderFraction(left, w), uRight - BorderFraction(right, w), uRight};
        const float ys[4] = {yBottom, yBottom - bottom, yTop + top, yTop};
        const float vs[4] = {vStart, vStart + BorderFraction(bottom, h), vEnd - BorderFraction(top, h), vEnd};
        FillColumnsAndRows(vertices, xs, us, ys, vs, color);
        uint16_t indices[kSlicedQuadIndexCount];
        FillSlicedQuadIndices(indices);
        DrawQuadMesh(*drawWith, vertices, kSlicedQuadVertexCount, indices, kSlicedQuadIndexCount);
        return;
    }
    const GUIQuadVertex vertices[4] = {{x0, yBottom, 0.0f, color, uLeft, vStart},
                                       {x1, yBottom, 0.0f, color, uRight, vStart},
                                       {x0, yTop, 0.0f, color, uLeft, vEnd},
                                       {x1, yTop, 0.0f, color, uRight, vEnd}};
    // Starts with bottom left, top left, bottom right, the same winding as the cells of the
    // nine-slice quad.
    const uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    DrawQuadMesh(*drawWith, vertices, 4, indices, 6);
}

void DrawGUITextureSimple(const Rectf& screenRect, Texture* texture, PackedColorRGBA color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), 0, 0, 0, 0, color, material);
}

void DrawGUITextureBordered(const Rectf& screenRect, Texture* texture, int32_t left, int32_t right, int32_t top,
                            int32_t bottom, PackedColorRGBA color, Material* material)
{
    DrawGUITexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), left, right, top, bottom, color, material);
}
