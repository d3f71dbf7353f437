// FileReference: a reference as an asset file stores it, and its mapping to and from instance IDs.
//
// The byte visitors convert references with kTransferFileReferences set; the mapping belongs to the layer that
// keeps the asset files, which installs it (through the object system's persistent-object loader) before anything
// is read or written in file form.
#pragma once

#include <cstdint>

#include "serialize/InstanceID.h"

// Which file of the referencing file's table, and the object's local ID in it.
struct FileReference
{
    int32_t fileID = 0;
    int32_t pathID = 0;
};

struct FileReferenceMapping
{
    void (*instanceIDToFileReference)(InstanceID instanceID, FileReference& outReference) = nullptr;
    void (*fileReferenceToInstanceID)(const FileReference& reference, InstanceID& outInstanceID) = nullptr;
};

void SetFileReferenceMapping(const FileReferenceMapping& mapping);

// {0, 0} for 0 and for run-time objects. Without a mapping: {0, 0} and the unset-hook report.
void InstanceIDToFileReference(InstanceID instanceID, FileReference& outReference);
// Without a mapping: 0 and the unset-hook report.
void FileReferenceToInstanceID(const FileReference& reference, InstanceID& outInstanceID);
