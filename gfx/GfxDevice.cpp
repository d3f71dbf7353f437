// GfxDevice: the texture-ID counter and map every device shares, and the shell's present callback.
#include "gfx/GfxDevice.h"

#include <atomic>

#include "core/OpenHashTable.h"

namespace
{
struct GfxTextureIDHash
{
    uint64_t operator()(uint64_t id) const { return JenkinsIntegerHash(static_cast<uint32_t>(id)); }
};
using GfxTextureIDMap = OpenHashTable<uint64_t, uint64_t, GfxTextureIDHash>;

// Starts at 10, so the first ID handed out is 11.
std::atomic<uint32_t> s_GfxTextureIDCounter{10};
void (*s_GfxShellPresentCallback)() = nullptr;

GfxTextureIDMap& GfxTextureIDs()
{
    static GfxTextureIDMap* map = [] {
        auto* created = new GfxTextureIDMap();
        created->SetEmptyKey(static_cast<uint64_t>(-1), 0);
        created->SetDeletedKey(static_cast<uint64_t>(-2), 0);
        return created;
    }();
    return *map;
}
} // namespace

GpuTextureId GfxDevice::CreateTextureID()
{
    return GpuTextureId{s_GfxTextureIDCounter.fetch_add(1) + 1};
}

void GfxDevice::RegisterNativeTexture(GpuTextureId id, uint64_t nativeValue)
{
    GfxTextureIDMap& map = GfxTextureIDs();
    auto found = map.Find(id.value);
    if (found != map.End())
    {
        found->value = nativeValue;
        return;
    }
    map.Insert(id.value, nativeValue);
}

uint32_t GfxDevice::GetNativeTextureID(GpuTextureId id) const
{
    const GfxTextureIDMap& map = GfxTextureIDs();
    auto found = map.Find(id.value);
    return found != map.End() ? static_cast<uint32_t>(found->value) : 0;
}

void SetShellPresentCallback(void (*callback)())
{
    s_GfxShellPresentCallback = callback;
}

void ShellPresentWithStats()
{
    if (s_GfxShellPresentCallback != nullptr)
        s_GfxShellPresentCallback();
}
