// ScriptingManager: the part of the script manager the engine uses most: the common managed classes and
// methods, and the tables between native class IDs and managed wrapper classes.
#pragma once

#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoScript.h"

#include "object/GameManager.h"
#include "object/PPtr.h"

#include <map>
#include <set>
#include <utility>
#include <vector>

struct MonoScriptCache;

class ScriptingManager : public GlobalGameManager
{
    using Super = GlobalGameManager;

public:
    // Sets every class and method empty and takes manager slot 5.
    ScriptingManager(MemoryLabel label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    void ResolveCommonClasses();
    // The class-ID-to-class table and the class-to-class-ID vector, from the registered native classes.
    virtual void RebuildClassIDToScriptingClass();

    // The managed class wrapping objects of that class ID (its own or its nearest base's); null for none.
    ScriptingClassPtr GetClassForClassID(int32_t classID) const;
    // The native class ID whose managed class is exactly this one; -1 for none.
    int32_t GetClassIDForClass(ScriptingClassPtr klass) const;
    // A new managed object without constructor; null for a null class.
    ScriptingObjectPtr CreateObjectOfClass(ScriptingClassPtr klass) const;

    // The shared method-cache registry: one record per class-key hash, holding one reference of each.
    MonoScriptCache* FindSharedScriptCache(uint32_t keyHash) const;
    // Stores the record under its hash unless a live record is there; answers the stored record.
    MonoScriptCache* RegisterSharedScriptCache(MonoScriptCache* cache);
    // Drops the entry, and the registry's reference, once only the registry still holds the record.
    void ReleaseSharedScriptCache(uint32_t keyHash);

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    std::set<PPtr<MonoScript>>& GetScripts() { return m_Scripts; }

protected:
    std::set<PPtr<MonoScript>> m_Scripts; // one entry per instance ID

private:
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;                     // indexed by native class ID
    std::vector<std::pair<ScriptingClassPtr, int32_t>> m_ClassToClassID; // sorted by class, unique classes
    std::map<uint32_t, MonoScriptCache*> m_SharedScriptCaches;           // by class-key hash
};

// The manager in slot 5; only once it exists.
ScriptingManager* GetScriptingManager();
// Null while slot 5 is empty.
ScriptingManager* GetScriptingManagerIfExists();
ScriptingClassPtr GetCommonClassForClassID(int32_t classID);
