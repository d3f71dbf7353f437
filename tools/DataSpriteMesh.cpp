// DataSpriteMesh: the "mesh" member of described sprites, read and applied after the textures have their pixels.
#include "tools/DataSpriteMesh.h"

#include <cmath>

#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFileDescription.h"
#include "serialize/JSONValue.h"

#include "textures/Sprite.h"
#include "tools/DataTool.h"

namespace
{
// Both bounds are inclusive, and outValue is written only on success, so a rejected setting leaves
// the earlier value in place.
bool ReadIntegerSetting(const JSONValue& value, const char* key, int64_t min, int64_t max, int32_t& outValue,
                        size_t objectIndex, std::string& outError)
{
    int64_t read = 0;
    // The range test runs on the 64-bit value, before the cast to int32_t. With a range of 0 to
    // 255, 4294967296 is refused here; narrowed first, it could wrap to 0 and pass.
    if (!value.GetInteger(read) || read < min || read > max)
    {
        outError = FormatString("objects[%zu]: \"mesh\" %s must be an integer from %lld to %lld", objectIndex, key,
                                static_cast<long long>(min), static_cast<long long>(max));
        return false;
    }
    outValue = static_cast<int32_t>(read);
    return true;
}

// Accepts the plain string "tight" or an object whose kind is "tight". Settings the object leaves
// out keep the values outSettings came in with. A failure can leave outSettings partly filled, so
// the caller drops it.
bool ReadMesh(const JSONValue& mesh, size_t objectIndex, SpriteTightMeshSettings& outSettings, std::string& outError)
{
    if (mesh.IsString() && mesh.GetText() == "tight")
        return true;
    // A value that is not an object gives a null kind, so a number, another string and an object
    // without "kind" all end in the same error.
    const JSONValue* kind = mesh.IsObject() ? mesh.Find("kind") : nullptr;
    if (kind == nullptr || !kind->IsString() || kind->GetText() != "tight")
    {
        outError = FormatString("objects[%zu]: \"mesh\" must be \"tight\" or {\"kind\": \"tight\", ...}", objectIndex);
        return false;
    }
    // Walking the members, instead of looking up the known keys, lets a misspelled setting reach
    // the final else and fail by name.
    for (size_t m = 0; m < mesh.Size(); ++m)
    {
        const std::string& key = mesh.KeyAt(m);
        if (key == "kind")
            continue;
        if (key == "threshold")
        {
            if (!ReadIntegerSetting(mesh[m], "threshold", 0, 255, outSettings.alphaThreshold, objectIndex, outError))
                return false;
        }
        else if (key == "extrude")
        {
            if (!ReadIntegerSetting(mesh[m], "extrude", 0, 32, outSettings.extrude, objectIndex, outError))
                return false;
        }
        else if (key == "detail")
        {
            float detail = 0.0f;
            // The isfinite test is needed beside the limit: NaN > 1.0f is false, so NaN would
            // otherwise pass, as would negative infinity.
            if (!mesh[m].IsNumber() || !mesh[m].GetFloat(detail) || !std::isfinite(detail) || detail > 1.0f)
            {
                outError = FormatString("objects[%zu]: \"mesh\" detail must be a number up to 1", objectIndex);
                return false;
            }
            outSettings.detail = detail;
        }
        else
        {
            outError = FormatString("objects[%zu]: \"mesh\" has no setting \"%s\"", objectIndex, key.c_str());
            return false;
        }
    }
    return true;
}
} // namespace

bool TakeDescribedTightMeshes(JSONValue& document, std::vector<DescribedTightMesh>& outMeshes, std::string& outError)
{
    return TakeToolMembers(
        document, "mesh", "Sprite",
        [&outMeshes](size_t i, const JSONValue&, const JSONValue& mesh, std::string& outError) {
            DescribedTightMesh described;
            // The index is how ApplyDescribedTightMeshes finds the sprite again, and it also names
            // the object in error messages.
            described.objectIndex = i;
            if (!ReadMesh(mesh, i, described.settings, outError))
                return false;
            outMeshes.push_back(described);
            return true;
        },
        outError);
}

// Works through the list in order and stops at the first failure; sprites already handled keep
// their new meshes.
bool ApplyDescribedTightMeshes(const AssetFileDescription& description, const std::vector<DescribedTightMesh>& meshes,
                               std::string& outError)
{
    for (const DescribedTightMesh& described : meshes)
    {
        Object* object = description.GetObject(described.objectIndex);
        // Also guards the static_cast below, which does no check of its own.
        if (object == nullptr || object->GetClassID() != ClassIDs::Sprite)
            continue;
        auto* sprite = static_cast<Sprite*>(object);
        SpriteRenderData& rd = sprite->GetRenderDataForBuild();
        const SpriteOutlineSource source = sprite->GetOutlineSource();
        // The result is built in a local, so the sprite's render data is not overwritten until the
        // build has succeeded.
        SpriteTightMesh mesh;
        const char* failure = nullptr;
        switch (BuildSpriteTightMesh(source, described.settings, mesh))
        {
            case SpriteTightMeshResult::Built: break;
            // This continue belongs to the for loop, not the switch: an empty result is no error,
            // and the assignments below are skipped for that sprite.
            case SpriteTightMeshResult::Empty: continue;
            case SpriteTightMeshResult::NoTexture: failure = "its texture is not in the description"; break;
            case SpriteTightMeshResult::Unreadable: failure = "its texture has no readable pixels"; break;
            case SpriteTightMeshResult::MeshTooLarge: failure = "its mesh has too many vertices"; break;
        }
        if (failure != nullptr)
        {
            outError = FormatString("objects[%zu]: sprite '%s' gets no tight mesh: %s", described.objectIndex,
                                    sprite->GetName(), failure);
            return false;
        }
        rd.vertices.resize(mesh.positions.size());
        for (size_t v = 0; v < mesh.positions.size(); ++v)
        {
            rd.vertices[v].pos = Vector3f(mesh.positions[v].x, mesh.positions[v].y, 0.0f);
            rd.vertices[v].uv = Vector2f(0.0f, 0.0f);
        }
        // Indices refer to vertices by position, so both lists are replaced together; old indices
        // could point past the end of a shorter vertex list.
        rd.indices.assign(mesh.indices.begin(), mesh.indices.end());
        rd.textureRect = mesh.textureRect;
        rd.textureRectOffset = mesh.textureRectOffset;
        // The flag is OR-ed in so that the other bits of settingsRaw survive.
        rd.settingsRaw |= kSpriteSettingsUVFromTransform;
        rd.uvTransform = mesh.uvTransform;
        // The vertices carry only zero UVs at this point; the pending mark goes with the
        // uvTransform stored just above.
        rd.uvRebuildPending = true;
    }
    return true;
}
