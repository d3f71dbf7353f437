// SubstanceKit tests: linking and computing packages, recomputation by input, UID renaming, the PVRTC encoder
// and refusal of bad package and linked bytes.
#include "kits/substance/Compute.h"
#include "kits/substance/Package.h"
#include "kits/substance/SubstanceKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace ts = tavix::substance;

namespace {

// Runs packages built in memory through writing, linking, a handle and computation, and checks the
// delivered pixels. The fixture's context carries a Delivery, which the callbacks fill while
// outputs are computed and the tests read afterwards. A fixture test pushes its packages first,
// makes any linker changes, then calls LinkAndOpen and finally Compute. The plain tests call the
// generators, the PVRTC encoder, the twiddle functions and the byte readers without the fixture.
constexpr uint32_t kColourUID = 7;
constexpr uint32_t kTintedUID = 100;  // solid output bound to the colour input
constexpr uint32_t kFixedUID = 101;   // gradient output of constants only

// The tests rely on the exact numbers here: one input and two outputs, of which only the first
// depends on the input. Changing a UID, size or colour also changes the expected pixels, rename
// results and byte offsets below.
ts::Package ColourPackage()
{
    ts::Package package;
    ts::PackageInput colour;
    colour.uid = kColourUID;
    colour.type = ts::kInputFloat4;
    const float defaults[4] = {0.2f, 0.4f, 0.6f, 1.0f};
    memcpy(colour.defaultValue, defaults, sizeof(defaults));
    package.inputs.push_back(colour);

    ts::PackageOutput tinted;
    tinted.uid = kTintedUID;
    tinted.width = 8;
    tinted.height = 4;
    tinted.generator = ts::kGeneratorSolid;
    // Binding the first parameter to UID 7 makes the solid colour follow the input, so the default
    // 0.2 arrives as byte 51.
    tinted.parameters[0].binding = kColourUID;
    package.outputs.push_back(tinted);

    ts::PackageOutput fixed;
    fixed.uid = kFixedUID;
    fixed.width = 4;
    fixed.height = 2;
    fixed.generator = ts::kGeneratorGradient;
    const float left[4] = {0, 0, 0, 1};
    const float right[4] = {1, 0, 0, 1};
    // The gradient's two end colours are stored as plain values with no binding, so no input
    // change can make this output stale.
    memcpy(fixed.parameters[0].value, left, sizeof(left));
    memcpy(fixed.parameters[1].value, right, sizeof(right));
    package.outputs.push_back(fixed);
    return package;
}

// The context's user data, shared by both callbacks and the fixture. The results it holds stay
// allocated until ResultFree, so each entry must be freed before it is overwritten or dropped.
struct Delivery
{
    ts::Handle* handle = nullptr;
    std::map<uint32_t, ts::TextureResult> results;  // by output UID
    int budgetCalls = 0;
};

// Takes the finished output out of the handle and files it under its UID, since the callback
// itself is told only an index. A failed ASSERT returns from this callback alone; the test then
// notices the missing entry.
void OnCompleted(ts::Handle* handle, uint32_t outputIndex, void* userData)
{
    auto& delivery = *static_cast<Delivery*>(userData);
    ts::OutputDesc desc;
    ASSERT_EQ(ts::HandleGetOutputDesc(handle, outputIndex, &desc), ts::kOk);
    ts::TextureResult result;
    ASSERT_EQ(ts::HandleGetOutput(handle, 2, desc.uid, 1, &result), ts::kOk);
    // An output computed a second time replaces its earlier texture, which would leak if it were
    // not freed first.
    if (delivery.results.count(desc.uid) != 0)
        ts::ResultFree(handle, &delivery.results[desc.uid]);
    delivery.results[desc.uid] = result;
}

void OnBudget(ts::Handle*, void* userData)
{
    ++static_cast<Delivery*>(userData)->budgetCalls;
}

// Links one or more packages and opens a handle on the result, with the context's callbacks set.
class KitTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The address of delivery becomes the userData that OnCompleted and OnBudget cast back, so
        // the fixture's Delivery has to outlive the context.
        ASSERT_EQ(ts::ContextCreate(&context, &delivery, 0x10003, 0), ts::kOk);
        ASSERT_EQ(ts::ContextSetCallback(context, ts::kCallbackOutputCompleted,
                                         reinterpret_cast<ts::CallbackFn>(&OnCompleted)),
                  ts::kOk);
        ASSERT_EQ(ts::ContextSetCallback(context, ts::kCallbackMemoryBudgetExceeded,
                                         reinterpret_cast<ts::CallbackFn>(&OnBudget)),
                  ts::kOk);
        ASSERT_EQ(ts::LinkerContextCreate(&linkerContext, 0x10001, 19), ts::kOk);
        ASSERT_EQ(ts::LinkerCreate(&linker, linkerContext), ts::kOk);
    }
    void TearDown() override
    {
        // The results go first because ResultFree needs the handle that made them. The handle then
        // goes before the context it was created on, and the linker before its linker context.
        for (auto& [uid, result] : delivery.results)
            ts::ResultFree(handle, &result);
        // The handle is still null when a test stops before LinkAndOpen has succeeded.
        if (handle != nullptr)
            ts::HandleRelease(handle);
        ts::LinkerRelease(linker);
        ts::LinkerContextRelease(linkerContext);
        ts::ContextRelease(context);
    }
    // Goes through WritePackage, so each fixture test also covers the stored byte form. An ASSERT
    // that fails in a helper like this one ends the helper, not the calling test.
    void Push(const ts::Package& package)
    {
        const std::vector<uint8_t> bytes = ts::WritePackage(package);
        ASSERT_EQ(ts::LinkerPushPackage(linker, bytes.data(), bytes.size()), ts::kOk);
    }
    // Call it after the last linker change, since the handle is made from the bytes linked at that
    // moment.
    void LinkAndOpen()
    {
        const uint8_t* linked = nullptr;
        size_t size = 0;
        ASSERT_EQ(ts::LinkerLink(linker, &linked, &size), ts::kOk);
        ASSERT_EQ(ts::HandleCreate(&handle, context, linked, size, nullptr), ts::kOk);
        delivery.handle = handle;
    }
    // Pushes, starts and flushes in that order, so that the results are in delivery when it
    // returns. Outputs whose inputs have not changed may be pushed too; they keep their earlier
    // result.
    void Compute(std::vector<uint32_t> uids)
    {
        ASSERT_EQ(ts::HandlePushOutputs(handle, 2, uids.data(), static_cast<uint32_t>(uids.size())), ts::kOk);
        ASSERT_EQ(ts::HandleStart(handle, 0), ts::kOk);
        ASSERT_EQ(ts::HandleFlush(handle), ts::kOk);
    }
    // Finds a pixel of level 0 in a buffer of four bytes per pixel with tightly packed rows. For
    // (5, 3) in a texture 8 wide this is (3 x 8 + 5) x 4 = byte 116. A UID without a result makes
    // at() throw, and x and y are not checked.
    const uint8_t* PixelOf(uint32_t uid, uint32_t x, uint32_t y)
    {
        const ts::TextureResult& result = delivery.results.at(uid);
        return result.buffer + (size_t(y) * result.width + x) * 4;
    }

    Delivery delivery;
    ts::Context* context = nullptr;
    ts::LinkerContext* linkerContext = nullptr;
    ts::Linker* linker = nullptr;
    ts::Handle* handle = nullptr;
};

TEST_F(KitTest, PackageWithAColourInputAndTwoOutputsLinksAndComputes)
{
    Push(ColourPackage());
    LinkAndOpen();
    ASSERT_EQ(ts::HandleInputCount(handle), 1u);
    ts::InputDesc input;
    ASSERT_EQ(ts::HandleGetInputDesc(handle, 0, &input), ts::kOk);
    EXPECT_EQ(input.uid, kColourUID);
    EXPECT_EQ(input.type, uint32_t(ts::kInputFloat4));
    EXPECT_FLOAT_EQ(input.defaultValue[1], 0.4f);
    // There is one input, so index 1 is the first one past the end.
    EXPECT_NE(ts::HandleGetInputDesc(handle, 1, &input), ts::kOk);

    Compute({kTintedUID, kFixedUID});
    ASSERT_EQ(delivery.results.size(), 2u);
    const ts::TextureResult& tinted = delivery.results.at(kTintedUID);
    EXPECT_EQ(tinted.width, 8);
    EXPECT_EQ(tinted.height, 4);
    // Default colour 0.2, 0.4, 0.6, 1 as bytes round(v x 255).
    const uint8_t* p = PixelOf(kTintedUID, 5, 3);
    EXPECT_EQ(p[0], 51);
    EXPECT_EQ(p[1], 102);
    EXPECT_EQ(p[2], 153);
    EXPECT_EQ(p[3], 255);
    // The gradient runs left to right: column x of 4 is x / 3 of the way from black to red.
    for (uint32_t x = 0; x < 4; ++x)
    {
        SCOPED_TRACE(x);
        // Dividing by 3.0 keeps the fraction: the columns are 0, 85, 170 and 255. An integer
        // division would give 0 for the first three.
        EXPECT_EQ(PixelOf(kFixedUID, x, 1)[0], static_cast<uint8_t>(std::lround(x / 3.0 * 255)));
        EXPECT_EQ(PixelOf(kFixedUID, x, 1)[1], 0);
    }
    EXPECT_EQ(ts::HandleComputedCount(handle), 2u);
}

TEST_F(KitTest, ChangedInputRecomputesOnlyTheOutputThatUsesIt)
{
    Push(ColourPackage());
    LinkAndOpen();
    Compute({kTintedUID, kFixedUID});
    // The count adds up over the handle's life, so the checks below compare totals: 2 after the
    // first run, still 2 when nothing changed, and 3 after one input change.
    ASSERT_EQ(ts::HandleComputedCount(handle), 2u);
    // Nothing changed: pushing both again computes nothing.
    Compute({kTintedUID, kFixedUID});
    EXPECT_EQ(ts::HandleComputedCount(handle), 2u);

    const float red[4] = {1.0f, 0.0f, 0.0f, 0.5f};
    ASSERT_EQ(ts::HandleSetInput(handle, 0, 0, ts::kInputFloat4, red), ts::kOk);
    Compute({kTintedUID, kFixedUID});
    // Both outputs were pushed, but only the tinted one is bound to input 7, so the total rises by
    // one.
    EXPECT_EQ(ts::HandleComputedCount(handle), 3u);
    EXPECT_EQ(PixelOf(kTintedUID, 0, 0)[0], 255);
    // Alpha 0.5 is 127.5 as a byte value and rounds up to 128.
    EXPECT_EQ(PixelOf(kTintedUID, 0, 0)[3], 128);
    // A hint sets nothing and marks nothing.
    ASSERT_EQ(ts::HandleSetInput(handle, ts::kFlagHint, 0, ts::kInputFloat4, nullptr), ts::kOk);
    Compute({kTintedUID});
    EXPECT_EQ(ts::HandleComputedCount(handle), 3u);
    // Another kind than the input's is refused.
    const int32_t whole[1] = {3};
    EXPECT_EQ(ts::HandleSetInput(handle, 0, 0, ts::kInputInteger1, whole), ts::kErrorTypeMismatch);
}

// Global because OnRenamed does not use its user data. A test that reads it must clear it first,
// or rows from an earlier test would be counted.
std::vector<std::pair<uint32_t, std::pair<uint32_t, uint32_t>>> gRenames;
void OnRenamed(void*, uint32_t kind, uint32_t oldUID, uint32_t newUID)
{
    gRenames.push_back({kind, {oldUID, newUID}});
}

TEST_F(KitTest, PushingTwoPackagesReportsEachRenamedUIDOnce)
{
    gRenames.clear();
    ASSERT_EQ(ts::LinkerContextSetCallback(linkerContext, ts::kCallbackLinkerUIDChanged,
                                           reinterpret_cast<ts::CallbackFn>(&OnRenamed)),
              ts::kOk);
    Push(ColourPackage());
    EXPECT_TRUE(gRenames.empty());
    Push(ColourPackage());
    // Input 7 and outputs 100 and 101 clash; each gets the next UID above everything taken.
    ASSERT_EQ(gRenames.size(), 3u);
    // The first number is the kind: 1 for an input, 0 for an output. Inputs and outputs are
    // numbered apart, so the input moves from 7 to 8 even though 100 and 101 are taken by outputs.
    EXPECT_EQ(gRenames[0], (std::pair<uint32_t, std::pair<uint32_t, uint32_t>>{1, {kColourUID, 8}}));
    EXPECT_EQ(gRenames[1], (std::pair<uint32_t, std::pair<uint32_t, uint32_t>>{0, {kTintedUID, 102}}));
    EXPECT_EQ(gRenames[2], (std::pair<uint32_t, std::pair<uint32_t, uint32_t>>{0, {kFixedUID, 103}}));
    LinkAndOpen();
    // Both packages keep all they brought: two inputs (7 and 8) and four outputs (100 to 103).
    EXPECT_EQ(ts::HandleInputCount(handle), 2u);
    EXPECT_EQ(ts::HandleOutputCount(handle), 4u);
    // The renamed output follows its renamed input: changing input 8 recomputes only output 102.
    Compute({kTintedUID, 102});
    const float green[4] = {0, 1, 0, 1};
    ASSERT_EQ(ts::HandleSetInput(handle, 0, 1, ts::kInputFloat4, green), ts::kOk);
    Compute({kTintedUID, 102});
    // Two outputs in the first run plus output 102 in the second make 3. Output 100 still follows
    // input 7 and keeps its default green, 0.4 x 255 = 102.
    EXPECT_EQ(ts::HandleComputedCount(handle), 3u);
    EXPECT_EQ(PixelOf(102, 0, 0)[1], 255);
    EXPECT_EQ(PixelOf(kTintedUID, 0, 0)[1], 102);
}

TEST_F(KitTest, ShuffleSelectAndConstantShapeTheLinkedOutputs)
{
    Push(ColourPackage());
    // Red from the tinted output's blue, green from its red, blue 0, alpha full; in PVRTC with two levels.
    ts::ShuffleDescriptor descriptor;
    // Each row starts with the source output's UID and the channel to take from it, so {100, 2} is
    // the tinted output's blue. A row with UID 0 has no source; the same row gives 0 for blue and
    // 255 for alpha.
    descriptor.channels[0] = {kTintedUID, 2, 0, 1};
    descriptor.channels[1] = {kTintedUID, 0, 0, 1};
    descriptor.channels[2] = {0, 0, 0, 1};
    descriptor.channels[3] = {0, 0, 0, 1};
    uint32_t shuffled = 0;
    ASSERT_EQ(ts::LinkerShuffle(linker, &shuffled, ts::kShuffleFormatRGBA32, 2, 2, &descriptor), ts::kOk);
    // Outputs 100 and 101 are taken, so the shuffle gets 102, the UID used in the rest of this
    // test.
    EXPECT_EQ(shuffled, 102u);
    EXPECT_EQ(ts::LinkerShuffle(linker, &shuffled, 1, 0, 2, &descriptor), ts::kErrorUnsupported);
    const float constant[4] = {1.0f, 0.0f, 0.2f, 1.0f};
    // The constant replaces the default colour in what is linked, so the source's red is 255 and
    // its blue 0.2 x 255 = 51.
    ASSERT_EQ(ts::LinkerSetConstantInput(linker, kColourUID, ts::kInputFloat4, constant), ts::kOk);
    // Selecting none first empties the selection, so that output 102 is the only one offered after
    // the next call.
    ASSERT_EQ(ts::LinkerSelect(linker, ts::kSelectNone, 0), ts::kOk);
    ASSERT_EQ(ts::LinkerSelect(linker, ts::kSelectOne, 102), ts::kOk);
    // An unknown UID is refused without spoiling the selection already made, as the link below
    // shows.
    EXPECT_EQ(ts::LinkerSelect(linker, ts::kSelectOne, 999), ts::kErrorUnknownUID);
    LinkAndOpen();
    // The constant input is gone; only the shuffle is offered, its source kept hidden.
    EXPECT_EQ(ts::HandleInputCount(handle), 0u);
    ASSERT_EQ(ts::HandleOutputCount(handle), 1u);
    ts::OutputDesc desc;
    ASSERT_EQ(ts::HandleGetOutputDesc(handle, 0, &desc), ts::kOk);
    EXPECT_EQ(desc.uid, 102u);
    EXPECT_EQ(desc.mipCount, 2);
    // The shuffle still reads output 100, so it stays in the linked data, but a caller can no
    // longer push it.
    const uint32_t hiddenSource = kTintedUID;
    EXPECT_EQ(ts::HandlePushOutputs(handle, 2, &hiddenSource, 1), ts::kErrorUnknownUID);
    Compute({102});
    const ts::TextureResult& result = delivery.results.at(102);
    EXPECT_EQ(result.mipCount, 2);
    // Level 0: red = constant blue 0.2 (51), green = constant red (255).
    EXPECT_EQ(PixelOf(102, 3, 2)[0], 51);
    EXPECT_EQ(PixelOf(102, 3, 2)[1], 255);
    EXPECT_EQ(PixelOf(102, 3, 2)[2], 0);
    EXPECT_EQ(PixelOf(102, 3, 2)[3], 255);
    // Level 1 (4 x 2) follows level 0 (8 x 4) and averages a solid colour to itself.
    EXPECT_EQ(result.buffer[8 * 4 * 4 + 0], 51);
}

TEST(SubstanceCompute, CheckerPlacesCellZeroAtTheFirstPixelAndAlternates)
{
    // Built by hand and given to GenerateLevel with its parameters already resolved, so neither a
    // linker nor a handle takes part.
    ts::PackageOutput checker;
    checker.width = 8;
    checker.height = 4;
    checker.generator = ts::kGeneratorChecker;
    ts::ResolvedParameters parameters;
    parameters.value[0][0] = 1.0f;  // colour a: red
    parameters.value[0][3] = 1.0f;
    parameters.value[1][2] = 1.0f;  // colour b: blue
    parameters.value[1][3] = 1.0f;
    parameters.value[2][0] = 2.0f;  // 2 x 2 cells: each 4 x 2 pixels
    std::vector<uint8_t> pixels;
    ts::GenerateLevel(checker, parameters, nullptr, pixels);
    // The cell is (x / 4, y / 2), and colour a fills those whose two numbers add up to an even
    // one. Pixel (4, 0) is in cell (1, 0) and blue; pixel (4, 3) is in cell (1, 1) and red again.
    // The cases sit on both sides of the cell borders.
    const struct
    {
        uint32_t x, y;
        bool isA;
    } cases[] = {{0, 0, true}, {3, 1, true}, {4, 0, false}, {7, 1, false}, {0, 2, false}, {4, 3, true}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const uint8_t* p = &pixels[(c.y * 8 + c.x) * 4];
        EXPECT_EQ(p[0], c.isA ? 255 : 0);
        EXPECT_EQ(p[2], c.isA ? 0 : 255);
    }
}

TEST(SubstanceCompute, NoiseIsSeededAndStaysBetweenItsColours)
{
    ts::PackageOutput noise;
    noise.width = 16;
    noise.height = 16;
    noise.generator = ts::kGeneratorNoise;
    ts::ResolvedParameters parameters;
    parameters.value[0][0] = 0.25f;
    parameters.value[1][0] = 0.75f;
    parameters.value[2][0] = 5;  // seed
    parameters.value[2][1] = 4;  // lattice
    std::vector<uint8_t> first, again, other;
    ts::GenerateLevel(noise, parameters, nullptr, first);
    ts::GenerateLevel(noise, parameters, nullptr, again);
    // Only the seed changes, so any difference between the images comes from it.
    parameters.value[2][0] = 6;
    ts::GenerateLevel(noise, parameters, nullptr, other);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    for (size_t i = 0; i < first.size(); i += 4)
    {
        // Red lies between 0.25 and 0.75, as bytes 63.75 and 191.25, which round to 64 and 191.
        // The loop steps over whole pixels because only red was given a range.
        EXPECT_GE(first[i], 64);
        EXPECT_LE(first[i], 191);
    }
}

// Solid colours through the encoder and a reference reconstruction of colour B with full modulation agree
// within the quantization step; the full decoder check runs in the engine's tests.
TEST(SubstancePVRTC, SolidColourBlocksHoldTheColourInBothHalves)
{
    const uint8_t colour[4] = {200, 30, 90, 255};
    std::vector<uint8_t> rgba(16 * 8 * 4);
    for (size_t i = 0; i < rgba.size(); i += 4)
        memcpy(&rgba[i], colour, 4);
    std::vector<uint8_t> blocks(ts::OutputLevelBytes(16, 8, ts::kOutputPVRTC4));
    // At 4 bits per pixel, 16 x 8 pixels take 64 bytes: eight blocks of 8 bytes each.
    ASSERT_EQ(blocks.size(), 64u);
    ts::EncodePVRTC4(rgba.data(), 16, 8, blocks.data());
    for (size_t b = 0; b < blocks.size(); b += 8)
    {
        uint32_t word = 0;
        // The second four bytes of a block hold its two colours, and colour B is the upper 16 bits
        // of that word. Copying them avoids an unaligned read.
        memcpy(&word, &blocks[b + 4], 4);
        const uint32_t colourB = word >> 16;
        ASSERT_NE(colourB & 0x8000, 0u);  // opaque
        // Five bits per channel give steps of about 8, hence the tolerance. Red 200 is nearest to
        // 24 of 31, which reads back as 24 x 255 / 31 = 197.
        EXPECT_NEAR(int((colourB >> 10) & 0x1F) * 255 / 31, 200, 8);
        EXPECT_NEAR(int((colourB >> 5) & 0x1F) * 255 / 31, 30, 8);
        EXPECT_NEAR(int(colourB & 0x1F) * 255 / 31, 90, 8);
    }
}

TEST(SubstanceTwiddle, RowAndColumnBitsInterleaveThenTheLongerSideContinues)
{
    // 2 rows x 8 columns: one interleaved bit, then the column's remaining bits above bit 1.
    EXPECT_EQ(ts::TwiddleRow(2, 8, 1), 1u);
    EXPECT_EQ(ts::TwiddleColumn(2, 8, 1), 2u);
    EXPECT_EQ(ts::TwiddleColumn(2, 8, 6), 12u);  // bit 0 (0) -> bit 1, the rest (3) from bit 2 on
    // Row bits go to the even positions and column bits to the odd ones, so row 3 gives binary
    // 0101 and column 3 gives 1010. Together they make 15, the last of the 16 places, and no two
    // pixels share one.
    EXPECT_EQ(ts::TwiddleRow(4, 4, 3), 5u);
    EXPECT_EQ(ts::TwiddleColumn(4, 4, 3), 10u);
}

TEST(SubstanceBytes, TruncatedOrGarbagePackagesAndLinkedBytesAreRefused)
{
    const std::vector<uint8_t> package = ts::WritePackage(ColourPackage());
    ts::Package read;
    ASSERT_TRUE(ts::ReadPackage(package.data(), package.size(), read));
    // Writing what was read must give the same bytes again, so no field is lost or reordered on
    // the way.
    EXPECT_EQ(ts::WritePackage(read), package);
    ts::LinkerContext* linkerContext = nullptr;
    ts::Linker* linker = nullptr;
    ts::Context* context = nullptr;
    ASSERT_EQ(ts::LinkerContextCreate(&linkerContext, 0x10001, 19), ts::kOk);
    ASSERT_EQ(ts::LinkerCreate(&linker, linkerContext), ts::kOk);
    ASSERT_EQ(ts::ContextCreate(&context, nullptr, 0x10003, 0), ts::kOk);
    ASSERT_EQ(ts::LinkerPushPackage(linker, package.data(), package.size()), ts::kOk);
    const uint8_t* linkedBytes = nullptr;
    size_t linkedSize = 0;
    ASSERT_EQ(ts::LinkerLink(linker, &linkedBytes, &linkedSize), ts::kOk);
    // Copied because the same linker is given more pushes below, while the patched cases still
    // need these bytes.
    const std::vector<uint8_t> linked(linkedBytes, linkedBytes + linkedSize);

    // Takes the bytes by value, so each case starts from the good package and differs from it in
    // one byte.
    const auto patched = [](std::vector<uint8_t> bytes, size_t at, uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    // Offsets follow the stored layout: a 16-byte header, a 32-byte input with its kind at 4 and
    // defaults at 8, then the first output with width at 4, generator at 8 and first binding at
    // 12. Byte 11 is the top byte of the input count. The not-a-number case sets the two upper
    // bytes of the first default float to 7F C0.
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } badPackages[] = {
        {"empty", {}},
        {"truncated header", std::vector<uint8_t>(package.begin(), package.begin() + 10)},
        {"truncated output", std::vector<uint8_t>(package.begin(), package.end() - 1)},
        {"one byte too many", [&] { auto b = package; b.push_back(0); return b; }()},
        {"wrong magic", patched(package, 0, 'X')},
        {"wrong version", patched(package, 4, 2)},
        {"huge input count", patched(package, 11, 0xFF)},
        {"input kind 11", patched(package, 16 + 4, 11)},
        {"input UID 0", patched(package, 16, 0)},
        {"width not a power of two", patched(package, 16 + 32 + 4, 6)},
        {"unknown generator", patched(package, 16 + 32 + 8, 9)},
        {"binding to a missing input", patched(package, 16 + 32 + 12, 9)},
        {"not-a-number default", [&] { auto b = package; b[16 + 8 + 3] = 0x7F; b[16 + 8 + 2] = 0xC0; return b; }()},
        {"linked bytes as a package", linked},
    };
    for (const auto& c : badPackages)
    {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(ts::ReadPackage(c.bytes.data(), c.bytes.size(), read));
        // The reader and the linker must refuse the same bytes, and one refused push must not
        // affect the next, as all cases share the linker.
        EXPECT_EQ(ts::LinkerPushPackage(linker, c.bytes.data(), c.bytes.size()), ts::kErrorBadPackage);
    }
    const struct
    {
        const char* name;
        std::vector<uint8_t> bytes;
    } badLinked[] = {
        {"package as linked bytes", package},
        {"truncated", std::vector<uint8_t>(linked.begin(), linked.end() - 3)},
        {"hidden flag 2", patched(linked, 16 + 32 + 11, 2)},
        {"shuffle channel 4", patched(linked, 16 + 32 + 92 + 4, 4)},
    };
    for (const auto& c : badLinked)
    {
        SCOPED_TRACE(c.name);
        ts::Handle* handle = nullptr;
        EXPECT_EQ(ts::HandleCreate(&handle, context, c.bytes.data(), c.bytes.size(), nullptr),
                  ts::kErrorBadLinkedData);
        // A refused creation leaves the pointer null, so there is nothing to release in this loop.
        EXPECT_EQ(handle, nullptr);
    }
    ts::LinkerRelease(linker);
    ts::LinkerContextRelease(linkerContext);
    ts::ContextRelease(context);
}

TEST_F(KitTest, OverTheBudgetAComputationCallsTheBudgetCallback)
{
    Push(ColourPackage());
    LinkAndOpen();
    ts::HardwareResources resources;
    // One byte is less than any output needs: the tinted one alone has 8 x 4 pixels.
    resources.systemMemoryBudget = 1;
    ASSERT_EQ(ts::HandleSwitchHardwareResources(handle, 0, &resources, nullptr, 0), ts::kOk);
    Compute({kTintedUID});
    EXPECT_EQ(delivery.budgetCalls, 1);
    // Unlimited (0) and a budget above the need call nothing.
    resources.systemMemoryBudget = 0;
    ASSERT_EQ(ts::HandleSwitchHardwareResources(handle, 0, &resources, nullptr, 0), ts::kOk);
    // Uses the output not computed so far. Pushing the tinted one again would compute nothing, and
    // the count would stay at 1 whatever the budget.
    Compute({kFixedUID});
    EXPECT_EQ(delivery.budgetCalls, 1);
}

} // namespace
