// DataMesh: meshes read as the player reads them, for the build and dump commands, and the readable geometry
// a description may give a mesh.
#include "tools/DataMesh.h"

#include <cmath>

#include "core/FormatString.h"
#include "object/ClassIDs.h"
#include "object/Object.h"
#include "persistence/AssetFile.h"
#include "persistence/AssetFileDescription.h"
#include "render/Mesh.h"
#include "core/ColorRGBA.h"
#include "core/Vector2.h"
#include "core/Vector3.h"
#include "serialize/ByteStreamReader.h"
#include "serialize/JSONValue.h"
#include "tools/DataTool.h"

// The lists are handed to the mesh setters as arrays of these.
static_assert(sizeof(Vector3f) == 3 * sizeof(float) && sizeof(Vector2f) == 2 * sizeof(float) &&
              sizeof(ColorRGBAf) == 4 * sizeof(float));

namespace
{
// Stored fields the geometry fills; giving both would leave it unclear which one counts.
const char* const kGeometryStoredFields[] = {"m_VertexData", "m_IndexBuffer", "m_SubMeshes", "m_CompressedMesh"};

// An array of `dimension`-number arrays, appended to outValues; its entry count in outCount.
bool ReadTuples(const JSONValue& list, size_t dimension, const std::string& where, const char* form,
                std::vector<float>& outValues, size_t& outCount, std::string& outError)
{
    if (!list.IsArray())
    {
        outError = FormatString("%s: expected an array of %s", where.c_str(), form);
        return false;
    }
    for (size_t i = 0; i < list.Size(); ++i)
    {
        const JSONValue& tuple = list[i];
        bool ok = tuple.IsArray() && tuple.Size() == dimension;
        for (size_t c = 0; ok && c < dimension; ++c)
        {
            float value = 0.0f;
            ok = tuple[c].IsNumber() && tuple[c].GetFloat(value) && std::isfinite(value);
            outValues.push_back(value);
        }
        if (!ok)
        {
            outError = FormatString("%s[%zu]: expected %s of finite numbers", where.c_str(), i, form);
            return false;
        }
    }
    outCount = list.Size();
    return true;
}

bool ReadTriangles(const JSONValue& list, size_t vertexCount, const std::string& where, std::vector<int32_t>& outList,
                   std::string& outError)
{
    if (!list.IsArray() || list.Size() % 3 != 0)
    {
        outError = where + ": expected an array of vertex indices, three per triangle";
        return false;
    }
    for (size_t i = 0; i < list.Size(); ++i)
    {
        int64_t index = -1;
        if (!list[i].GetInteger(index) || index < 0 || static_cast<uint64_t>(index) >= vertexCount)
        {
            outError = FormatString("%s[%zu]: %s is not a vertex index (0 to %zu)", where.c_str(), i,
                                    list[i].GetText().c_str(), vertexCount - 1);
            return false;
        }
        outList.push_back(static_cast<int32_t>(index));
    }
    return true;
}

bool ReadGeometry(const JSONValue& geometry, size_t objectIndex, DescribedMeshGeometry& out, std::string& outError)
{
    const std::string where = FormatString("objects[%zu].geometry", objectIndex);
    if (!geometry.IsObject())
    {
        outError = where + ": expected an object (vertices, normals, uv, colors, triangles or subMeshes)";
        return false;
    }
    for (size_t m = 0; m < geometry.Size(); ++m)
    {
        const std::string& key = geometry.KeyAt(m);
        if (key != "vertices" && key != "normals" && key != "uv" && key != "colors" && key != "triangles" &&
            key != "subMeshes")
        {
            outError = FormatString("%s: unknown member \"%s\"", where.c_str(), key.c_str());
            return false;
        }
    }
    const JSONValue* vertices = geometry.Find("vertices");
    if (vertices == nullptr)
    {
        outError = where + ": \"vertices\" is missing";
        return false;
    }
    size_t vertexCount = 0;
    if (!ReadTuples(*vertices, 3, where + ".vertices", "[x, y, z]", out.vertices, vertexCount, outError))
        return false;
    if (vertexCount == 0 || vertexCount > kMeshMaxScriptVertexCount)
    {
        outError = FormatString("%s.vertices: %zu vertices (1 to %u)", where.c_str(), vertexCount,
                                kMeshMaxScriptVertexCount);
        return false;
    }
    struct Channel
    {
        const char* name;
        size_t dimension;
        const char* form;
        std::vector<float>* values;
    };
    const Channel channels[] = {{"normals", 3, "[x, y, z]", &out.normals},
                                {"uv", 2, "[u, v]", &out.uv},
                                {"colors", 4, "[r, g, b, a]", &out.colors}};
    for (const Channel& channel : channels)
    {
        const JSONValue* list = geometry.Find(channel.name);
        if (list == nullptr)
            continue;
        size_t count = 0;
        const std::string at = where + "." + channel.name;
        if (!ReadTuples(*list, channel.dimension, at, channel.form, *channel.values, count, outError))
            return false;
        if (count != vertexCount)
        {
            outError = FormatString("%s: %zu entries for %zu vertices", at.c_str(), count, vertexCount);
            return false;
        }
    }
    const JSONValue* triangles = geometry.Find("triangles");
    const JSONValue* subMeshes = geometry.Find("subMeshes");
    if ((triangles == nullptr) == (subMeshes == nullptr))
    {
        outError = where + ": give \"triangles\" (one sub-mesh) or \"subMeshes\" (a list of triangle lists)";
        return false;
    }
    if (triangles != nullptr)
    {
        out.subMeshes.emplace_back();
        return ReadTriangles(*triangles, vertexCount, where + ".triangles", out.subMeshes.back(), outError);
    }
    if (!subMeshes->IsArray() || subMeshes->Size() == 0)
    {
        outError = where + ".subMeshes: expected a non-empty array of triangle lists";
        return false;
    }
    for (size_t i = 0; i < subMeshes->Size(); ++i)
    {
        out.subMeshes.emplace_back();
        if (!ReadTriangles((*subMeshes)[i], vertexCount, FormatString("%s.subMeshes[%zu]", where.c_str(), i),
                           out.subMeshes.back(), outError))
            return false;
    }
    return true;
}
} // namespace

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

bool TakeDescribedMeshGeometry(JSONValue& document, std::vector<DescribedMeshGeometry>& outGeometry,
                               std::string& outError)
{
    return TakeToolMembers(
        document, "geometry", "Mesh",
        [&outGeometry](size_t i, const JSONValue& object, const JSONValue& geometry, std::string& outError) {
            if (const JSONValue* fields = object.Find("fields"); fields != nullptr && fields->IsObject())
                for (const char* stored : kGeometryStoredFields)
                    if (fields->Find(stored) != nullptr)
                    {
                        outError = FormatString("objects[%zu]: \"geometry\" and the stored field %s both describe "
                                                "the mesh; give one of them", i, stored);
                        return false;
                    }
            DescribedMeshGeometry described;
            described.objectIndex = i;
            if (!ReadGeometry(geometry, i, described, outError))
                return false;
            outGeometry.push_back(std::move(described));
            return true;
        },
        outError);
}

bool ApplyDescribedMeshGeometry(const AssetFileDescription& description,
                                const std::vector<DescribedMeshGeometry>& geometry, std::string& outError)
{
    for (const DescribedMeshGeometry& described : geometry)
    {
        Object* object = described.objectIndex < description.GetObjectCount()
                             ? description.GetObject(described.objectIndex)
                             : nullptr;
        if (object == nullptr || object->GetClassID() != ClassIDs::Mesh)
        {
            outError = FormatString("objects[%zu].geometry: the object is not a Mesh", described.objectIndex);
            return false;
        }
        auto* mesh = static_cast<Mesh*>(object);
        const size_t vertexCount = described.vertices.size() / 3;
        mesh->SetVertices(reinterpret_cast<const Vector3f*>(described.vertices.data()), vertexCount);
        if (!described.normals.empty())
            mesh->SetNormals(reinterpret_cast<const Vector3f*>(described.normals.data()), vertexCount);
        if (!described.uv.empty())
            mesh->SetUv(0, reinterpret_cast<const Vector2f*>(described.uv.data()), vertexCount);
        if (!described.colors.empty())
            mesh->SetColors(reinterpret_cast<const ColorRGBAf*>(described.colors.data()), vertexCount);
        mesh->SetSubMeshCount(static_cast<uint32_t>(described.subMeshes.size()), false);
        for (size_t i = 0; i < described.subMeshes.size(); ++i)
        {
            const std::vector<int32_t>& triangles = described.subMeshes[i];
            if (!mesh->SetTriangles(triangles.data(), static_cast<uint32_t>(triangles.size()),
                                    static_cast<uint32_t>(i)))
            {
                outError = FormatString("objects[%zu].geometry: sub-mesh %zu refused", described.objectIndex, i);
                return false;
            }
        }
        mesh->RecalculateBounds();
    }
    return true;
}
