// Tests of ComputeShader: stored form, code bytes in place or owned, run-time tables, device resources, limits.
#include "shaders/ComputeShader.h"

#include <fstream>
#include <memory>
#include <unistd.h>

#include "object/tests/StoredFormSupport.h"
#include "serialize/ResourceImage.h"
#include "shaders/tests/ShaderAssetFixture.h"
#include "tests/support/LogCapture.h"

namespace
{
// One kernel using the second of two constant buffers, one entry in every list and five code bytes, written by hand
// from the record tables.
StoredBytes KernelBytes(StoredBytes bytes)
{
    // Appends 108 bytes: 12 for the name, 20 each for cbs and textures, 12 for the sampler, 16 for
    // each buffer list and 12 for the code. The builder is passed and returned by value, so a
    // caller has to keep the result or the kernel is lost; passing that result in again appends a
    // second kernel.
    return bytes.String("CSMain")                            // kernel name: "FastPropertyName" holding "name"
        .Int(1).String("Params").Int(3)                      // cbs: name, bindPoint
        .Int(1).String("_Input").Int(0)                      // textures
        .Int(1).Int(2).Int(5)                                // builtinSamplers: sampler, bindPoint
        .Int(1).String("_In").Int(1)                         // inBuffers
        .Int(1).String("_Out").Int(2)                        // outBuffers
        .Int(5).Byte(0xDE).Byte(0xAD).Byte(0xBE).Byte(0xEF).Byte(0x01).Align();  // code, aligned to 4 after
}

std::vector<uint8_t> BlurShaderBytes()
{
    StoredBytes bytes;
    bytes.String("Blur").Int(1);                             // m_Name; kernels count
    bytes = KernelBytes(bytes);
    // Params comes second on purpose of the table test: the kernel names it in its own entry 0, so
    // its bind point has to be looked up by name and land in slot 1. The complete shader is 196
    // bytes long, and the tests that damage or compare bytes depend on this exact layout.
    return bytes.Int(2)                                      // constantBuffers count
        .String("Globals").Int(16)                           // name, byteSize
        .Int(1).String("_Scale").Int(0).Int(0).Int(1).Int(1).Int(4)  // params: name, type, offset, arraySize, rows, cols
        .String("Params").Int(32).Int(0)
        .bytes;
}

// Reads with a reader whose failure the test sees.
bool ReadFails(Object& object, std::vector<uint8_t> bytes)
{
    // The 16 extra bytes give the block room past the end, while the cacher and the stream are
    // told the length without them. Reading past the real data is therefore an error in the stream
    // and not an access outside the vector. The vector is the function's own copy, so the caller's
    // bytes keep their size.
    bytes.resize(bytes.size() + 16);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, bytes.size() - 16, bytes.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, bytes.size() - 16);
    object.SerializeRead(reader);
    // The flag is taken before End is called, so the answer does not depend on what ending the
    // read does to the stream.
    const bool failed = reader.GetStream().HasError();
    reader.GetStream().End();
    return failed;
}

using ComputeShaderTest = ShaderAssetTest;

TEST_F(ComputeShaderTest, RegisteredAsClass72UnderNamedObject)
{
    const ClassRegistryEntry* entry = ClassRegistry::FindClass(72);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->name, "ComputeShader");
    EXPECT_FALSE(entry->isAbstract);
    EXPECT_EQ(ClassRegistry::GetSuperClassID(72), ClassIDs::NamedObject);
    // A shader that was created but never finished has no kernel records, no constant data and
    // zero in all handle slots; OnAfterLoad is what fills the tables.
    auto* shader = Create<ComputeShader>();
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetClassID(), 72);
    EXPECT_TRUE(shader->GetKernelRecords().empty());
    EXPECT_TRUE(shader->GetConstantBufferData().empty());
    for (int32_t i = 0; i < kMaxComputeShaderEntries; ++i)
        EXPECT_EQ(shader->GetConstantBufferHandles()[i], 0u);
}

TEST_F(ComputeShaderTest, StoredFormReadsAndWritesByteExact)
{
    const std::vector<uint8_t> stored = BlurShaderBytes();
    auto* shader = Create<ComputeShader>();
    EXPECT_EQ(ReadStoredForm(*shader, stored), stored.size());
    EXPECT_STREQ(shader->GetName(), "Blur");

    ASSERT_EQ(shader->GetKernels().size(), 1u);
    const ComputeShaderKernel& kernel = shader->GetKernels()[0];
    EXPECT_STREQ(kernel.name.GetName(), "CSMain");
    ASSERT_EQ(kernel.cbs.size(), 1u);
    EXPECT_EQ(kernel.cbs[0].name, FastPropertyName("Params"));
    EXPECT_EQ(kernel.cbs[0].bindPoint, 3);
    ASSERT_EQ(kernel.textures.size(), 1u);
    EXPECT_STREQ(kernel.textures[0].name.GetName(), "_Input");
    ASSERT_EQ(kernel.builtinSamplers.size(), 1u);
    EXPECT_EQ(kernel.builtinSamplers[0].sampler, 2);
    EXPECT_EQ(kernel.builtinSamplers[0].bindPoint, 5);
    ASSERT_EQ(kernel.inBuffers.size(), 1u);
    EXPECT_STREQ(kernel.inBuffers[0].name.GetName(), "_In");
    ASSERT_EQ(kernel.outBuffers.size(), 1u);
    EXPECT_EQ(kernel.outBuffers[0].bindPoint, 2);
    EXPECT_EQ(std::vector<uint8_t>(kernel.code.Data(), kernel.code.Data() + kernel.code.Size()),
              (std::vector<uint8_t>{0xDE, 0xAD, 0xBE, 0xEF, 0x01}));
    // No resource image is selected for this read, so the code bytes are copied into storage that
    // the kernel owns. The image tests further down cover code that is used in place.
    EXPECT_TRUE(kernel.code.OwnsStorage());

    ASSERT_EQ(shader->GetConstantBuffers().size(), 2u);
    const ComputeShaderCB& globals = shader->GetConstantBuffers()[0];
    EXPECT_STREQ(globals.name.GetName(), "Globals");
    EXPECT_EQ(globals.byteSize, 16);
    ASSERT_EQ(globals.params.size(), 1u);
    const ComputeShaderParam& scale = globals.params[0];
    EXPECT_STREQ(scale.name.GetName(), "_Scale");
    // The five values are listed in their stored order. A swap of offset and arraySize, or of
    // rowCount and colCount, shows up because the values differ.
    EXPECT_EQ((std::vector<int32_t>{scale.type, scale.offset, scale.arraySize, scale.rowCount, scale.colCount}),
              (std::vector<int32_t>{0, 0, 1, 1, 4}));
    EXPECT_EQ(shader->GetConstantBuffers()[1].byteSize, 32);
    EXPECT_TRUE(shader->GetConstantBuffers()[1].params.empty());

    // OnAfterLoad has not run, so this compares the records just as they were read; the padding
    // after the five code bytes has to come back as well.
    EXPECT_EQ(WriteStoredForm(*shader), stored);
}

TEST_F(ComputeShaderTest, TypeTreeHasTheRecordTypesAndNamesAsText)
{
    auto* shader = Create<ComputeShader>();
    const std::string tree = DumpStoredTypeTree(*shader);
    // Every line of the records, in order, from the root down to a parameter's last column.
    const char* expectedLines[] = {
        "Base ComputeShader -1 0x8000\n",
        "  m_Name string -1 0x8000\n",
        "  kernels vector -1 0x8000\n",
        "      data ComputeShaderKernel -1 0x8000\n",
        "        name FastPropertyName -1 0x8000\n",
        "          name string -1 0x8000\n",
        "        cbs vector -1 0x8000\n",
        "            data ComputeShaderResource -1 0x8000\n",
        "              name FastPropertyName -1 0x8000\n",
        "              bindPoint int 4 0x0\n",
        "        textures vector -1 0x8000\n",
        "        builtinSamplers vector -1 0x0\n",
        "            data ComputeShaderBuiltinSampler 8 0x0\n",
        "              sampler int 4 0x0\n",
        "              bindPoint int 4 0x0\n",
        "        inBuffers vector -1 0x8000\n",
        "        outBuffers vector -1 0x8000\n",
        "        code vector -1 0x8000\n",
        "          Array Array -1 0x4000 array\n",   // aligned to 4 after the bytes
        "            data UInt8 1 0x0\n",
        "  constantBuffers vector -1 0x8000\n",
        "      data ComputeShaderCB -1 0x8000\n",
        "        name FastPropertyName -1 0x8000\n",
        "        byteSize int 4 0x0\n",
        "        params vector -1 0x8000\n",
        "            data ComputeShaderParam -1 0x8000\n",
        "              name FastPropertyName -1 0x8000\n",
        "              type int 4 0x0\n",
        "              offset int 4 0x0\n",
        "              arraySize int 4 0x0\n",
        "              rowCount int 4 0x0\n",
        "              colCount int 4 0x0\n",
    };
    // Each search starts just past the previous match, so the lines must appear in this order, but
    // lines between them may go unlisted, such as the entries under textures. Moving the start
    // forward is also what ties a repeated line like the FastPropertyName one to its own record
    // and not to an earlier one.
    size_t from = 0;
    for (const char* line : expectedLines)
    {
        SCOPED_TRACE(line);
        const size_t at = tree.find(line, from);
        ASSERT_NE(at, std::string::npos) << tree;
        from = at + 1;
    }
}

TEST_F(ComputeShaderTest, TablesFromTwoConstantBuffersAndOneKernel)
{
    auto* shader = Create<ComputeShader>();
    ReadStoredForm(*shader, BlurShaderBytes());
    shader->OnAfterLoad(0);

    // The buffers are laid end to end in one zeroed block: Globals takes bytes 0 to 15 and Params
    // bytes 16 to 47, so the second offset is 16 and the block holds 48 bytes.
    EXPECT_EQ(shader->GetConstantBufferOffsets()[0], 0);
    EXPECT_EQ(shader->GetConstantBufferOffsets()[1], 16);
    EXPECT_EQ(shader->GetConstantBufferSizes()[0], 16);
    EXPECT_EQ(shader->GetConstantBufferSizes()[1], 32);
    const std::span<const uint8_t> block = shader->GetConstantBufferData();
    EXPECT_EQ(block.size(), 48u);
    EXPECT_EQ(std::vector<uint8_t>(block.begin(), block.end()), std::vector<uint8_t>(48, 0));

    ASSERT_EQ(shader->GetKernelRecords().size(), 1u);
    const ComputeShaderKernelRecord& record = shader->GetKernelRecords()[0];
    // The table is indexed by the shader's constant buffer, not by the kernel's entry. The kernel
    // uses Params, buffer 1, at bind point 3, so slot 1 holds 3 and the other fifteen slots keep
    // -1 for unused.
    std::vector<int32_t> expectedBindPoints(kMaxComputeShaderEntries, -1);
    expectedBindPoints[1] = 3;
    EXPECT_EQ(std::vector<int32_t>(std::begin(record.constantBufferBindPoints), std::end(record.constantBufferBindPoints)),
              expectedBindPoints);
    EXPECT_EQ(record.textureBindPoints[0], 0);
    // Sampler and bind point share one 32-bit value, with the sampler in the upper 16 bits: 2 *
    // 65536 + 5 = 131077.
    EXPECT_EQ(record.builtinSamplers[0], 2u * 65536u + 5u);
    EXPECT_EQ(record.inBufferBindPoints[0], 1);
    EXPECT_EQ(record.outBufferBindPoints[0], 2);
    // The record is kept even though the device returned no program for it, so code that uses a
    // record has to expect a null program.
    EXPECT_EQ(record.program, nullptr);

    // The device got the kernel's code and the two sizes.
    EXPECT_EQ(CountCalls("CreateComputeProgram"), 1);
    EXPECT_EQ(CountCalls("CreateComputeConstantBuffers"), 1);
}

TEST_F(ComputeShaderTest, WithoutConstantBuffersEveryBindPointStaysUnused)
{
    StoredBytes bytes;
    bytes.String("NoBuffers").Int(1);
    // The closing zero is the count of constant buffers. The kernel still names Params, which now
    // matches nothing; its slot stays at -1 and loading goes on without dropping the kernel.
    const std::vector<uint8_t> stored = KernelBytes(bytes).Int(0).bytes;
    auto* shader = Create<ComputeShader>();
    EXPECT_EQ(ReadStoredForm(*shader, stored), stored.size());
    shader->OnAfterLoad(0);
    EXPECT_TRUE(shader->GetConstantBufferData().empty());
    ASSERT_EQ(shader->GetKernelRecords().size(), 1u);
    for (int32_t bindPoint : shader->GetKernelRecords()[0].constantBufferBindPoints)
        EXPECT_EQ(bindPoint, -1);
    // The device is asked once even when there are no buffers to create.
    EXPECT_EQ(CountCalls("CreateComputeConstantBuffers"), 1);
}

TEST_F(ComputeShaderTest, NoDeviceOfThisSystemGivesAProgram)
{
    for (int32_t renderer : {kGfxRendererGLES20, kGfxRendererGLES30, kGfxRendererMetal})
    {
        SCOPED_TRACE(renderer);
        RecordingGfxCapabilities capabilities;
        capabilities.renderer = renderer;
        RecordingGfxDevice rendererDevice(capabilities);
        // The local device is the main one just for this pass. The shader has to be deleted before
        // the fixture's device is put back, so that its resources are released on the device that
        // made them, and the switch has to happen before the local device goes out of scope.
        SetMainGfxDevice(&rendererDevice);
        auto* shader = Create<ComputeShader>();
        StoredBytes bytes;
        bytes.String("Two").Int(2);
        // Calling KernelBytes twice writes the two kernels that the count above announces; the
        // zero after them is the constant buffer count.
        bytes = KernelBytes(bytes);
        ReadStoredForm(*shader, KernelBytes(bytes).Int(0).bytes);
        shader->OnAfterLoad(0);
        ASSERT_EQ(shader->GetKernelRecords().size(), 2u);
        for (const ComputeShaderKernelRecord& record : shader->GetKernelRecords())
            EXPECT_EQ(record.program, nullptr);
        DeleteObjectNow(shader);
        SetMainGfxDevice(&device);
    }
}

TEST_F(ComputeShaderTest, FinishingTwiceLeavesOneSetOfDeviceResources)
{
    StoredBytes bytes;
    bytes.String("Twice").Int(2);
    bytes = KernelBytes(bytes);
    auto* shader = Create<ComputeShader>();
    ReadStoredForm(*shader, KernelBytes(bytes).Int(1).String("Params").Int(16).Int(0).bytes);
    shader->OnAfterLoad(0);
    // The second call rebuilds the tables from the same records. The sizes below would show 4
    // records and 32 bytes if it appended to the first result instead of replacing it.
    shader->OnAfterLoad(0);
    EXPECT_EQ(shader->GetKernelRecords().size(), 2u);
    EXPECT_EQ(shader->GetConstantBufferData().size(), 16u);
    // Two programs and one buffer set live: the first set was released before the second was made.
    EXPECT_EQ(CountCalls("CreateComputeProgram") - CountCalls("DestroyComputeProgram"), 2);
    EXPECT_EQ(CountCalls("CreateComputeConstantBuffers") - CountCalls("DestroyComputeConstantBuffers"), 1);
    EXPECT_EQ(CountCalls("CreateComputeProgram"), 4);

    // Deleting the shader here, and not leaving it to the fixture, lets the final counts be read.
    // Two kernels over two loads make 4 programs, and two loads make 2 buffer sets; each one
    // created must be destroyed.
    DeleteObjectNow(shader);
    EXPECT_EQ(CountCalls("DestroyComputeProgram"), 4);
    EXPECT_EQ(CountCalls("DestroyComputeConstantBuffers"), 2);
}

TEST_F(ComputeShaderTest, ShadersBeyondTheTablesAreReportedAndGetNoTables)
{
    struct Case
    {
        const char* name;
        int32_t constantBuffers;
        int32_t textures;
        int32_t samplers;
        int32_t inBuffers;
        int32_t outBuffers;
        const char* message;  // empty: fits
        int32_t lastBufferBytes = 16;  // the other buffers declare 16 bytes
    };
    // Each refused case breaks a single limit, so the message names exactly that list. The size
    // cases put the bad size in the last buffer: with three buffers it is cb2, with one it is cb0.
    const Case cases[] = {
        {"sixteen of each", 16, 16, 16, 16, 16, ""},
        {"sixteen at the size limit", 16, 0, 0, 0, 0, "", 65536},
        {"one byte over the size limit", 3, 0, 0, 0, 0,
         "Compute shader 'Wide' constant buffer 'cb2' declares 65537 bytes; at most 65536 are supported", 65537},
        // Sixteen of these once made a 2 GiB block that was allocated and cleared.
        {"a size near 2^31", 1, 0, 0, 0, 0,
         "Compute shader 'Wide' constant buffer 'cb0' declares 2147483647 bytes; at most 65536 are supported",
         INT32_MAX},
        {"buffers", 17, 0, 0, 0, 0, "Compute shader 'Wide' has 17 constant buffers; at most 16 are supported"},
        {"textures", 0, 17, 0, 0, 0,
         "Compute shader 'Wide' kernel 'K' has 17 textures entries; at most 16 are supported"},
        {"samplers", 0, 0, 20, 0, 0,
         "Compute shader 'Wide' kernel 'K' has 20 builtinSamplers entries; at most 16 are supported"},
        {"in", 0, 0, 0, 17, 0, "Compute shader 'Wide' kernel 'K' has 17 inBuffers entries; at most 16 are supported"},
        {"out", 0, 0, 0, 0, 17,
         "Compute shader 'Wide' kernel 'K' has 17 outBuffers entries; at most 16 are supported"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // The calls of earlier cases are cleared, because a refused shader is checked against an
        // empty call list.
        device.ClearCalls();
        auto* shader = Create<ComputeShader>();
        shader->SetName("Wide");
        ComputeShaderKernel kernel;
        kernel.name = FastPropertyName("K");
        // The entries are default-made, since the limits depend on how many there are and not on
        // what they hold.
        kernel.textures.resize(c.textures);
        kernel.builtinSamplers.resize(c.samplers);
        kernel.inBuffers.resize(c.inBuffers);
        kernel.outBuffers.resize(c.outBuffers);
        // The kernel is added in every case, including those about constant buffers, so empty
        // kernel records later mean a refusal and not a shader without kernels.
        shader->GetKernels().push_back(std::move(kernel));
        for (int32_t i = 0; i < c.constantBuffers; ++i)
        {
            ComputeShaderCB buffer;
            buffer.name = FastPropertyName(("cb" + std::to_string(i)).c_str());
            buffer.byteSize = i + 1 == c.constantBuffers ? c.lastBufferBytes : 16;
            shader->GetConstantBuffers().push_back(buffer);
        }
        LogCapture capture;
        shader->OnAfterLoad(0);
        if (*c.message == '\0')
        {
            EXPECT_TRUE(capture.Texts().empty());
            EXPECT_EQ(shader->GetKernelRecords().size(), 1u);
            // Both fitting cases have sixteen buffers, fifteen of them with 16 bytes: 240 + 16 =
            // 256 bytes in the first and 240 + 65536 = 65776 in the second.
            EXPECT_EQ(shader->GetConstantBufferData().size(),
                      static_cast<size_t>(16 * (c.constantBuffers - 1) + c.lastBufferBytes));
        }
        else
        {
            // The message must appear exactly once, and the checks after it show that one bad list
            // leaves the whole shader without tables. The limits are tested before any device
            // call, so nothing on the device needs undoing.
            EXPECT_EQ(capture.Count(c.message), 1) << capture.All();
            EXPECT_TRUE(shader->GetKernelRecords().empty());
            EXPECT_TRUE(shader->GetConstantBufferData().empty());
            EXPECT_TRUE(device.Calls().empty());
        }
        DeleteObjectNow(shader);
    }
}

TEST_F(ComputeShaderTest, CountsBeyondTheBytesLeftAreRefused)
{
    const std::vector<uint8_t> whole = BlurShaderBytes();
    // Offsets of counts in the hand-written bytes: the kernels count after "Blur" (8 bytes), and the code count.
    struct Case
    {
        const char* name;
        size_t offset;
    };
    const size_t kernelsCount = 8;
    // The sum skips the 4-byte kernels count and the 12-byte name (length 4, six letters, two of
    // padding), which gives offset 24.
    const size_t cbsCount = kernelsCount + 4 + 12;        // after the kernel name "CSMain"
    // Each pair is a list's count and its single entry: cbs, textures, samplers, inBuffers,
    // outBuffers. That adds 84 to 24, so the code count sits at 108. Any change to KernelBytes has
    // to be repeated here, or the test would damage some other field.
    const size_t codeCount = cbsCount + 4 + 16 + 4 + 16 + 4 + 8 + 4 + 12 + 4 + 12;
    const Case cases[] = {{"kernels", kernelsCount}, {"cbs", cbsCount}, {"code", codeCount}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = whole;
        ASSERT_LT(c.offset + 4, bytes.size());
        // Read as little-endian, the four bytes make 0x3FFFFFFF, or 1073741823: still a positive
        // count, but far more elements than the 196 bytes could hold.
        bytes[c.offset] = 0xFF;
        bytes[c.offset + 1] = 0xFF;
        bytes[c.offset + 2] = 0xFF;
        bytes[c.offset + 3] = 0x3F;
        auto* shader = Create<ComputeShader>();
        LogCapture capture;
        // The reader may either drop the unfinished kernel or keep it with the affected list
        // empty; the checks below accept both.
        EXPECT_TRUE(ReadFails(*shader, bytes));
        EXPECT_TRUE(capture.Contains("Position out of bounds")) << capture.All();
        // Nothing was sized by the count: the list it belongs to is empty.
        if (c.offset == kernelsCount)
            EXPECT_TRUE(shader->GetKernels().empty());
        else if (c.offset == cbsCount)
            EXPECT_TRUE(shader->GetKernels().empty() || shader->GetKernels()[0].cbs.empty());
        else
            EXPECT_TRUE(shader->GetKernels().empty() || shader->GetKernels()[0].code.Size() == 0);
        DeleteObjectNow(shader);
    }
}

TEST_F(ComputeShaderTest, DescriptionFillsTheListsAsTheDataToolDoes)
{
    auto* shader = Create<ComputeShader>();
    // JSON has no hexadecimal numbers, so the code is given in decimal: 222, 173, 190, 239, 1 are
    // the bytes DE AD BE EF 01 from KernelBytes.
    const char* description = R"({"m_Name": "Blur",
        "kernels": [{"name": {"name": "CSMain"}, "cbs": [{"name": {"name": "Params"}, "bindPoint": 3}],
                     "textures": [{"name": {"name": "_Input"}, "bindPoint": 0}],
                     "builtinSamplers": [{"sampler": 2, "bindPoint": 5}],
                     "inBuffers": [{"name": {"name": "_In"}, "bindPoint": 1}],
                     "outBuffers": [{"name": {"name": "_Out"}, "bindPoint": 2}],
                     "code": [222, 173, 190, 239, 1]}],
        "constantBuffers": [{"name": {"name": "Globals"}, "byteSize": 16,
                             "params": [{"name": {"name": "_Scale"}, "type": 0, "offset": 0, "arraySize": 1,
                                         "rowCount": 1, "colCount": 4}]},
                            {"name": {"name": "Params"}, "byteSize": 32, "params": []}]})";
    EXPECT_EQ(ReadDescription(*shader, description), "");
    // Comparing with the hand-written bytes shows that the description fills every stored field to
    // the same values as the binary form does.
    EXPECT_EQ(WriteStoredForm(*shader), BlurShaderBytes());
}

// Adds a ten-byte resource image on disk to the shader fixture, so that code can be redirected
// into it. The six letters of KERNEL start at offset 2, with two dots on either side to reveal a
// wrong offset or length.
class ComputeShaderImageTest : public ComputeShaderTest
{
protected:
    void SetUp() override
    {
        ComputeShaderTest::SetUp();
        // The process ID in the name keeps test processes that run at the same time from sharing
        // one file.
        path = testing::TempDir() + "compute_code_" + std::to_string(getpid()) + ".res";
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the image opens the file.
        std::ofstream(path, std::ios::binary) << "..KERNEL..";
        image = std::make_unique<ResourceImage>(path, false);
        // The table borrows the pointer, and the entries for other image kinds stay null. The
        // image therefore has to outlive every read that uses the table.
        images[kResourceImageDefault] = image.get();
    }
    void TearDown() override
    {
        // The image is let go before its file is removed and before the base fixture is torn down.
        image.reset();
        std::remove(path.c_str());
        ComputeShaderTest::TearDown();
    }

    std::string path;
    std::unique_ptr<ResourceImage> image;
    ResourceImage* images[kResourceImageKindCount] = {};
};

TEST_F(ComputeShaderImageTest, RedirectedCodeIsUsedInPlaceAndNeverFreed)
{
    // The stored form of a redirected array: count and offset into the image.
    std::vector<uint8_t> bytes = StoredBytes().Int(6).Int(2).bytes;
    // As in ReadFails, the block gets 16 spare bytes while the stream is limited to the 8 that
    // hold count and offset.
    bytes.resize(bytes.size() + 16);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, 8, bytes.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, 8);
    reader.GetStream().SetResourceImages(images);
    // The selection has to come before the read: it makes the array read take its two integers as
    // a count and an offset into this image, and not as a count followed by the bytes themselves.
    reader.SelectResourceImage(kResourceImageDefault);
    {
        ComputeShaderCode code;
        code.Read(reader);
        // Pointer equality proves that the bytes were not copied: offset 2 in the file is the K of
        // KERNEL.
        EXPECT_EQ(code.Data(), image->GetData() + 2);
        EXPECT_EQ(code.Size(), 6u);
        EXPECT_FALSE(code.OwnsStorage());
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(code.Data()), code.Size()), "KERNEL");
        // Leaving scope must not free the image's bytes (the sanitizer build would report it).
    }
    // The read used up the selection, so an array read after it would not be redirected by
    // mistake.
    EXPECT_EQ(reader.GetStream().GetPendingResourceImage(), nullptr);
    EXPECT_FALSE(reader.GetStream().HasError());
    // Eight bytes is just the count and the offset; the six code bytes take no room in the stream.
    EXPECT_EQ(reader.GetStream().End(), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image->GetData()), 10), "..KERNEL..");
}

TEST_F(ComputeShaderImageTest, RedirectedCodeOutsideTheImageIsEmpty)
{
    // Offset 8 lies inside the ten-byte image, but 8 + 6 = 14 runs past its end, so the range has
    // to be tested as a whole and not by its start alone.
    std::vector<uint8_t> bytes = StoredBytes().Int(6).Int(8).bytes;
    bytes.resize(bytes.size() + 16);
    uint8_t* block = bytes.data();
    MemoryCacherReadBlocks cacher(&block, 8, bytes.size());
    ByteStreamReader reader(0);
    reader.GetStream().Init(&cacher, 0, 8);
    reader.GetStream().SetResourceImages(images);
    reader.SelectResourceImage(kResourceImageDefault);
    LogCapture capture;
    ComputeShaderCode code;
    code.Read(reader);
    // The range is refused outright: the two bytes that do exist at offset 8 are not handed out as
    // a shortened code.
    EXPECT_EQ(code.Size(), 0u);
    EXPECT_EQ(code.Data(), nullptr);
    EXPECT_TRUE(capture.Contains("Resource image data out of range in '" + path + "' (offset 8, size 6, image size 10)"));
    reader.GetStream().End();
}
} // namespace
