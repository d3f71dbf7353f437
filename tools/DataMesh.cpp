// DataMesh: meshes read as the player reads them, for the build and dump commands.
#include "tools/DataMesh.h"

#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "render/Mesh.h"
#include "serialize/ByteStreamReader.h"

bool CheckDescribedMeshes(const AssetFileDescription& description, std::string& outError)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::Mesh)
            continue;
        const auto* mesh = static_cast<const Mesh*>(object);
        if (mesh->WasLoadRefused())
        {
            outError = FormatString("objects[%zu]: mesh '%s' refused", i, mesh->GetName());
            return false;
        }
    }
    return true;
}

bool CheckStoredMeshes(AssetFile& file, std::string& outError)
{
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        if (entry.destroyed != 0 || entry.classID != ClassIDs::Mesh)
            continue;
        auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            continue;
        ByteStreamReader reader(0);
        reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                                entry.byteSize);
        mesh->SerializeRead(reader);
        const bool refused = mesh->WasLoadRefused();
        const std::string name = mesh->GetName();
        UnloadObjectNow(mesh);
        if (refused)
        {
            outError = FormatString("path ID %d: mesh '%s' refused", entry.localID, name.c_str());
            return false;
        }
    }
    return true;
}
