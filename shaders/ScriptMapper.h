// ScriptMapper: the global manager that finds a shader by its name, loaded from the main data with the other
// global managers. A name that misses is tried once more under the current name of an old built-in shader name.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "object/GameManager.h"
#include "shaders/Shader.h"

class ScriptMapper;

// The stored shader-to-name map and the name index derived from it after every read.
class NameToObjectMap
{
public:
    using ObjectToName = std::map<PPtr<Shader>, std::string>;
    using NameToObject = std::multimap<std::string, PPtr<Shader>>;

    explicit NameToObjectMap(ScriptMapper* owner) : m_Owner(owner) {}

    // Of the shaders under the name that resolve, the last (highest instance ID) whose hide flags do not hold
    // 1, 4 and 8 together; else the first that resolves; none when none does.
    Shader* FindByName(const std::string& name) const;
    void RebuildNameIndex();
    // Replaces the shader's name, or adds it; the index follows.
    void Add(const PPtr<Shader>& shader, const std::string& name);

    const ObjectToName& GetObjectToName() const { return m_ObjectToName; }
    static const char* GetTypeString() { return "NameToObjectMap"; }
    template <class TransferFunction>
    void Transfer(TransferFunction& transfer);

private:
    ObjectToName m_ObjectToName;
    NameToObject m_NameIndex;
    ScriptMapper* m_Owner;
};

class ScriptMapper : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    static constexpr int32_t kClassID = ClassIDs::ScriptMapper;

    ScriptMapper(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptMapper() override;
    int32_t GetClassID() const override { return ClassIDs::ScriptMapper; }
    bool SkipReferenceScan() const override { return true; }

    // The GlobalGameManager part, then "m_Shaders".
    DECLARE_OBJECT_SERIALIZE()

    // Does not parse what it finds.
    Shader* FindShader(const std::string& name) const;
    NameToObjectMap& GetShaders() { return m_Shaders; }

    static void RegisterClass();

private:
    NameToObjectMap m_Shaders;
};

// The mapper of the manager context; none before the main data are loaded.
ScriptMapper* GetScriptMapper();
// The current name of an old built-in shader name (exact, letter case included); none for other names.
const char* GetLegacyShaderName(const std::string& name);
