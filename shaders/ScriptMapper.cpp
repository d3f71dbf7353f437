// ScriptMapper: the stored map, its name index and the lookup with the old built-in names.
#include "shaders/ScriptMapper.h"

#include <cstring>

#include "object/ClassRegistry.h"
#include "object/ManagerContext.h"
#include "serialize/Transfer.h"

namespace
{
// Old built-in shader names and the names those shaders have now; the first match wins. A leading space is part
// of an old name.
const char* const kLegacyShaderNames[][2] = {
    {" VertexLit", "VertexLit"},
    {" Diffuse", "Diffuse"},
    {" Glossy", "Specular"},
    {" Bumped", "Bumped Diffuse"},
    {" BumpedSpecular", "Bumped Specular"},
    {"ParallaxBump/Diffuse", "Parallax Diffuse"},
    {"ParallaxBump/Specular", "Parallax Specular"},
    {"Alpha/VertexLit", "Transparent/VertexLit"},
    {"Alpha/Diffuse", "Transparent/Diffuse"},
    {"Alpha/Glossy", "Transparent/Specular"},
    {"Alpha/Bumped", "Transparent/Bumped Diffuse"},
    {"Alpha/BumpedSpecular", "Transparent/Bumped Specular"},
    {"ParallaxBump/AlphaDiffuse", "Transparent/Parallax Diffuse"},
    {"ParallaxBump/AlphaSpecular", "Transparent/Parallax Specular"},
    {"Reflective/Glossy", "Reflective/Specular"},
    {"Reflective/Bumped", "Reflective/Bumped Diffuse"},
    {"Reflective/BumpedSpecular", "Reflective/Bumped Specular"},
    {"ParallaxBump/ReflectDiffuse", "Reflective/Parallax Diffuse"},
    {"ParallaxBump/ReflectSpecular", "Reflective/Parallax Specular"},
    {"Lightmapped/Glossy", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/BumpedSpecular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Lightmapped/VertexLit", "Legacy Shaders/Lightmapped/VertexLit"},
    {"Lightmapped/Diffuse", "Legacy Shaders/Lightmapped/Diffuse"},
    {"Lightmapped/Specular", "Legacy Shaders/Lightmapped/Specular"},
    {"Lightmapped/Bumped Diffuse", "Legacy Shaders/Lightmapped/Bumped Diffuse"},
    {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
    {"Diffuse Fast", "Legacy Shaders/Diffuse Fast"},
    {"Self-Illumin/Glossy", "Self-Illumin/Specular"},
    {"Self-Illumin/Bumped", "Self-Illumin/Bumped Diffuse"},
    {"Self-Illumin/BumpedSpecular", "Self-Illumin/Bumped Specular"},
    {"ParallaxBump/IlluminDiffuse", "Self-Illumin/Parallax Diffuse"},
    {"ParallaxBump/IlluminSpecular", "Self-Illumin/Parallax Specular"},
    {" DiffuseDetail", "Diffuse Detail"},
    {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
    {" Decal", "Decal"},
    {"Hidden/TerrainEngine/Splatmap/Lightmap-FirstPass", "Nature/Terrain/Diffuse"},
};

// Hide flags that, all together, keep a later shader of the same name from winning the lookup.
constexpr int32_t kHiddenFromLookup = 1 | 4 | 8;
} // namespace

// The match is on the whole string and is followed one step only: " Glossy" gives "Specular",
// while "Glossy" without the space gives none. The result points at a string literal, so the
// caller never frees it.
const char* GetLegacyShaderName(const std::string& name)
{
    for (const auto& pair : kLegacyShaderNames)
        if (name == pair[0])
            return pair[1];
    return nullptr;
}

// Walks the entries in ascending instance ID and lets later ones replace earlier ones. With IDs
// 10, 20 and 30 and hide flags 0, 0 and 13, the result goes to 10, then to 20, and stays there
// because 13 holds all three bits. Flags of 5 on the last one would let it win, as bit 8 is not
// set.
Shader* NameToObjectMap::FindByName(const std::string& name) const
{
    Shader* result = nullptr;
    const auto range = m_NameIndex.equal_range(name);
    for (auto entry = range.first; entry != range.second; ++entry)
    {
        Shader* shader = entry->second.Resolve();
        // An entry whose shader does not resolve is passed over, so it neither wins nor ends the
        // search.
        if (shader == nullptr)
            continue;
        if (result == nullptr || (shader->GetHideFlags() & kHiddenFromLookup) != kHiddenFromLookup)
            result = shader;
    }
    return result;
}

void NameToObjectMap::RebuildNameIndex()
{
    // The index is a multimap, so without the clear each rebuild would add a second entry for
    // every shader.
    m_NameIndex.clear();
    // Ascending instance IDs; equal names keep that order.
    for (const auto& [shader, name] : m_ObjectToName)
        m_NameIndex.emplace(name, shader);
}

void NameToObjectMap::Add(const PPtr<Shader>& shader, const std::string& name)
{
    // A renamed shader has an index entry under its old name, which a single insert would leave
    // behind; the full rebuild drops it. The cost grows with the whole map, so adding many shaders
    // one by one repeats that work each time.
    m_ObjectToName[shader] = name;
    RebuildNameIndex();
}

template <class TransferFunction>
void NameToObjectMap::Transfer(TransferFunction& transfer)
{
    // Only the shader-to-name map is stored. The index has no data of its own and must be rebuilt
    // after a read, before the first lookup by name.
    TRANSFER(m_ObjectToName);
    if constexpr (TransferFunction::kIsReading)
        RebuildNameIndex();
}

ScriptMapper::ScriptMapper(MemoryLabel label, ObjectCreationMode mode) : GlobalGameManager(label, mode),
                                                                         m_Shaders(this)
{
}

ScriptMapper::~ScriptMapper() = default;

template <class TransferFunction>
void ScriptMapper::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    TRANSFER(m_Shaders);
}

IMPLEMENT_OBJECT_SERIALIZE(ScriptMapper)

Shader* ScriptMapper::FindShader(const std::string& name) const
{
    // The given name goes first, so a shader really stored under an old name wins over the renamed
    // one. "Alpha/Glossy" is tried as it stands and, if nothing under it resolves, as
    // "Transparent/Specular".
    if (Shader* shader = m_Shaders.FindByName(name))
        return shader;
    const char* current = GetLegacyShaderName(name);
    return current != nullptr ? m_Shaders.FindByName(current) : nullptr;
}

void ScriptMapper::RegisterClass()
{
    ClassRegistry::AddClassFromTable(ClassIDs::ScriptMapper, sizeof(ScriptMapper), &ProduceObject<ScriptMapper>);
}

ScriptMapper* GetScriptMapper()
{
    // The slot yields a plain Object pointer, so the class ID is compared before the static cast;
    // an empty slot and an object of another class both give none.
    Object* manager = GetManagerContext().GetManager(kScriptMapperSlot);
    return manager != nullptr && manager->GetClassID() == ClassIDs::ScriptMapper ? static_cast<ScriptMapper*>(manager)
                                                                                 : nullptr;
}
