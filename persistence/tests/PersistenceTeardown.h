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
    for (Object* object : live)
        UnloadObjectNow(object);
    DestroyPersistentManager();
    ClearBaseDirectory();
}
