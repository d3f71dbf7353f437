// MonoScript: the asset that names a script class by assembly, namespace and class name, finds the class
// when loaded, holds the class's shared method cache and carries the execution order of its components.
#pragma once

#include "scripting/ScriptingTypes.h"
#include "scripting/TextAsset.h"

#include "object/PPtr.h"

#include <set>
#include <string>

struct MonoScriptCache;

class MonoScript : public TextAsset
{
    using Super = TextAsset;

public:
    static constexpr int32_t kClassID = ClassIDs::MonoScript;

    MonoScript(MemoryLabel label, ObjectCreationMode mode);
    // Releases the method cache.
    ~MonoScript() override;

    // Looks the class up unless mode bit 0x2 says the loading thread already did.
    void OnAfterLoad(int32_t mode) override;
    void OnAfterLoadThreaded() override;
    bool SkipReferenceScan() const override { return true; }
    int32_t GetClassID() const override { return ClassIDs::MonoScript; }
    const std::string& GetScriptClassName() const override { return m_ClassName; }

    // By (assembly, namespace, class name); a missing class leaves the shared "ClassNotFound" record.
    void LookupClass();
    // Releases the current record, then builds or finds the class's and retains it.
    void SetClass(ScriptingClassPtr klass);
    ScriptingClassPtr GetClass() const;
    MonoScriptCache* GetMethodCache() const { return m_MethodCache; }
    int32_t GetCacheKind() const; // -1 without cache

    // "Namespace.Class", or the class name alone without a namespace.
    std::string GetFullClassName() const;
    // Sets the text and the class identity, clears the properties hash, keeps the execution order, and
    // enters the script into the script manager's set.
    void Init(const std::string& scriptText, const std::string& className, const std::string& nameSpace,
              const std::string& assemblyName, bool isEditorScript);
    void InitFromClass(ScriptingClassPtr klass);

    int32_t GetExecutionOrder() const { return m_ExecutionOrder; }
    void SetExecutionOrder(int32_t executionOrder) { m_ExecutionOrder = executionOrder; }
    uint32_t GetPropertiesHash() const { return m_PropertiesHash; }
    const std::string& GetClassName() const { return m_ClassName; }
    const std::string& GetNameSpace() const { return m_Namespace; }
    const std::string& GetAssemblyName() const { return m_AssemblyName; }
    bool IsEditorScript() const { return m_IsEditorScript; }

    // The object when it is a MonoScript or derives from it, else null.
    static MonoScript* AsMonoScript(Object* object);

    // Version 4: the NamedObject part (not the text asset's text), then the class identity, ending in an
    // unaligned bool.
    DECLARE_OBJECT_SERIALIZE()

    static void RegisterClass();

private:
    int32_t m_ExecutionOrder = 0;     // order key of the behaviour lists
    uint32_t m_PropertiesHash = 0;
    MonoScriptCache* m_MethodCache = nullptr; // retained; null until the class was looked up
    std::string m_ClassName;
    std::string m_Namespace;
    std::string m_AssemblyName;       // file name with extension
    bool m_IsEditorScript = false;
};

using MonoScriptSet = std::set<PPtr<MonoScript>>;

// Both searches walk the set in ID order and drop IDs that no longer resolve.
MonoScript* FindMonoScriptByClassName(MonoScriptSet& scripts, const char* className);
MonoScript* FindMonoScriptByClass(MonoScriptSet& scripts, ScriptingClassPtr klass);
void RegisterMonoScript(MonoScriptSet& scripts, MonoScript& script);

// A run-time script asset for a class that has none: empty text, execution order 0, in the script set.
MonoScript* CreateMonoScriptForClass(ScriptingClassPtr klass);
