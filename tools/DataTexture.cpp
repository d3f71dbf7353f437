// DataTexture: 2D textures read as the player reads them, for the build and dump commands.
#include "tools/DataTexture.h"

#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/ByteStreamReader.h"
#include "textures/Texture2D.h"

bool CheckDescribedTextures(const AssetFileDescription& description, std::string& outError)
{
    for (size_t i = 0; i < description.GetObjectCount(); ++i)
    {
        const Object* object = description.GetObject(i);
        if (object == nullptr || object->GetClassID() != ClassIDs::Texture2D)
            continue;
        const auto* texture = static_cast<const Texture2D*>(object);
        if (texture->WasLoadRefused())
        {
            outError = FormatString("objects[%zu]: texture '%s' refused", i, texture->GetName());
            return false;
        }
    }
    return true;
}

bool CheckStoredTextures(AssetFile& file, std::string& outError)
{
    for (const AssetObjectEntry& entry : file.GetObjects())
    {
        if (entry.destroyed != 0 || entry.classID != ClassIDs::Texture2D)
            continue;
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            continue;
        // The pixels lie in the resource file, which the dump does not open: the sizes and format are checked.
        ByteStreamReader reader(0);
        reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                                entry.byteSize);
        texture->SerializeRead(reader);
        const bool refused = texture->WasLoadRefused();
        const std::string name = texture->GetName();
        UnloadObjectNow(texture);
        if (refused)
        {
            outError = FormatString("path ID %d: texture '%s' refused", entry.localID, name.c_str());
            return false;
        }
    }
    return true;
}
