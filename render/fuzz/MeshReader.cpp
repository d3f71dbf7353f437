// Fuzz target: the mesh's stored form over outside bytes (plain or packed), then the operations that walk what was
// read.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/InitCleanupRegistrar.h"
#include "core/Log.h"
#include "core/ThreadID.h"
#include "object/ClassRegistry.h"
#include "render/Mesh.h"
#include "render/RenderClasses.h"
#include "serialize/SingleBlockMemoryFile.h"
#include "serialize/Transfer.h"

namespace
{
int FuzzMeshSilentConsole(int32_t, const char*, va_list)
{
    return 0;
}

bool FuzzMeshSetUpOnce()
{
    SetConsolePrintHook(&FuzzMeshSilentConsole);
    RunRegisteredInitializers();
    RecordMainThread();
    HandOverRenderClassCallbacks();
    RegisterAllClassCallbacks();
    InitializeClasses();
    InitializeClassesAfterStartup();
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool ready = FuzzMeshSetUpOnce();
    (void)ready;
    SingleBlockMemoryFile file(data, size);
    if (!file.fits())
        return 0;
    MemoryCacherReadBlocks& cacher = file.cacher();

    auto* mesh = static_cast<Mesh*>(Object::CreateFromClassID(ClassIDs::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, size);
    mesh->SerializeRead(reader);
    // Sub-mesh ranges and indices come from the bytes: none of these may step outside what was read.
    std::vector<uint32_t> triangles;
    mesh->GetTrianglesOfAllSubMeshes(triangles);
    mesh->RecalculateBounds();
    if (mesh->m_StreamCompression == 0)
        mesh->RecalculateNormals();
    for (uint32_t s = 0; s < mesh->GetSubMeshCount() && s < 64; ++s)
        mesh->RecalculateSubMeshVertexRange(s);
    (void)mesh->GetPrimitiveCount();
    // Skin data derived from stored bone indices, weights and blend-shape vertices.
    (void)mesh->GetSkinInfluences(2);
    (void)mesh->GetSkinInfluences(1);
    (void)mesh->GetMaxBoneIndex();
    (void)mesh->GetCachedBoneBounds();
    // Without a device the load keeps its CPU data.
    mesh->OnAfterLoad(0);
    mesh->FreeMainThreadResources();
    DeleteObjectNow(mesh);
    return 0;
}
