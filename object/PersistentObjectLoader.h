// PersistentObjectLoader: what the object system asks of the persistent manager, plugged in by it.
#pragma once

#include <cstdint>

#include "object/ObjectDefs.h"
#include "serialize/FileReference.h"

class Object;

// Every hook may be null; a missing hook answers null, false or {0, 0}.
struct PersistentObjectLoader
{
    // An object already loaded, read from its asset file on the spot, or null when no file holds it.
    Object* (*loadObject)(InstanceID instanceID) = nullptr;
    bool (*isObjectAvailable)(InstanceID instanceID) = nullptr;
    // Reads into the integration queue without entering the map (loading thread).
    Object* (*readObjectOnLoadingThread)(InstanceID instanceID) = nullptr;
    void (*instanceIDToFileReference)(InstanceID instanceID, FileReference& outReference) = nullptr;
    void (*fileReferenceToInstanceID)(const FileReference& reference, InstanceID& outInstanceID) = nullptr;
    // Marks the object destroyed in its file and forgets its ID mapping.
    void (*detachObjectFromFile)(InstanceID instanceID, int32_t mode) = nullptr;
    // Closes the asset files that no longer need to stay open, after unused objects were unloaded.
    void (*unloadSerializedFiles)() = nullptr;
};

// Also installs the loader's two reference conversions as the serialization visitors' file-reference mapping.
void SetPersistentObjectLoader(const PersistentObjectLoader& loader);
const PersistentObjectLoader& GetPersistentObjectLoader();
