// DataMesh: meshes read as the player reads them, for the build and dump commands, and the readable geometry
// a description may give a mesh.
#include "tools/DataMesh.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <utility>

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
    // An empty array passes: the loop does not run, outCount becomes 0 and the caller decides
    // whether that is allowed.
    if (!list.IsArray())
    {
        outError = FormatString("%s: expected an array of %s", where.c_str(), form);
        return false;
    }
    for (size_t i = 0; i < list.Size(); ++i)
    {
        const JSONValue& tuple = list[i];
        // A tuple of the wrong length clears ok before the inner loop, so none of its numbers are
        // stored. A bad number inside a tuple is stored before the loop stops, so outValues may
        // hold a partial tuple when this returns false and must then be dropped.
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
    // The count is in tuples, not floats: two [x, y, z] entries give outCount 2 and add six
    // floats. It is written on success alone.
    outCount = list.Size();
    return true;
}

// Appends the checked indices of one triangle list to outList. vertexCount must be at least 1,
// because the error text prints vertexCount - 1, which would wrap at 0; ReadGeometry refuses an
// empty vertex list before it calls this.
bool ReadTriangles(const JSONValue& list, size_t vertexCount, const std::string& where, std::vector<int32_t>& outList,
                   std::string& outError)
{
    // An empty list passes, since 0 % 3 is 0, and gives a sub-mesh without triangles. Seven
    // indices fail, since 7 % 3 is 1.
    if (!list.IsArray() || list.Size() % 3 != 0)
    {
        outError = where + ": expected an array of vertex indices, three per triangle";
        return false;
    }
    for (size_t i = 0; i < list.Size(); ++i)
    {
        int64_t index = -1;
        // The sign is tested before the cast to unsigned, and index stays -1 if the value is no
        // integer. With 4 vertices, 0 to 3 pass and 4 is refused.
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

// The light volumes the deferred-lighting path draws: they enclose the unit sphere (icosahedron, icosphere) or
// the unit cone of apex 0 along +z, radius z, to z = 1 (pyramid). Every triangle faces outwards (clockwise seen
// from outside, the front-face winding); normals point away from the centre.
void OrientOutwards(const std::vector<Vector3f>& positions, const Vector3f& center, std::vector<int32_t>& triangles)
{
    // Works on each triangle alone: the cross product gives its facing, and the line from the
    // center to its centroid gives the outward direction. A negative dot product means they
    // disagree, and swapping two corners reverses the winding. The center must lie strictly inside
    // a convex shape for this to hold. Writing t + 2 < size also copes with an empty list, where
    // size() - 2 would wrap.
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        // Example, the pyramid's first triangle 0, 1, 2 with center (0, 0, 0.75): the cross
        // product is (0, 2, 2), the centroid minus the center is (0, -2/3, -1/12), and the dot
        // product is -1.5, so the triangle becomes 0, 2, 1.
        const Vector3f& a = positions[static_cast<size_t>(triangles[t])];
        const Vector3f& b = positions[static_cast<size_t>(triangles[t + 1])];
        const Vector3f& c = positions[static_cast<size_t>(triangles[t + 2])];
        if (Dot(Cross(b - a, c - a), (a + b + c) * (1.0f / 3.0f) - center) < 0.0f)
            std::swap(triangles[t + 1], triangles[t + 2]);
    }
}

// Scales the points so that the nearest face plane lies at distance 1 from the origin.
void EncloseUnitSphere(std::vector<Vector3f>& positions, const std::vector<int32_t>& triangles)
{
    // Start value above any distance met here. The triangle list must not be empty, or this value
    // would remain and shrink the points to almost nothing.
    float nearest = 1e30f;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const Vector3f& a = positions[static_cast<size_t>(triangles[t])];
        const Vector3f n = Normalize(Cross(positions[static_cast<size_t>(triangles[t + 1])] - a,
                                           positions[static_cast<size_t>(triangles[t + 2])] - a));
        // With a unit normal n, Dot(n, a) is the signed distance of the face plane from the
        // origin; fabs makes the result independent of the winding.
        nearest = std::min(nearest, std::fabs(Dot(n, a)));
    }
    // The icosahedron with corners at radius 1 has its faces about 0.795 from the origin, so its
    // corners move out to about 1.258 and the faces then touch the unit sphere. The scale is
    // uniform about the origin, so windings and corner directions stay as they were.
    for (Vector3f& p : positions)
        p = p * (1.0f / nearest);
}

// Replaces both lists with the 12 corners and 20 triangles of a regular icosahedron centred on the
// origin. The windings are not relied on here; GenerateLightVolume passes the result through
// OrientOutwards.
void Icosahedron(std::vector<Vector3f>& positions, std::vector<int32_t>& triangles)
{
    // The golden ratio, about 1.618; corners at (±1, ±g, 0) and its cyclic permutations form a
    // regular icosahedron.
    const float g = (1.0f + std::sqrt(5.0f)) * 0.5f;
    positions = {{-1, g, 0}, {1, g, 0}, {-1, -g, 0}, {1, -g, 0}, {0, -1, g}, {0, 1, g},
                 {0, -1, -g}, {0, 1, -g}, {g, 0, -1}, {g, 0, 1}, {-g, 0, -1}, {-g, 0, 1}};
    // The corners start at length sqrt(1 + g * g), about 1.902. They are brought to radius 1 to
    // match the points Subdivide adds, which it also places at radius 1.
    for (Vector3f& p : positions)
        p = Normalize(p);
    triangles = {0, 11, 5, 0, 5, 1, 0, 1, 7, 0, 7, 10, 0, 10, 11, 1, 5, 9, 5, 11, 4, 11, 10, 2, 10, 7, 6,
                 7, 1, 8, 3, 9, 4, 3, 4, 2, 3, 2, 6, 3, 6, 8, 3, 8, 9, 4, 9, 5, 2, 4, 11, 6, 2, 10, 8, 6, 7, 9, 8, 1};
}

// Each triangle split in four, the new points pushed out to the unit sphere.
void Subdivide(std::vector<Vector3f>& positions, std::vector<int32_t>& triangles)
{
    // Maps an edge to the index of its middle point, so two triangles that share an edge share the
    // new point too. Without it each edge would get duplicate vertices. One pass takes the
    // icosahedron from 12 points and 20 triangles to 42 and 80, a second to 162 and 320.
    std::map<std::pair<int32_t, int32_t>, int32_t> middles;
    const auto middle = [&](int32_t a, int32_t b) {
        // The smaller index goes first because neighbouring triangles may run along their common
        // edge in opposite directions: (5, 0) and (0, 5) must find the same entry.
        const std::pair<int32_t, int32_t> key(std::min(a, b), std::max(a, b));
        auto found = middles.find(key);
        if (found != middles.end())
            return found->second;
        // The sum needs no halving, since Normalize discards the length. New points go at the end,
        // so the indices of the old corners stay valid.
        positions.push_back(Normalize(positions[static_cast<size_t>(a)] + positions[static_cast<size_t>(b)]));
        const int32_t index = static_cast<int32_t>(positions.size() - 1);
        middles.emplace(key, index);
        return index;
    };
    std::vector<int32_t> split;
    for (size_t t = 0; t + 2 < triangles.size(); t += 3)
    {
        const int32_t a = triangles[t], b = triangles[t + 1], c = triangles[t + 2];
        const int32_t ab = middle(a, b), bc = middle(b, c), ca = middle(c, a);
        // Three corner triangles and the middle one, each listed in the same turning direction as
        // a, b, c, so the split keeps the winding of its parent.
        split.insert(split.end(), {a, ab, ca, b, bc, ab, c, ca, bc, ab, bc, ca});
    }
    triangles.swap(split);
}

// Fills vertices, normals and one sub-mesh for a known name; uv and colors stay empty, and
// ApplyDescribedMeshGeometry then leaves those channels unset. An unknown name returns false
// before out is touched, and ReadGeometry words the error.
bool GenerateLightVolume(const std::string& name, DescribedMeshGeometry& out)
{
    std::vector<Vector3f> positions;
    std::vector<int32_t> triangles;
    Vector3f center(0, 0, 0);
    if (name == "icosahedron" || name == "icosphere")
    {
        Icosahedron(positions, triangles);
        if (name == "icosphere")
        {
            // The split has to come before EncloseUnitSphere. It places new points at radius 1, so
            // corners already scaled outwards would stick out beyond them.
            Subdivide(positions, triangles);
            Subdivide(positions, triangles);
        }
        OrientOutwards(positions, center, triangles);
        EncloseUnitSphere(positions, triangles);
    }
    else if (name == "pyramid")
    {
        // The square base circumscribes the cone's unit circle at z = 1.
        positions = {{0, 0, 0}, {-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}};
        // Four sides that meet in the apex, point 0, then two triangles for the square base.
        triangles = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 1, 1, 3, 2, 1, 4, 3};
        // The centroid of the pyramid, three quarters of the way from apex to base. The origin
        // would not do: it is the apex, all side planes pass through it, and the dot product in
        // OrientOutwards would be 0 for them.
        center = Vector3f(0, 0, 0.75f);
        OrientOutwards(positions, center, triangles);
    }
    else
        return false;
    for (const Vector3f& p : positions)
    {
        out.vertices.insert(out.vertices.end(), {p.x, p.y, p.z});
        // No point coincides with the center, so the difference has a length to normalize. The
        // pyramid's apex gets (0, 0, -1).
        const Vector3f n = Normalize(p - center);
        out.normals.insert(out.normals.end(), {n.x, n.y, n.z});
    }
    out.subMeshes.push_back(std::move(triangles));
    return true;
}

// Turns one "geometry" member into flat float lists and triangle lists. The vertices are read
// first, because the other channels and the indices are checked against their count. On failure
// out may be partly filled; the caller drops it.
bool ReadGeometry(const JSONValue& geometry, size_t objectIndex, DescribedMeshGeometry& out, std::string& outError)
{
    const std::string where = FormatString("objects[%zu].geometry", objectIndex);
    if (!geometry.IsObject())
    {
        outError = where + ": expected an object (vertices, normals, uv, colors, triangles or subMeshes)";
        return false;
    }
    if (const JSONValue* generated = geometry.Find("generated"))
    {
        // Size() is tested first, so "generated" next to another member is refused before anything
        // is generated.
        if (geometry.Size() != 1 || !generated->IsString() || !GenerateLightVolume(generated->GetText(), out))
        {
            outError = where + ": \"generated\" alone names a generated volume (\"icosphere\", \"icosahedron\" or "
                               "\"pyramid\")";
            return false;
        }
        return true;
    }
    // Unknown keys are refused so that a misspelt optional member, such as "normal", stops the
    // command and is not silently left out of the mesh.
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
    // Each row points at the list in out that it fills. These channels are optional: a missing one
    // leaves its list empty, which ApplyDescribedMeshGeometry reads as not given.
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
        // ApplyDescribedMeshGeometry passes vertexCount together with a bare pointer for each
        // channel, so a shorter list would be read past its end. A present but empty list fails
        // here as well, since vertexCount is at least 1.
        if (count != vertexCount)
        {
            outError = FormatString("%s: %zu entries for %zu vertices", at.c_str(), count, vertexCount);
            return false;
        }
    }
    const JSONValue* triangles = geometry.Find("triangles");
    const JSONValue* subMeshes = geometry.Find("subMeshes");
    // The two null tests are equal when both members are missing or both are given; exactly one
    // must be there.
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
    // The sub-meshes share one vertex list, so their indices all count from its start. The order
    // in the array becomes the sub-mesh number.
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
        // A temporary mesh is made for each entry just to run the engine's reader over its bytes,
        // and it is unloaded again before the result is judged.
        auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            continue;
        ByteStreamReader reader(0);
        // byteStart counts from the file's start offset, so the two are added to get the position
        // in the cacher.
        reader.GetStream().Init(file.GetCacher(), static_cast<size_t>(file.GetStartOffset()) + entry.byteStart,
                                entry.byteSize);
        mesh->SerializeRead(reader);
        const bool refused = mesh->WasLoadRefused();
        // Both the flag and the name are copied out first, because the mesh is gone after
        // UnloadObjectNow and the error text still needs the name.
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
            // The index is the link back to the object: the member leaves the document, and
            // ApplyDescribedMeshGeometry finds the mesh by this number.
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
        // The index comes from the document, so it is checked against the loaded description,
        // along with null and the class, before the cast to Mesh.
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
        // The flat floats are viewed as vectors, which rests on the size assertion at the top: 12
        // floats are 4 vertices. The vertices go in before the channels and triangles that refer
        // to them.
        mesh->SetVertices(reinterpret_cast<const Vector3f*>(described.vertices.data()), vertexCount);
        if (!described.normals.empty())
            mesh->SetNormals(reinterpret_cast<const Vector3f*>(described.normals.data()), vertexCount);
        if (!described.uv.empty())
            mesh->SetUv(0, reinterpret_cast<const Vector2f*>(described.uv.data()), vertexCount);
        if (!described.colors.empty())
            mesh->SetColors(reinterpret_cast<const ColorRGBAf*>(described.colors.data()), vertexCount);
        // The sub-mesh count is set first so that each index i passed to SetTriangles names an
        // existing sub-mesh.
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
        // Comes last, when the vertices and all sub-meshes are in place.
        mesh->RecalculateBounds();
    }
    return true;
}
