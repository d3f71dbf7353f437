// ImageFilters: a camera's full-screen post-processing steps (script behaviours with "OnRenderImage"), the
// intermediate render textures the camera renders into for them, and the full-screen blit they draw with.
#pragma once

#include <cstdint>
#include <vector>

#include "serialize/InstanceID.h"

class Material;
class Object;
class RenderTexture;

// Null textures mean the back buffer.
using ImageFilterFunction = void (*)(Object* owner, RenderTexture* source, RenderTexture* destination);

struct ImageFilter
{
    InstanceID object = 0;                  // the owner, looked up at every run
    ImageFilterFunction renderFunction = nullptr;
    bool transformsToLDR = false;           // turns an HDR source into an LDR result
    bool afterOpaque = false;               // runs after the opaque queues, else at the end
    int32_t order = -1;                     // the owner's index among its game object's components; -1 without one
};

// Texture fields are instance IDs: scripts may destroy what they are handed, and the pool owns the temporaries.
class ImageFilters
{
public:
    // owner: the camera whose render loop holds the record; a filter that destroys it ends the run.
    explicit ImageFilters(InstanceID owner) : ownerCamera(owner) {}
    ImageFilters(const ImageFilters&) = delete;
    ImageFilters& operator=(const ImageFilters&) = delete;
    ~ImageFilters();

    // Into the list of its after-opaque flag, after the last entry whose order is at most its own.
    void Add(const ImageFilter& filter);
    // Every entry of that object and function, from both lists.
    void Remove(InstanceID object, ImageFilterFunction function);

    const std::vector<ImageFilter>& GetAfterOpaqueFilters() const { return afterOpaque; }
    const std::vector<ImageFilter>& GetFinalFilters() const { return finalFilters; }
    bool IsEmpty() const { return afterOpaque.empty() && finalFilters.empty(); }

    RenderTexture* GetFirstIntermediate() const;
    RenderTexture* GetSecondIntermediate() const;
    RenderTexture* GetCurrentResult() const;
    // The texture the render loop grabs the screen into or renders its later queues into.
    RenderTexture* GetSourceFor(bool usesIntermediate, bool finalRun) const;

    // Takes the camera's intermediates for this render (the current camera's pixel size).
    void Prepare(bool usesIntermediate, bool hdr, int32_t antiAliasing);
    // Runs one list: after the opaque queues or at the end, into the target (null: the back buffer). False when a
    // filter destroyed the owning camera (and with it this record): nothing of it may be touched then.
    bool Run(RenderTexture* target, bool usesIntermediate, bool afterOpaqueRun, bool grabbedBackBuffer, bool hdr);
    // Both intermediates back to the pool (after a render that skipped its final run, and with the camera).
    void ReleaseIntermediates();

private:
    InstanceID ownerCamera = 0;
    std::vector<ImageFilter> afterOpaque;
    std::vector<ImageFilter> finalFilters;
    InstanceID firstIntermediate = 0;   // with a depth buffer
    InstanceID secondIntermediate = 0;  // without
    InstanceID currentResult = 0;       // the latest filter output
};

// Bit 0 of Blit's flags: make the destination the active target first.
constexpr uint32_t kBlitSetDestination = 1;

// Draws a full-screen quad of every pass (pass -1) or one pass of the material into the destination, with the
// source as "_MainTex". A pass out of range is an error and draws nothing.
void Blit(RenderTexture* source, RenderTexture* destination, Material* material, int32_t pass, uint32_t flags);
// Blit through "Hidden/BlitCopy", every pass, the destination made active.
void BlitCopy(RenderTexture* source, RenderTexture* destination);
// The kept "Hidden/BlitCopy" material; made on first use, null when its shader cannot be built.
Material* GetBlitCopyMaterial();

// The texel size of the texture again from its size, with y positive or negative (a negative y tells a sampling
// shader the image is upside down, as a grab from the screen is).
void SetTexelSizeYSign(RenderTexture& texture, bool positive);
