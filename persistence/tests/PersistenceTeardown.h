// PersistenceTeardown: the common end of a test that loaded objects through the persistent manager.
#pragma once

#include <vector>

#include "core/File.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/PathNamePersistentManager.h"

// Every live object unloaded without touching its file, then the persistent manager and the base directory gone.
inline void UnloadObjectsAndPersistence()
{
    std::vector<Object*> live;
    FindObjectsOfClass(ClassIDs::Object, &live, false);
    // Looked up again one by one: an object may take others with it (a renderer its hidden scaled mesh).
    std::vector<InstanceID> ids;
    for (Object* object : live)
        ids.push_back(object->GetInstanceID());
    for (InstanceID id : ids)
        UnloadObjectNow(FindLoadedObject(id));
    DestroyPersistentManager();
    ClearBaseDirectory();
}
