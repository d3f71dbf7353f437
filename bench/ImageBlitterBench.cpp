// ImageBlitterBench: 1024x1024 RGB565 to BGRA32 and RGBA32 to ARGB32 conversions against a memcpy of the same
// destination bytes.
#include "bench/BenchSummary.h"
#include "core/ImageBlitter.h"
#include "core/TextureFormat.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
constexpr int32_t kSide = 1024;
// Widened before multiplying, so a larger kSide can't overflow int32_t: 65536 squared would. At
// 1024 it gives 1,048,576 pixels.
constexpr size_t kPixels = size_t(kSide) * kSide;

// Buffers shared by all three benchmarks. The sizes follow the formats: 2 bytes a pixel for
// RGB565, 4 for the 32-bit ones.
struct BenchData
{
    std::vector<uint8_t> source;
    std::vector<uint8_t> destination;
    std::vector<uint8_t> copySource;
    std::vector<uint8_t> source32;

    BenchData() : source(kPixels * 2), destination(kPixels * 4), copySource(kPixels * 4), source32(kPixels * 4)
    {
        // A fixed seed gives the same pixels on every run, so timings compare like data.
        uint32_t state = 12345;
        for (uint8_t& byte : source)
        {
            state = state * 1664525u + 1013904223u;
            // The top byte is taken because the low bits of a power-of-two modulus generator
            // repeat after short periods.
            byte = uint8_t(state >> 24);
        }
        // Two copies of the 2,097,152 source bytes fill the 4,194,304 bytes exactly; changing
        // either size breaks this.
        std::memcpy(copySource.data(), source.data(), source.size());
        std::memcpy(copySource.data() + source.size(), source.data(), source.size());
        std::memcpy(source32.data(), copySource.data(), copySource.size());
    }
};

BenchData& Data()
{
    static BenchData data;
    return data;
}

// One conversion of the whole source into the destination per iteration.
void BlitWholeImage(benchmark::State& state, int32_t sourceFormat, uint8_t* sourcePixels, int32_t destinationFormat)
{
    // The buffers and both image descriptions are set up before the loop, so only the blit is
    // timed.
    BenchData& d = Data();
    const PixelFormatDesc sourceDesc = GetPixelFormatDesc(sourceFormat);
    BlitImage source;
    source.Init(kSide, kSide, kSide * sourceDesc.BytesPerPixel(), sourceDesc, sourcePixels);
    BlitImage destination;
    destination.Init(kSide, kSide, kSide * 4, GetPixelFormatDesc(destinationFormat), d.destination.data());
    for (auto _ : state)
    {
        BlitImages(destination, source, kBlitCopy);
        // Makes the compiler treat the written pixels as read, so it can't drop the stores.
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

void BlitRGB565ToBGRA32(benchmark::State& state)
{
    BlitWholeImage(state, kTexFormatRGB565, Data().source.data(), kTexFormatBGRA32);
}

void BlitRGBA32ToARGB32(benchmark::State& state)
{
    BlitWholeImage(state, kTexFormatRGBA32, Data().source32.data(), kTexFormatARGB32);
}

void MemcpyDestinationBytes(benchmark::State& state)
{
    BenchData& d = Data();
    for (auto _ : state)
    {
        std::memcpy(d.destination.data(), d.copySource.data(), d.destination.size());
        benchmark::ClobberMemory();
    }
    // Counts pixels, not bytes, so the time per item divides directly against the blits.
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(kPixels));
}

void PrintBlitRows(const bench::SummaryReporter& results)
{
    // The last names must match the functions registered below, since BENCHMARK uses the function
    // name.
    bench::PrintTimeRatioRow(results, "RGB565 to BGRA32 1024x1024", "blit / memcpy of 4 MB (time per pixel)",
                             "BlitRGB565ToBGRA32", "MemcpyDestinationBytes", "ns/pixel");
    bench::PrintTimeRatioRow(results, "RGBA32 to ARGB32 1024x1024", "blit / memcpy of 4 MB (time per pixel)",
                             "BlitRGBA32ToARGB32", "MemcpyDestinationBytes", "ns/pixel");
}
}

BENCHMARK(BlitRGB565ToBGRA32);
BENCHMARK(BlitRGBA32ToARGB32);
BENCHMARK(MemcpyDestinationBytes);

int main(int argc, char** argv)
{
    return bench::RunWithSummary(argc, argv, PrintBlitRows);
}
