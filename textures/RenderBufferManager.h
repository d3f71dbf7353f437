// RenderBufferManager: the pool of temporary render textures. Released textures are handed out again to a request
// with the same creation parameters; free ones nobody asked for during the last frames are destroyed.
#pragma once

#include <cstdint>
#include <memory>

class RenderTexture;

// TempRenderTextureDesc::flags.
enum TempBufferFlags : uint32_t
{
    kTempBufferCube = 1,
    kTempBufferDiscardHint = 2,    // the contents are not kept between uses
    kTempBufferDepthSurface = 4,   // the texture's depth-surface request
};

// TempRenderTextureDesc::readWrite: how the colour is stored.
enum TempBufferReadWrite : int32_t
{
    kTempBufferReadWriteDefault = 0, // sRGB while the engine renders in linear space
    kTempBufferReadWriteLinear = 1,
    kTempBufferReadWriteSRGB = 2,
};

struct TempRenderTextureDesc
{
    // Pixels. A side below 1 takes the current camera's: -n its side divided by n, any other value its side.
    int32_t width = 0;
    int32_t height = 0;
    int32_t depthFormat = 0;    // RenderTextureDepthFormat
    int32_t format = 7;         // RenderTextureFormat; 7 and 9 are the device's defaults
    uint32_t flags = 0;         // TempBufferFlags
    int32_t readWrite = kTempBufferReadWriteDefault;
    int32_t antiAliasing = 1;   // 1, 2, 4 or 8
};

class TempRenderTexturePool
{
public:
    TempRenderTexturePool();
    ~TempRenderTexturePool();
    TempRenderTexturePool(const TempRenderTexturePool&) = delete;
    TempRenderTexturePool& operator=(const TempRenderTexturePool&) = delete;

    // A free texture of the same parameters, else a new one (its surfaces are made on first use). Null for
    // a request that cannot be met: a cube that is not square and a power of two, an anti-aliasing other than
    // 1, 2, 4 or 8, a camera-sized cube, or a camera-sized request without a current camera.
    RenderTexture* Get(const TempRenderTextureDesc& desc);
    // Null is ignored; a texture not handed out by Get (or released already) is reported and left alone.
    void Release(RenderTexture* texture);
    // Advances the frame count, then destroys the free textures released more than maxAge frames ago.
    void CollectUnused(int32_t maxAge);
    // Destroys every texture, taken or free.
    void DestroyAll();

    int32_t GetFreeCount() const;
    int32_t GetTakenCount() const;
    int32_t GetFrameCounter() const { return frameCounter; }

private:
    struct Lists;
    std::unique_ptr<Lists> lists;
    int32_t creationCounter = 0; // numbers the names of created textures
    int32_t frameCounter = 0;    // release stamps are its value at release time
};

// The process's pool, made on the first call.
TempRenderTexturePool& GetTempRenderTexturePool();
// The pool when it exists; for the frame and shutdown paths, which have nothing to do without one.
TempRenderTexturePool* GetTempRenderTexturePoolIfExists();
void DestroyTempRenderTexturePool();

// The player's hooks: each frame ages the free textures (15 frames), a level load destroys every free one,
// shutdown destroys all and the pool.
void AgeTempRenderTextures();
void ReleaseFreeTempRenderTextures();
void DeleteTempRenderTexturePool();
