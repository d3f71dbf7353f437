// MonoManager: start-up of the script runtime, and the global manager that holds the script assemblies,
// the script assets and the engine's class lookups by name.
#pragma once

#include "scripting/ScriptingManager.h"

#include "serialize/SerializeObject.h"

#include <string>
#include <vector>

class MonoManager : public ScriptingManager
{
    using Super = ScriptingManager;

public:
    MonoManager(MemoryLabel label, ObjectCreationMode mode);
    // Removes the log preprocess callback first.
    ~MonoManager() override;
    int32_t GetClassID() const override { return ClassIDs::MonoManager; }
    // Run when the main data file's managers finish loading; the mode is not used.
    void OnAfterLoad(int32_t mode) override;
    void RebuildClassIDToScriptingClass() override { Super::RebuildClassIDToScriptingClass(); }

    // Opens the assemblies, installs the unhandled-exception catcher, resolves the common classes, rebuilds
    // the class tables and gives every later log entry a script stack trace.
    void FinishLoading();
    void LoadAssemblies();

    // In the first assembly's image; logs "Mono Class ... couldn't be found!" unless quiet.
    ScriptingClassPtr FindClassInNamespace(const char* name, const char* nameSpace, bool quiet) const;
    ScriptingClassPtr FindClassInEngineNamespace(const char* name, bool quiet) const;
    // The core library first, then every loaded image in order; the file name is not consulted. Never logs.
    ScriptingClassPtr FindClassInAssemblies(const char* assemblyFileName, const char* nameSpace,
                                            const char* name) const;
    // Null for an index without a loaded image.
    ScriptingImagePtr GetImage(int32_t index) const;
    int32_t IndexOfImage(ScriptingImagePtr image) const; // -1 when not loaded

    std::vector<std::string>& GetAssemblyNames() { return m_AssemblyNames; }

    DECLARE_OBJECT_SERIALIZE()
    static void RegisterClass();

private:
    std::vector<std::string> m_AssemblyNames; // file names in load order, as stored
    std::vector<ScriptingImagePtr> m_Images;  // parallel to the names; null where none opened
};

// The runtime's start at launch: every internal call, the command line, the folders, then the root
// domain. False when the runtime did not start.
bool InitializeScriptRuntime(const char* configFolder, const char* dataFolder, int argumentCount,
                             const char* const* arguments);

MonoManager* GetMonoManager();
MonoManager* GetMonoManagerIfExists();

// Class lookups in the first assembly; without a loaded manager they find nothing (and log unless quiet).
ScriptingClassPtr ScriptingClassFromEngineNamespace(const char* name, bool quiet);
ScriptingClassPtr ScriptingClassFromNamespace(const char* name, const char* nameSpace, bool quiet);

template <class TransferFunction>
void MonoManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    TRANSFER(m_Scripts);
    TRANSFER(m_AssemblyNames);
}
