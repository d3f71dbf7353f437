// Tests of the graphics worker: streams the codec writes replay as the direct calls would, on the worker's own
// thread; unlisted IDs, presents, fences, bulk payloads, render targets, combiners and the lifecycle.
#include "gfx/threaded/GfxDeviceWorker.h"

#include "core/CommandStreamBuffer.h"
#include "core/Matrix4x4.h"
#include "gfx/threaded/GfxClientRecords.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/GPUSkinningInfo.h"
#include "gfx/GfxDeviceSelection.h"
#include "gfx/GfxDeviceStats.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/RecordingVBO.h"
#include "gfx/VertexChannelBindings.h"
#include "core/MemoryManager.h"
#include "core/MemoryLabels.h"
#include "gfx/threaded/tests/GfxWorkerTestSupport.h"
#include "gfx/tests/MemoryDynamicVBO.h"
#include "tests/support/LogCapture.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

using Record = WorkerTestRecord;

// The device a worker makes through the factory, and what the tests learn of its thread.
std::string gCreatedOnThread;
// Records what the worker hands over, copying each payload before forwarding the call to the
// recorder: a pointer into stream memory need not stay good once the command is over. Tests that
// use a threaded worker must synchronise with it before reading these fields, since the overrides
// then run on the worker's thread and the fields have no lock.
class WorkerTestDevice : public RecordingGfxDevice
{
public:
    explicit WorkerTestDevice(const RecordingGfxCapabilities& caps) : RecordingGfxDevice(caps) {}
    // The name is read from whichever thread makes the call, so the test learns where the device
    // was made current. 32 bytes leave room for the system's limit of 15 characters and the
    // terminator.
    void OnCreatedForClient() override
    {
        char name[32] = {};
        pthread_getname_np(pthread_self(), name, sizeof(name));
        gCreatedOnThread = name;
        RecordingGfxDevice::OnCreatedForClient();
    }
    // Keeps both the address and the bytes. The address tells whether the payload lay in the ring;
    // the copy can still be compared after the ring has been overwritten.
    void UploadTexture2D(GpuTextureId texture, int32_t dimension, const GfxTextureUpload& image) override
    {
        lastUploadData = image.data;
        lastUpload.assign(image.data, image.data + image.dataSizeBytes);
        RecordingGfxDevice::UploadTexture2D(texture, dimension, image);
    }
    // Hands out the member buffer, so a test can make it refuse a chunk and read what landed in it
    // without going through the device.
    DynamicVBO* GetDynamicVBO() override { return &dynamicBuffer; }
    ComputeProgram* CreateComputeProgram(const uint8_t* code, int32_t length) override
    {
        computeCode.assign(code, code + length);
        return RecordingGfxDevice::CreateComputeProgram(code, length);
    }
    // Handles told apart by the size they were made for and their place in the list.
    void CreateComputeConstantBuffers(int32_t count, const int32_t* sizes, uint64_t* outHandles) override
    {
        // For sizes 64, 16 and 256 this gives 1064, 2016 and 3256. The thousands show the place in
        // the list and the rest the size, so a swapped or shifted answer is seen as long as sizes
        // stay below 1000.
        for (int32_t i = 0; i < count; ++i)
            outHandles[i] = 1000u * static_cast<uint64_t>(i + 1) + static_cast<uint64_t>(sizes[i]);
        RecordingGfxDevice::CreateComputeConstantBuffers(count, sizes, outHandles);
    }
    void DestroyComputeConstantBuffers(int32_t count, const uint64_t* handles) override
    {
        // Replaces the list from the previous call, so a test that destroys in two steps has to
        // check after each. A zero in the list is kept in its place.
        destroyedHandles.assign(handles, handles + count);
        RecordingGfxDevice::DestroyComputeConstantBuffers(count, handles);
    }
    // The tests' combiners have two units.
    void SetTextureCombinersThreadable(TextureCombiners* combiners, const TextureBinding* textures,
                                       const float* unitColors) override
    {
        // The pointers come without a count, so the lengths are fixed here: two bindings, and two
        // units of four floats each. A combiner with fewer units would make these copies read past
        // its data.
        combinerBindings.assign(textures, textures + 2);
        combinerColors.assign(unitColors, unitColors + 8);
        RecordingGfxDevice::SetTextureCombinersThreadable(combiners, textures, unitColors);
    }
    Bytes computeCode;
    std::vector<uint64_t> destroyedHandles;
    std::vector<TextureBinding> combinerBindings;
    std::vector<float> combinerColors;
    // Kept for comparing addresses, not for reading: the memory behind it may belong to the ring
    // and be reused after the upload.
    const uint8_t* lastUploadData = nullptr;
    Bytes lastUpload;
    MemoryDynamicVBO dynamicBuffer;
};

// Both the direct device and the worker's device are built from this one set, so their call lists
// can differ only through the replay. The read-back byte 0x5a is the one the "read-back" group
// looks for in its pixels, and the vertex buffer group uses the buffer it gets from CreateVBO
// without a null check.
RecordingGfxCapabilities WorkerCaps()
{
    RecordingGfxCapabilities caps;
    caps.threadable = true;
    caps.readbackByte = 0x5a;
    caps.programs = RecordingGfxCapabilities::Programs::kSupported;
    caps.makesBuffers = true;
    return caps;
}

// Passes a newly allocated device to whoever called the factory. The fixtures keep a borrowed
// pointer to it and do not delete it themselves.
GfxDevice* CreateWorkerTestDevice()
{
    return new WorkerTestDevice(WorkerCaps());
}

// Takes Startup down its failing path without needing a device that fails.
GfxDevice* CreateNoDevice()
{
    return nullptr;
}

// What a frame does, once on a device directly and once as commands the worker replays.
struct FrameOps
{
    virtual ~FrameOps() = default;
    virtual void Clear(uint32_t flags, const float color[4], float depth, int32_t stencil) = 0;
    virtual void Command(int32_t id, std::vector<GfxCommandValue> values) = 0;
};

// Sixteen different elements, so a transposed or shifted matrix does not compare equal: seed 1
// gives 1.0, 1.5, 2.0 and so on up to 8.5. Halves are exact in a float, which keeps the comparison
// exact too.
Matrix4x4f MatrixFrom(float seed)
{
    Matrix4x4f m;
    for (int i = 0; i < 16; ++i)
        m.m_Data[i] = seed + static_cast<float>(i) * 0.5f;
    return m;
}

// Writes the 16 floats in storage order without padding, 64 bytes in all. Groups append these
// bytes to larger records, so the length matters to the fields that come after.
Record MatrixRecord(const Matrix4x4f& m)
{
    Record r;
    for (int i = 0; i < 16; ++i)
        r.Put(m.m_Data[i]);
    return r;
}

// One group of the frame table: the direct calls, and the same calls written as commands. Wait commands name
// themselves in waits, so the writer blocks on the worker's reply as the client does.
struct FrameGroup
{
    // Shown as the trace of a failing check, which is how a failure in the shared loop is tied to
    // its group.
    const char* name;
    // Runs first, on a device of its own and on the test's thread. The batch group relies on that
    // order, as its other half compares against what this one left behind.
    std::function<void(RecordingGfxDevice&)> direct;
    // Has to give rise to the same calls in the same order as the direct half, because the two
    // lists are compared as wholes. The worker is passed for the groups that must wait before
    // their locals go out of scope.
    std::function<void(GfxCommandStream&, GfxClientResources&, GfxDeviceWorker&)> write;
};

// Record temporaries inside a call's braces live until the full expression ends, so they last
// through the write. A value kept beyond the statement would outlast the record it was taken from;
// records needed by several commands are therefore given names.
void Write(GfxCommandStream& stream, int32_t id, std::initializer_list<GfxCommandValue> values)
{
    WriteCommand(stream, id, values);
}

// Returns once the worker has replied, so everything written before it has been replayed. It needs
// a worker with a thread: with InlineWorker the waiting thread would be the one that has to do the
// replaying.
void WriteAndWait(GfxCommandStream& stream, GfxDeviceWorker& worker, int32_t id,
                  std::initializer_list<GfxCommandValue> values)
{
    WriteCommandAndWait(stream, worker, id, values);
}

// Four 12-byte vertices in stream 0, and what a mapped upload writes over them.
const uint8_t kVertexBytes[48] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24,
                                  25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45,
                                  46, 47, 48};
// The 36 bytes not listed are zero. As the whole array is uploaded, the first vertex gets the
// listed values and the other three are overwritten with zeros.
const uint8_t kNewVertexBytes[48] = {9, 9, 9, 9, 8, 8, 8, 8, 7, 7, 7, 7};

// Three floats make the stride of 12, and four vertices of 12 bytes make the 48 bytes of the
// source array. The data pointer is borrowed from that array, which lives as long as the program.
VertexBufferData FourVertices()
{
    VertexBufferData data;
    data.channels[0].dimension = 3;
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 12;
    data.data = kVertexBytes;
    data.dataSize = sizeof(kVertexBytes);
    data.vertexCount = 4;
    return data;
}

// An RGBA image of width x height x depth over the shared vertex bytes (at most 48 bytes of it).
GfxTextureUpload TextureImage(int32_t width, int32_t height, int32_t depth)
{
    GfxTextureUpload image;
    image.data = kVertexBytes;
    image.width = width;
    image.height = height;
    image.depth = depth;
    image.format = 4;
    image.mipCount = 1;
    image.colorSpace = 1;
    // A 2x3x1 image gives 24 bytes. A 4x4x1 image would need 64 and is cut to 48, the size of the
    // source array, so copying dataSizeBytes stays inside it; the width and height keep their full
    // values.
    image.dataSizeBytes = std::min(width * height * depth * 4, 48) & ~3;
    return image;
}

// A skinning record and its destination, shared by the direct and the replayed calls.
struct TestSkinInfo : GPUSkinningInfo
{
    // The bodies are empty because the group checks the recorded calls and the destination buffer,
    // and neither needs any skinning to happen.
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateBonePoses(int32_t, const Matrix4x4f*) override {}
    void SkinOnGPU(bool) override {}
};
// One object serves both halves of the skinning group, so its destination carries over from the
// direct half unless it is cleared.
TestSkinInfo gSkinInfo;
// Its log goes nowhere: what the group checks is that the replay sets this very address as the
// destination. Static storage keeps it there for as long as the worker may use it.
RecordingVBO gSkinDestination([](std::string) {});

// A vector property and a float one after it.
std::array<MaterialPropertyRecord, 2> TwoProperties()
{
    std::array<MaterialPropertyRecord, 2> props;
    props[0].nameIndex = 4;
    props[0].rows = 1;
    props[0].columns = 4;
    props[1].nameIndex = 9;
    props[1].rows = 1;
    props[1].columns = 1;
    // The vector takes values 0 to 3, so the float is value 4. That is why the callers pass five
    // floats, of which the last, 0.5, belongs to this property.
    props[1].valueOffset = 4;
    return props;
}

// The draws the batch's buffer saw: [0] direct, [1] replayed.
std::vector<std::string> gBatchDraws[2];
// The first batched mesh uses indices 0 to 5 and the second starts at byte 12, which is index 6,
// and takes 0, 2, 1. Commands carry this array's address and not its contents, so it has to
// outlive the replay.
const uint16_t kBatchIndices[12] = {0, 1, 2, 2, 1, 3, 0, 2, 1, 4, 5, 6};

// The derived state is recomputed after both binds. The groups copy the object's leading bytes
// straight into the stream, so it has to be complete before it is written.
VertexChannelBindings BatchBindings()
{
    VertexChannelBindings bindings;
    bindings.Bind(0, 1);
    bindings.Bind(3, 4);
    bindings.RecomputeDirectlyWired();
    return bindings;
}

// Fractions with exact binary values, so that a colour compares equal after its trip through the
// stream.
const float kColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
const float kOtherColor[4] = {1.0f, 0.0f, 0.125f, 0.5f};

// Builds the table that the replay test walks. The groups do not depend on one another, as each
// runs with a new direct device and a new worker. To add a command, put it in both lambdas at the
// same position.
std::vector<FrameGroup> FrameGroups()
{
    std::vector<FrameGroup> groups;
    groups.push_back({"clears",
                      [](RecordingGfxDevice& d) {
                          // Two clears with different flags, colours, depths and stencil values,
                          // so a field taken from the wrong place or left over from the first
                          // command shows up in the second.
                          d.Clear(kGfxClearColor | kGfxClearDepth, kColor, 0.5f, 3);
                          d.Clear(kGfxClearStencil, kOtherColor, 1.0f, 7);
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          Write(s, GfxCmd_Clear, {ClearRecord(kGfxClearColor | kGfxClearDepth, kColor, 0.5f, 3).Value()});
                          Write(s, GfxCmd_Clear, {ClearRecord(kGfxClearStencil, kOtherColor, 1.0f, 7).Value()});
                      }});
    groups.push_back({"state objects",
                      [](RecordingGfxDevice& d) {
                          // The descriptors here are repeated field by field in the other half.
                          // Changing one side alone makes the recorded states differ.
                          GfxBlendStateDesc blend;
                          blend.blendEnable = 1;
                          blend.sourceBlend = 5;
                          d.SetBlendState(d.CreateBlendState(blend), 0.25f);
                          d.SetDepthState(d.CreateDepthState(GfxDepthStateDesc{1, 4}));
                          GfxStencilStateDesc stencil;
                          stencil.stencilEnable = 1;
                          d.SetStencilState(d.CreateStencilState(stencil), 9);
                          d.SetRasterState(d.CreateRasterState(GfxRasterStateDesc{1, 2, 0.5f}));
                      },
                      [](GfxCommandStream& s, GfxClientResources& r, GfxDeviceWorker&) {
                          GfxBlendStateDesc blend;
                          blend.blendEnable = 1;
                          blend.sourceBlend = 5;
                          const ClientBlendState* b = r.CreateBlendState(blend);
                          // The command carries the address of the client's own record, not of a
                          // device state: the client has no device state to name, and the worker
                          // finds it through the record.
                          Write(s, GfxCmd_SetBlendState, {Record().Pointer(b).Value(), Record().Put(0.25f).Value()});
                          const ClientDepthState* z = r.CreateDepthState(GfxDepthStateDesc{1, 4});
                          Write(s, GfxCmd_SetDepthState, {Record().Pointer(z).Value()});
                          GfxStencilStateDesc stencil;
                          stencil.stencilEnable = 1;
                          const ClientStencilState* st = r.CreateStencilState(stencil);
                          Write(s, GfxCmd_SetStencilState, {Record().Pointer(st).Value(), Record().Put(9).Value()});
                          const ClientRasterState* ra = r.CreateRasterState(GfxRasterStateDesc{1, 2, 0.5f});
                          Write(s, GfxCmd_SetRasterState, {Record().Pointer(ra).Value()});
                      }});
    groups.push_back({"matrices",
                      [](RecordingGfxDevice& d) {
                          // Three different seeds, so that a world, view or projection matrix
                          // delivered to the wrong call is noticed.
                          d.SetWorldMatrix(MatrixFrom(1.0f));
                          d.SetViewMatrix(MatrixFrom(-3.0f));
                          d.SetProjectionMatrix(MatrixFrom(7.0f));
                          d.SetInverseScale(0.5f);
                          d.SetTransformFlags(2, true);
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          Write(s, GfxCmd_SetWorldMatrix, {MatrixRecord(MatrixFrom(1.0f)).Value()});
                          Write(s, GfxCmd_SetViewMatrix, {MatrixRecord(MatrixFrom(-3.0f)).Value()});
                          Write(s, GfxCmd_SetProjectionMatrix, {MatrixRecord(MatrixFrom(7.0f)).Value()});
                          Write(s, GfxCmd_SetInverseScale, {Record().Put(0.5f).Value()});
                          // Four bytes of flags, one byte for the bool and three of padding make a
                          // record of 8 bytes.
                          Write(s, GfxCmd_SetTransformFlags,
                                {Record().Put(2u).Put(uint8_t{1}).Pad(3).Value()});
                      }});
    groups.push_back({"lights and fog",
                      [](RecordingGfxDevice& d) {
                          GfxLight light;
                          light.position[0] = 2.0f;
                          light.color[1] = 0.75f;
                          light.range = 12.0f;
                          light.type = 2;
                          d.SetLight(3, light);
                          d.SetAmbient(kOtherColor);
                          GfxFogParams fog;
                          fog.mode = 1;
                          fog.start = 4.0f;
                          fog.end = 40.0f;
                          fog.color[0] = 0.5f;
                          d.EnableFog(fog);
                          // Lights and fog are switched off after they were set, so the replay
                          // must keep the order as well as the values.
                          d.DisableLights(1);
                          d.DisableFog();
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          GfxLight light;
                          light.position[0] = 2.0f;
                          light.color[1] = 0.75f;
                          light.range = 12.0f;
                          light.type = 2;
                          // The light is filled up to 64 bytes. The subtraction is unsigned, so a
                          // GfxLight that grew past 64 bytes would wrap to a huge padding instead
                          // of a negative one.
                          Write(s, GfxCmd_SetLight,
                                {Record().Put(3).Value(), Record().Put(light).Pad(64 - sizeof(GfxLight)).Value()});
                          // The colour is passed straight from the array as four floats, 16 bytes,
                          // with no record around it.
                          Write(s, GfxCmd_SetAmbient, {{kOtherColor, 16}});
                          GfxFogParams fog;
                          fog.mode = 1;
                          fog.start = 4.0f;
                          fog.end = 40.0f;
                          fog.color[0] = 0.5f;
                          Write(s, GfxCmd_EnableFog, {Record().Put(fog).Value()});
                          Write(s, GfxCmd_DisableLights, {Record().Put(1).Value()});
                          Write(s, GfxCmd_DisableFog, {});
                      }});
    groups.push_back({"textures and samplers",
                      [](RecordingGfxDevice& d) {
                          d.SetTexture(2, 1, 3, GpuTextureId{17}, 2, 0.5f);
                          d.SetTextureParams(GpuTextureId{17}, 2, 1, 0, 4, true);
                          d.SetTextureName(GpuTextureId{17}, "Grass");
                          d.UploadTexture2D(GpuTextureId{17}, 2, TextureImage(2, 3, 1));
                          d.UploadTextureCube(GpuTextureId{18}, TextureImage(4, 4, 1));
                          d.DeleteTexture(GpuTextureId{17});
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          // Three ints end at byte 12, and the padding moves the 64-bit texture ID
                          // to byte 16, a multiple of its size. With the int and the float after
                          // it the record is 32 bytes long.
                          Write(s, GfxCmd_SetTexture,
                                {Record().Put(2).Put(1).Put(3).Pad(4).Put(uint64_t{17}).Put(2).Put(0.5f).Value()});
                          // The ID and four ints take 24 bytes, the bool is byte 24, padding runs
                          // to 28 and a last int closes the record at 32.
                          Write(s, GfxCmd_SetTextureParams,
                                {Record().Put(uint64_t{17}).Put(2).Put(1).Put(0).Put(4).Put(uint8_t{1}).Pad(3)
                                     .Put(0).Value()});
                          s.WriteSetTextureName(17, "Grass");
                          const GfxTextureUpload flat = TextureImage(2, 3, 1);
                          // The pixels follow the record as a second value whose length equals the
                          // dataSizeBytes inside the record. The two must agree, as a reader that
                          // takes a different number of bytes would find the next command in the
                          // wrong place.
                          Write(s, GfxCmd_UploadTexture2D,
                                {Record().Put(uint64_t{17}).Put(2).Put(flat.dataSizeBytes).Put(flat.width)
                                     .Put(flat.height).Put(flat.depth).Put(flat.format).Put(flat.mipCount)
                                     .Put(flat.uploadFlags).Put(flat.colorSpace).Put(flat.skipMipCount).Value(),
                                 {flat.data, static_cast<uint32_t>(flat.dataSizeBytes)}});
                          const GfxTextureUpload cube = TextureImage(4, 4, 1);
                          // Unlike the 2D record this one has no dimension, depth or skipped mip
                          // count. That leaves seven fields after the ID, hence the four bytes of
                          // padding at its end. The byte count is the shortened 48, not 64.
                          Write(s, GfxCmd_UploadTextureCube,
                                {Record().Put(uint64_t{18}).Put(cube.dataSizeBytes).Put(cube.width).Put(cube.height)
                                     .Put(cube.format).Put(cube.mipCount).Put(cube.uploadFlags).Put(cube.colorSpace)
                                     .Pad(4).Value(),
                                 {cube.data, static_cast<uint32_t>(cube.dataSizeBytes)}});
                          // Deletes texture 17 last, after the commands that name it.
                          Write(s, GfxCmd_DeleteTexture, {Record().Put(uint64_t{17}).Value()});
                      }});
    groups.push_back({"programs and parameters",
                      [](RecordingGfxDevice& d) {
                          const std::array<MaterialPropertyRecord, 2> props = TwoProperties();
                          const float values[5] = {1, 2, 3, 4, 0.5f};
                          d.SetMaterialProperties(MaterialPropertyBlockView{props.data(), 2, values, 5});
                          // Empty tables for every stage: the call is made with no shader,
                          // programs, parameters or blocks, which the stream expresses as zeros
                          // and empty values.
                          GpuProgram* programs[kShaderStageCount] = {};
                          const GpuProgramParamSet* params[kShaderStageCount] = {};
                          const uint8_t* blocks[kShaderStageCount] = {};
                          d.SetShadersThreadable(nullptr, programs, params, blocks);
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          const std::array<MaterialPropertyRecord, 2> props = TwoProperties();
                          const float values[5] = {1, 2, 3, 4, 0.5f};
                          // The counts 2 and 5 come first, then the property records as raw
                          // memory, then the floats. The reader needs the counts to know where
                          // each array ends.
                          Write(s, GfxCmd_SetMaterialProperties,
                                {Record().Put(2).Put(5).Value(), {props.data(), sizeof(props)}, {values, sizeof(values)}});
                          // The 120 zero bytes stand for null pointers, and the six empty values
                          // are the parameter payloads that null programs do not have.
                          Write(s, GfxCmd_SetShaders, {Record().Pad(120).Value(), {}, {}, {}, {}, {}, {}});
                      }});
    groups.push_back({"immediate mode",
                      [](RecordingGfxDevice& d) {
                          // Begins quads but gives two vertices, which is enough here because
                          // calls are compared and nothing is drawn. The normal sits between the
                          // vertices to check that attributes keep their place in the order.
                          d.ImmediateBegin(kGfxImmediateQuads);
                          d.ImmediateColor(1.0f, 0.5f, 0.25f, 1.0f);
                          d.ImmediateTexCoord(1, 0.0f, 1.0f, 0.0f);
                          d.ImmediateVertex(-1.0f, 2.0f, 0.0f);
                          d.ImmediateNormal(0.0f, 0.0f, 1.0f);
                          d.ImmediateVertex(3.0f, 2.0f, 0.5f);
                          d.ImmediateEnd();
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          Write(s, GfxCmd_ImmediateBegin, {Record().Put(int32_t{kGfxImmediateQuads}).Value()});
                          Write(s, GfxCmd_ImmediateColor, {Record().Put(1.0f).Put(0.5f).Put(0.25f).Put(1.0f).Value()});
                          Write(s, GfxCmd_ImmediateTexCoord, {Record().Put(1).Put(0.0f).Put(1.0f).Put(0.0f).Value()});
                          Write(s, GfxCmd_ImmediateVertex, {Record().Put(-1.0f).Put(2.0f).Put(0.0f).Value()});
                          Write(s, GfxCmd_ImmediateNormal, {Record().Put(0.0f).Put(0.0f).Put(1.0f).Value()});
                          Write(s, GfxCmd_ImmediateVertex, {Record().Put(3.0f).Put(2.0f).Put(0.5f).Value()});
                          Write(s, GfxCmd_ImmediateEnd, {});
                      }});
    groups.push_back({"dynamic batch",
                      [](RecordingGfxDevice& d) {
                          // The direct half fills entry 0 and the other half compares with it, so
                          // both start by emptying their own entry; otherwise draws from an
                          // earlier run in the same process would be counted.
                          gBatchDraws[0].clear();
                          RecordingVBO vbo([](std::string call) { gBatchDraws[0].push_back(std::move(call)); });
                          d.DynamicBatchBegin(BatchBindings(), 0);
                          d.DynamicBatchAddMesh(2, 4, kBatchIndices, 0, 6);
                          // Starts at vertex 6, right after the first mesh's vertices 2 to 5. The
                          // offset is in bytes: 12 skips six 16-bit indices.
                          d.DynamicBatchAddMesh(6, 3, kBatchIndices, 12, 3);
                          d.DynamicBatchEnd(vbo, MatrixFrom(2.0f), 1);
                          d.FinishRendering();
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker& w) {
                          gBatchDraws[1].clear();
                          RecordingVBO vbo([](std::string call) { gBatchDraws[1].push_back(std::move(call)); });
                          // The command carries the address of this variable, not of the buffer.
                          // The worker reads the buffer pointer through it during the replay, so
                          // both the holder and the buffer must last until then.
                          VBO* holder = &vbo;
                          VertexChannelBindings bindings = BatchBindings();
                          // The stream carries the bindings' first 40 bytes, then the topology.
                          Record begin;
                          begin.bytes.assign(reinterpret_cast<const uint8_t*>(&bindings),
                                             reinterpret_cast<const uint8_t*>(&bindings) + 40);
                          Write(s, GfxCmd_DynamicBatchBegin, {begin.Put(0).Value()});
                          // Each record has the vertex range, the address of the shared index
                          // array, 8 bytes of padding, the byte offset and the index count, 32
                          // bytes in all. The indices themselves are not copied into the stream.
                          for (const auto& [first, count, offset, indexCount] :
                               {std::array<int32_t, 4>{2, 4, 0, 6}, std::array<int32_t, 4>{6, 3, 12, 3}})
                              Write(s, GfxCmd_DynamicBatchAddMesh,
                                    {Record().Put(first).Put(count).Pointer(kBatchIndices).Pad(8).Put(offset)
                                         .Put(indexCount).Value()});
                          Record end;
                          // The record is put together by hand because the matrix sits between the
                          // holder's address and the two ints: 8 + 64 + 8 = 80 bytes.
                          end.Pointer(&holder);
                          const Bytes matrix = MatrixRecord(MatrixFrom(2.0f)).bytes;
                          end.bytes.insert(end.bytes.end(), matrix.begin(), matrix.end());
                          Write(s, GfxCmd_DynamicBatchEnd, {end.Put(1).Put(0).Value()});
                          // The buffer lives here: the draw must be over before it goes.
                          WriteAndWait(s, w, GfxCmd_FinishRendering, {});
                          EXPECT_EQ(gBatchDraws[1], gBatchDraws[0]);
                          EXPECT_FALSE(gBatchDraws[0].empty());
                      }});
    groups.push_back({"vertex buffer",
                      [](RecordingGfxDevice& d) {
                          VBO* vbo = d.CreateVBO();
                          vbo->UpdateVertexData(FourVertices());
                          vbo->UpdateIndexData(IndexBufferData{kBatchIndices, 6, 5, 0});
                          vbo->SetVertexStreamMode(0, kStreamModeWritable);
                          vbo->SetIndicesDynamic(true);
                          VertexStreamMapping mapping;
                          // The assertion returns from this lambda only; the test that called it
                          // goes on and compares the lists.
                          ASSERT_TRUE(vbo->MapVertexStream(mapping, 0));
                          // Overwrites the whole stream, 4 x 12 = 48 bytes. The mapping is ended
                          // before the draw that uses the data.
                          std::memcpy(mapping.pointer, kNewVertexBytes, sizeof(kNewVertexBytes));
                          vbo->UnmapVertexStream(0);
                          vbo->DrawVBO(BatchBindings(), 2, 3, kPrimitiveTriangles, 1, 3);
                          d.DeleteVBO(vbo);
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          // The holder is the client's GfxThread cell; the worker frees it with the buffer.
                          void* holder = AllocWithLabel(8, 16, kMemGfxThread, 0, __FILE__, __LINE__);
                          // Room for one pointer, cleared so that the cell names no buffer until
                          // the worker has replayed the create command.
                          std::memset(holder, 0, 8);
                          // Moved out of the temporary into a named record, as several commands
                          // below begin with this same cell.
                          const Record cell = std::move(Record().Pointer(holder));
                          Write(s, GfxCmd_VBOCreate, {cell.Value()});
                          const VertexBufferData data = FourVertices();
                          // The structure goes over as raw memory, including a data pointer that
                          // belongs to the client's side, and the 48 vertex bytes travel beside it
                          // as their own value.
                          Write(s, GfxCmd_VBOUpdateVertexData,
                                {cell.Value(), Record().Put(data).Value(), {kVertexBytes, sizeof(kVertexBytes)}});
                          // Twelve bytes are the six 16-bit indices announced in the value before.
                          Write(s, GfxCmd_VBOUpdateIndexData,
                                {cell.Value(), Record().Put(6).Value(), Record().Put(5).Value(), {kBatchIndices, 12}});
                          Write(s, GfxCmd_VBOSetStreamFlag, {Record().Pointer(holder).Put(0).Put(1).Value()});
                          Write(s, GfxCmd_VBOSetFlag, {Record().Pointer(holder).Put(1).Pad(4).Value()});
                          // This single command takes the place of the direct half's map, copy and
                          // unmap, since a client on another thread cannot be handed a pointer
                          // into the real buffer.
                          Write(s, GfxCmd_VBOUploadVertexStream,
                                {Record().Pointer(holder).Put(0).Put(int32_t{sizeof(kNewVertexBytes)}).Value(),
                                 {kNewVertexBytes, sizeof(kNewVertexBytes)}});
                          const VertexChannelBindings bindings = BatchBindings();
                          Record draw;
                          draw.Pointer(holder);
                          // The 8-byte cell address and 40 bytes of bindings are followed by five
                          // ints and 4 bytes of padding, 72 bytes in all, so the record ends on a
                          // multiple of 8.
                          draw.bytes.insert(draw.bytes.end(), reinterpret_cast<const uint8_t*>(&bindings),
                                            reinterpret_cast<const uint8_t*>(&bindings) + 40);
                          draw.Put(2).Put(3).Put(int32_t{kPrimitiveTriangles}).Put(1).Put(3).Pad(4);
                          Write(s, GfxCmd_VBODraw, {draw.Value()});
                          // After this the cell belongs to the worker. The group neither reads nor
                          // frees it again.
                          Write(s, GfxCmd_VBODelete, {cell.Value()});
                      }});
    groups.push_back({"GPU skinning",
                      [](RecordingGfxDevice& d) {
                          gSkinInfo.SetDestVBO(nullptr);
                          gSkinInfo.SetDestVBO(&gSkinDestination);
                          d.SkinOnGPU(&gSkinInfo, true);
                          d.UpdateSkinSourceData(&gSkinInfo, kVertexBytes, kNewVertexBytes, true);
                          const std::array<Matrix4x4f, 2> poses = {MatrixFrom(3.0f), MatrixFrom(-1.0f)};
                          d.UpdateSkinBonePoses(&gSkinInfo, 2, poses.data());
                          d.DeleteGPUSkinningInfo(&gSkinInfo);
                          d.FinishRendering();
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker& w) {
                          // Clears what the direct half left behind. Without this the check at the
                          // end would pass even if the replay had not set a destination.
                          gSkinInfo.SetDestVBO(nullptr);
                          VBO* holder = &gSkinDestination;
                          const Record info = std::move(Record().Pointer(&gSkinInfo));
                          Write(s, GfxCmd_SkinOnGPU,
                                {info.Value(), Record().Pointer(&holder).Value(), Record().Put(uint8_t{1}).Value()});
                          // Both source arrays go as addresses, not as bytes, so they must still
                          // exist when the command runs; here they are constants of the file.
                          Write(s, GfxCmd_UpdateSkinSourceData,
                                {info.Value(), Record().Pointer(kVertexBytes).Value(),
                                 Record().Pointer(kNewVertexBytes).Value(), Record().Put(uint8_t{1}).Value()});
                          Bytes poses = MatrixRecord(MatrixFrom(3.0f)).bytes;
                          const Bytes second = MatrixRecord(MatrixFrom(-1.0f)).bytes;
                          poses.insert(poses.end(), second.begin(), second.end());
                          // Two matrices of 64 bytes give the 128. Unlike the source data, the
                          // poses themselves travel in the stream.
                          Write(s, GfxCmd_UpdateSkinBonePoses,
                                {info.Value(), Record().Put(2).Value(), {poses.data(), 128}});
                          Write(s, GfxCmd_DeleteGPUSkinningInfo, {info.Value()});
                          // The holder is read when the command runs: wait before it goes.
                          WriteAndWait(s, w, GfxCmd_FinishRendering, {});
                          // Read after the wait, so the worker has finished writing it.
                          EXPECT_EQ(gSkinInfo.GetDestVBO(), &gSkinDestination);
                      }});
    groups.push_back({"dynamic batch statistics",
                      [](RecordingGfxDevice& d) {
                          d.AddBatchStats(12, 36, 3);
                          d.AddBatchStats(2, 4, 1);
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker&) {
                          // Different numbers in every field and in both commands, so swapped
                          // fields or a repeated command would be seen.
                          Write(s, GfxCmd_AddBatchStats, {Record().Put(12).Put(36).Put(3).Value()});
                          Write(s, GfxCmd_AddBatchStats, {Record().Put(2).Put(4).Put(1).Value()});
                      }});
    groups.push_back({"render texture",
                      [](RecordingGfxDevice& d) {
                          RenderSurfaceBase* color = d.CreateRenderColorSurface(GpuTextureId{21}, 64, 32, 1, 2, 0, 0);
                          RenderSurfaceBase* depth = d.CreateRenderDepthSurface(GpuTextureId{}, 64, 32, 1, 2, 2, 0);
                          d.SetRenderTargets(1, &color, depth, 0, -1);
                          d.Clear(kGfxClearColor, kColor, 1.0f, 0);
                          d.TouchRenderSurface(color);
                          d.DestroyRenderSurface(color);
                          d.DestroyRenderSurface(depth);
                      },
                      [](GfxCommandStream& s, GfxClientResources& r, GfxDeviceWorker&) {
                          // Surfaces are made and destroyed through the client's records, which
                          // write their commands to the stream themselves. Only the commands
                          // between are written by hand.
                          ClientRenderSurface* color = r.CreateRenderColorSurface(GpuTextureId{21}, 64, 32, 1, 2, 0, 0);
                          ClientRenderSurface* depth = r.CreateRenderDepthSurface(GpuTextureId{}, 64, 32, 1, 2, 2, 0);
                          // The record has room for four colour pointers. One is set and 24 zero
                          // bytes leave the other three null, then come the depth pointer, three
                          // ints and 4 bytes of padding: 56 bytes.
                          Write(s, GfxCmd_SetRenderTargets,
                                {Record().Pointer(color).Pad(24).Pointer(depth).Put(1).Put(0).Put(-1).Pad(4).Value()});
                          Write(s, GfxCmd_Clear, {ClearRecord(kGfxClearColor, kColor, 1.0f, 0).Value()});
                          Write(s, GfxCmd_TouchRenderSurface, {Record().Pointer(color).Value()});
                          // Destroyed after the touch, as the commands before still name these
                          // records by address.
                          r.DestroyRenderSurface(color);
                          r.DestroyRenderSurface(depth);
                      }});
    groups.push_back({"read-back",
                      [](RecordingGfxDevice& d) {
                          uint8_t pixels[2 * 3 * 4] = {};
                          EXPECT_TRUE(d.ReadbackPixels(GfxRectInt{4, 1, 2, 3}, pixels));
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker& w) {
                          // The worker writes the pixels and the reply through these addresses.
                          // Waiting is what makes it valid to read them below and to leave the
                          // function: 2 x 3 pixels of 4 bytes are 24 bytes.
                          uint8_t pixels[2 * 3 * 4] = {};
                          uint8_t reply = 0;
                          WriteAndWait(s, w, GfxCmd_ReadPixels,
                                       {Record().Put(4).Put(1).Put(2).Put(3).Pointer(pixels).Pointer(&reply).Value()});
                          EXPECT_EQ(reply, 1);
                          for (uint8_t byte : pixels)
                              EXPECT_EQ(byte, 0x5a);
                      }});
    groups.push_back({"present",
                      [](RecordingGfxDevice& d) {
                          d.BeginFrame();
                          d.EndFrame();
                          d.PresentToScreen();
                          d.BeginFrame();
                          d.EndFrame();
                          d.PresentFrame();
                      },
                      [](GfxCommandStream& s, GfxClientResources&, GfxDeviceWorker& w) {
                          Write(s, GfxCmd_BeginFrame, {});
                          Write(s, GfxCmd_EndFrame, {});
                          // The first byte asks for a signal, the second chooses the kind of
                          // present, and after two bytes of padding comes the frame number. With
                          // the second byte 0 the replay has to match PresentToScreen.
                          Write(s, GfxCmd_PresentFrame, {Record().Put(uint8_t{1}).Put(uint8_t{0}).Pad(2).Put(41).Value()});
                          // Without this wait the frame number could be read before the worker has
                          // replayed the present.
                          w.WaitForFrame(0);
                          EXPECT_EQ(w.GetPresentedFrame(), 41);
                          Write(s, GfxCmd_BeginFrame, {});
                          Write(s, GfxCmd_EndFrame, {});
                          // With the second byte 1 the replay has to match PresentFrame, and the
                          // command has a second value of 40 bytes, here all zero.
                          Write(s, GfxCmd_PresentFrame,
                                {Record().Put(uint8_t{1}).Put(uint8_t{1}).Pad(2).Put(42).Value(), Record().Pad(40).Value()});
                          w.WaitForFrame(0);
                          EXPECT_EQ(w.GetPresentedFrame(), 42);
                      }});
    return groups;
}

// A threaded worker over a ring, its device made by the factory, and the client's records writing to the ring.
class ThreadedWorker
{
public:
    // The order matters: the factory is registered before Startup asks it for a device, the ring
    // exists before the worker and the writer are tied to it, and the client's records come last
    // because they need the device.
    explicit ThreadedWorker(uint32_t ringBytes = kGfxMinimumRingBytes)
    {
        SetGfxDeviceCreator(kGfxRendererGLES20, &CreateWorkerTestDevice);
        GfxCommandStream::CreateRing(ring, ringBytes);
        worker = std::make_unique<GfxDeviceWorker>(4, &ring);
        writer = std::make_unique<GfxCommandStream>(ring);
        // The cast relies on the factory registered above, which makes this type. The pointer is
        // borrowed from the worker.
        device = static_cast<WorkerTestDevice*>(worker->Startup(kGfxRendererGLES20, true, 0));
        // Without a device there are no client records, so a test has to assert on the device
        // before it uses resources.
        if (device != nullptr)
        {
            resources = std::make_unique<GfxClientResources>(*device, GetGraphicsCaps());
            resources->SetStream(writer.get());
        }
    }
    // Ends the thread first, then drops the client's records, which refer to the device, and then
    // the worker. The factory entry is cleared last, so the next test does not start with this
    // one's device.
    ~ThreadedWorker()
    {
        if (!quitSent)
            Quit();
        resources.reset();
        worker.reset();
        SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
    }
    void Quit()
    {
        // Set before the command is written, so that the destructor does not send a second quit to
        // a thread that has already ended.
        quitSent = true;
        Write(*writer, GfxCmd_Quit, {});
        // Returns when the worker has signalled that it took the quit. Tests read the device's
        // call list after this point, when the worker no longer adds to it.
        worker->WaitForSignal();
    }

    // Declared first and so destroyed last: the worker and the writer below both refer to it.
    CommandStreamBuffer ring;
    std::unique_ptr<GfxDeviceWorker> worker;
    std::unique_ptr<GfxCommandStream> writer;
    std::unique_ptr<GfxClientResources> resources;
    // Dangles once the worker is reset, so a test that resets it must copy the calls before.
    WorkerTestDevice* device = nullptr;
    bool quitSent = false;
};

TEST(GfxDeviceWorker, EachFrameGroupReplaysAsItsDirectCalls)
{
    for (const FrameGroup& group : FrameGroups())
    {
        SCOPED_TRACE(group.name);
        WorkerTestDevice direct(WorkerCaps());
        // Drops whatever was recorded while the device was made, so that the list holds the
        // group's calls alone.
        direct.ClearCalls();
        group.direct(direct);

        ThreadedWorker threaded;
        ASSERT_NE(threaded.device, nullptr);
        // The worker takes the device's context on its thread: wait for that with a synchronous command.
        WriteAndWait(*threaded.writer, *threaded.worker, GfxCmd_FinishRendering, {});
        // The worker has answered and has nothing more to read, so clearing the list from this
        // thread does not run into its calls.
        threaded.device->ClearCalls();
        group.write(*threaded.writer, *threaded.resources, *threaded.worker);
        // Makes the worker finish the group before the list is read, and adds the context release
        // that is checked and removed below.
        threaded.Quit();
        // The worker gives its context up as it quits, after the group's calls.
        std::vector<std::string> replayed = threaded.device->Calls();
        // Must stop the test on failure, since back() and pop_back() have no meaning on an empty
        // list.
        ASSERT_FALSE(replayed.empty());
        EXPECT_EQ(replayed.back(), "ReleaseContext");
        replayed.pop_back();
        EXPECT_EQ(WithObjectNumbers(replayed, direct.Calls()), WithObjectNumbers(direct.Calls(), replayed));
        // Two empty lists would compare equal too, so a group that records nothing must not count
        // as a match.
        EXPECT_FALSE(direct.Calls().empty());
    }
}

TEST(GfxDeviceWorker, TheThreadIsNamedAndHandsTheContextOverAndBack)
{
    // The name is a global that earlier tests have filled; a leftover would hide a creation hook
    // that did not run.
    gCreatedOnThread.clear();
    ThreadedWorker threaded;
    ASSERT_NE(threaded.device, nullptr);
    EXPECT_TRUE(threaded.worker->IsThreaded());
    // The hook stores the name on the worker's thread. The reply to this command is what allows it
    // to be read here.
    WriteAndWait(*threaded.writer, *threaded.worker, GfxCmd_FinishRendering, {});
    EXPECT_STREQ(threaded.worker->GetThreadName(), "TavixGfxDeviceWorker");
    // The system keeps 15 characters of a thread's name.
    EXPECT_EQ(gCreatedOnThread, std::string("TavixGfxDeviceWorker").substr(0, 15));
    EXPECT_FALSE(IsRealGfxDeviceThread());
    EXPECT_TRUE(threaded.worker->OwnsContext());

    // Removes the calls made at start-up, leaving the release and the new acquire to be checked in
    // order.
    threaded.device->ClearCalls();
    // Waits for each step, so that ownership is read after the worker has given the context up and
    // not while it is doing so.
    WriteAndWait(*threaded.writer, *threaded.worker, GfxCmd_ReleaseContext, {});
    EXPECT_FALSE(threaded.worker->OwnsContext());
    WriteAndWait(*threaded.writer, *threaded.worker, GfxCmd_AcquireContext, {});
    EXPECT_TRUE(threaded.worker->OwnsContext());
    EXPECT_EQ(threaded.device->Calls(), (std::vector<std::string>{"ReleaseContext", "AcquireContext"}));
}

TEST(GfxDeviceWorker, QuitEndsTheThreadBeforeTheNextCommandAndTheDeviceGoesWithTheWorker)
{
    ThreadedWorker threaded;
    ASSERT_NE(threaded.device, nullptr);
    WriteAndWait(*threaded.writer, *threaded.worker, GfxCmd_FinishRendering, {});
    threaded.device->ClearCalls();
    // Eye 1 is written before the quit and eye 2 after it, so the value tells which side of the
    // quit a replayed call came from.
    Write(*threaded.writer, GfxCmd_SetStereoEye, {Record().Put(1).Value()});
    threaded.Quit();
    // Written after the quit and published: a worker that read on would replay it.
    Write(*threaded.writer, GfxCmd_SetStereoEye, {Record().Put(2).Value()});
    threaded.ring.SubmitWrites();
    // Copied now, because the device and its list go with the worker on the next line.
    const std::vector<std::string> calls = threaded.device->Calls();
    // The quit was already sent, so the fixture's destructor writes nothing more, and its own
    // reset finds an empty pointer.
    threaded.worker.reset();
    EXPECT_EQ(calls, (std::vector<std::string>{"SetStereoEye 1", "ReleaseContext"}));
    EXPECT_EQ(GetRealGfxDevice(), nullptr);
}

TEST(GfxDeviceWorker, AFactoryWithoutADeviceStartsNothing)
{
    SetGfxDeviceCreator(kGfxRendererGLES20, &CreateNoDevice);
    CommandStreamBuffer ring;
    GfxCommandStream::CreateRing(ring, 0);
    GfxDeviceWorker worker(4, &ring);
    // Asks for a thread, yet with no device there is nothing to run on it: the results below are
    // no thread, no device and no quit to send.
    EXPECT_EQ(worker.Startup(kGfxRendererGLES20, true, 0), nullptr);
    EXPECT_FALSE(worker.IsThreaded());
    EXPECT_EQ(worker.GetRealDevice(), nullptr);
    SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
}

// A worker without a thread replaying from a growable recording on the test's thread.
class InlineWorker
{
public:
    // The worker gets no thread, so nothing is replayed until the test asks for it. The calls of
    // the start-up are cleared, and the tests compare the full list from here on.
    InlineWorker()
    {
        SetGfxDeviceCreator(kGfxRendererGLES20, &CreateWorkerTestDevice);
        buffer.Create(kCommandStreamRecording, 0);
        writer = std::make_unique<GfxCommandStream>(buffer);
        worker = std::make_unique<GfxDeviceWorker>(4, &buffer);
        device = static_cast<WorkerTestDevice*>(worker->Startup(kGfxRendererGLES20, false, 0));
        device->ClearCalls();
    }
    // No quit is needed, as there is no thread to end. The worker goes before the buffer it reads
    // from, which is a member and destroyed later.
    ~InlineWorker()
    {
        worker.reset();
        SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
    }
    // Replays exactly this many commands. The caller has to count what it wrote, client records'
    // own commands included, and must not ask for more than the buffer holds.
    void Replay(int commands)
    {
        for (int i = 0; i < commands; ++i)
            worker->ReplayCommand(buffer);
    }

    // First member, so it outlives the writer and the worker, which both refer to it.
    CommandStreamBuffer buffer;
    std::unique_ptr<GfxCommandStream> writer;
    std::unique_ptr<GfxDeviceWorker> worker;
    WorkerTestDevice* device = nullptr;
};

TEST(GfxDeviceWorker, UnlistedIdsAreReportedOnceWithThePreviousCommand)
{
    std::vector<int32_t> unlisted = {10000, 10164, 10002, 10007, 10076, 10096, 10098, 10106, 10156, 10161};
    for (int32_t id = 10109; id <= 10112; ++id)
        unlisted.push_back(id);
    for (int32_t id = 10120; id <= 10125; ++id)
        unlisted.push_back(id);
    for (int32_t id = 10128; id <= 10136; ++id)
        unlisted.push_back(id);
    // Ten IDs are listed and the loops add 4, 6 and 9, which makes 29. The count guards against a
    // slip in the list or the loop bounds.
    ASSERT_EQ(unlisted.size(), 2u + 27u);

    InlineWorker inline_;
    LogCapture log;
    for (int32_t id : unlisted)
    {
        SCOPED_TRACE(id);
        log.Clear();
        // A known command goes first so that the "Last command" part of the message has a fixed
        // value, here 10162.
        Write(*inline_.writer, GfxCmd_SetStereoEye, {Record().Put(id).Value()});
        // Written as a bare ID without a payload: the worker has no way to know how long an
        // unlisted command is, so nothing may follow the ID.
        inline_.writer->GetBuffer().WriteValueType<int32_t>(id, 4);
        inline_.Replay(2);
        // Counting the message without its ID also shows that the known command before it was not
        // reported.
        EXPECT_EQ(log.Count("Gfx command not handled"), 1);
        EXPECT_EQ(log.Count("Gfx command not handled: " + std::to_string(id) + " (Last command: 10162)"), 1);
        // The unlisted ID becomes the last command as well, so it would be named as the previous
        // one in a later report.
        EXPECT_EQ(GfxDeviceWorker::GetLastCommand(), id);
    }
}

TEST(GfxDeviceWorker, OnlyASignallingPresentLetsAWaitingFrameThrough)
{
    InlineWorker inline_;
    // Two presents that differ in the first byte, the signal, and in the frame number.
    Write(*inline_.writer, GfxCmd_PresentFrame, {Record().Put(uint8_t{0}).Put(uint8_t{0}).Pad(2).Put(1).Value()});
    Write(*inline_.writer, GfxCmd_PresentFrame, {Record().Put(uint8_t{1}).Put(uint8_t{0}).Pad(2).Put(2).Value()});
    inline_.Replay(1);
    // The frame number moves on even though this present did not signal; the number and the signal
    // are separate.
    EXPECT_EQ(inline_.worker->GetPresentedFrame(), 1);

    std::mutex mutex;
    std::vector<std::string> events;
    std::thread frame([&] {
        // Waits outside the lock. Holding it here would block the test's thread below, which needs
        // it before it replays the present that ends this wait.
        inline_.worker->WaitForFrame(0);
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back("frame started");
    });
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.push_back("signalling present");
    }
    // Replayed after the event above was stored, so if the wait depends on this signal the order
    // of the two events is fixed. Had the first present signalled, the frame could have started
    // earlier.
    inline_.Replay(1);
    // After the join no other thread touches the events, so they are read without the lock.
    frame.join();
    EXPECT_EQ(events, (std::vector<std::string>{"signalling present", "frame started"}));
    EXPECT_EQ(inline_.worker->GetPresentedFrame(), 2);
    EXPECT_EQ(inline_.device->Calls(), (std::vector<std::string>{"PresentToScreen", "PresentToScreen"}));
}

TEST(GfxDeviceWorker, FencesCountAndAReachedFenceReturnsAtOnce)
{
    InlineWorker inline_;
    EXPECT_EQ(inline_.worker->GetCompletedFences(), 0u);
    // Fence 0 counts as reached before any fence was inserted. A wait that blocked would hang
    // here, as no other thread replays.
    inline_.worker->WaitForCPUFence(0);
    Write(*inline_.writer, GfxCmd_InsertCPUFence, {});
    Write(*inline_.writer, GfxCmd_InsertCPUFence, {});
    inline_.Replay(2);
    EXPECT_EQ(inline_.worker->GetCompletedFences(), 2u);
    // With two fences completed, waiting for 2 and then for 1 returns: the wait asks whether the
    // count has got that far, not whether it equals the number.
    inline_.worker->WaitForCPUFence(2);
    inline_.worker->WaitForCPUFence(1);
}

TEST(GfxDeviceWorker, SetRenderTargetsWithNullColoursBindsTheBackBuffer)
{
    InlineWorker inline_;
    RenderSurfaceBase* backColor = inline_.device->CreateRenderColorSurface(GpuTextureId{}, 8, 8, 1, 2, 0, 0);
    RenderSurfaceBase* backDepth = inline_.device->CreateRenderDepthSurface(GpuTextureId{}, 8, 8, 1, 2, 2, 0);
    inline_.device->SetBackBufferColorSurface(backColor);
    inline_.device->SetBackBufferDepthSurface(backDepth);
    ClientRenderSurface noDevice;   // a record the device made no surface for
    // Of the four colour slots the first is null, the second names a record without a surface, and
    // the last two are null. The depth is null too, and the count is 2, so both a missing record
    // and a missing surface are covered.
    Write(*inline_.writer, GfxCmd_SetRenderTargets,
          {Record().Pad(8).Pointer(&noDevice).Pad(16).Pointer(nullptr).Put(2).Put(3).Put(1).Pad(4).Value()});
    inline_.Replay(1);
    // Slot 0 got a null pointer and slot 1 an empty record, and both end up on the back buffer's
    // colour.
    EXPECT_EQ(inline_.device->GetActiveColorSurface(0), backColor);
    EXPECT_EQ(inline_.device->GetActiveColorSurface(1), backColor);
    EXPECT_EQ(inline_.device->GetActiveDepthSurface(), backDepth);
    EXPECT_EQ(inline_.device->Calls().back(), "SetRenderTargets 2 3 1");
    // The device is made to forget the surfaces before they are destroyed, so it does not keep
    // pointers to them.
    inline_.device->SetBackBufferColorSurface(nullptr);
    inline_.device->SetBackBufferDepthSurface(nullptr);
    inline_.device->DestroyRenderSurface(backColor);
    inline_.device->DestroyRenderSurface(backDepth);
}

TEST(GfxDeviceWorker, CombinersWithoutDeviceCombinersAreConsumedAndDrawNothing)
{
    InlineWorker inline_;
    // Two units but no device combiners: the unit count still tells the worker how much payload
    // belongs to the command.
    ClientTextureCombiners record{nullptr, nullptr, 2};
    // Two records of 88 bytes and two colours of 16 give payloads of 176 and 32 bytes. The filling
    // is not zero, so payload read as a command would show up.
    Bytes bindings(2 * 88, 0x11);
    Bytes colors(2 * 16, 0x22);
    Write(*inline_.writer, GfxCmd_SetTextureCombiners,
          {Record().Pointer(&record).Value(), {bindings.data(), 176}, {colors.data(), 32}});
    // Follows directly after the payload. It replays properly only if the worker has consumed all
    // 208 bytes before it.
    Write(*inline_.writer, GfxCmd_SetStereoEye, {Record().Put(5).Value()});
    LogCapture log;
    inline_.Replay(2);
    EXPECT_EQ(inline_.device->Calls(), (std::vector<std::string>{"SetStereoEye 5"}));
    EXPECT_EQ(log.Count("Gfx command not handled"), 0);
}

// Bulk data of exactly half the ring stays in the ring; one byte more goes through the large-block copy.
TEST(GfxDeviceWorker, BulkPayloadsOfHalfTheRingAreInPlaceAndLargerOnesCopied)
{
    SetGfxDeviceCreator(kGfxRendererGLES20, &CreateWorkerTestDevice);
    CommandStreamBuffer ring;
    // The size the ring really got, from which the two cases below are worked out, whatever size
    // was asked for.
    const uint32_t ringBytes = GfxCommandStream::CreateRing(ring, kGfxMinimumRingBytes);
    GfxCommandStream writer(ring);
    // Started without a thread, so the test publishes and replays each command in turn, and the
    // device's fields can be read right away.
    GfxDeviceWorker worker(4, &ring);
    WorkerTestDevice* device = static_cast<WorkerTestDevice*>(worker.Startup(kGfxRendererGLES20, false, 0));
    ASSERT_NE(device, nullptr);
    struct Case
    {
        uint32_t sizeBytes;
        bool inPlace;
    };
    // The two sides of the limit: exactly half the ring, and one byte more.
    for (const Case& c : {Case{ringBytes / 2, true}, Case{ringBytes / 2 + 1, false}})
    {
        SCOPED_TRACE(c.sizeBytes);
        Bytes data(c.sizeBytes);
        // A multiplier of 7 makes the low byte run through all 256 values before it repeats, so
        // bytes lost or moved by less than 256 places are noticed.
        for (uint32_t i = 0; i < c.sizeBytes; ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 3);
        const int32_t size = static_cast<int32_t>(c.sizeBytes);
        // The record is 48 bytes: the ID and ten ints. The width is the size divided by 4, rounded
        // down, so it is the size field and not the width that gives the exact length of the
        // payload.
        Write(writer, GfxCmd_UploadTexture2D,
              {Record().Put(uint64_t{30}).Put(2).Put(size).Put(size / 4).Put(1).Put(1).Put(4).Put(1).Put(0).Put(0)
                   .Put(0).Value(),
               {data.data(), c.sizeBytes}});
        ring.SubmitWrites();
        worker.ReplayCommand(ring);
        // Compares the recorded address with the bounds of the ring and does not read through it.
        // The contents are checked with the copy.
        const bool inRing = device->lastUploadData >= ring.GetBuffer() &&
                            device->lastUploadData < ring.GetBuffer() + ring.GetBufferSize();
        EXPECT_EQ(inRing, c.inPlace);
        EXPECT_EQ(device->lastUpload, data);
    }
    // Replaying the quit raises the signal even without a thread, so the wait below returns at
    // once.
    Write(writer, GfxCmd_Quit, {});
    ring.SubmitWrites();
    worker.ReplayCommand(ring);
    worker.WaitForSignal();
    SetGfxDeviceCreator(kGfxRendererGLES20, nullptr);
}

// The client's thread feeds the worker through a small ring; uploads larger than the ring go in chunks.
TEST(GfxDeviceWorker, AWriterFeedsTheWorkerThroughASmallRing)
{
    ThreadedWorker threaded(kGfxMinimumRingBytes);
    ASSERT_NE(threaded.device, nullptr);
    WriteAndWait(*threaded.writer, *threaded.worker, GfxCmd_FinishRendering, {});
    threaded.device->ClearCalls();
    constexpr int kRounds = 40;
    // More than three times the smallest ring, plus 123 bytes so that it is not a whole number of
    // rings.
    const uint32_t bigBytes = 3 * kGfxMinimumRingBytes + 123;
    Bytes big(bigBytes);
    // The pattern repeats after 251 bytes, a prime, so it does not line up with chunks whose size
    // is a power of two; a chunk repeated or out of order changes the bytes.
    for (uint32_t i = 0; i < bigBytes; ++i)
        big[i] = static_cast<uint8_t>(i % 251);
    std::vector<std::string> expected;
    for (int round = 0; round < kRounds; ++round)
    {
        Write(*threaded.writer, GfxCmd_SetStereoEye, {Record().Put(round).Value()});
        expected.push_back("SetStereoEye " + std::to_string(round));
        // True for rounds 3, 11, 19, 27 and 35, so five large uploads fall between the small
        // commands and start with the ring in different states.
        if (round % 8 == 3)
        {
            const int32_t size = static_cast<int32_t>(bigBytes);
            Write(*threaded.writer, GfxCmd_UploadTexture2D,
                  {Record().Put(static_cast<uint64_t>(40 + round)).Put(2).Put(size).Put(1).Put(1).Put(1).Put(4).Put(1).Put(0)
                       .Put(0).Put(0).Value(),
                   {big.data(), bigBytes}});
            // The worker fills lastUpload on its own thread; it is compared only after the worker
            // has replied.
            WriteAndWait(*threaded.writer, *threaded.worker, GfxCmd_FinishRendering, {});
            EXPECT_EQ(threaded.device->lastUpload, big);
        }
        // One fence for each round, so that the count reaches kRounds when the last round has been
        // replayed.
        Write(*threaded.writer, GfxCmd_InsertCPUFence, {});
    }
    // Publishes the last commands. Without it the fence waited for below might still be invisible
    // to the worker.
    threaded.ring.SubmitWrites();
    threaded.worker->WaitForCPUFence(kRounds);
    threaded.Quit();
    std::vector<std::string> stereo;
    // Uploads and finishes are in the list as well, so only the eye calls are kept. Their order
    // shows that no round was lost, doubled or moved.
    for (const std::string& call : threaded.device->Calls())
        if (call.rfind("SetStereoEye", 0) == 0)
            stereo.push_back(call);
    EXPECT_EQ(stereo, expected);
}

// The skin job's own function: marks the output with the vertex count, so a job that ran is seen.
void* MarkSkinOutput(void* record)
{
    const SkinMeshInfo& info = *static_cast<const SkinMeshInfo*>(record);
    // Writes the count as a byte value, four times: a count of 7 leaves 7, 7, 7, 7. Counts up to
    // 255 fit in the byte, and the output must have room for at least four bytes.
    std::memset(info.outVertices, info.vertexCount, 4);
    return nullptr;
}

// One job whose buffer maps and one whose buffer has nothing to map: the group still ends whole, unmapping only
// the mapped buffer and freeing both jobs' memory (ASan sees a leak or a double free).
TEST(GfxDeviceWorker, ASkinJobWhoseBufferCannotBeMappedLeavesTheGroupWhole)
{
    InlineWorker inline_;
    std::vector<std::string> mappedLog;
    std::vector<std::string> emptyLog;
    RecordingVBO mapped([&](std::string call) { mappedLog.push_back(std::move(call)); });
    RecordingVBO empty([&](std::string call) { emptyLog.push_back(std::move(call)); });
    Bytes vertices(3 * 16, 0);
    VertexBufferData data;
    data.streams[0].channelMask = 1;
    data.streams[0].stride = 16;
    data.data = vertices.data();
    data.dataSize = static_cast<int32_t>(vertices.size());
    data.vertexCount = 3;
    mapped.UpdateVertexData(data);
    // Drops the entries from filling the buffer, so the log starts with the skinning.
    mappedLog.clear();

    // Jobs carry the address of these variables, so they have to stay in scope until the replay
    // below.
    VBO* mappedHolder = &mapped;
    VBO* emptyHolder = &empty;
    // Announces two jobs, the number the loop then writes.
    Write(*inline_.writer, GfxCmd_BeginSkinning, {Record().Put(2).Value()});
    for (VBO** holder : {&mappedHolder, &emptyHolder})
    {
        SkinMeshInfo job;
        // The counts tell the jobs apart in the output: a 9 in the mapped buffer would mean the
        // wrong job wrote there. They are marks, not the size of the buffer, which has three
        // vertices.
        job.vertexCount = holder == &mappedHolder ? 7 : 9;
        job.deform = &MarkSkinOutput;
        // Each job gets its own block, and the block goes with the command. The test does not free
        // it, so the worker's side must do so for both jobs, also for the one that cannot run.
        job.ownedMemory = AllocWithLabel(64, 16, kMemDynamicArray, 0, __FILE__, __LINE__);
        Write(*inline_.writer, GfxCmd_SkinMesh, {Record().Put(job).Value(), Record().Pointer(holder).Value()});
    }
    Write(*inline_.writer, GfxCmd_EndSkinning, {});
    // Four commands: the beginning, two jobs and the end.
    inline_.Replay(4);

    EXPECT_EQ(mappedLog, (std::vector<std::string>{"MapVertexStream 0", "UnmapVertexStream 0"}));
    // The attempt to map is logged, but no unmap follows, as there was no mapping to end.
    EXPECT_EQ(emptyLog, (std::vector<std::string>{"MapVertexStream 0"}));
    EXPECT_FALSE(mapped.IsVertexStreamMapped(0));
    // Bytes 0 to 3 carry the mark and byte 4 is still zero, so the job ran on this buffer and
    // wrote its four bytes and no more.
    EXPECT_EQ(mapped.vertexBytes[0], 7);
    EXPECT_EQ(mapped.vertexBytes[3], 7);
    EXPECT_EQ(mapped.vertexBytes[4], 0);
    // The group leaves no records behind, so a next one could begin from an empty state.
    EXPECT_EQ(inline_.device->GetSkinningRecordCount(), 0);
}

// A chunk's vertices and indices land in the dynamic buffer; a refused chunk's bytes are skipped in step.
TEST(GfxDeviceWorker, DynamicChunksFillTheRealBufferAndARefusedOneIsSkipped)
{
    InlineWorker inline_;
    MemoryDynamicVBO& dynamic = inline_.device->dynamicBuffer;
    const uint8_t vertices[2 * 12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24};
    const uint16_t indices[3] = {1, 0, 1};
    // Channel mask 1 (positions, 12 bytes), stride 12, two vertices, three indices, triangles.
    const Record chunk = std::move(Record().Put(1u).Put(12u).Put(2u).Put(3u).Put(0u));
    // The payload lengths follow from the chunk: 2 vertices x 12 bytes = 24, and 3 indices x 2
    // bytes = 6. A reader can work them out without a separate size.
    Write(*inline_.writer, GfxCmd_DynamicVBOReleaseChunk,
          {chunk.Value(), {vertices, sizeof(vertices)}, {indices, sizeof(indices)}});
    Write(*inline_.writer, GfxCmd_DynamicVBODrawChunk, {Record().Pad(40).Value()});
    inline_.Replay(2);
    EXPECT_EQ(dynamic.vertices, Bytes(vertices, vertices + sizeof(vertices)));
    EXPECT_EQ(dynamic.indices, (std::vector<uint16_t>{1, 0, 1}));
    EXPECT_EQ(dynamic.releasedVertices, 2u);
    EXPECT_EQ(dynamic.releasedIndices, 3u);
    EXPECT_EQ(dynamic.draws, 1);

    dynamic.refuse = true;
    // The first chunk left 2 here; set to zero, it shows whether the refused chunk released
    // anything.
    dynamic.releasedVertices = 0;
    Write(*inline_.writer, GfxCmd_DynamicVBOReleaseChunk,
          {chunk.Value(), {vertices, sizeof(vertices)}, {indices, sizeof(indices)}});
    // Shows that the reader stayed in step: if the refused chunk's 24 and 6 payload bytes were
    // left in the stream, they would be taken for this command.
    Write(*inline_.writer, GfxCmd_SetStereoEye, {Record().Put(4).Value()});
    inline_.device->ClearCalls();
    inline_.Replay(2);
    EXPECT_EQ(dynamic.releasedVertices, 0u);
    EXPECT_EQ(inline_.device->Calls(), (std::vector<std::string>{"SetStereoEye 4"}));
}

// The client's copy of the statistics changes only at a sync: batches added after it are not in it.
TEST(GfxDeviceWorker, StatisticsReachTheClientAtASync)
{
    InlineWorker inline_;
    Write(*inline_.writer, GfxCmd_AddBatchStats, {Record().Put(12).Put(36).Put(3).Value()});
    Write(*inline_.writer, GfxCmd_AddBatchStats, {Record().Put(2).Put(4).Put(1).Value()});
    Write(*inline_.writer, GfxCmd_SyncStats, {});
    Write(*inline_.writer, GfxCmd_AddBatchStats, {Record().Put(100).Put(100).Put(100).Value()});
    GfxDeviceStats copy;
    // Replays the two batches but not the sync, so the client's copy has to be still empty.
    inline_.Replay(2);
    inline_.worker->GetFrameStats(copy);
    EXPECT_EQ(copy.batches, 0);
    // Replays the sync and the batch after it. The copy stays at 2 batches, while the device's own
    // count, checked last, is 3.
    inline_.Replay(2);
    inline_.worker->GetFrameStats(copy);
    EXPECT_EQ(copy.batches, 2);
    EXPECT_EQ(copy.batchedTriangles, 12 + 2);
    EXPECT_EQ(copy.batchedVertices, 36 + 4);
    EXPECT_EQ(copy.batchedDrawCalls, 3 + 1);
    EXPECT_EQ(inline_.device->GetFrameStats().batches, 3);
}

// The capability values travel back through the stream's read-back exchange, the strings left out.
TEST(GfxDeviceWorker, ReadCapsAnswersTheCapabilityValues)
{
    ThreadedWorker threaded;
    ASSERT_NE(threaded.device, nullptr);
    GraphicsCaps& caps = GetGraphicsCaps();
    const int32_t savedSize = caps.maxTextureSize;
    // 2055, an unlikely size for a texture limit, so finding it in the answer means it was read
    // from the current capabilities. It is set before the command is written, as the worker reads
    // it on its own thread.
    caps.maxTextureSize = 2048 + 7;
    Write(*threaded.writer, GfxCmd_ReadCaps, {});
    GraphicsCaps answer;
    // The exchange covers the structure from this member to its end. Copying raw bytes over the
    // strings in front of it would damage them.
    constexpr size_t kStart = offsetof(GraphicsCaps, shaderLevel);
    // Returns when the worker's answer has arrived, so the changed value may be put back right
    // after. The result is the number of bytes received.
    const uint32_t received = threaded.writer->RequestReadback(reinterpret_cast<uint8_t*>(&answer) + kStart,
                                                               static_cast<uint32_t>(sizeof(GraphicsCaps) - kStart));
    caps.maxTextureSize = savedSize;
    EXPECT_EQ(received, sizeof(GraphicsCaps) - kStart);
    EXPECT_EQ(answer.maxTextureSize, 2048 + 7);
    EXPECT_EQ(answer.maxLights, caps.maxLights);
    EXPECT_EQ(answer.shaderLevel, caps.shaderLevel);
    // Compares four raw bytes from a member further along in the structure, so an answer shifted
    // by its start offset would not match.
    EXPECT_EQ(std::memcmp(reinterpret_cast<const uint8_t*>(&answer) + offsetof(GraphicsCaps, maxRenderTargets),
                          reinterpret_cast<const uint8_t*>(&caps) + offsetof(GraphicsCaps, maxRenderTargets), 4),
              0);
}

// Compute objects made through the client's records: the worker fills the holders from the device's answers,
// gives the device back the handles and frees the holders (ASan sees a leak or a double free).
TEST(GfxDeviceWorker, ComputeHoldersCarryTheDevicesHandles)
{
    InlineWorker inline_;
    GfxClientResources resources(*inline_.device, GetGraphicsCaps());
    resources.SetStream(inline_.writer.get());
    const uint8_t code[5] = {'k', 'e', 'r', 'n', 0};
    ClientComputeProgramHolder* program = resources.CreateComputeProgram(code, 5);
    const int32_t sizes[3] = {64, 16, 256};
    ClientConstantBufferHolder* holders[3] = {};
    resources.CreateComputeConstantBuffers(3, sizes, holders);
    // Two commands: one for the program and one for all three buffers together. The holders have
    // no handles before this.
    inline_.Replay(2);
    EXPECT_EQ(inline_.device->computeCode, Bytes(code, code + 5));
    ASSERT_NE(holders[2], nullptr);
    // The values come from the test device's formula, place x 1000 + size: 1000 + 64 here, then
    // 2000 + 16 and 3000 + 256.
    EXPECT_EQ(holders[0]->realBuffer, 1064u);
    EXPECT_EQ(holders[1]->realBuffer, 2016u);
    EXPECT_EQ(holders[2]->realBuffer, 3256u);

    // The middle one goes first; then the list with a gap where it was.
    ClientConstantBufferHolder* middle[1] = {holders[1]};
    resources.DestroyComputeConstantBuffers(1, middle);
    // The gap stays in the list as null. It reaches the device as handle 0 in the same place, so
    // the third handle does not move up.
    ClientConstantBufferHolder* rest[3] = {holders[0], nullptr, holders[2]};
    resources.DestroyComputeConstantBuffers(3, rest);
    resources.DestroyComputeProgram(program);
    // Replays the first destruction alone, as the device keeps just the latest list and the next
    // one replaces it.
    inline_.Replay(1);
    EXPECT_EQ(inline_.device->destroyedHandles, (std::vector<uint64_t>{2016u}));
    // The list with the gap, then the program. The holders are gone after this and must not be
    // read.
    inline_.Replay(2);
    EXPECT_EQ(inline_.device->destroyedHandles, (std::vector<uint64_t>{1064u, 0u, 3256u}));
    EXPECT_EQ(inline_.device->Calls().back().rfind("DestroyComputeProgram", 0), 0u);
}

// The device gets each unit's binding and colour, the second unit's from its own 88-byte record.
TEST(GfxDeviceWorker, CombinerUnitsReachTheDeviceUnitByUnit)
{
    InlineWorker inline_;
    // Only its address is used, as a combiner object that is not null. That is what sends the
    // command to the device, unlike the test with a null one.
    static int combinersStandIn = 0;
    ClientTextureCombiners record{reinterpret_cast<TextureCombiners*>(&combinersStandIn), nullptr, 2};
    // Each 88-byte record: texture ID at 0 (8 bytes), name at 8, mip bias at 12, bits at 16, matrix at 20.
    Bytes bindings(2 * 88, 0);
    // Copies the value's bytes to a byte offset, so neither the alignment of the vector nor the
    // type at that place matters. The type of the argument sets the number of bytes, hence the
    // explicit widths in the calls.
    auto put = [&](uint32_t at, const auto& value) { std::memcpy(bindings.data() + at, &value, sizeof(value)); };
    put(0, uint64_t{31});
    put(16, uint16_t{2});
    put(88 + 0, uint64_t{77});
    put(88 + 12, -0.25f);
    // 4 | 256 = 260 needs both bytes of the field, so a reader that takes one byte would lose the
    // upper bit.
    put(88 + 16, uint16_t{4 | (1u << 8)});
    // Fills an identity matrix for each unit: i % 5 is 0 at elements 0, 5, 10 and 15. The last
    // element ends at byte 84 of the 88-byte record.
    for (uint32_t unit = 0; unit < 2; ++unit)
        for (uint32_t i = 0; i < 16; ++i)
            put(88 * unit + 20 + 4 * i, i % 5 == 0 ? 1.0f : 0.0f);
    // Element 12 of the second unit's matrix, at byte 88 + 20 + 48 = 156. It is 3 in this unit and
    // 0 in the first, so the matrices can be told apart.
    put(88 + 20 + 4 * 12, 3.0f);
    const float colors[8] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f};
    Write(*inline_.writer, GfxCmd_SetTextureCombiners,
          {Record().Pointer(&record).Value(), {bindings.data(), 176}, {colors, 32}});
    inline_.Replay(1);
    const std::vector<TextureBinding>& got = inline_.device->combinerBindings;
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].texture.value, 31u);
    EXPECT_EQ(got[0].flags, 2u);
    EXPECT_EQ(got[1].texture.value, 77u);
    EXPECT_EQ(got[1].flags, 4u | (1u << 8));
    EXPECT_EQ(got[1].mipBias, -0.25f);
    EXPECT_EQ(got[1].matrix[12], 3.0f);
    // Values such as 0.1 are not exact in a float, but the bytes are copied without any
    // arithmetic, so comparing for equality is right here.
    EXPECT_EQ(inline_.device->combinerColors, std::vector<float>(colors, colors + 8));
}
}
