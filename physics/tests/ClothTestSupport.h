// ClothTestSupport: meshes for cloth (a sheet of quads with normals, uv, colours and tangents, seams on demand) and a
// fixture that puts an interactive cloth on a game object.
#pragma once

#include <cstring>
#include <vector>

#include "core/Vector2.h"
#include "core/Vector4.h"
#include "object/BehaviourManager.h"
#include "physics/BoxCollider.h"
#include "physics/Cloth.h"
#include "physics/ClothRenderer.h"
#include "physics/InteractiveCloth.h"
#include "physics/tests/PhysicsTestSupport.h"
#include "render/Mesh.h"

struct ClothSheetOptions
{
    uint32_t cells = 4;          // quads per side
    float size = 1.0f;           // side length
    bool normals = true;
    bool uv = true;
    bool colors = false;
    bool tangents = false;
    // Each row of quads gets its own vertices along its lower edge, all at the positions of the row below: equal
    // attributes weld them, a different uv makes a texture seam.
    bool duplicateRows = false;
    bool seamUv = false;
};

struct ClothSheetData
{
    std::vector<Vector3f> points;
    std::vector<Vector3f> normals;
    std::vector<Vector2f> uv;
    std::vector<uint32_t> colors;
    std::vector<Vector4f> tangents;
    std::vector<uint16_t> indices;
    uint32_t weldedCount = 0;
};

// A square sheet in the x-z plane of its game object, from (0, 0, 0) to (size, 0, size), rows along +z, wound so
// that its normals point up (+y).
inline ClothSheetData MakeClothSheetData(const ClothSheetOptions& options)
{
    ClothSheetData data;
    const uint32_t n = options.cells;
    auto vertex = [&](uint32_t i, uint32_t j, float uvShift) {
        const float u = float(i) / float(n), v = float(j) / float(n);
        data.points.push_back(Vector3f(u * options.size, 0.0f, v * options.size));
        data.normals.push_back(Vector3f(0.0f, 1.0f, 0.0f));
        data.uv.push_back(Vector2f(u + uvShift, v));
        data.colors.push_back(0xFF000000u | (i * 16u) | (j * 16u << 8));
        data.tangents.push_back(Vector4f(1.0f, 0.0f, 0.0f, -1.0f));
        return uint16_t(data.points.size() - 1);
    };
    std::vector<uint16_t> grid((n + 1) * (n + 1));
    for (uint32_t j = 0; j <= n; ++j)
        for (uint32_t i = 0; i <= n; ++i)
            grid[j * (n + 1) + i] = vertex(i, j, 0.0f);
    data.weldedCount = uint32_t(data.points.size());
    for (uint32_t j = 0; j < n; ++j)
    {
        std::vector<uint16_t> lower(n + 1);
        for (uint32_t i = 0; i <= n; ++i)
            lower[i] = grid[j * (n + 1) + i];
        if (options.duplicateRows && j > 0)
            for (uint32_t i = 0; i <= n; ++i)
                lower[i] = vertex(i, j, options.seamUv ? 0.5f : 0.0f);
        for (uint32_t i = 0; i < n; ++i)
        {
            const uint16_t a = lower[i], b = lower[i + 1], c = grid[(j + 1) * (n + 1) + i],
                           d = grid[(j + 1) * (n + 1) + i + 1];
            // (a, c, b) turns from +z to +x: the face normal is +y.
            data.indices.insert(data.indices.end(), {a, c, b, b, c, d});
        }
    }
    return data;
}

class ClothTest : public PhysicsTest
{
protected:
    void RegisterExtraClasses() override
    {
        ClassRegistry::AddClassCallbacks(ClassIDs::Mesh, &Mesh::RegisterClass, nullptr, nullptr, nullptr);
    }

    Mesh* MakeMesh(const ClothSheetData& data, const ClothSheetOptions& options)
    {
        auto* mesh = Create<Mesh>(ClassIDs::Mesh);
        mesh->SetName("Sheet");
        mesh->SetVertices(data.points.data(), data.points.size());
        if (options.normals)
            mesh->SetNormals(data.normals.data(), data.normals.size());
        if (options.uv)
            mesh->SetUv(0, data.uv.data(), data.uv.size());
        if (options.colors)
            mesh->SetColors32(reinterpret_cast<const PackedColorRGBA*>(data.colors.data()), data.colors.size());
        if (options.tangents)
            mesh->SetTangents(data.tangents.data(), data.tangents.size());
        mesh->SetSubMeshCount(1, false);
        mesh->SetIndices(data.indices.data(), uint32_t(data.indices.size()), 0, kMeshTopologyTriangles,
                         kMeshIndices16Bit);
        return mesh;
    }

    Mesh* MakeSheet(const ClothSheetOptions& options = {})
    {
        sheet = MakeClothSheetData(options);
        return MakeMesh(sheet, options);
    }

    // An interactive cloth over the mesh, set up by the callback before it finishes loading.
    template <class Configure>
    Tavix::InteractiveCloth* AddCloth(GameObject* gameObject, Mesh* mesh, Configure configure)
    {
        auto* cloth = Create<Tavix::InteractiveCloth>(ClassIDs::InteractiveCloth);
        cloth->Reset();
        cloth->m_Mesh = PPtr<Mesh>(mesh);
        configure(*cloth);
        gameObject->AddComponentInternal(cloth);
        return cloth;
    }
    Tavix::InteractiveCloth* AddCloth(GameObject* gameObject, Mesh* mesh)
    {
        return AddCloth(gameObject, mesh, [](Tavix::InteractiveCloth&) {});
    }

    // The player's fixed step: behaviours first, then the physics step.
    void FixedSteps(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            FixedBehaviourManager::Instance()->Update();
            Step();
        }
    }

    ClothSheetData sheet;
};
