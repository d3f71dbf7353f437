// ScriptingManager: the part of the script manager the engine uses most: the common managed classes and
// methods, and the tables between native class IDs and managed wrapper classes.
#pragma once

#include "scripting/CommonScriptingClasses.h"
#include "scripting/MonoScript.h"

#include "object/GameManager.h"
#include "object/PPtr.h"

#include <map>
#include <mutex>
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

    // The shared method-cache registry: one record per class-key hash, holding one reference of each. The
    // loading thread and the main thread both use it, so finding, building, inserting, retaining and
    // releasing records all happen under one lock.
    MonoScriptCache* FindSharedScriptCache(uint32_t keyHash) const;
    // The class's record, found or built and entered, with one reference counted for the caller.
    MonoScriptCache* AcquireSharedScriptCache(ScriptingClassPtr klass, Object* context);
    void RetainSharedScriptCache(MonoScriptCache* cache);
    // Gives back one reference; once only the registry holds the record, the entry and the record go.
    void ReleaseSharedScriptCache(MonoScriptCache* cache);
    int32_t GetSharedScriptCacheCount() const;

    const CommonScriptingClasses& GetCommonClasses() const { return m_CommonClasses; }
    std::set<PPtr<MonoScript>>& GetScripts() { return m_Scripts; }

protected:
    std::set<PPtr<MonoScript>> m_Scripts; // one entry per instance ID

private:
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_ClassIDToClass;                     // indexed by native class ID
    std::vector<std::pair<ScriptingClassPtr, int32_t>> m_ClassToClassID; // sorted by class, unique classes
    std::map<uint32_t, MonoScriptCache*> m_SharedScriptCaches;           // by class-key hash
    // Recursive: a build reports through the log, whose listeners may bind scripts on this thread.
    mutable std::recursive_mutex m_SharedScriptCacheMutex;
};

// The manager in slot 5; only once it exists.
ScriptingManager* GetScriptingManager();
// Null while slot 5 is empty.
ScriptingManager* GetScriptingManagerIfExists();
ScriptingClassPtr GetCommonClassForClassID(int32_t classID);
