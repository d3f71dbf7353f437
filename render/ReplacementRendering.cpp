// ReplacementRendering: the replacement items of nodes or records, their order and their draws; and the depth
// textures the render loop makes with them after the pre-pass.
#include "render/ReplacementRendering.h"

#include <algorithm>

#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "render/BaseRenderer.h"
#include "render/Camera.h"
#include "render/CameraRegistry.h"
#include "render/Culling.h"
#include "render/InternalMaterial.h"
#include "render/PrePassRenderLoop.h"
#include "render/RenderHelpers.h"
#include "shaders/IntShader.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "shaders/ShaderTags.h"
#include "textures/RenderTexture.h"

namespace
{
// The tag a replacement pass keys on, and the current camera it draws for.
struct ReplacementPass
{
    // A null or empty tag name means matching without a tag: noTag is set, tagID becomes -1 and no
    // ID is looked up. Without a camera registry the camera is null, and the two render functions
    // below then draw nothing.
    explicit ReplacementPass(const char* tagName)
        : noTag(tagName == nullptr || tagName[0] == '\0'), tagID(noTag ? -1 : GetShaderTagID(tagName))
    {
        CameraRegistry* registry = GetCameraRegistryPtr();
        camera = registry != nullptr ? registry->GetCurrentCamera() : nullptr;
    }
    // Must stay declared before tagID: members are initialised in declaration order, and the
    // initialiser of tagID reads noTag.
    bool noTag;
    int32_t tagID;
    Camera* camera;
};

// The key packs two signed 16-bit numbers, the layer in the low half and the order in the high
// half. For example, 0xFFFF0002 is layer 2, order -1; without the casts to int16_t, negative
// values would sort last.
int16_t SortingLayerOf(int32_t key) { return static_cast<int16_t>(key & 0xFFFF); }
int16_t SortingOrderOf(int32_t key) { return static_cast<int16_t>((static_cast<uint32_t>(key) >> 16) & 0xFFFF); }
} // namespace

// Layer, order and subshader index sort ascending, then depth and secondary key descending, so
// depth -5 comes before -20. Items equal in all five give false both ways round, as std::sort
// requires.
bool CompareReplacementItems(const ReplacementItem& a, const ReplacementItem& b)
{
    const int16_t layerA = SortingLayerOf(a.globalSortingKey);
    const int16_t layerB = SortingLayerOf(b.globalSortingKey);
    if (layerA != layerB)
        return layerA < layerB;
    const int16_t orderA = SortingOrderOf(a.globalSortingKey);
    const int16_t orderB = SortingOrderOf(b.globalSortingKey);
    if (orderA != orderB)
        return orderA < orderB;
    if (a.subShader != b.subShader)
        return a.subShader < b.subShader;
    if (a.depth != b.depth)
        return a.depth > b.depth;
    return a.secondaryKey > b.secondaryKey;
}

// Appends at most one item. A missing material is replaced by the default one, and nothing is
// added if that is missing too. The item only borrows its material, node and shader, which must
// stay alive until the items are drawn.
void AddReplacementItem(std::vector<ReplacementItem>& items, Material* material, Shader& replacement, bool noTag,
                        int32_t tagID, const VisibleNode* node, int32_t materialIndex, int32_t sortingKey, float depth,
                        uint16_t secondaryKey)
{
    if (material == nullptr)
        material = Material::GetDefaultMaterial();
    if (material == nullptr)
        return;
    const int32_t subShader = ReplacementSubShaderIndex(material->GetShader(), replacement, !noTag, tagID);
    // A negative index means the replacement has no subshader for this material's shader, so the
    // object is left out of the pass.
    if (subShader < 0)
        return;
    ReplacementItem item;
    item.depth = depth;
    item.subShader = subShader;
    item.material = material;
    item.node = node;
    item.shader = &replacement;
    item.materialIndex = materialIndex;
    item.globalSortingKey = sortingKey;
    item.secondaryKey = secondaryKey;
    items.push_back(item);
}

// Sorts the caller's vector in place, then draws each item with every pass of its chosen
// subshader. Without a device it returns before sorting.
void DrawReplacementItems(const Matrix4x4f& view, std::vector<ReplacementItem>& items)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice& device = GetMainGfxDevice();
    std::sort(items.begin(), items.end(), &CompareReplacementItems);
    device.SetViewMatrix(view);
    for (const ReplacementItem& item : items)
    {
        BaseRenderer* renderer = item.node->renderer;
        const Shadekiln::IntShader* shader = item.shader->GetIntShader();
        // The index was chosen when the item was added, so it is checked again against the shader
        // as it is now.
        if (renderer == nullptr || shader == nullptr || item.subShader >= shader->GetSubShaderCount())
            continue;
        // Reset for each item, so a scale set by an earlier draw does not carry over.
        device.SetInverseScale(1.0f);
        const Shadekiln::SubShader& sub = shader->GetSubShader(item.subShader);
        for (size_t j = 0; j < sub.passes.size(); ++j)
        {
            // The pass comes from the replacement shader but is set through the object's own
            // material. A null result skips this pass only; the item's later passes are still
            // tried.
            const VertexChannelBindings* channels =
                item.material->SetPassWithShader(static_cast<int32_t>(j), item.shader, item.subShader);
            if (channels == nullptr)
                continue;
            // Set again for each pass, after the pass itself and directly before the draw that
            // uses it.
            SetWorldMatrixAndType(device, item.node->worldMatrix, item.node->transformType);
            renderer->Render(renderer->GetSubsetIndex(item.materialIndex), *channels);
        }
    }
}

// Builds one item per material slot of each node. The items point into nodes, so that array must
// not move or be freed during the call.
void RenderNodesWithReplacement(const VisibleNode* nodes, size_t count, Shader& replacement, const char* tagName)
{
    const ReplacementPass pass(tagName);
    if (pass.camera == nullptr)
        return;
    const Matrix4x4f view = pass.camera->GetWorldToCameraMatrix();
    std::vector<ReplacementItem> items;
    // A starting guess, not a limit: 8 nodes reserve room for 3 items and the vector grows if more
    // match.
    items.reserve(count / 4 + 1);
    for (size_t n = 0; n < count; ++n)
    {
        const VisibleNode& node = nodes[n];
        BaseRenderer* renderer = node.renderer;
        if (renderer == nullptr)
            continue;
        const Vector3f& c = node.worldAABB.m_Center;
        // The view-space z of the box centre: the third row of the matrix times the point. With an
        // unrotated view and a z translation of -10, a centre at z 4 gives -6.
        const float depth = view.Get(2, 0) * c.x + view.Get(2, 1) * c.y + view.Get(2, 2) * c.z + view.Get(2, 3);
        const int32_t slots = renderer->GetMaterialCount();
        for (int32_t i = 0; i < slots; ++i)
            AddReplacementItem(items, renderer->GetMaterial(i).Resolve(), replacement, pass.noTag, pass.tagID, &node,
                               i, static_cast<int32_t>(renderer->GetSortKey()), depth, 0);
    }
    DrawReplacementItems(view, items);
}

// Each record names a single material and already carries its sorting key, distance and secondary
// key, so nothing is computed here. record.node must not be null, as it is followed unchecked.
void RenderObjectsWithReplacement(const RenderObjectList& records, Shader& replacement, const char* tagName)
{
    const ReplacementPass pass(tagName);
    if (pass.camera == nullptr)
        return;
    std::vector<ReplacementItem> items;
    items.reserve(records.Size() / 4 + 1);
    for (uint64_t i = 0; i < records.Size(); ++i)
    {
        const RenderObjectData& record = records[i];
        BaseRenderer* renderer = record.node->renderer;
        if (renderer == nullptr)
            continue;
        AddReplacementItem(items, renderer->GetMaterial(record.materialIndex).Resolve(), replacement, pass.noTag,
                           pass.tagID, record.node, record.materialIndex, record.globalSortingKey, record.sortDistance,
                           record.secondarySortKey);
    }
    DrawReplacementItems(pass.camera->GetWorldToCameraMatrix(), items);
}

void RenderLoop::RenderDepthTexturePasses(RenderTexture* depthTexture, RenderTexture* depthNormalsTexture,
                                          const RenderObjectList& list, bool separateDepth, bool firstCall,
                                          uint32_t cameraRenderFlags)
{
    // A missing depth texture or an empty list skips both textures, the depth-normals one
    // included.
    if (depthTexture == nullptr || list.Empty())
        return;
    RenderTexture* target = RenderTexture::FindByID(camera.GetCurrentTargetTexture());
    // Stays null when the camera has no render texture as target; otherwise the passes below can
    // reuse the depth already in it.
    RenderSurfaceBase* depthSurface = target != nullptr ? target->GetDepthSurface() : nullptr;
    const int32_t mode = camera.GetDepthTextureMode();
    // Bit 0 of the mode asks for the depth texture and bit 1 for depth-normals, so mode 3 makes
    // both. The capability and first-call conditions apply to the depth texture alone.
    if (GetGraphicsCaps().hasDepthTexture && !firstCall && (mode & 1) != 0)
    {
        Shader* shader = FindInternalShader(kDepthTextureShaderName, kDepthTextureShaderFile);
        if (shader != nullptr && shader->IsSupported())
        {
            // With separate depth the texture is bound as a target by itself. Otherwise its colour
            // surface is paired with the depth surface of the camera's target.
            if (separateDepth)
                RenderTexture::SetActive(depthTexture, 0, -1, 0);
            else
            {
                RenderSurfaceBase* colors[1] = {depthTexture->GetColorSurface()};
                RenderTexture* textures[1] = {depthTexture};
                RenderTexture::SetActiveTargets(1, colors, depthSurface, textures, 0, -1, 0);
            }
            RenderObjectsWithReplacement(list, *shader, "RenderType");
            // The pass changed the active target and the device's view matrix, so the camera is
            // set up again before anything else draws.
            camera.SetupRender(cameraRenderFlags);
        }
    }
    if (depthNormalsTexture != nullptr && (mode & 2) != 0)
    {
        Shader* shader = FindInternalShader(kDepthNormalsTextureShaderName, kDepthNormalsTextureShaderFile);
        if (shader != nullptr && shader->IsSupported())
        {
            RenderSurfaceBase* colors[1] = {depthNormalsTexture->GetColorSurface()};
            RenderTexture* textures[1] = {depthNormalsTexture};
            // Unlike the depth texture, this one has no separate-depth variant: it is bound with
            // the depth surface of the camera's target in either case.
            RenderTexture::SetActiveTargets(1, colors, depthSurface, textures, 0, -1, 0);
            RenderObjectsWithReplacement(list, *shader, "RenderType");
            camera.SetupRender(cameraRenderFlags);
        }
    }
}
