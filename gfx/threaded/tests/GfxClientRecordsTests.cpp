// Tests of the client-side records: interned states, combiners, surfaces and compute holders, recorded as
// commands or forwarded to the real device.
#include "gfx/threaded/GfxClientRecords.h"

#include "gfx/threaded/ClientGPUSkinningInfo.h"

#include "core/CommandStreamBuffer.h"
#include "gfx/threaded/GfxCommandStream.h"
#include "gfx/GraphicsCaps.h"
#include "gfx/RecordingGfxDevice.h"
#include "gfx/ShaderCombinerDesc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
// A recording stream, and the commands it holds read back as (ID, payload values).
struct RecordedStream
{
    // Member initialisers run before this body, so the stream is bound to the buffer first and the
    // buffer gets its recording storage afterwards.
    RecordedStream() { buffer.Create(kCommandStreamRecording, 0); }
    CommandStreamBuffer buffer;
    GfxCommandStream stream{buffer, false};

    // One command as the reader delivers it, with its payload values in reading order. Pointers
    // are kept as raw bytes, so a test can compare them even after the record they point to has
    // been freed.
    struct Command
    {
        int32_t id = 0;
        std::vector<std::vector<uint8_t>> values;
    };
    // Reads through a second buffer attached to the same bytes, so the recording keeps its own
    // state and can be read again. The written size is taken at the call, so commands recorded
    // later are not in the result.
    std::vector<Command> Commands()
    {
        struct Sink : GfxCommandReadSink
        {
            Command* command;
            void OnValue(int32_t, const void* data, uint32_t size) override
            {
                const uint8_t* bytes = static_cast<const uint8_t*>(data);
                command->values.emplace_back(bytes, bytes + size);
            }
            // The reader fills the memory returned here, so the entry must already have its full
            // size. Its bytes stay in place when values grows, because a vector that is moved
            // keeps its storage.
            void* GetLargeBlockDestination(int32_t, uint32_t size) override
            {
                command->values.emplace_back(size);
                return command->values.back().data();
            }
            // Nothing is left to do: the bytes are already in the entry that
            // GetLargeBlockDestination handed out.
            void OnLargeBlock(int32_t, const void*, uint32_t) override {}
        };
        CommandStreamBuffer replay;
        replay.AttachForReading(buffer.GetBuffer(), buffer.GetWrittenSize());
        GfxCommandStream reader(replay);
        std::vector<Command> commands;
        while (replay.GetReaderPosition().position < buffer.GetWrittenSize())
        {
            Command command;
            command.id = reader.ReadId();
            Sink sink;
            sink.command = &command;
            // An ID of 0 or an unreadable payload ends the loop early. The list is then short,
            // which the tests notice because they assert the command count before indexing.
            if (command.id == 0 || !reader.ReadPayload(command.id, sink))
                break;
            commands.push_back(std::move(command));
        }
        return commands;
    }
};

// A wrong size is reported but does not stop the test, so the copy is limited to the smaller size.
// With 4 bytes read as an 8-byte type, the other 4 stay zero.
template <typename T>
T ValueAs(const std::vector<uint8_t>& bytes)
{
    T value{};
    EXPECT_EQ(bytes.size(), sizeof(T));
    std::memcpy(&value, bytes.data(), std::min(bytes.size(), sizeof(T)));
    return value;
}

// Global because the lookup is a plain function without a context argument. A test that changes it
// has to put 2 back, or later tests in the same process see the changed dimension.
int32_t gDimension = 2;
int32_t LookupDimension(const ShaderPropertySheet*, int32_t textureProperty)
{
    return textureProperty == 7 ? gDimension : 2;
}

// Until a test calls SetStream, resources forwards to the recording device. The device and the
// caps are declared before resources, which is built from both, so they also outlive it.
struct ClientRecordsTest : ::testing::Test
{
    ClientRecordsTest()
    {
        caps.maxCombinerUnits = 4;
        resources.SetTextureDimensionLookup(LookupDimension);
    }
    RecordingGfxDevice device;
    GraphicsCaps caps;
    GfxClientResources resources{device, caps};
    RecordedStream recorded;
};
}

// Two descriptions share a record when all their bytes match, including bytes no field covers. A
// request that finds its record adds neither a record nor a command.
TEST_F(ClientRecordsTest, StateDescriptionsAreInternedByTheirBytes)
{
    resources.SetStream(&recorded.stream);
    // Byte 1 belongs to no field of the depth description.
    GfxDepthStateDesc a;
    // Clears the whole object, not just its fields, so that bytes between fields have a known
    // value when descriptions are compared by their bytes.
    std::memset(static_cast<void*>(&a), 0, sizeof(a));
    a.write = 1;
    a.compareFunction = 4;
    GfxDepthStateDesc b;
    std::memcpy(static_cast<void*>(&b), &a, sizeof(a));
    reinterpret_cast<uint8_t*>(&b)[1] = 0x55;
    GfxDepthStateDesc aAgain;
    // A byte copy, because assigning the struct need not carry over bytes that belong to no field,
    // and then the third request might not find the first record.
    std::memcpy(static_cast<void*>(&aAgain), &a, sizeof(a));

    const ClientDepthState* first = resources.CreateDepthState(a);
    const ClientDepthState* second = resources.CreateDepthState(b);
    const ClientDepthState* third = resources.CreateDepthState(aAgain);
    EXPECT_NE(first, second);
    EXPECT_EQ(first, third);
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&second->desc)[1], 0x55);
    // While recording, the real state is left empty and the device is not called; the command
    // passes that work on.
    EXPECT_EQ(first->realState, nullptr);

    GfxRasterStateDesc raster;
    raster.cullMode = 1;
    const ClientRasterState* rasterRecord = resources.CreateRasterState(raster);
    EXPECT_EQ(resources.CreateRasterState(raster), rasterRecord);
    // Four of the five requests so far were for depth or raster states seen for the first time or
    // repeated: two depth records and one raster record remain.
    EXPECT_EQ(resources.GetStateRecordCount(), 3u);

    const auto commands = recorded.Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].id, GfxCmd_CreateDepthState);
    // The command's first value is the record's address, so the record has to stay at that address
    // until the command has been played.
    EXPECT_EQ(ValueAs<const void*>(commands[0].values[0]), first);
    EXPECT_EQ(commands[1].id, GfxCmd_CreateDepthState);
    EXPECT_EQ(ValueAs<const void*>(commands[1].values[0]), second);
    EXPECT_EQ(commands[2].id, GfxCmd_CreateRasterState);
    EXPECT_EQ(ValueAs<const void*>(commands[2].values[0]), rasterRecord);
    EXPECT_TRUE(device.Calls().empty());
}

// With no stream set, the record gets its real state during the creating call. The second request
// is answered from the interned record, so the device sees one call and the stream stays empty.
TEST_F(ClientRecordsTest, ForwardingFillsTheRealStateOnce)
{
    GfxBlendStateDesc blend;
    blend.blendEnable = 1;
    blend.sourceBlend = 5;
    const ClientBlendState* record = resources.CreateBlendState(blend);
    ASSERT_NE(record->realState, nullptr);
    EXPECT_EQ(record->realState->desc, blend);
    EXPECT_EQ(resources.CreateBlendState(blend), record);
    EXPECT_EQ(device.Calls().size(), 1u);
    EXPECT_EQ(recorded.buffer.GetWrittenSize(), 0u);
}

// Limits are checked before anything is made. The caps are changed after resources was built and
// still take effect, so they must be read at the time of the call.
TEST_F(ClientRecordsTest, CombinersAreRefusedWithoutAllocationOrCommand)
{
    resources.SetStream(&recorded.stream);
    ShaderCombinerDesc units[2];
    units[0].textureProperty = 3;
    units[1].textureProperty = 7;   // the lookup's 3D texture when gDimension is 3
    gDimension = 3;
    caps.has3DTextures = false;
    EXPECT_EQ(resources.CreateTextureCombiners(2, units, nullptr), nullptr);
    EXPECT_EQ(resources.CreateTextureCombiners(5, units, nullptr), nullptr);   // above the 4-unit limit
    EXPECT_EQ(recorded.buffer.GetWrittenSize(), 0u);

    caps.has3DTextures = true;
    ClientTextureCombiners* record = resources.CreateTextureCombiners(2, units, nullptr);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->unitCount, 2);
    // The record has its own copy of the units, so the caller's array may go away before the
    // command is played.
    ASSERT_NE(record->units, units);
    EXPECT_EQ(record->units[1].textureProperty, 7);
    EXPECT_EQ(record->realCombiners, nullptr);

    // Deleting hands the record to the worker by command; a null record does nothing.
    ClientTextureCombiners* nothing = nullptr;
    resources.DeleteTextureCombiners(nothing);
    // DeleteTextureCombiners sets the caller's pointer to null, so the address is kept here to
    // check the command and to free the record.
    ClientTextureCombiners* sent = record;
    resources.DeleteTextureCombiners(record);
    EXPECT_EQ(record, nullptr);

    const auto commands = recorded.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].id, GfxCmd_CreateTextureCombiners);
    EXPECT_EQ(ValueAs<ClientTextureCombiners*>(commands[0].values[0]), sent);
    // The count 2 as a little-endian 32-bit integer, followed by four zero bytes.
    const std::vector<uint8_t> arguments = {2, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(commands[0].values[1], arguments);
    EXPECT_EQ(commands[1].id, GfxCmd_DeleteTextureCombiners);
    EXPECT_EQ(ValueAs<ClientTextureCombiners*>(commands[1].values[0]), sent);
    FreeClientTextureCombiners(sent);   // the worker's part
    gDimension = 2;
}

TEST_F(ClientRecordsTest, ForwardedCombinersAreMadeAndDeletedByTheRealDevice)
{
    device.Capabilities().combinerVertexAttribs = 8;
    ShaderCombinerDesc unit;
    unit.textureProperty = 3;
    ClientTextureCombiners* record = resources.CreateTextureCombiners(1, &unit, nullptr);
    ASSERT_NE(record, nullptr);
    ASSERT_NE(record->realCombiners, nullptr);
    EXPECT_EQ(record->realCombiners->count, 1);
    // The real device was given the record's copy of the units, not the caller's, so the record
    // must live at least as long as the real combiners.
    EXPECT_EQ(record->realCombiners->combiners, record->units);
    resources.DeleteTextureCombiners(record);
    EXPECT_EQ(record, nullptr);
    ASSERT_EQ(device.Calls().size(), 2u);
    // A search that may only match at position 0, which makes this a test for a prefix; whatever
    // follows the name in the log entry is ignored.
    EXPECT_EQ(device.Calls()[1].rfind("DeleteTextureCombiners", 0), 0u);
}

// Some arguments stay in the record and others go only into the command, so what the client can
// ask of a record differs from what the worker receives.
TEST_F(ClientRecordsTest, SurfaceRecordsCarryTheirCreationArguments)
{
    resources.SetStream(&recorded.stream);
    ClientRenderSurface* color = resources.CreateRenderColorSurface(GpuTextureId{12}, 256, 128, 4, 2, 7, 0x84);
    ClientRenderSurface* depth = resources.CreateRenderDepthSurface(GpuTextureId{13}, 64, 32, 1, 2, 3, 0x8);
    EXPECT_EQ(color->width, 256);
    EXPECT_EQ(color->height, 128);
    // The surface was requested with 4 samples, yet the record says 1, and its texture ID is 0
    // instead of 12. The requested values are checked in the command below.
    EXPECT_EQ(color->samples, 1);
    EXPECT_EQ(color->textureID.value, 0u);
    EXPECT_EQ(color->createArgument, 7);
    // A depth surface does not keep its argument in the record: 3 was passed, and it appears only
    // in the command.
    EXPECT_EQ(depth->createArgument, 0);
    EXPECT_EQ(color->backBuffer, 0);

    ClientRenderSurface* sentColor = color;
    resources.DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    ClientRenderSurface* none = nullptr;
    resources.DestroyRenderSurface(none);

    const auto commands = recorded.Commands();
    ASSERT_EQ(commands.size(), 3u);
    EXPECT_EQ(commands[0].id, GfxCmd_CreateRenderColorSurface);
    const std::vector<uint8_t>& colorArgs = commands[0].values[1];
    // 8 bytes of texture ID and six 32-bit integers: 8 + 24 = 32.
    ASSERT_EQ(colorArgs.size(), 32u);
    int32_t ints[6];
    std::memcpy(ints, colorArgs.data() + 8, sizeof(ints));
    EXPECT_EQ(ValueAs<uint64_t>(std::vector<uint8_t>(colorArgs.begin(), colorArgs.begin() + 8)), 12u);
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 6), (std::vector<int32_t>{256, 128, 4, 2, 7, 0x84}));
    EXPECT_EQ(commands[1].id, GfxCmd_CreateRenderDepthSurface);
    // The same 32 bytes as for a color surface, then 8 more that this test does not look at.
    ASSERT_EQ(commands[1].values[1].size(), 40u);
    std::memcpy(ints, commands[1].values[1].data() + 8, sizeof(ints));
    EXPECT_EQ(std::vector<int32_t>(ints, ints + 6), (std::vector<int32_t>{64, 32, 1, 2, 3, 0x8}));
    EXPECT_EQ(commands[2].id, GfxCmd_DestroyRenderSurface);
    EXPECT_EQ(ValueAs<ClientRenderSurface*>(commands[2].values[0]), sentColor);
    // Nothing plays the recording, so the test frees the records itself. The color record is
    // reached through the saved address, as destroying it cleared the original pointer.
    FreeClientRenderSurface(sentColor);
    FreeClientRenderSurface(depth);
}

TEST_F(ClientRecordsTest, ForwardedSurfacesIncludingTheBackBufferAreFreedThroughTheRealDevice)
{
    ClientRenderSurface* color = resources.CreateRenderColorSurface(GpuTextureId{12}, 16, 8, 1, 2, 0, 0);
    ASSERT_NE(color->realSurface, nullptr);
    EXPECT_EQ(device.LiveRenderSurfaceCount(), 1);
    resources.DestroyRenderSurface(color);
    EXPECT_EQ(color, nullptr);
    EXPECT_EQ(device.LiveRenderSurfaceCount(), 0);

    // This surface lives on the stack, so destroying the back buffer's record must not delete it
    // as heap memory.
    RenderSurfaceBase shellSurface;
    ClientRenderSurface* backBuffer = resources.CreateBackBufferSurface(&shellSurface, true);
    EXPECT_EQ(backBuffer->backBuffer, 1);
    EXPECT_EQ(backBuffer->colorSurface, 1);
    // A back buffer record is made from an existing surface and a color flag, with no size passed
    // in, so its width stays 0.
    EXPECT_EQ(backBuffer->width, 0);
    EXPECT_EQ(backBuffer->realSurface, &shellSurface);
    resources.DestroyRenderSurface(backBuffer);
    EXPECT_EQ(backBuffer, nullptr);
}

TEST_F(ClientRecordsTest, ConstantBufferHoldersAreListedByCount)
{
    resources.SetStream(&recorded.stream);
    ClientConstantBufferHolder* holders[16] = {};
    // A count of 0 still records a command and leaves the holders untouched; the null size array
    // is acceptable because there is nothing to read from it.
    resources.CreateComputeConstantBuffers(0, nullptr, holders);
    EXPECT_EQ(holders[0], nullptr);
    // Just the ID and a count of 0.
    ASSERT_EQ(recorded.buffer.GetWrittenSize(), 8u);
    int32_t words[2];
    std::memcpy(words, recorded.buffer.GetBuffer(), 8);
    EXPECT_EQ(words[0], GfxCmd_CreateComputeConstantBuffers);
    EXPECT_EQ(words[1], 0);

    const int32_t sizes[2] = {64, 256};
    resources.CreateComputeConstantBuffers(2, sizes, holders);
    ASSERT_NE(holders[0], nullptr);
    EXPECT_EQ(holders[0]->sizeBytes, 64);
    EXPECT_EQ(holders[1]->sizeBytes, 256);
    // Destroying clears the entries of the caller's array, so the addresses are saved first.
    ClientConstantBufferHolder* sent[2] = {holders[0], holders[1]};
    resources.DestroyComputeConstantBuffers(2, holders);
    EXPECT_EQ(holders[0], nullptr);
    EXPECT_EQ(holders[1], nullptr);

    const auto commands = recorded.Commands();
    ASSERT_EQ(commands.size(), 3u);
    // Starts at 1 because command 0 is the empty creation above. Creating and destroying have the
    // same form: the count 2, then two holder addresses, which makes three values. The sizes 64
    // and 256 are not among them; they are found through the holders.
    for (int c = 1; c <= 2; ++c)
    {
        EXPECT_EQ(commands[c].id, c == 1 ? GfxCmd_CreateComputeConstantBuffers : GfxCmd_DestroyComputeConstantBuffers);
        ASSERT_EQ(commands[c].values.size(), 3u);
        EXPECT_EQ(ValueAs<int32_t>(commands[c].values[0]), 2);
        EXPECT_EQ(ValueAs<ClientConstantBufferHolder*>(commands[c].values[1]), sent[0]);
        EXPECT_EQ(ValueAs<ClientConstantBufferHolder*>(commands[c].values[2]), sent[1]);
    }
    FreeClientConstantBufferHolder(sent[0]);
    FreeClientConstantBufferHolder(sent[1]);
}

TEST_F(ClientRecordsTest, ComputeProgramCodeTravelsAsALargeBlock)
{
    resources.SetStream(&recorded.stream);
    const uint8_t code[5] = {1, 2, 3, 4, 5};
    ClientComputeProgramHolder* holder = resources.CreateComputeProgram(code, 5);
    ClientComputeProgramHolder* sent = holder;
    resources.DestroyComputeProgram(holder);
    EXPECT_EQ(holder, nullptr);
    ClientComputeProgramHolder* none = nullptr;
    resources.DestroyComputeProgram(none);

    const auto commands = recorded.Commands();
    // Destroying the null holder recorded nothing, so there is one creation and one destruction.
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].id, GfxCmd_CreateComputeProgram);
    EXPECT_EQ(ValueAs<ClientComputeProgramHolder*>(commands[0].values[0]), sent);
    EXPECT_EQ(ValueAs<uint64_t>(commands[0].values[1]), 5u);
    EXPECT_EQ(commands[0].values[2], (std::vector<uint8_t>{1, 2, 3, 4, 5}));
    // Size word, one chunk padded to 8 bytes, its marker.
    const uint8_t* bytes = recorded.buffer.GetBuffer();
    uint32_t marker;
    // The ID takes 0..4, the holder 8..16 and the length 16..24. The size word follows at 24..28,
    // the 5 code bytes padded to 8 at 28..36, and the marker at 36.
    std::memcpy(&marker, bytes + 24 + 4 + 8, 4);
    EXPECT_EQ(marker, CommandStreamBuffer::kLargeBlockMarker);
    EXPECT_EQ(commands[1].id, GfxCmd_DestroyComputeProgram);
    FreeClientComputeProgramHolder(sent);
}

namespace
{
// The settings are kept by the base class; the work methods do nothing, since the tests only check
// where calls and values arrive.
struct TestSkinningInfo : GPUSkinningInfo
{
    void UpdateSourceData(const void*, const void*, bool) override {}
    void UpdateBonePoses(int32_t, const Matrix4x4f*) override {}
    void SkinOnGPU(bool) override {}
};

// A device that skins on the GPU; the plain recording device does not, as the OpenGL ES 2.0 one.
struct SkinningDevice : RecordingGfxDevice
{
    GPUSkinningInfo* CreateGPUSkinningInfo() override { return new TestSkinningInfo(); }
    void DeleteGPUSkinningInfo(GPUSkinningInfo* info) override
    {
        ++deleted;
        delete info;
    }
    // Notes the destination at the moment of the call, which shows whether it was set before
    // skinning began.
    void SkinOnGPU(GPUSkinningInfo* info, bool lastThisFrame) override
    {
        skinnedInto = info->GetDestVBO();
        skinnedLast = lastThisFrame;
    }
    int deleted = 0;
    VBO* skinnedInto = nullptr;
    bool skinnedLast = false;
};
}

// The proxy needs a real description to stand for, so without one the caller gets null, and
// passing that null back is accepted.
TEST_F(ClientRecordsTest, SkinningProxyIsNullWithoutGpuSkinning)
{
    EXPECT_EQ(resources.CreateGPUSkinningInfo(), nullptr);
    resources.DeleteGPUSkinningInfo(nullptr);
}

TEST(ClientGPUSkinningInfo, SettingsPassThroughAndWorkGoesAsCommands)
{
    SkinningDevice device;
    GraphicsCaps caps;
    GfxClientResources resources(device, caps);
    ClientGPUSkinningInfo* proxy = resources.CreateGPUSkinningInfo();
    ASSERT_NE(proxy, nullptr);
    GPUSkinningInfo* realInfo = proxy->GetRealInfo();
    EXPECT_EQ(proxy->GetBonesPerVertex(), 4);
    proxy->SetVertexCount(120);
    proxy->SetStride(28);
    EXPECT_EQ(realInfo->GetVertexCount(), 120);
    EXPECT_EQ(proxy->GetStride(), 28);
    // Made-up addresses that are compared but not followed.
    VBO* clientBuffer = reinterpret_cast<VBO*>(uintptr_t{0x1000});
    VBO* realBuffer = reinterpret_cast<VBO*>(uintptr_t{0x2000});
    proxy->SetDestVBO(clientBuffer);
    // The proxy keeps the client's buffer to itself. The real description gets a destination only
    // when skinning is requested, because the client's buffer is not the one the device works
    // with.
    EXPECT_EQ(proxy->GetDestVBO(), clientBuffer);
    EXPECT_EQ(realInfo->GetDestVBO(), nullptr);

    // Forwarding: the real description is pointed at the real buffer first.
    resources.SkinOnGPU(proxy, nullptr, realBuffer, true);
    EXPECT_EQ(device.skinnedInto, realBuffer);
    EXPECT_TRUE(device.skinnedLast);

    RecordedStream recorded;
    resources.SetStream(&recorded.stream);
    const uint64_t holder = 0x3000;
    // When recording, the second argument goes into the command as it is, whereas the forwarding
    // call above passed null for it.
    resources.SkinOnGPU(proxy, reinterpret_cast<const void*>(holder), realBuffer, false);
    resources.DeleteGPUSkinningInfo(proxy);
    EXPECT_EQ(device.deleted, 0);   // the worker deletes the real description

    const auto commands = recorded.Commands();
    ASSERT_EQ(commands.size(), 2u);
    EXPECT_EQ(commands[0].id, GfxCmd_SkinOnGPU);
    // The command names the real description, not the proxy, so it can still be played after the
    // proxy has been given back.
    EXPECT_EQ(ValueAs<GPUSkinningInfo*>(commands[0].values[0]), realInfo);
    EXPECT_EQ(ValueAs<uint64_t>(commands[0].values[1]), holder);
    EXPECT_EQ(commands[0].values[2], std::vector<uint8_t>{0});
    EXPECT_EQ(commands[1].id, GfxCmd_DeleteGPUSkinningInfo);
    EXPECT_EQ(ValueAs<GPUSkinningInfo*>(commands[1].values[0]), realInfo);
    // The recorded deletion is not played here, so the real description is still alive and belongs
    // to the test.
    delete realInfo;
}
