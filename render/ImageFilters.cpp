// ImageFilters: the filter lists, the intermediates and temporaries between filters, and the full-screen blit.
#include "render/ImageFilters.h"

#include <algorithm>

#include "core/ColorSpace.h"
#include "core/Log.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GraphicsCaps.h"
#include "object/ClassRegistry.h"
#include "object/Component.h"
#include "object/GameObject.h"
#include "render/RenderHelpers.h"
#include "shaders/BuiltinPrograms.h"
#include "shaders/FastPropertyName.h"
#include "shaders/Material.h"
#include "shaders/Shader.h"
#include "textures/RenderBufferManager.h"
#include "textures/RenderTexture.h"

namespace
{
// Saved and restored around each run: while a filter runs, a blit into the run's final destination at the
// source's size draws against the scene's depth.
struct BlitState
{
    // True just while a filter's function is being called; blits outside that window keep the
    // destination's own depth.
    bool running = false;
    InstanceID source = 0;
    InstanceID destination = 0;
};
// One state for the whole process, so Run saves it on entry and puts it back on both ways out; a
// run started from inside a filter therefore leaves the outer run's values intact.
BlitState gBlitState;
// Never reset here, so the error of Prepare is logged once rather than at every render.
bool gReportedNoFilterTextures = false;
// Held as an ID rather than a pointer, so that GetBlitCopyMaterial notices when the material has
// been destroyed and builds another.
InstanceID gBlitCopyMaterial = 0;

// Null becomes ID 0, which the rest of the code reads as "no texture", and as the back buffer
// where a destination is meant.
InstanceID IDOf(const RenderTexture* texture)
{
    return texture != nullptr ? texture->GetInstanceID() : 0;
}

// Prepare and Run both ask this, so when it is false no intermediates are taken and Run returns
// true without calling a filter.
bool FilterTexturesSupported()
{
    return GetGraphicsCaps().npotRenderTextureSupport != 0 && RenderTexture::IsSupported();
}

bool LinearColorSpace()
{
    return CurrentColorSpace() == kLinearColorSpace;
}

// A temporary of the current camera's pixel size; its texel-size y positive.
RenderTexture* GetFilterTemporary(bool withDepth, bool hdr, bool linear, int32_t antiAliasing)
{
    const GfxDevice& device = GetMainGfxDevice();
    TempRenderTextureDesc desc;
    desc.width = -1;
    desc.height = -1;
    desc.depthFormat = withDepth ? kRTDepth24 : kRTDepthNone;
    desc.format = hdr ? device.GetDefaultHDRRenderTextureFormat() : device.GetDefaultRenderTextureFormat();
    // Only an LDR temporary in linear colour space is read and written as sRGB: linear with hdr
    // false gives sRGB, while linear with hdr true, or gamma space, gives linear.
    desc.readWrite = linear && !hdr ? kTempBufferReadWriteSRGB : kTempBufferReadWriteLinear;
    desc.antiAliasing = antiAliasing;
    RenderTexture* texture = GetTempRenderTexturePool().Get(desc);
    if (texture != nullptr)
        SetTexelSizeYSign(*texture, true);
    return texture;
}

void ReleaseToPool(InstanceID id)
{
    // Does not create the pool: this is also reached from the destructor of ImageFilters, when the
    // pool may no longer exist.
    if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
        pool->Release(RenderTexture::FindByID(id));
}

// Gives -1 when the object is not loaded, is no component or has no game object; such filters sort
// ahead of those with a real index. The class check has to precede the cast.
int32_t ComponentOrderOf(InstanceID object)
{
    Object* owner = FindLoadedObject(object);
    if (owner == nullptr || !IsDerivedFrom(owner->GetClassID(), ClassIDs::Component))
        return -1;
    auto* component = static_cast<Component*>(owner);
    GameObject* gameObject = component->GetGameObjectPtr();
    return gameObject != nullptr ? gameObject->GetComponentIndex(component) : -1;
}

// Whether a blit into the destination draws against the run's source depth.
bool BorrowsSourceDepth(const RenderTexture* destination, const RenderTexture* source)
{
    // Only the run's final destination qualifies, not the temporaries between filters. A filter
    // drawing from an 800x600 source into an 800x600 target borrows the depth; with a 400x300
    // target the sizes differ and the target keeps its own. The back buffer, being null, never
    // borrows.
    return gBlitState.running && destination != nullptr && source != nullptr &&
           destination->GetInstanceID() == gBlitState.destination && destination->GetWidth() == source->GetWidth() &&
           destination->GetHeight() == source->GetHeight();
}

void SetBlitDestinationActive(RenderTexture* destination, uint32_t activeFlags)
{
    // A null destination and one whose surfaces cannot be created end the same way, with no render
    // texture active.
    RenderTexture* usable = destination != nullptr ? destination->EnsureCreated() : nullptr;
    if (usable == nullptr)
    {
        RenderTexture::SetActive(nullptr, 0, -1, activeFlags);
        return;
    }
    RenderSurfaceBase* color = usable->GetColorSurface();
    RenderSurfaceBase* depth = usable->GetDepthSurface();
    // The source of the run, not of the blit: a filter may blit from a texture of its own and
    // still draw against the scene's depth.
    RenderTexture* source = RenderTexture::FindByID(gBlitState.source);
    // The texture must be created before its depth surface is asked for.
    if (BorrowsSourceDepth(usable, source) && source->EnsureCreated() != nullptr)
        depth = source->GetDepthSurface();
    RenderTexture::SetActiveTargets(1, &color, depth, &usable, 0, -1, activeFlags);
}

// Draws the unit square with texture coordinates from 0 to su and 0 to sv. Flipping exchanges v
// between the bottom and top edges: with sv 1, the bottom edge samples v 1 and the top edge v 0,
// turning an upside-down image upright.
void DrawBlitQuad(GfxDevice& device, float su, float sv, bool flipped)
{
    const float a = flipped ? sv : 0.0f;
    const float b = flipped ? 0.0f : sv;
    device.ImmediateBegin(kGfxImmediateQuads);
    device.ImmediateColor(1.0f, 1.0f, 1.0f, 1.0f);
    device.ImmediateTexCoordAll(0.0f, a, 0.0f);
    device.ImmediateVertex(0.0f, 0.0f, 0.1f);
    device.ImmediateTexCoordAll(0.0f, b, 0.0f);
    device.ImmediateVertex(0.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(su, b, 0.0f);
    device.ImmediateVertex(1.0f, 1.0f, 0.1f);
    device.ImmediateTexCoordAll(su, a, 0.0f);
    device.ImmediateVertex(1.0f, 0.0f, 0.1f);
    device.ImmediateEnd();
}
} // namespace

void SetTexelSizeYSign(RenderTexture& texture, bool positive)
{
    // A texture without a size keeps its texel size; this also avoids dividing by zero below.
    if (texture.GetWidth() <= 0 || texture.GetHeight() <= 0)
        return;
    // For 800x600 the texel size becomes 0.00125 by about 0.00167, the second negated when
    // positive is false.
    const float texelY = 1.0f / static_cast<float>(texture.GetHeight());
    texture.SetTexelSize(1.0f / static_cast<float>(texture.GetWidth()), positive ? texelY : -texelY);
}

ImageFilters::~ImageFilters()
{
    ReleaseIntermediates();
}

void ImageFilters::Add(const ImageFilter& filter)
{
    ImageFilter entry = filter;
    // The order is worked out here from the owner's place among its components; whatever the
    // caller put in the field is overwritten.
    entry.order = ComponentOrderOf(filter.object);
    std::vector<ImageFilter>& list = filter.afterOpaque ? afterOpaque : finalFilters;
    // Searching from the back finds the last entry with an order not above the new one, and base()
    // is the position just after it. With orders 1, 3, 3, a new 3 goes to the end and a new 2 goes
    // after the 1. When no entry matches, base() is the beginning of the list. Filters of equal
    // order thus stay in the order they were added.
    auto after = std::find_if(list.rbegin(), list.rend(),
                              [&](const ImageFilter& existing) { return existing.order <= entry.order; });
    list.insert(after.base(), entry);
}

void ImageFilters::Remove(InstanceID object, ImageFilterFunction function)
{
    // Object and function must both match, so other functions registered by the same object stay.
    for (std::vector<ImageFilter>* list : {&afterOpaque, &finalFilters})
        std::erase_if(*list, [&](const ImageFilter& entry) {
            return entry.object == object && entry.renderFunction == function;
        });
}

RenderTexture* ImageFilters::GetFirstIntermediate() const
{
    return RenderTexture::FindByID(firstIntermediate);
}

RenderTexture* ImageFilters::GetSecondIntermediate() const
{
    return RenderTexture::FindByID(secondIntermediate);
}

RenderTexture* ImageFilters::GetCurrentResult() const
{
    return RenderTexture::FindByID(currentResult);
}

RenderTexture* ImageFilters::GetSourceFor(bool usesIntermediate, bool finalRun) const
{
    // Has to agree with the source that Run picks. The second intermediate is the answer only once
    // after-opaque filters exist and something follows them; a final run without usesIntermediate
    // goes back to the first, as Run does for a grabbed back buffer.
    if (afterOpaque.empty() || (finalFilters.empty() && !usesIntermediate) || (finalRun && !usesIntermediate))
        return GetFirstIntermediate();
    return GetSecondIntermediate();
}

void ImageFilters::Prepare(bool usesIntermediate, bool hdr, int32_t antiAliasing)
{
    // A render that ended before its final run left its intermediates here.
    ReleaseIntermediates();
    // With no filters and no need for an intermediate, both IDs stay 0.
    if (IsEmpty() && !usesIntermediate)
        return;
    if (!FilterTexturesSupported())
    {
        if (!gReportedNoFilterTextures)
        {
            gReportedNoFilterTextures = true;
            ErrorString("can't use image filters (npot-RT are not supported or RT are disabled completely)");
        }
        return;
    }
    const bool linear = LinearColorSpace();
    // Only the first gets a depth buffer; BorrowsSourceDepth can later lend that depth to the
    // final destination.
    firstIntermediate = IDOf(GetFilterTemporary(true, hdr, linear, antiAliasing));
    // The second intermediate receives the after-opaque result, so one converting filter in that
    // list is enough to make it LDR. The first keeps the HDR format, as it holds the image before
    // conversion.
    const bool toLDR = std::any_of(afterOpaque.begin(), afterOpaque.end(),
                                   [](const ImageFilter& entry) { return entry.transformsToLDR; });
    secondIntermediate = IDOf(GetFilterTemporary(false, hdr && !toLDR, linear, antiAliasing));
}

void ImageFilters::ReleaseIntermediates()
{
    // Done while the IDs are still known, so that GetCurrentResult does not hand out a texture
    // that has gone back to the pool.
    if (currentResult == firstIntermediate || currentResult == secondIntermediate)
        currentResult = 0;
    ReleaseToPool(firstIntermediate);
    ReleaseToPool(secondIntermediate);
    // Zeroed after the release, so a second call, such as the one from the destructor, does not
    // return the same textures again.
    firstIntermediate = 0;
    secondIntermediate = 0;
}

// Picks a source and a destination, then passes the image from filter to filter through a spare
// texture, the last filter writing straight to the destination. The after-opaque run leaves the
// intermediates in place for the final run, which gives them back.
bool ImageFilters::Run(RenderTexture* target, bool usesIntermediate, bool afterOpaqueRun, bool grabbedBackBuffer,
                       bool hdr)
{
    if (!FilterTexturesSupported() || !IsGfxDevicePresent())
        return true;
    GfxDevice& device = GetMainGfxDevice();
    // Until a filter or the copy below has produced something, the result is whatever is the
    // active target.
    currentResult = device.GetActiveRenderTextureID(0);
    const InstanceID targetID = IDOf(target);

    InstanceID source = 0;
    InstanceID destination = 0;
    if (afterOpaqueRun)
    {
        source = firstIntermediate;
        // The result goes to the second intermediate when later work reads it from there: the
        // camera goes on using an intermediate, or final filters follow that do not take their
        // input from a grabbed back buffer. Otherwise it goes straight to the target.
        destination = (!finalFilters.empty() && !grabbedBackBuffer) || usesIntermediate ? secondIntermediate : targetID;
    }
    else
    {
        destination = targetID;
        // The counterpart of the destination choice above: the second intermediate is read only in
        // the cases where the after-opaque run wrote to it.
        const bool fromSecond = !afterOpaque.empty() && (!finalFilters.empty() || usesIntermediate) &&
                                (!grabbedBackBuffer || usesIntermediate);
        source = fromSecond ? secondIntermediate : firstIntermediate;
    }
    const InstanceID runSource = source;
    // Read after each filter, when this record may be gone with its camera.
    const InstanceID owningCamera = ownerCamera;

    const BlitState saved = gBlitState;
    gBlitState = BlitState{false, source, destination};

    // A filter may remove itself or others while it runs: the run keeps its own copy of the list.
    const std::vector<ImageFilter> list = afterOpaqueRun ? afterOpaque : finalFilters;
    const size_t count = list.size();
    const bool linear = LinearColorSpace();
    // The texture that the next filter, unless it is the last, writes into; 0 until one is needed.
    InstanceID spare = 0;
    // Whether new temporaries still need the HDR format; turns false at the first converting
    // filter that is not the last.
    bool hdrNow = hdr;
    // Every temporary this run took; those not kept as intermediates go back at the end.
    std::vector<InstanceID> taken;
    auto dropTaken = [&](InstanceID id) { std::erase(taken, id); };
    // Clears each field naming the texture, so that ReleaseIntermediates does not return it to the
    // pool a second time.
    auto forgetRecord = [&](InstanceID id) {
        if (firstIntermediate == id)
            firstIntermediate = 0;
        if (secondIntermediate == id)
            secondIntermediate = 0;
        if (currentResult == id)
            currentResult = 0;
    };

    InstanceID current = source;
    for (size_t i = 0; i < count; ++i)
    {
        const ImageFilter& filter = list[i];
        InstanceID stepDestination = destination;
        // Without conversions, one temporary T serves any number of steps, as the old source
        // becomes the next spare. Three filters from S to D run S to T, T to S, S to D; a single
        // filter goes directly from S to D and takes none.
        if (i + 1 < count)
        {
            if (filter.transformsToLDR && hdrNow)
            {
                // The spare held so far has the HDR format, so an LDR one is taken in its place
                // and the old one goes back to the pool.
                const InstanceID replaced = spare;
                spare = IDOf(GetFilterTemporary(false, false, linear, 1));
                if (spare != 0)
                    taken.push_back(spare);
                if (replaced != 0)
                {
                    // The record keeps pointing at an intermediate: the new one takes the old one's place.
                    if (firstIntermediate == replaced)
                        firstIntermediate = spare;
                    else if (secondIntermediate == replaced)
                        secondIntermediate = spare;
                    dropTaken(replaced);
                    ReleaseToPool(replaced);
                }
                hdrNow = false;
            }
            if (spare == 0)
            {
                spare = IDOf(GetFilterTemporary(false, hdrNow, linear, 1));
                if (spare != 0)
                    taken.push_back(spare);
            }
            stepDestination = spare;
        }

        // Looked up again at each step, since a filter may have destroyed a texture in the
        // meantime.
        RenderTexture* sourceTexture = RenderTexture::FindByID(current);
        RenderTexture* destinationTexture = RenderTexture::FindByID(stepDestination);
        // Set before the discard, because BorrowsSourceDepth answers false while no filter is
        // running.
        gBlitState.running = true;
        if (destinationTexture != nullptr && destinationTexture->IsCreated())
            destinationTexture->DiscardContents(
                true, !BorrowsSourceDepth(destinationTexture, RenderTexture::FindByID(gBlitState.source)));
        // Found by ID at each step: an earlier filter in the run may have destroyed this owner.
        if (Object* owner = FindLoadedObject(filter.object); owner != nullptr && filter.renderFunction != nullptr)
            filter.renderFunction(owner, sourceTexture, destinationTexture);
        gBlitState.running = false;
        // Checked before any member is touched, as the record may be freed memory by now; this
        // path uses locals and globals only. An owner ID of 0 skips the check.
        if (owningCamera != 0 && FindLoadedObject(owningCamera) == nullptr)
        {
            // The record went with its camera and gave its intermediates back; the rest of the run's are local.
            for (InstanceID id : taken)
                ReleaseToPool(id);
            gBlitState = saved;
            return false;
        }

        if (filter.transformsToLDR && hdr && current != 0 && !hdrNow)
        {
            forgetRecord(current);
            dropTaken(current);
            ReleaseToPool(current);
        }
        else
        {
            spare = current;
            // The old source may have been a screen grab with a negative y. As the next spare it
            // will hold a freshly drawn image, and a leftover sign would make Blit flip it.
            if (RenderTexture* old = RenderTexture::FindByID(current))
                SetTexelSizeYSign(*old, true);
        }
        current = stepDestination;
    }

    // The camera rendered into an intermediate but no final filter carries the image on, so it is
    // copied to the target here.
    if (!afterOpaqueRun && finalFilters.empty() && usesIntermediate)
    {
        BlitCopy(RenderTexture::FindByID(runSource), target);
        currentResult = destination;
    }
    else if (count > 0)
    {
        currentResult = destination;
    }

    // A temporary that took the place of an intermediate now belongs to the record and must
    // survive an after-opaque run.
    for (InstanceID id : taken)
        if (id != firstIntermediate && id != secondIntermediate && id != current)
            ReleaseToPool(id);
    if (!afterOpaqueRun)
        ReleaseIntermediates();

    // Blits may have left sRGB writing on, which would alter the colours of later drawing.
    device.SetSRGBWrite(false);
    gBlitState = saved;
    return true;
}

Material* GetBlitCopyMaterial()
{
    // The class is checked as well, since the cast below relies on it.
    if (Object* object = FindLoadedObject(gBlitCopyMaterial); object != nullptr && object->GetClassID() == ClassIDs::Material)
        return static_cast<Material*>(object);
    // Cleared first, so that after a failed build the next call tries again.
    gBlitCopyMaterial = 0;
    Object* created = Object::CreateFromClassID(ClassIDs::Shader, 0, kMemBaseObject, kCreateObjectDefault);
    if (created == nullptr)
        return nullptr;
    auto* shader = static_cast<Shader*>(created);
    shader->SetHideFlags(Material::kEngineMaterialHideFlags);
    shader->SetScriptText(Shadekiln::GetBuiltinBlitShaderText(), false);
    Material* material = Material::CreateWithShader(shader, Material::kEngineMaterialHideFlags);
    gBlitCopyMaterial = material != nullptr ? material->GetInstanceID() : 0;
    return material;
}

void Blit(RenderTexture* source, RenderTexture* destination, Material* material, int32_t pass, uint32_t flags)
{
    if (!IsGfxDevicePresent() || material == nullptr)
        return;
    GfxDevice& device = GetMainGfxDevice();
    // Ends the frame below only if it was begun here; a caller already inside a frame keeps its
    // own open.
    const bool beganFrame = !device.IsInsideFrame();
    if (beganFrame)
        device.BeginFrame();

    // A multisampled active target makes the destination active even without kBlitSetDestination,
    // with the flag that asks for all to be resolved.
    RenderTexture* active = RenderTexture::GetActive();
    const bool multisampled = active != nullptr && active->GetAntiAliasing() > 1;
    if (multisampled || (flags & kBlitSetDestination) != 0)
    {
        SetBlitDestinationActive(destination, multisampled ? uint32_t{kRTActiveResolveAll} : 0u);
        // Converts on write only in linear colour space, and only for the back buffer or an sRGB
        // texture.
        device.SetSRGBWrite(LinearColorSpace() && (destination == nullptr || destination->GetSRGB()));
    }

    bool flipped = false;
    float su = 1.0f;
    float sv = 1.0f;
    if (source != nullptr)
    {
        const FastPropertyName mainTex("_MainTex");
        if (material->HasProperty(mainTex))
            material->SetTexture(mainTex, PPtr<Texture>(source));
        // A negative texel height marks an upside-down image; see SetTexelSizeYSign.
        flipped = source->GetTexelSizeY() < 0.0f;
        if (source->GetLightmapFormat() == 6 && source->GetGLWidth() > 0 && source->GetGLHeight() > 0)
        {
            // The image may fill only part of the allocated texture: 800x600 of data in 1024x1024
            // gives su 0.78125 and sv about 0.586, so the quad samples just the filled part.
            su = static_cast<float>(source->GetDataWidth()) / static_cast<float>(source->GetGLWidth());
            sv = static_cast<float>(source->GetDataHeight()) / static_cast<float>(source->GetGLHeight());
        }
    }

    {
        DeviceMatrixScope matrices(device);
        LoadPixelOrtho(false, device, -1.0f, 100.0f);
        const int32_t passCount = material->GetPassCount();
        if (pass == -1)
        {
            // A pass that SetPass cannot set is skipped, and the others are still drawn.
            for (int32_t i = 0; i < passCount; ++i)
                if (material->SetPass(i) != nullptr)
                    DrawBlitQuad(device, su, sv, flipped);
        }
        else if (pass >= 0 && pass < passCount)
        {
            if (material->SetPass(pass) != nullptr)
                DrawBlitQuad(device, su, sv, flipped);
        }
        else
        {
            // With two passes, 0 and 1 are valid and 2 ends up here. No early return, so a frame
            // begun above is still ended.
            ErrorString("Invalid pass number for Graphics.Blit");
        }
    }

    if (beganFrame)
        device.EndFrame();
}

void BlitCopy(RenderTexture* source, RenderTexture* destination)
{
    // If the material cannot be made, Blit returns at once and the destination stays as it was.
    Blit(source, destination, GetBlitCopyMaterial(), -1, kBlitSetDestination);
}
