// RenderBufferManager: reuse by creation parameters, release checks, ageing and destruction of the pooled textures.
#include "textures/RenderBufferManager.h"

#include <list>
#include <new>
#include <set>
#include <vector>

#include "core/BlockPool.h"
#include "core/ColorSpace.h"
#include "core/FormatString.h"
#include "core/Log.h"
#include "core/MemoryManager.h"
#include "core/RequiredHook.h"
#include "gfx/GfxDevice.h"
#include "gfx/GfxDeviceSelection.h"
#include "object/ClassRegistry.h"
#include "textures/RenderTexture.h"

namespace
{
constexpr int32_t kPoolBubbleBytes = 32768;
// A texture released at frame count N has age 15 on the fifteenth ageing call, which still keeps
// it, and is destroyed on the sixteenth, since the test is a strict "greater than".
constexpr int32_t kFrameMaxAge = 15;

// Nodes of one container from a block pool made at its first allocation, with the node's size.
template <class T>
struct PoolNodeAllocator
{
    using value_type = T;

    // Holds the address of the owner's pool pointer, not the pool, because the pool does not exist
    // until the first node is allocated.
    explicit PoolNodeAllocator(BlockPool** poolSlot) : pool(poolSlot) {}
    // The containers convert the allocator to their internal node type. The converted copy refers
    // to the same slot, so T in allocate is the node with its links, not the bare element.
    template <class U>
    PoolNodeAllocator(const PoolNodeAllocator<U>& other) : pool(other.pool)
    {
    }

    T* allocate(size_t count)
    {
        if (count != 1)
            throw std::bad_alloc(); // the list and set allocate nodes one by one
        // The first allocation fixes the pool's block size at sizeof(T), so one slot must serve
        // one node type. That is why the list and the set have a slot each.
        if (*pool == nullptr)
        {
            void* memory = AllocWithLabel(sizeof(BlockPool), alignof(BlockPool), kMemPoolAlloc, kAllocateOptionNone,
                                          __FILE__, __LINE__);
            if (memory == nullptr)
                throw std::bad_alloc();
            *pool = new (memory) BlockPool(false, "mempoolalloc", sizeof(T), kPoolBubbleBytes, kMemPoolAlloc);
        }
        void* block = (*pool)->Allocate(sizeof(T));
        if (block == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(block);
    }
    void deallocate(T* block, size_t) { (*pool)->Deallocate(block); }

    template <class U>
    bool operator==(const PoolNodeAllocator<U>& other) const
    {
        // Two allocators are equal when they share a slot, which means that either can free the
        // other's nodes.
        return pool == other.pool;
    }

    BlockPool** pool;
};

// The pool was built by placement new in labelled memory, so it is destructed and freed in two
// steps. Nulling the slot makes a second call do nothing.
void DestroyNodePool(BlockPool*& pool)
{
    if (pool == nullptr)
        return;
    pool->~BlockPool();
    FreeWithLabel(pool, kMemPoolAlloc);
    pool = nullptr;
}

// The pool remembers textures by instance ID, so one that was destroyed elsewhere turns up here as
// null instead of as a dangling pointer.
RenderTexture* FindPooledTexture(InstanceID instanceID)
{
    Object* object = FindLoadedObject(instanceID);
    return object != nullptr && object->GetClassID() == ClassIDs::RenderTexture ? static_cast<RenderTexture*>(object)
                                                                                 : nullptr;
}

bool IsPowerOfTwo(int32_t value)
{
    return value > 0 && (value & (value - 1)) == 0;
}

// A side given below 1 from the camera's: -n is the camera's side divided by n, anything else the side itself.
int32_t CameraSizedSide(int32_t requested, int32_t cameraSide)
{
    // With a camera 1920 wide, -2 gives 960, and 0 gives 1920. The negation is done in 64 bits
    // because the lowest 32-bit value has no positive counterpart.
    return requested < 0 ? static_cast<int32_t>(cameraSide / -int64_t(requested)) : cameraSide;
}

std::unique_ptr<TempRenderTexturePool> gTempRenderTexturePool;
} // namespace

// Get and Release move an ID between the two containers, so it sits in one of them at a time. The
// allocators point at the slots inside this struct, so it must stay at one address, which its heap
// allocation ensures.
struct TempRenderTexturePool::Lists
{
    struct FreeEntry
    {
        // Release appends with the current frame count, so the list runs from the longest free
        // texture to the most recently released one.
        int32_t releaseStamp = 0;
        InstanceID instanceID = 0;
    };

    // The node pools outlive the containers: these are declared first and destroyed last.
    BlockPool* freeNodes = nullptr;
    BlockPool* takenNodes = nullptr;
    std::list<FreeEntry, PoolNodeAllocator<FreeEntry>> freeList{PoolNodeAllocator<FreeEntry>(&freeNodes)};
    std::set<InstanceID, std::less<InstanceID>, PoolNodeAllocator<InstanceID>> taken{
        std::less<InstanceID>(), PoolNodeAllocator<InstanceID>(&takenNodes)};

    ~Lists()
    {
        // Clearing hands the nodes back while their pools still exist. The containers' own
        // destructors run after this body and find nothing left to free.
        freeList.clear();
        taken.clear();
        DestroyNodePool(freeNodes);
        DestroyNodePool(takenNodes);
    }
};

TempRenderTexturePool::TempRenderTexturePool() : lists(std::make_unique<Lists>())
{
}

// Defined here because Lists is complete only in this file. It frees the bookkeeping, not the
// textures; DestroyAll has to run before it for that.
TempRenderTexturePool::~TempRenderTexturePool() = default;

RenderTexture* TempRenderTexturePool::Get(const TempRenderTextureDesc& desc)
{
    GfxDevice* device = GetMainGfxDeviceNoCheck();
    int32_t format = desc.format;
    // The default formats become concrete ones before the search, because the free textures are
    // compared by the concrete format they hold.
    if (device != nullptr && format == kRTFormatDefault)
        format = device->GetDefaultRenderTextureFormat();
    const int32_t hdrFormat = device != nullptr ? device->GetDefaultHDRRenderTextureFormat() : kRTFormatARGBHalf;
    if (format == kRTFormatDefaultHDR)
        format = hdrFormat;
    const bool linear = CurrentColorSpace() == kLinearColorSpace;
    // The default mode follows the engine's colour space, while the device's default HDR format
    // stays linear even when sRGB was asked for.
    const bool sRGB = (desc.readWrite == kTempBufferReadWriteSRGB ||
                       (desc.readWrite == kTempBufferReadWriteDefault && linear)) &&
                      format != hdrFormat;
    const bool cube = (desc.flags & kTempBufferCube) != 0;
    const int32_t dimension = cube ? 4 : 2;

    int32_t width = desc.width;
    int32_t height = desc.height;
    if (width < 1 || height < 1)
    {
        if (cube)
            return nullptr;
        const RenderTextureCameraQueries& cameras = GetRenderTextureCameraQueries();
        if (cameras.currentCameraPixelSize == nullptr)
        {
            ReportUnsetRequiredHook("render textures: currentCameraPixelSize");
            return nullptr;
        }
        int32_t cameraWidth = 0;
        int32_t cameraHeight = 0;
        if (!cameras.currentCameraPixelSize(cameraWidth, cameraHeight))
            return nullptr;
        width = CameraSizedSide(width, cameraWidth);
        height = CameraSizedSide(height, cameraHeight);
    }
    // RenderTexture::Create refuses such cubes, so the request fails here instead of yielding a
    // texture that could not get surfaces.
    if (cube && (width != height || !IsPowerOfTwo(width)))
        return nullptr;
    if (desc.antiAliasing != 1 && desc.antiAliasing != 2 && desc.antiAliasing != 4 && desc.antiAliasing != 8)
        return nullptr;

    const bool depthSurfaceRequest = (desc.flags & kTempBufferDepthSurface) != 0;
    const bool discardHint = (desc.flags & kTempBufferDiscardHint) != 0;
    // The first match wins, so the longest free one is reused. IDs whose texture is gone are
    // passed over and stay listed until CollectUnused drops them. The discard hint is no
    // criterion, as it is set anew on reuse.
    for (auto entry = lists->freeList.begin(); entry != lists->freeList.end(); ++entry)
    {
        RenderTexture* texture = FindPooledTexture(entry->instanceID);
        if (texture == nullptr || texture->GetDepthFormat() != desc.depthFormat ||
            texture->GetColorFormat() != format || texture->GetDimension() != dimension ||
            texture->GetSRGB() != sRGB || texture->GetAntiAliasing() != desc.antiAliasing ||
            texture->GetDepthSurfaceRequest() != depthSurfaceRequest || texture->GetWidth() != width ||
            texture->GetHeight() != height)
            continue;
        // The ID is read before the erase, which invalidates the iterator. The loop does not use
        // it again because this branch returns.
        lists->taken.insert(entry->instanceID);
        lists->freeList.erase(entry);
        // A reused texture starts with the sampler settings of a fresh one.
        GLTextureSettings& settings = texture->GetSettingsForLoad();
        settings.Reset();
        settings.m_WrapMode = 1;
        settings.m_Aniso = 0;
        texture->ApplySamplerSettings();
        texture->SetDiscardHint(discardHint);
        // Without the hint nothing here clears the texture, so the caller must not count on empty
        // contents.
        if (discardHint)
            texture->DiscardContents(true, true);
        return texture;
    }

    ++creationCounter;
    auto* texture = static_cast<RenderTexture*>(
        Object::CreateFromClassID(ClassIDs::RenderTexture, 0, kMemTexture, kCreateObjectDefault));
    if (texture == nullptr)
        return nullptr;
    // The setters below refuse to change a texture that has surfaces, so they all run before its
    // first use. The colour format goes before the sRGB flag, because SetSRGB checks the flag
    // against the format.
    texture->Reset();
    texture->SetHideFlags(4);
    texture->SetName(FormatString("TempBuffer %d", creationCounter).c_str());
    texture->SetWidth(width);
    texture->SetHeight(height);
    texture->SetColorFormat(format);
    texture->SetDepthFormat(desc.depthFormat);
    texture->SetDimension(dimension);
    texture->SetSRGB(sRGB);
    texture->SetAntiAliasing(desc.antiAliasing);
    texture->SetDepthSurfaceRequest(depthSurfaceRequest);
    texture->SetDiscardHint(discardHint);
    // Brings the fields into range and links the texture into the list that
    // RenderTexture::ReleaseAll walks. No surface is made yet.
    texture->OnAfterLoad(4);
    lists->taken.insert(texture->GetInstanceID());
    return texture;
}

void TempRenderTexturePool::Release(RenderTexture* texture)
{
    if (texture == nullptr)
        return;
    const InstanceID instanceID = texture->GetInstanceID();
    // The erase count also catches a second release. A second free entry would let Get hand the
    // same texture to two users.
    if (lists->taken.erase(instanceID) == 0)
    {
        WriteLogEntry("Attempting to release RenderTexture that were not gotten as a temp buffer", 0, __FILE__,
                      __LINE__, kLogModeError, instanceID, 0);
        return;
    }
    lists->freeList.push_back(Lists::FreeEntry{frameCounter, instanceID});
}

void TempRenderTexturePool::CollectUnused(int32_t maxAge)
{
    // Wraps around; an age that comes out negative after the wrap counts as old.
    frameCounter = static_cast<int32_t>(static_cast<uint32_t>(frameCounter) + 1u);
    std::vector<InstanceID> expired;
    for (auto entry = lists->freeList.begin(); entry != lists->freeList.end();)
    {
        // Unsigned subtraction keeps the age right across the wrap: a stamp of 2147483647 and a
        // count that has just become -2147483648 give 1.
        const int32_t age = static_cast<int32_t>(static_cast<uint32_t>(frameCounter) -
                                                 static_cast<uint32_t>(entry->releaseStamp));
        if (age > maxAge || age < 0)
        {
            // Expired IDs are only gathered here, so that no texture is destroyed while the list
            // is being walked.
            expired.push_back(entry->instanceID);
            entry = lists->freeList.erase(entry);
        }
        else
        {
            ++entry;
        }
    }
    // Destruction may run anything: every texture is looked up again when its turn comes.
    for (InstanceID instanceID : expired)
        DeleteObjectNow(FindPooledTexture(instanceID));
}

// Pointers handed out by Get are invalid afterwards, since taken textures go too. The IDs are
// copied and both containers emptied first, so code run by a destruction meets an empty pool.
void TempRenderTexturePool::DestroyAll()
{
    std::vector<InstanceID> doomed(lists->taken.begin(), lists->taken.end());
    lists->taken.clear();
    for (const Lists::FreeEntry& entry : lists->freeList)
        doomed.push_back(entry.instanceID);
    lists->freeList.clear();
    for (InstanceID instanceID : doomed)
        DeleteObjectNow(FindPooledTexture(instanceID));
}

// Counts entries, including those whose texture was destroyed elsewhere and has not aged out yet.
int32_t TempRenderTexturePool::GetFreeCount() const
{
    return static_cast<int32_t>(lists->freeList.size());
}

int32_t TempRenderTexturePool::GetTakenCount() const
{
    return static_cast<int32_t>(lists->taken.size());
}

TempRenderTexturePool& GetTempRenderTexturePool()
{
    if (gTempRenderTexturePool == nullptr)
        gTempRenderTexturePool = std::make_unique<TempRenderTexturePool>();
    return *gTempRenderTexturePool;
}

TempRenderTexturePool* GetTempRenderTexturePoolIfExists()
{
    return gTempRenderTexturePool.get();
}

void DestroyTempRenderTexturePool()
{
    gTempRenderTexturePool.reset();
}

void AgeTempRenderTextures()
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
        pool->CollectUnused(kFrameMaxAge);
}

// CollectUnused advances the frame count before it compares, so even a texture released just now
// has age 1, which exceeds 0.
void ReleaseFreeTempRenderTextures()
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
        pool->CollectUnused(0);
}

// The textures go first, because resetting the pool alone would drop their IDs and leave them
// alive.
void DeleteTempRenderTexturePool()
{
    if (TempRenderTexturePool* pool = GetTempRenderTexturePoolIfExists())
        pool->DestroyAll();
    DestroyTempRenderTexturePool();
}
