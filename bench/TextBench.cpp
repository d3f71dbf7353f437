// TextBench: the text mesh cache's lookup of steady labels, 1,000 of them a frame, against the same lookups among
// 10 labels (a hit costs the same whatever the cache holds); and a dynamic font taking 94 new glyphs at 16 pixels
// into its texture, against FreeType loading and rendering the same glyphs directly.
#include "bench/BenchSummary.h"

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render/tests/RenderClassesTestSupport.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/fonts/FontEngine.h"
#include "text_gui/text/TextMeshCache.h"
#include "textures/Texture2D.h"
#include "textures/TextureClasses.h"

namespace
{
// Sets both the number of labels the scene builds and the larger of the two lookup runs, so a
// labelCount above it would read past the end of TextScene::labels. PrintRows also uses it to turn
// time per hit into time per frame.
constexpr int32_t kManyLabels = 1000;
constexpr int32_t kFewLabels = 10;
constexpr int32_t kGlyphSize = 16;
constexpr int32_t kFirstGlyph = 33;  // '!' to '~': the 94 printable ASCII glyphs
constexpr int32_t kGlyphCount = 94;
// Joined to the directory by literal concatenation, so the macro has to expand to a string
// literal.
const char* const kFontPath = TAVIX_BENCH_DEJAVU_DIR "/DejaVuSans.ttf";

// Returned by the frame counter hook. Nothing here advances it, so the hook reports frame 1 for
// the whole run.
int32_t gFrame = 1;

// Reads the file to its end in binary mode, so no byte is translated. A file that cannot be opened
// gives an empty vector.
std::vector<char> ReadBytes(const char* path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

// A label's text as a game shows it: a name and a number.
std::u16string LabelText(int32_t index)
{
    std::u16string text = u"Score ";
    // Multiples of 7919 differ for different indices, so no two labels share a text: 0 gives
    // "Score 0", 1 gives "Score 7919". The largest, 999 * 7919 = 7911081, fits in int32_t.
    for (const char digit : std::to_string(index * 7919))
        text.push_back(static_cast<char16_t>(digit));
    return text;
}

// Holds what all the benchmarks here share: the font file's bytes, one dynamic font made from them
// and the label texts. The constructor's order matters, as the classes must be started before
// objects are created, and fontBytes filled before MakeDynamicFont hands them to the font.
struct TextScene
{
    std::vector<char> fontBytes;
    Font* font = nullptr;
    std::vector<std::u16string> labels;

    TextScene()
    {
        StartRenderClassesWithMaterials([] {
            HandOverTextureClassCallbacks();
            SetCoreClassCallbacks(ClassIDs::Font,
                                  {&Font::RegisterClass, &InitializeFontEngine, nullptr, &ShutdownFontEngine});
        });
        FontPlatformHooks hooks;
        hooks.frameCounter = [] { return gFrame; };
        SetFontPlatformHooks(hooks);
        fontBytes = ReadBytes(kFontPath);
        font = MakeDynamicFont();
        for (int32_t i = 0; i < kManyLabels; ++i)
            labels.push_back(LabelText(i));
    }
    ~TextScene()
    {
        // The cached meshes go first, while the render classes are still running. The hooks are
        // reset last.
        TextMeshCache::Clear();
        StopRenderClassesWithMaterials();
        SetFontPlatformHooks({});
    }

    // Builds the font in memory, with its own texture and with fontBytes as its data. The data,
    // size, names and texture are all set before OnAfterLoad runs.
    Font* MakeDynamicFont()
    {
        auto* made = static_cast<Font*>(
            Object::CreateFromClassID(ClassIDs::Font, 0, kMemBaseObject, kCreateObjectDefault));
        made->Reset();
        auto* texture = static_cast<Texture2D*>(
            Object::CreateFromClassID(ClassIDs::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
        texture->Reset();
        made->SetConvertCase(Font::kDynamicFont);
        made->SetFontData(fontBytes.data(), fontBytes.size());
        made->SetFontSize(kGlyphSize);
        made->SetFontNames({"Unlisted Family"});
        made->SetTexture(PPtr<Texture>(texture));
        made->OnAfterLoad(0);
        return made;
    }

    // Everything but the text is the same on each call, so labels can differ in the cache only by
    // their characters. The length passed counts UTF-16 units.
    CachedTextMesh* Get(const std::u16string& text)
    {
        return TextMeshCache::Get(reinterpret_cast<const UTF16*>(text.data()), static_cast<int32_t>(text.size()),
                                  font, 4, 1, false, false, PackedColorRGBA(255, 255, 255, 255), 0, 0.0f, 4.0f, 1.0f,
                                  0);
    }
};

TextScene& Scene()
{
    // Built by the first benchmark that asks and destroyed at program exit, so its set-up falls
    // outside the timed loops.
    static TextScene scene;
    return scene;
}

// One frame of labelCount steady labels: each is asked for once, and each is a hit.
void CacheHits(benchmark::State& state, int32_t labelCount)
{
    TextScene& scene = Scene();
    // Drops entries left by earlier runs, which would spoil the count below. The untimed pass that
    // follows creates the entries, so the timed loop finds them already there.
    TextMeshCache::Clear();
    for (int32_t i = 0; i < labelCount; ++i)
        scene.Get(scene.labels[static_cast<size_t>(i)]);
    // Guards the meaning of the result: with 10 labels, 9 entries would mean that two labels
    // shared one. An error set here keeps the timed loop from running.
    if (static_cast<int32_t>(TextMeshCache::GetEntries().size()) != labelCount)
        state.SkipWithError("the labels did not each make one entry");
    for (auto _ : state)
    {
        for (int32_t i = 0; i < labelCount; ++i)
            benchmark::DoNotOptimize(scene.Get(scene.labels[static_cast<size_t>(i)]));
    }
    // Counting lookups rather than frames gives a time per hit, which makes runs of 1000 and 10
    // labels comparable.
    state.SetItemsProcessed(state.iterations() * labelCount);
    TextMeshCache::Clear();
}

void CacheHitsManyLabels(benchmark::State& state)
{
    CacheHits(state, kManyLabels);
}

void CacheHitsFewLabels(benchmark::State& state)
{
    CacheHits(state, kFewLabels);
}

std::vector<uint16_t> GlyphCodes()
{
    std::vector<uint16_t> codes;
    for (int32_t i = 0; i < kGlyphCount; ++i)
        codes.push_back(static_cast<uint16_t>(kFirstGlyph + i));
    return codes;
}

// The font's texture emptied (outside the timing), then the 94 glyphs requested at once: every one is new.
void FontNewGlyphs(benchmark::State& state)
{
    TextScene& scene = Scene();
    const std::vector<uint16_t> codes = GlyphCodes();
    for (auto _ : state)
    {
        state.PauseTiming();
        // Without this, the glyphs would already be in the texture from the second iteration on.
        scene.font->ResetCachedTexture();
        state.ResumeTiming();
        if (!scene.font->RequestCharactersInTexture(codes.data(), kGlyphCount, kGlyphSize, 0, nullptr, 0))
            state.SkipWithError("the glyphs did not fit");
    }
    // The texture is emptied before each request, so the count stays at 94 however many iterations
    // ran.
    if (scene.font->GetCharacterRects().size() != static_cast<size_t>(kGlyphCount))
        state.SkipWithError("not every glyph went into the texture");
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
}

// FreeType alone: the face at 16 pixels, each glyph loaded without hinting and rendered to 8-bit grey.
void FreeTypeLoadAndRender(benchmark::State& state)
{
    TextScene& scene = Scene();
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    // Each step needs the one before, and the chain stops at the first failure. FreeType does not
    // copy the memory it opens a face from, so fontBytes must outlive the face. Sizes are in 1/64
    // point: 16 * 64 = 1024 is 16 points, which at 72 dpi is 16 pixels, and a width of 0 means the
    // same as the height.
    if (FT_Init_FreeType(&library) != 0 ||
        FT_New_Memory_Face(library, reinterpret_cast<const FT_Byte*>(scene.fontBytes.data()),
                           static_cast<FT_Long>(scene.fontBytes.size()), 0, &face) != 0 ||
        FT_Set_Char_Size(face, 0, kGlyphSize * 64, 72, 72) != 0)
    {
        state.SkipWithError("FreeType could not open the font");
        return;
    }
    const std::vector<uint16_t> codes = GlyphCodes();
    for (auto _ : state)
    {
        for (const uint16_t code : codes)
        {
            const FT_UInt index = FT_Get_Char_Index(face, code);
            // Both calls work in the face's single glyph slot, so each glyph replaces the one
            // before and nothing accumulates.
            if (FT_Load_Glyph(face, index, FT_LOAD_NO_HINTING) == 0)
                FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.SetItemsProcessed(state.iterations() * kGlyphCount);
    FT_Done_Face(face);
    FT_Done_FreeType(library);
}

void PrintRows(const bench::SummaryReporter& results)
{
    const double hit = results.NanosecondsPerItem("CacheHitsManyLabels");
    // Nanoseconds per hit times 1000 hits, divided by 1000, gives microseconds per frame: 50 ns a
    // hit is 50 us a frame. No note is printed unless the time is positive.
    if (hit > 0.0)
        bench::PrintSummaryNote("text mesh cache, 1000 labels", "lookups of a frame (1000 hits)",
                                bench::FormatDetail("%.1f us a frame, %.0f ns a hit", hit * kManyLabels / 1000.0, hit));
    bench::PrintTimeRatioRow(results, "text mesh cache, 1000 labels", "hit among 1000 / hit among 10 (time per hit)",
                             "CacheHitsManyLabels", "CacheHitsFewLabels", "ns/hit");
    bench::PrintTimeRatioRow(results, "font, 94 new glyphs at 16 px", "font texture / plain FreeType load and render",
                             "FontNewGlyphs", "FreeTypeLoadAndRender", "ns/glyph");
}
} // namespace

// BENCHMARK registers each function under its own name, and PrintRows looks results up by those
// names, so renaming a function means changing its strings there too.
BENCHMARK(CacheHitsManyLabels);
BENCHMARK(CacheHitsFewLabels);
BENCHMARK(FontNewGlyphs);
BENCHMARK(FreeTypeLoadAndRender);

int main(int argc, char** argv)
{
    const int result = bench::RunWithSummary(argc, argv, &PrintRows);
    return result;
}
