// FileReference: a reference as an asset file stores it, and its mapping to and from instance IDs.
#include "serialize/FileReference.h"

#include "core/RequiredHook.h"

namespace
{
FileReferenceMapping gFileReferenceMapping;
}

void SetFileReferenceMapping(const FileReferenceMapping& mapping)
{
    gFileReferenceMapping = mapping;
}

// The hooks keep the names they have in the persistent-object loader, which hands them over.
void InstanceIDToFileReference(InstanceID instanceID, FileReference& outReference)
{
    outReference = FileReference{};
    if (gFileReferenceMapping.instanceIDToFileReference != nullptr)
        gFileReferenceMapping.instanceIDToFileReference(instanceID, outReference);
    else
        ReportUnsetRequiredHook("persistent object loader: instanceIDToFileReference");
}

void FileReferenceToInstanceID(const FileReference& reference, InstanceID& outInstanceID)
{
    outInstanceID = 0;
    if (gFileReferenceMapping.fileReferenceToInstanceID != nullptr)
        gFileReferenceMapping.fileReferenceToInstanceID(reference, outInstanceID);
    else
        ReportUnsetRequiredHook("persistent object loader: fileReferenceToInstanceID");
}
