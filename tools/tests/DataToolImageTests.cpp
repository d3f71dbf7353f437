// Tests of "tavix-data image": compressed and raw image levels written as PNG through the engine's decoders, and
// the refusals with their messages.
#include "core/TextureFormat.h"
#include "core/tests/ETC2TestBlocks.h"
#include "tools/tests/DataToolRun.h"

#include <gtest/gtest.h>

#include <png.h>

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// The file's pixels as 8-bit RGBA, the file's first row first; empty when libpng cannot read it.
std::vector<uint8_t> ReadPNGAsRGBA(const std::string& path, uint32_t& width, uint32_t& height)
{
    // The structure starts zeroed and carries the version before the first call, as libpng's
    // simplified API requires. On failure width and height are left as they were, so callers set
    // them to 0 beforehand.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0)
        return {};
    // Set between the two libpng calls: the first one fills in the file's own format, and
    // PNG_IMAGE_SIZE works from whatever is stored here. With RGBA a 4 x 4 picture needs 4 * 4 * 4
    // = 64 bytes.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    // A row stride of 0 means tightly packed rows, which is what the index arithmetic in the tests
    // relies on.
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0)
        return {};
    width = image.width;
    height = image.height;
    return pixels;
}
} // namespace

// Feeds one hand-built block to the tool and compares each pixel with the values stored beside the
// block, so the expected picture does not come from the tool itself.
TEST(DataToolImage, DecodesAnETC2LevelIntoAPNGWithTheTopRowFirst)
{
    const etc2test::Block block = etc2test::HandBuiltBlocks()[0];
    const std::string input = TempPath("level.etc2");
    const std::string output = TempPath("level.png");
    WriteWholeFile(input, std::string(block.bytes.begin(), block.bytes.end()));
    // Clears a picture left by an earlier run; otherwise a tool that wrote nothing could pass on
    // the old file.
    std::remove(output.c_str());

    const ToolRun run = RunTool("image ETC2_RGB4 4 4 " + input + " " + output);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_EQ(run.err, "");
    uint32_t width = 0, height = 0;
    const std::vector<uint8_t> pixels = ReadPNGAsRGBA(output, width, height);
    // Must be an ASSERT, because the loops index up to byte 63 and an unreadable file gives an
    // empty vector.
    ASSERT_EQ(pixels.size(), 4u * 4u * 4u);
    EXPECT_EQ(width, 4u);
    EXPECT_EQ(height, 4u);
    // Texture row 0 is the bottom of the picture, so the file's row r is decoded row 3 - r.
    for (int fileRow = 0; fileRow < 4; ++fileRow)
        for (int x = 0; x < 4; ++x)
        {
            // For file row 0 this reads expected pixels 12 to 15, and for file row 3 pixels 0 to
            // 3.
            const etc2test::Pixel& expect = block.expect[(3 - fileRow) * 4 + x];
            const uint8_t* got = pixels.data() + (fileRow * 4 + x) * 4;
            EXPECT_EQ((std::vector<int>{got[0], got[1], got[2], got[3]}),
                      (std::vector<int>{expect[0], expect[1], expect[2], expect[3]}))
                << "file row " << fileRow << " column " << x;
        }
    std::remove(input.c_str());
    std::remove(output.c_str());
}

// The format is given as a number instead of a name. The picture has one row, so the row flip has
// no part in the result and only the channel order is tested.
TEST(DataToolImage, WritesRawLevelsByFormatNumber)
{
    // 2x1 BGRA32 (format 14): blue, green, red, alpha per pixel.
    const std::string input = TempPath("level.bgra");
    const std::string output = TempPath("raw.png");
    WriteWholeFile(input, std::string("\x03\x02\x01\x04\x07\x06\x05\x08", 8));
    const ToolRun run = RunTool("image 14 2 1 " + input + " " + output);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ReadPNGAsRGBA(output, width, height), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    std::remove(input.c_str());
    std::remove(output.c_str());
}

// Each level halves both sides and stops at 1, so 8x2 gives 4x1, 2x1 and 1x1 as levels 1, 2 and 3.
TEST(DataToolImage, MipLevelsComeFromTheEnginesChain)
{
    // 8x2 RGBA32: the left half red, the right half blue. Level 3 is 1x1, level 1 is 4x1 with both colours.
    std::string level0;
    // The explicit length of 4 is needed because the pixels contain zero bytes; without it the
    // string would end at the first one. Both rows are equal, so the row order cannot affect the
    // result.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            level0 += x < 4 ? std::string("\xFF\x00\x00\xFF", 4) : std::string("\x00\x00\xFF\xFF", 4);
    const std::string input = TempPath("chain.rgba");
    const std::string output = TempPath("mip.png");
    WriteWholeFile(input, level0);
    for (int level : {1, 3})
    {
        SCOPED_TRACE(level);
        // Both levels write to the same path, so without this the check of level 3 could read the
        // picture of level 1.
        std::remove(output.c_str());
        const ToolRun run = RunTool("image --mip " + std::to_string(level) + " RGBA32 8 2 " + input + " " + output);
        EXPECT_EQ(run.exitStatus, 0) << run.err;
        uint32_t width = 0, height = 0;
        const std::vector<uint8_t> pixels = ReadPNGAsRGBA(output, width, height);
        EXPECT_EQ(width, level == 1 ? 4u : 1u);
        EXPECT_EQ(height, 1u);
        ASSERT_FALSE(pixels.empty());
        if (level == 1)
        {
            // The colour border lies in the middle of the row, between the second and third pixel
            // of level 1, so the first and last pixels must stay pure red and pure blue.
            EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{255, 0, 0, 255}));
            EXPECT_EQ(std::vector<uint8_t>(pixels.end() - 4, pixels.end()), (std::vector<uint8_t>{0, 0, 255, 255}));
        }
        else
        {
            // Both halves reach the last level.
            EXPECT_GT(pixels[0], 0);
            EXPECT_GT(pixels[2], 0);
            EXPECT_EQ(pixels[3], 255);
        }
    }

    // A compressed image: the chain of its decoded pixels; the hand-built block is not uniform, so level 2 is a blend.
    const etc2test::Block block = etc2test::HandBuiltBlocks()[0];
    // Reuses the input path for the compressed block. From 4x4, level 2 is a single pixel, hence 4
    // bytes of RGBA.
    WriteWholeFile(input, std::string(block.bytes.begin(), block.bytes.end()));
    const ToolRun run = RunTool("image --mip 2 ETC2_RGB4 4 4 " + input + " " + output);
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    uint32_t width = 0, height = 0;
    EXPECT_EQ(ReadPNGAsRGBA(output, width, height).size(), 4u);
    EXPECT_EQ(width, 1u);
    std::remove(input.c_str());
    std::remove(output.c_str());
}

TEST(DataToolImage, RefusesWhatItCannotDecode)
{
    const std::string input = TempPath("short.bin");
    // One byte short on purpose: 8 x 8 is four blocks of 4 x 4 at 8 bytes each, 32 in all. The
    // other cases that name this file are refused for their own reasons.
    WriteWholeFile(input, std::string(31, '\0'));
    const std::string output = TempPath("refused.png");
    std::remove(output.c_str());
    // Each row gives the arguments, the exit status and the whole error text with its newline. A
    // refused request exits with 1 and a wrong argument count with 2.
    const struct
    {
        const char* name;
        std::string arguments;
        int exitStatus;
        std::string message;
    } cases[] = {
        {"too few blocks", "image ETC2_RGB4 8 8 " + input + " " + output, 1,
         "tavix-data: '" + input + "' holds 31 bytes; a 8 x 8 ETC2_RGB4 image needs 32\n"},
        {"PVRTC side not a power of two", "image PVRTC_RGBA4 12 8 " + input + " " + output, 1,
         "tavix-data: PVRTC_RGBA4 images need sides that are powers of two\n"},
        {"DXT is not decoded", "image DXT1 4 4 " + input + " " + output, 1,
         "tavix-data: 'DXT1' is not a format this tool reads\n"},
        {"no size", "image RGBA32 0 4 " + input + " " + output, 1, "tavix-data: '0 x 4' is not an image size\n"},
        {"missing file", "image RGB24 2 2 " + input + ".missing " + output, 1,
         "tavix-data: '" + input + ".missing' holds 0 bytes; a 2 x 2 RGB24 image needs 12\n"},
        {"arguments missing", "image ETC2_RGB4 4 4 " + input, 2,
         "tavix-data: usage: tavix-data image [--mip LEVEL] FORMAT WIDTH HEIGHT IN OUT.png\n"},
        {"mip level past the chain", "image --mip 4 RGB24 8 2 " + input + " " + output, 1,
         "tavix-data: a 8 x 2 image has mip levels 0 to 3, not 4\n"},
        {"mip level not a number", "image --mip x RGB24 8 2 " + input + " " + output, 1,
         "tavix-data: 'x' is not a mip level\n"},
    };
    // The messages also fix the order of the checks. An 8 x 2 RGB24 image needs 48 bytes and the
    // file has 31, yet the mip cases must report the level, so the level is checked before the
    // size.
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const ToolRun run = RunTool(c.arguments);
        EXPECT_EQ(run.exitStatus, c.exitStatus);
        EXPECT_EQ(run.err, c.message);
        // No refusal may leave an output file behind. The file was removed before the loop, so one
        // found here was written by the tool.
        EXPECT_FALSE(std::ifstream(output).good());
    }
    std::remove(input.c_str());
}
