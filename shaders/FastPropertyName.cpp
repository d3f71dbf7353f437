// FastPropertyName: the process-wide name registry, shared by the main thread and the asset-reading thread.
#include "shaders/FastPropertyName.h"

#include "core/Crc32.h"
#include "core/MemoryManager.h"
#include "core/Mutex.h"
#include "gfx/BuiltinShaderParams.h"

#include <cstring>
#include <map>

namespace
{
const char* const kNoninitName = "<noninit>";

struct CStringLess
{
    bool operator()(const char* a, const char* b) const { return std::strcmp(a, b) < 0; }
};

// Keys are the registry's own copies of the texts, freed with it.
using NameMap = std::map<const char*, int32_t, CStringLess>;

// Every access to the map, the counter and the device's name tables goes through this lock: materials read on
// the loading thread intern their names while the main thread interns its own.
Mutex& RegistryLock()
{
    static Mutex* lock = new Mutex();   // outlives every static destructor that could still intern
    return *lock;
}

NameMap* s_NameMap = nullptr;
int32_t s_NextOrdinaryIndex = 0;

void EnsureNameMap()
{
    if (s_NameMap != nullptr)
        return;
    BuildBuiltinParamTables();
    s_NameMap = new NameMap();
}

const char* CopyName(const char* name)
{
    const size_t length = std::strlen(name);
    char* copy = static_cast<char*>(TAVIX_MALLOC(kMemShader, length + 1));
    std::memcpy(copy, name, length + 1);
    return copy;
}

} // namespace

void FastPropertyName::Init(const char* name)
{
    MutexLock lock(RegistryLock());
    EnsureNameMap();
    const auto found = s_NameMap->find(name);
    if (found != s_NameMap->end())
    {
        index = found->second;
        return;
    }
    uint32_t tagged = 0;
    if (FindBuiltinParamTag(name, tagged))
        index = static_cast<int32_t>(tagged);
    else
        index = s_NextOrdinaryIndex++;
    s_NameMap->emplace(CopyName(name), index);
}

const char* FastPropertyName::GetName() const
{
    if (index == -1)
        return kNoninitName;
    const uint32_t tag = Tag();
    const char* builtin = nullptr;
    if (tag == kBuiltinMatrixTag)
        builtin = GetBuiltinMatrixParamName(BuiltinIndex());
    else if (tag == kBuiltinTextureTag)
        builtin = GetBuiltinTextureParamName(BuiltinIndex());
    else if (tag == kBuiltinVectorTag)
        builtin = GetBuiltinVectorParamName(BuiltinIndex());
    if (tag != 0)
        return builtin != nullptr ? builtin : kNoninitName;

    MutexLock lock(RegistryLock());
    if (s_NameMap == nullptr)
        return kNoninitName;
    for (const auto& [text, value] : *s_NameMap)
        if (value == index)
            return text;
    return kNoninitName;
}

uint32_t FastPropertyName::NameHash(const char* name)
{
    return ComputeCrc32(name, std::strlen(name)) & 0x0FFFFFFFu;
}

int32_t FastPropertyName::FindByNameHash(uint32_t hash)
{
    MutexLock lock(RegistryLock());
    int32_t result = -1;
    if (s_NameMap == nullptr)
        return result;
    for (const auto& [text, value] : *s_NameMap)
        if (NameHash(text) == hash)
            result = value;
    return result;
}

void FastPropertyName::CleanupRegistry()
{
    MutexLock lock(RegistryLock());
    if (s_NameMap != nullptr)
    {
        for (const auto& entry : *s_NameMap)
            TAVIX_FREE(kMemShader, const_cast<char*>(entry.first));
        delete s_NameMap;
        s_NameMap = nullptr;
    }
    FreeBuiltinParamTables();
}

bool FastPropertyName::IsBuiltinVectorName(const char* name, int32_t& outIndex)
{
    MutexLock lock(RegistryLock());
    EnsureNameMap();
    return FindBuiltinVectorParam(name, outIndex);
}
