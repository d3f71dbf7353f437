// GfxDevice: the state every device shares and the operations whose work does not depend on the graphics API:
// projection flip, built-in light values, immediate shapes, CPU skinning, texture and secondary IDs, the owned
// vertex-buffer list, the statistics and the shell's present callback.
#include "gfx/GfxDevice.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/DynamicVBO.h"
#include "core/JobScheduler.h"
#include "core/Log.h"
#include "core/Matrix4x4.h"
#include "core/MemoryManager.h"
#include "core/OpenHashTable.h"
#include "core/RequiredHook.h"
#include "core/Vector3.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GpuProgram.h"

namespace
{
// Holds the part of a graphics device that does not depend on the API: state setters, CPU
// skinning, immediate shapes, light values and lifetime bookkeeping. The native values and memory
// sizes of texture IDs live in process-wide tables, so all device objects see the same ones, while
// vertex buffers are linked into a ring that belongs to one device. Skinning runs as
// BeginSkinning, SkinMesh per mesh, then EndSkinning, which waits for the jobs before it unmaps
// and releases. Several operations here only report an error or do nothing.
struct GfxTextureIDHash
{
    uint64_t operator()(uint64_t id) const { return JenkinsIntegerHash(static_cast<uint32_t>(id)); }
};
using GfxTextureIDMap = OpenHashTable<uint64_t, uint64_t, GfxTextureIDHash>;

// Starts at 10, so the first ID handed out is 11.
std::atomic<uint32_t> s_GfxTextureIDCounter{10};
// Starts at 0, so the first secondary ID is 1.
std::atomic<uint32_t> s_GfxSecondaryIDCounter{0};
void (*s_GfxShellPresentCallback)() = nullptr;
std::vector<GfxPluginEventCallback> s_GfxPluginEventCallbacks;

GfxTextureIDMap& GfxTextureIDs()
{
    // Allocated once and never deleted, so the table stays usable for code that runs during static
    // destruction. The two reserved keys are set before anyone can insert; CreateTextureID counts
    // in 32 bits, so its IDs do not meet the 64-bit values -1 and -2.
    static GfxTextureIDMap* map = [] {
        auto* created = new GfxTextureIDMap();
        created->SetEmptyKey(static_cast<uint64_t>(-1), 0);
        created->SetDeletedKey(static_cast<uint64_t>(-2), 0);
        return created;
    }();
    return *map;
}

// Bytes each texture ID holds on the GPU, and their sum.
GfxTextureIDMap& GfxTextureMemory()
{
    static GfxTextureIDMap* map = [] {
        auto* created = new GfxTextureIDMap();
        created->SetEmptyKey(static_cast<uint64_t>(-1), 0);
        created->SetDeletedKey(static_cast<uint64_t>(-2), 0);
        return created;
    }();
    return *map;
}
// RegisterGpuMemory and UnregisterGpuMemory keep this equal to the sum of the table's sizes, so
// reading the total needs no walk.
std::atomic<int64_t> s_GfxTextureMemoryTotal{0};

void ReportRecordingUnsupported()
{
    WriteLogEntry("GfxDevice does not support recording", 0, __FILE__, __LINE__, kLogModeError, 0, 0);
}

// The dodecahedron drawn for a sphere: corners as unit vectors, faces counter-clockwise seen from outside.
constexpr float kDodecahedronCorners[20][3] = {
    {0.607f, 0.0f, 0.795f},    {0.188f, 0.577f, 0.795f},  {0.188f, -0.577f, 0.795f},  {-0.491f, 0.357f, 0.795f},
    {-0.491f, -0.357f, 0.795f}, {0.982f, 0.0f, 0.188f},   {0.795f, 0.577f, -0.188f},  {0.795f, -0.577f, -0.188f},
    {0.304f, 0.934f, 0.188f},  {0.304f, -0.934f, 0.188f}, {-0.304f, 0.934f, -0.188f}, {-0.304f, -0.934f, -0.188f},
    {-0.795f, 0.577f, 0.188f}, {-0.795f, -0.577f, 0.188f}, {-0.982f, 0.0f, -0.188f},  {0.491f, 0.357f, -0.795f},
    {0.491f, -0.357f, -0.795f}, {-0.188f, 0.577f, -0.795f}, {-0.188f, -0.577f, -0.795f}, {-0.607f, 0.0f, -0.795f},
};
constexpr uint8_t kDodecahedronFaces[12][5] = {
    {0, 1, 3, 4, 2},     {0, 5, 6, 8, 1},      {0, 2, 9, 7, 5},      {1, 8, 10, 12, 3},
    {2, 4, 13, 11, 9},   {3, 12, 14, 13, 4},   {5, 7, 16, 15, 6},    {6, 15, 17, 10, 8},
    {7, 9, 11, 18, 16},  {10, 17, 19, 14, 12}, {11, 13, 14, 19, 18}, {15, 16, 18, 19, 17},
};
// Makes the faces touch the sphere of the given radius.
constexpr float kDodecahedronCircumscale = 1.258408f;

// The table's vectors are rounded to three places; normalised once so every corner lies on one sphere.
const Vector3f* DodecahedronUnitCorners()
{
    static const std::vector<Vector3f> corners = [] {
        std::vector<Vector3f> unit;
        for (const auto& c : kDodecahedronCorners)
        {
            const float length = std::sqrt(c[0] * c[0] + c[1] * c[1] + c[2] * c[2]);
            unit.push_back(Vector3f{c[0] / length, c[1] / length, c[2] / length});
        }
        return unit;
    }();
    return corners.data();
}

// Because the list is a ring through its head, a linked entry has both neighbours and there are no
// end cases. The pointers are cleared afterwards so that the entry no longer refers to the list.
void GfxLinkUnlink(GfxResourceLink& link)
{
    if (!link.IsLinked())
        return;
    link.previous->next = link.next;
    link.next->previous = link.previous;
    link.previous = nullptr;
    link.next = nullptr;
}

} // namespace

GfxDevice::GfxDevice() : materialPropertyNames(kMemDynamicArray), materialPropertyValues(kMemDynamicArray),
                         skinRecords(kMemDynamicArray)
{
    frameStats.ResetCounters();
    savedStats.ResetCounters();
    for (const BuiltinBindings*& bindings : currentBuiltinBindings)
        bindings = &defaultBuiltinBindings;
    // An empty ring is a head that points to itself both ways.
    ownedResources.previous = &ownedResources;
    ownedResources.next = &ownedResources;
    GfxTextureIDs();
}

GfxDevice::~GfxDevice()
{
    // The buffers belong to their owners; only the links are undone.
    while (ownedResources.next != &ownedResources)
        GfxLinkUnlink(*ownedResources.next);
    FreeDynamicBatchState();
}

void GfxDevice::SetProjectionFlipped(bool flipped)
{
    // The steps below negate in place, so they must run once per change; a second call with the
    // same value would otherwise turn the projection back.
    if (flipped == projectionFlipped)
        return;
    projectionFlipped = flipped;
    builtinParams.Vector(kBuiltinVectorProjectionParams)[0] = flipped ? -1.0f : 1.0f;
    float* projection = builtinParams.Matrix(kBuiltinMatrixProjection);
    projection[5] = -projection[5];
    projection[13] = -projection[13];
}

void GfxDevice::RecordSetBlendState(const DeviceBlendState*, int32_t, const ShaderPropertySheet*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, int32_t transformType)
{
    SetWorldMatrix(matrix);
    // Bits 0 and 1 are the type, bit 2 the flag: 5 passes 1 and true.
    SetTransformFlags(transformType & 3, (transformType & 4) != 0);
}

void GfxDevice::SetInverseScale(float scale)
{
    builtinParams.scale[0] = 0.0f;
    builtinParams.scale[1] = 0.0f;
    builtinParams.scale[2] = 0.0f;
    builtinParams.scale[3] = scale;
}

void GfxDevice::RecordSetMaterial(const GfxColorReference&, const GfxColorReference&, const GfxColorReference&,
                                  const GfxColorReference&, const GfxFloatReference&, const ShaderPropertySheet*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::RecordSetColor(const GfxColorReference&, const ShaderPropertySheet*)
{
    ReportRecordingUnsupported();
}

void GfxDevice::SetMaterialProperties(const MaterialPropertyBlockView& block)
{
    // The new block replaces the old one whole; an empty block leaves both lists empty.
    materialPropertyNames.ResizeDown(0);
    materialPropertyValues.ResizeDown(0);
    for (int32_t i = 0; i < block.propertyCount; ++i)
        materialPropertyNames.PushBack(block.properties[i]);
    for (int32_t i = 0; i < block.valueCount; ++i)
        materialPropertyValues.PushBack(block.values[i]);
}

GpuProgram* GfxDevice::CreateGpuProgram(const std::string& source, CreateGpuProgramOutput& output)
{
    // The text's prefix names the program kind; this device's renderer decides whether it can use it.
    return CreateGpuProgramFromSource(source, output, renderer);
}

void GfxDevice::DestroySubProgram(GpuProgramVariantSet* subProgram)
{
    if (subProgram == nullptr)
        return;
    // Fog variants may share the base program: each distinct program goes once.
    GpuProgram** programs = subProgram->programs;
    // Slots holding A, A, B, A destroy A at the first slot and B at the third. Only pointer values
    // are compared, so looking back at a slot whose program is already gone does not touch it.
    for (int32_t slot = 0; slot <= GpuProgramVariantSet::kBaseSlot; ++slot)
    {
        bool seen = programs[slot] == nullptr;
        for (int32_t earlier = 0; earlier < slot && !seen; ++earlier)
            seen = programs[earlier] == programs[slot];
        if (!seen)
            DestroyGpuProgram(programs[slot]);
    }
    delete subProgram;
}

void GfxDevice::DestroyGpuProgram(GpuProgram* program)
{
    delete program;
}

void GfxDevice::RecordEnableFog(const GfxFogParams&, const GfxColorReference&, int32_t, int32_t, int32_t,
                                const ShaderPropertySheet*)
{
    ReportRecordingUnsupported();
}

// Room is reserved up front because submitted jobs hold pointers into skinRecords, so its storage
// must not move while they run. skinJobGroup is -1 when there is no scheduler.
void GfxDevice::BeginSkinning(int32_t maxSkinCount)
{
    JobScheduler* scheduler = GetJobScheduler();
    skinJobGroup = scheduler != nullptr ? scheduler->BeginGroup(maxSkinCount) : -1;
    skinRecords.Reserve(static_cast<uint64_t>(maxSkinCount > 0 ? maxSkinCount : 0));
}

// Takes over the buffers of skin: on failure they are released here, on success by EndSkinning, so
// the caller must not release them either way. With a destination the output goes to its stream 0,
// which stays mapped until EndSkinning; without one it goes to the outVertices already in skin.
bool GfxDevice::SkinMesh(const SkinMeshInfo& skin, VBO* destination)
{
    SkinMeshInfo record = skin;
    if (destination != nullptr)
    {
        VertexStreamMapping mapping;
        if (!destination->MapVertexStream(mapping, 0))
        {
            ReleaseSkinMeshBuffers(record);
            return false;
        }
        record.outVertices = mapping.pointer;
    }
    record.destination = destination;
    JobScheduler* scheduler = GetJobScheduler();
    if (skinRecords.Size() == skinRecords.Capacity())
    {
        // Growing moves the records that submitted jobs are reading: let those finish first.
        if (scheduler != nullptr && skinJobGroup >= 0)
        {
            scheduler->WaitForGroup(skinJobGroup);
            // The awaited group is finished, so later jobs need a new one.
            skinJobGroup = scheduler->BeginGroup(static_cast<int32_t>(skinRecords.Size()) + 1);
        }
        skinRecords.Reserve(skinRecords.Size() + 1);
    }
    if (!skinRecords.PushBack(record))
    {
        // EndSkinning sees only stored records, so the stream of this one has to be unmapped here.
        if (destination != nullptr)
            destination->UnmapVertexStream(0);
        ReleaseSkinMeshBuffers(record);
        return false;
    }
    // The job gets the stored copy, not the local record, because it may run after this function
    // has returned.
    SkinMeshInfo* stored = &skinRecords[skinRecords.Size() - 1];
    ++frameStats.cpuSkinnedMeshes;
    // Without a scheduler, or once the group is full, the job runs here; it only writes its own output.
    void* (*deform)(void*) = stored->deform != nullptr ? stored->deform : &DeformSkinnedMeshJob;
    if (scheduler == nullptr || !scheduler->SubmitJob(skinJobGroup, deform, stored, nullptr))
        deform(stored);
    return true;
}

void GfxDevice::EndSkinning()
{
    JobScheduler* scheduler = GetJobScheduler();
    // Jobs write into the mapped streams and read the records, so they must finish before the loop
    // unmaps and releases anything.
    if (scheduler != nullptr && skinJobGroup >= 0)
        scheduler->WaitForGroup(skinJobGroup);
    skinJobGroup = -1;
    for (uint64_t i = 0; i < skinRecords.Size(); ++i)
    {
        SkinMeshInfo& record = skinRecords[i];
        if (record.destination != nullptr)
            record.destination->UnmapVertexStream(0);
        ReleaseSkinMeshBuffers(record);
    }
    skinRecords.ResizeDown(0);
}

void GfxDevice::AddBatchStats(int32_t primitives, int32_t vertices, int32_t drawCalls)
{
    frameStats.AddBatch(primitives, vertices, drawCalls);
}

void GfxDevice::SetRenderTarget(int32_t count, RenderSurfaceBase* const* colors, RenderSurfaceBase* depth,
                                int32_t mipLevel, int32_t face, uint32_t)
{
    // The last argument is ignored here.
    SetRenderTargets(count, colors, depth, mipLevel, face);
}

void GfxDevice::ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*)
{
}

void GfxDevice::SetActiveRenderTextures(int32_t count, const int32_t* instanceIDs)
{
    // Limited to 0 through kMaxActiveRenderTextures; slots past the count are set to 0 so that no
    // ID from an earlier call remains.
    activeRenderTextureCount = count < 0 ? 0 : (count > kMaxActiveRenderTextures ? kMaxActiveRenderTextures : count);
    for (int32_t i = 0; i < kMaxActiveRenderTextures; ++i)
        activeRenderTextureIDs[i] = i < activeRenderTextureCount ? instanceIDs[i] : 0;
}

GpuTextureId GfxDevice::CreateTextureID()
{
    // fetch_add gives the value before the step, hence the + 1; being atomic, it hands calls from
    // several threads different IDs.
    return GpuTextureId{s_GfxTextureIDCounter.fetch_add(1) + 1};
}

void GfxDevice::RegisterNativeTexture(GpuTextureId id, uint64_t nativeValue)
{
    GfxTextureIDMap& map = GfxTextureIDs();
    auto found = map.Find(id.value);
    // A known ID gets its native value replaced in place, so the ID can stay the same when the
    // texture behind it is made anew.
    if (found != map.End())
    {
        found->value = nativeValue;
        return;
    }
    map.Insert(id.value, nativeValue);
}

void GfxDevice::ReservedQuery(int32_t, int32_t, int32_t, int32_t, int32_t& outFirst, int32_t& outSecond)
{
    outFirst = 1;
    outSecond = 1;
}

void GfxDevice::ReservedUpload(int32_t, int32_t, int32_t, int32_t, const uint8_t*, int32_t, int32_t)
{
}

void GfxDevice::ImmediateShape(int32_t kind, float centerX, float centerY, float centerZ, float size)
{
    if (kind == kGfxShapeCube)
    {
        // Six faces of the cube centre +- size, each counter-clockwise seen from outside.
        static constexpr int8_t kCubeFaces[6][4][3] = {
            {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
            {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
            {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}},
        };
        // size is half an edge: size 1 at the origin spans -1 to 1 on each axis, in 24 vertices.
        ImmediateBegin(kGfxImmediateQuads);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kCubeFaces)
            for (const auto& corner : face)
                ImmediateVertex(centerX + corner[0] * size, centerY + corner[1] * size, centerZ + corner[2] * size);
        ImmediateEnd();
        return;
    }
    if (kind == kGfxShapeDodecahedron)
    {
        const Vector3f* corners = DodecahedronUnitCorners();
        // With size 2 the corners lie about 2.517 from the centre, outside the sphere of radius 2
        // that the faces touch.
        const float radius = size * kDodecahedronCircumscale;
        ImmediateBegin(kGfxImmediateTriangles);
        ImmediateNormal(0.0f, 0.0f, 0.0f);
        for (const auto& face : kDodecahedronFaces)
        {
            // Splits each pentagon into three triangles from its first corner: the face 0, 1, 3,
            // 4, 2 gives 0 1 3, 0 3 4 and 0 4 2. Twelve faces make 36 triangles, or 108 vertices.
            for (int32_t fan = 1; fan < 4; ++fan)
            {
                for (int32_t corner : {0, fan, fan + 1})
                {
                    const Vector3f& c = corners[face[corner]];
                    ImmediateVertex(centerX + c.x * radius, centerY + c.y * radius, centerZ + c.z * radius);
                }
            }
        }
        ImmediateEnd();
        return;
    }
    WriteLogEntry("Unknown ImmediateShape", 0, __FILE__, __LINE__, kLogModeError, 0, 0);
}

bool GfxDevice::IsRenderSurfaceSizeSupported(int32_t width, int32_t height, int32_t, int32_t)
{
    return width <= GetMaxRenderSurfaceSize() && height <= GetMaxRenderSurfaceSize();
}

uint32_t GfxDevice::GetNativeTextureID(GpuTextureId id) const
{
    const GfxTextureIDMap& map = GfxTextureIDs();
    auto found = map.Find(id.value);
    // 0 stands for an ID that has no registered texture.
    return found != map.End() ? static_cast<uint32_t>(found->value) : 0;
}

void GfxDevice::ForgetNativeTexture(GpuTextureId id)
{
    GfxTextureIDs().Erase(id.value);
}

void GfxDevice::ForgetAllNativeTextures()
{
    GfxTextureIDMap& map = GfxTextureIDs();
    // The keys are gathered first, so that no entry is erased while the table is being walked.
    std::vector<uint64_t> ids;
    ids.reserve(static_cast<size_t>(map.LiveCount()));
    for (const auto& entry : map)
        ids.push_back(entry.key);
    for (uint64_t id : ids)
        map.Erase(id);
}

void GfxDevice::RegisterGpuMemory(GpuTextureId id, int64_t bytes)
{
    // Dropping the old size first makes a repeated call replace rather than add: 100 bytes and
    // then 40 for one ID leave 40 in the total. A zero or negative size ends as not registered.
    UnregisterGpuMemory(id);
    if (bytes <= 0)
        return;
    GfxTextureMemory().Insert(id.value, static_cast<uint64_t>(bytes));
    s_GfxTextureMemoryTotal.fetch_add(bytes);
}

void GfxDevice::UnregisterGpuMemory(GpuTextureId id)
{
    GfxTextureIDMap& map = GfxTextureMemory();
    auto found = map.Find(id.value);
    if (found == map.End())
        return;
    // Reads the size through found, so it has to come before the erase.
    s_GfxTextureMemoryTotal.fetch_sub(static_cast<int64_t>(found->value));
    map.Erase(found);
}

int64_t GfxDevice::GetGpuMemoryOf(GpuTextureId id) const
{
    const GfxTextureIDMap& map = GfxTextureMemory();
    auto found = map.Find(id.value);
    return found != map.End() ? static_cast<int64_t>(found->value) : 0;
}

int64_t GfxDevice::GetRegisteredGpuMemory() const
{
    return s_GfxTextureMemoryTotal.load();
}

void GfxDevice::IssuePluginEvent(int32_t eventID)
{
    if (!IsGfxDevicePresent())
        return;
    GfxDevice* real = GetRealGfxDevice();
    // Callbacks run in the order they were added, each within its own begin and end pair on the
    // real device. A callback must not add to the list or clear it, which would invalidate this
    // loop.
    for (GfxPluginEventCallback callback : s_GfxPluginEventCallbacks)
    {
        if (callback == nullptr)
            continue;
        real->BeginPluginEvent();
        callback(eventID);
        real->EndPluginEvent();
    }
}

uint32_t GfxDevice::CreateSecondaryID()
{
    return s_GfxSecondaryIDCounter.fetch_add(1) + 1;
}

void GfxDevice::ReservedDataUpload(uint64_t, const uint8_t*, int32_t)
{
}

ComputeProgram* GfxDevice::CreateComputeProgram(const uint8_t*, int32_t)
{
    return nullptr;
}

void GfxDevice::CreateComputeConstantBuffers(int32_t, const int32_t*, uint64_t*)
{
}

void GfxDevice::DestroyComputeConstantBuffers(int32_t, const uint64_t*)
{
}

void GfxDevice::ReservedComputeA(uint64_t, uint64_t, uint64_t, int32_t)
{
}

void GfxDevice::ReservedComputeC(int32_t, const uint64_t*, uint64_t, uint64_t, const uint8_t*, const int32_t*,
                                 const int32_t*, const int32_t*)
{
}

void GfxDevice::ReservedComputeD(int32_t, const uint64_t*, int32_t, const int32_t*)
{
}

void GfxDevice::ReservedComputeE(uint64_t, int32_t, int32_t, int32_t)
{
}

void GfxDevice::ComputeLightParams(BuiltinShaderParamValues& params, int32_t index, const GfxLight& light)
{
    Matrix4x4f view;
    view.FromFloats(params.Matrix(kBuiltinMatrixV));
    params.SetVector(kBuiltinVectorLightColor0 + index, light.color[0], light.color[1], light.color[2],
                     light.color[3]);
    const Vector3f position{light.position[0], light.position[1], light.position[2]};
    // The fourth component tells the kinds apart: 0 with a negated direction for a directional
    // light, whose position field holds that direction, and 1 with a position for the others. Both
    // go through the view matrix, so params must already hold the current one.
    if (light.type == kGfxLightDirectional)
    {
        const Vector3f d = view.MultiplyVector3(position);
        params.SetVector(kBuiltinVectorLightPosition0 + index, -d.x, -d.y, -d.z, 0.0f);
    }
    else
    {
        const Vector3f p = view.MultiplyPoint3(position);
        params.SetVector(kBuiltinVectorLightPosition0 + index, p.x, p.y, p.z, 1.0f);
    }
    const float rangeSquared = light.range * light.range;
    if (light.spotAngle > 0.0f)
    {
        const Vector3f s =
            view.MultiplyVector3(Vector3f{light.spotDirection[0], light.spotDirection[1], light.spotDirection[2]});
        params.SetVector(kBuiltinVectorSpotDirection0 + index, -s.x, -s.y, -s.z, 0.0f);
        const float angle = light.spotAngle / 360.0f * 2.0f * 3.1415927f;
        const float cosQuarter = std::cos(angle * 0.25f);
        const float cosHalf = std::cos(angle * 0.5f);
        // Reciprocal of the gap between the two cosines. At 60 degrees cosHalf is about 0.866,
        // cosQuarter about 0.966 and spread about 10. For a very small angle both can round to the
        // same float, and the fixed 1 avoids a division by zero.
        const float spread = cosQuarter != cosHalf ? 1.0f / (cosQuarter - cosHalf) : 1.0f;
        params.SetVector(kBuiltinVectorLightAtten0 + index, cosHalf, spread, light.quadAtten, rangeSquared);
    }
    else
    {
        params.SetVector(kBuiltinVectorSpotDirection0 + index, 0.0f, 0.0f, 1.0f, 0.0f);
        // No cosine is below -1, so with this limit a light without a spot angle has no direction
        // outside its cone.
        params.SetVector(kBuiltinVectorLightAtten0 + index, -1.0f, 1.0f, light.quadAtten, rangeSquared);
    }
}

void GfxDevice::AdjustProjectionForDevice(Matrix4x4f& matrix, bool glCoordinateConvention, bool flipped)
{
    // Matrices for the OpenGL convention pass through untouched, even when flipped is set.
    if (glCoordinateConvention)
        return;
    if (flipped)
        for (int32_t i : {1, 5, 9, 13})
            matrix[i] = -matrix[i];
    // The third row becomes half of itself plus half of the fourth, which maps clip depth from
    // -w..w to 0..w: z = -w gives 0 and z = w stays w.
    for (int32_t column = 0; column < 4; ++column)
        matrix[column * 4 + 2] = matrix[column * 4 + 2] * 0.5f + matrix[column * 4 + 3] * 0.5f;
}

void GfxDevice::AddOwnedVBO(VBO& vbo)
{
    GfxResourceLink& link = vbo.ownedLink;
    // Unlinking first lets a buffer be added again: it moves to the front instead of leaving its
    // old neighbours pointing at it. It also takes the buffer out of another device's list.
    GfxLinkUnlink(link);
    link.previous = &ownedResources;
    link.next = ownedResources.next;
    // The old first entry is reached through ownedResources.next, so it must be updated before
    // that pointer changes.
    ownedResources.next->previous = &link;
    ownedResources.next = &link;
}

void GfxDevice::RemoveOwnedVBO(VBO& vbo)
{
    GfxLinkUnlink(vbo.ownedLink);
}

int32_t GfxDevice::GetOwnedVBOCount() const
{
    int32_t count = 0;
    for (const GfxResourceLink* link = ownedResources.next; link != &ownedResources; link = link->next)
        ++count;
    return count;
}

void GfxDevice::MarkAllVBOsLost()
{
    for (GfxResourceLink* link = ownedResources.next; link != &ownedResources;)
    {
        // Read before the call, so the walk can go on if the buffer unlinks itself meanwhile.
        GfxResourceLink* next = link->next;
        link->owner->MarkBuffersLost();
        link = next;
    }
}

void GfxDevice::RecreateAllVBOs()
{
    for (GfxResourceLink* link = ownedResources.next; link != &ownedResources;)
    {
        GfxResourceLink* next = link->next;
        link->owner->Recreate();
        link = next;
    }
    if (DynamicVBO* dynamic = GetDynamicVBO())
        dynamic->Recreate();
}

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const[kShaderStageCount],
                                               const GpuProgramParamSet* const[kShaderStageCount],
                                               const uint8_t* const[kShaderStageCount])
{
    WriteLogEntry("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead", 0, __FILE__,
                  __LINE__, kLogModeError, 0, 0);
}

void SetTextureWithParams(int32_t unit, int32_t sampler, const TextureBinding& binding)
{
    GfxDevice* device = GetRealGfxDevice();
    if (device == nullptr)
        return;
    // The flags pack three values: 0x132 gives dimension 2 from bits 0 to 3, then 3 from bits 4 to
    // 7 and true from bit 8.
    const int32_t dimension = static_cast<int32_t>(binding.flags & 0xf);
    device->SetTexture(kShaderStageFragment, unit, sampler, binding.texture, dimension, binding.mipBias);
    // Units from 8 up get the texture but no transform.
    if (unit >= 0 && unit < 8)
        device->SetTextureTransform(unit, dimension, static_cast<int32_t>((binding.flags >> 4) & 0xf),
                                    (binding.flags & 0x100) != 0, binding.matrix);
}

void AddGfxPluginEventCallback(GfxPluginEventCallback callback)
{
    // Duplicates are not filtered: a callback added twice is called twice per event.
    s_GfxPluginEventCallbacks.push_back(callback);
}

void ClearGfxPluginEventCallbacks()
{
    s_GfxPluginEventCallbacks.clear();
}

namespace
{
GfxRecreateGpuObjectsHook s_GfxRecreateGpuObjectsHook = nullptr;
}

void SetRecreateGpuObjectsHook(GfxRecreateGpuObjectsHook hook)
{
    s_GfxRecreateGpuObjectsHook = hook;
}

void RecreateGpuObjects(uint32_t kinds)
{
    // The hook must be set before the first call; without it the unset hook is reported and
    // nothing is recreated.
    if (s_GfxRecreateGpuObjectsHook == nullptr)
    {
        ReportUnsetRequiredHook("recreateGpuObjects");
        return;
    }
    s_GfxRecreateGpuObjectsHook(kinds);
}

void SetShellPresentCallback(void (*callback)())
{
    // Passing null turns the callback off, and ShellPresentWithStats then does nothing.
    s_GfxShellPresentCallback = callback;
}

void ShellPresentWithStats()
{
    if (s_GfxShellPresentCallback != nullptr)
        s_GfxShellPresentCallback();
}
