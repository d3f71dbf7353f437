// ProceduralMaterial's generated-texture cache: one folder per material hash in the download cache, one file per
// output texture, so that a later run uploads them instead of computing them again. Worker thread only.
#include <algorithm>
#include <climits>
#include <cstring>

#include "core/File.h"
#include "core/FileUtilities.h"
#include "core/FormatString.h"
#include "core/Mutex.h"
#include "core/PlatformTime.h"
#include "core/TextureFormat.h"
#include "textures/GeneratedTextureCache.h"
#include "textures/ProceduralMaterial.h"
#include "textures/SubstanceSystem.h"

namespace sub = tavix::substance;

namespace
{
Mutex& HooksMutex()
{
    static Mutex mutex;
    return mutex;
}

GeneratedTextureCacheHooks& Hooks()
{
    static GeneratedTextureCacheHooks hooks;
    return hooks;
}

bool UsesCache(int32_t behavior)
{
    return behavior == 4 || behavior == 5;
}

uint32_t PackageUID(const ProceduralTexture& texture)
{
    return static_cast<uint32_t>(texture.GetSubstanceTextureUID() >> 32);
}

std::string CacheFilePath(const std::string& folder, const ProceduralTexture& texture)
{
    return folder + "/" + FormatString("%u.cache", PackageUID(texture));
}

// The byte count of a result's pixels in the texture's generated format; -1 for a shape no texture can have,
// so that a damaged record never sizes an allocation or an upload.
int64_t ChainBytes(const sub::TextureResult& result, const ProceduralTexture& texture)
{
    // Generated formats hold at most 4 bytes a pixel; a chain stays under twice its top level.
    if (result.width == 0 || result.height == 0 || uint64_t(result.width) * result.height * 8 > INT32_MAX)
        return -1;
    const int32_t fullChain = CalculateMipCount(result.width, result.height, 1);
    const int32_t mips = result.mipCount != 0 ? result.mipCount : fullChain;
    if (mips > fullChain)
        return -1;
    return CalculateMipChainSize(result.width, result.height, texture.GetGeneratedFormat(), mips);
}

// The file's 16-byte record: bytes 0-7 the pixel-pointer field (zeros on disk, ignored on reading), 8-9 width,
// 10-11 height, 12 pixel format, 13 a kit byte, 14 mipmap count, 15 a kit byte.
void EncodeRecord(const sub::TextureResult& result, uint8_t out[16])
{
    memset(out, 0, 16);
    memcpy(out + 8, &result.width, 2);
    memcpy(out + 10, &result.height, 2);
    out[12] = result.format;
    out[13] = result.reserved[0];
    out[14] = result.mipCount;
    out[15] = result.reserved[1];
}

sub::TextureResult DecodeRecord(const uint8_t in[16])
{
    sub::TextureResult result;
    memcpy(&result.width, in + 8, 2);
    memcpy(&result.height, in + 10, 2);
    result.format = in[12];
    result.reserved[0] = in[13];
    result.mipCount = in[14];
    result.reserved[1] = in[15];
    return result;
}

void Forget(std::vector<std::string>& list, const std::string& path)
{
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
}
} // namespace

void SetGeneratedTextureCacheHooks(const GeneratedTextureCacheHooks& hooks)
{
    MutexLock lock(HooksMutex());
    Hooks() = hooks;
}

GeneratedTextureCacheHooks GetGeneratedTextureCacheHooks()
{
    MutexLock lock(HooksMutex());
    return Hooks();
}

std::string ProceduralMaterial::GetCacheFolderName() const
{
    std::string name;
    for (uint8_t byte : m_Hash.bytes)
        name += FormatString("%u", unsigned(byte));
    return name;
}

std::string ProceduralMaterial::GetCacheFolder() const
{
    const GeneratedTextureCacheHooks hooks = GetGeneratedTextureCacheHooks();
    return hooks.folderPath != nullptr ? hooks.folderPath(GetCacheFolderName()) : std::string();
}

bool ProceduralMaterial::ReadCache(std::set<uint32_t>& found)
{
    if (!UsesCache(m_LoadingBehavior) || (GetFlags() & kFlagChangedSinceSave) != 0)
        return false;
    // No folder: no cache at all, never a path at the root.
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return false;
    const GeneratedTextureCacheHooks hooks = GetGeneratedTextureCacheHooks();
    std::vector<std::string> list;
    if (hooks.readFolderInfo == nullptr || !hooks.readFolderInfo(folder, list))
        list.clear();
    if (list.empty())
        return false;
    bool all = true;
    GeneratedOutputs outputs;
    for (ProceduralTexture* texture : m_TextureObjects)
    {
        if (texture == nullptr)
            continue;
        std::string path;
        if (ReadCachedOutput(path, outputs, folder, *texture))
            found.insert(PackageUID(*texture));
        else
        {
            DeleteFileOrDirectory(path);
            Forget(list, path);
            all = false;
        }
    }
    if (SubstanceSystem* system = SubstanceSystem::Get())
        system->TakeCachedOutputs(outputs);
    else
        for (auto& [texture, result] : outputs)
            SubstanceSystem::OnFree(result.buffer);
    if (list.empty())
    {
        DeleteFileOrDirectory(folder);
        return false;
    }
    const int64_t now = GetWallClockUnixSeconds();
    if (hooks.writeFolderInfo != nullptr)
        hooks.writeFolderInfo(folder, list, now);
    if (hooks.touchFolder != nullptr)
        hooks.touchFolder(folder, now);
    return all;
}

bool ProceduralMaterial::ReadCachedOutput(std::string& outPath, GeneratedOutputs& outputs, const std::string& folder,
                                          const ProceduralTexture& texture)
{
    outPath = CacheFilePath(folder, texture);
    File file;
    if (!file.Open(outPath, kFileRead, kFileFlagSilent))
        return false;
    // Read into a record of our own: a short or inconsistent file leaves the output map as it was.
    uint8_t head[16];
    uint32_t length = 0;
    bool ok = file.ReadSequential(head, sizeof(head)) == int32_t(sizeof(head)) &&
              file.ReadSequential(&length, sizeof(length)) == int32_t(sizeof(length));
    sub::TextureResult record = DecodeRecord(head);
    ok = ok && ChainBytes(record, texture) == int64_t(length) &&
         GetFileLength(outPath) == int64_t(kGeneratedCacheHeaderBytes) + length;
    if (ok)
    {
        record.buffer = static_cast<uint8_t*>(SubstanceSystem::OnMalloc(length, 16));
        ok = record.buffer != nullptr && file.ReadSequential(record.buffer, int32_t(length)) == int32_t(length);
    }
    file.Close();
    if (!ok)
    {
        SubstanceSystem::OnFree(record.buffer);
        return false;
    }
    sub::TextureResult& entry = outputs[texture.GetInstanceID()];
    SubstanceSystem::OnFree(entry.buffer);
    entry = record;
    return true;
}

void ProceduralMaterial::WriteCache(const GeneratedOutputs& outputs, const std::set<uint32_t>& cached)
{
    if (!UsesCache(m_LoadingBehavior) || (GetFlags() & (kFlagCacheWritten | kFlagChangedSinceSave)) != 0)
        return;
    const std::string folder = GetCacheFolder();
    if (folder.empty())
        return;
    const GeneratedTextureCacheHooks hooks = GetGeneratedTextureCacheHooks();
    std::vector<std::string> list;
    if (hooks.readFolderInfo == nullptr || !hooks.readFolderInfo(folder, list))
        list.clear();
    for (const auto& [textureID, result] : outputs)
    {
        const ProceduralTexture* texture = nullptr;
        for (const ProceduralTexture* candidate : m_TextureObjects)
            if (candidate != nullptr && candidate->GetInstanceID() == textureID)
                texture = candidate;
        if (texture == nullptr || cached.count(PackageUID(*texture)) != 0)
            continue;
        std::string path;
        if (WriteCachedOutput(path, folder, *texture, result))
        {
            if (std::find(list.begin(), list.end(), path) == list.end())
                list.push_back(path);
        }
        else
        {
            DeleteFileOrDirectory(path);
            Forget(list, path);
        }
    }
    if (list.empty())
    {
        DeleteFileOrDirectory(folder);
        return;
    }
    if (hooks.writeFolderInfo != nullptr)
        hooks.writeFolderInfo(folder, list, GetWallClockUnixSeconds());
    AddFlags(kFlagCacheWritten);
}

bool ProceduralMaterial::WriteCachedOutput(std::string& outPath, const std::string& folder,
                                           const ProceduralTexture& texture, const sub::TextureResult& result)
{
    outPath = CacheFilePath(folder, texture);
    const int32_t state = texture.GetUploadState();
    if (IsRegularFile(outPath) && (state == ProceduralTexture::kUploadBaked || state == ProceduralTexture::kUploadGenerated))
        return true;
    const int64_t length = ChainBytes(result, texture);
    if (length < 0 || result.buffer == nullptr)
        return false;
    const GeneratedTextureCacheHooks hooks = GetGeneratedTextureCacheHooks();
    if (hooks.makeRoom == nullptr || !hooks.makeRoom(uint64_t(length) + kGeneratedCacheHeaderBytes))
        return false;
    File file;
    if (!file.Open(outPath, kFileWrite, kFileFlagSilent))
        return false;
    // Readers ignore the pointer field: it is stored as zeros, so no address of this process reaches the disk.
    uint8_t head[16];
    EncodeRecord(result, head);
    const uint32_t stored = static_cast<uint32_t>(length);
    bool ok = file.Write(head, sizeof(head));
    ok = file.Write(&stored, sizeof(stored)) && ok;
    ok = file.Write(result.buffer, int32_t(length)) && ok;
    ok = file.Close() && ok;
    if (hooks.setNoBackup != nullptr)
        hooks.setNoBackup(outPath.c_str());
    return ok;
}
