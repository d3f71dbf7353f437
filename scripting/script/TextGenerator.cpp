// TextGenerator: the script text generator's thin wrappers over its native record, and the comparison of the
// settings its cache test uses.
#include "scripting/script/EngineRecords.h"

#include "scripting/script/Mathf.h"
#include "scripting/script/TextGeneratorBindings.h"

#include "kits/ravlex/Array.h"

namespace TavixEngine {

namespace {
// Passes text and layout settings from script code to the engine's text generator and hands back
// the vertices, characters and lines it made. Construction reserves the three managed lists and
// then calls Init; Populate unpacks a settings record into the long internal call, and the getters
// afterwards ask the engine for counts, extents and results. The internal calls go through
// wrappers that this macro makes from the list in the bindings header. TextSettings::SameAs stands
// apart from that path: Populate does not consult it, so skipping a repeated layout is up to the
// caller.
RAVLEX_INTERNAL_CALL_WRAPPERS(TAVIX_TEXT_GENERATOR_CALLS)

constexpr int32_t kDefaultCapacity = 50;
// Only a starting size, independent of the capacity asked for, since a list grows when more is
// added.
constexpr int32_t kReservedLines = 20;
} // namespace

// Compares after conversion to Color32, so two colours whose floats differ slightly still count as
// equal when they convert to the same four channels.
bool TextSettings::SameColor(Color a, Color b)
{
    const Color32 x = Color32::FromColor(a);
    const Color32 y = Color32::FromColor(b);
    return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
}

bool TextSettings::SameVector(Vector2 a, Vector2 b)
{
    return Mathf::NearlyEqual(a.x, b.x) && Mathf::NearlyEqual(a.y, b.y);
}

// Stops at the first difference. Floats are compared with a tolerance and integers and flags
// exactly, while fonts go through the engine's own object equality instead of a plain pointer
// comparison.
bool TextSettings::SameAs(const TextSettings& other) const
{
    // The order of the tests is the order the cache test has always run them in.
    return SameColor(color, other.color) && fontSize == other.fontSize &&
           Mathf::NearlyEqual(scaleFactor, other.scaleFactor) && bestFitMinSize == other.bestFitMinSize &&
           bestFitMaxSize == other.bestFitMaxSize && Mathf::NearlyEqual(lineSpacing, other.lineSpacing) &&
           fontStyle == other.fontStyle && richText == other.richText && alignment == other.alignment &&
           bestFit == other.bestFit && bestFitMinSize == other.bestFitMinSize &&
           bestFitMaxSize == other.bestFitMaxSize && updateBounds == other.updateBounds &&
           horizontalOverflowMode == other.horizontalOverflowMode &&
           verticalOverflowMode == other.verticalOverflowMode && SameVector(extents, other.extents) &&
           SameVector(pivot, other.pivot) && Object::EqualityOperator(font, other.font);
}

TextGenerator::TextGenerator() : TextGenerator(kDefaultCapacity) {}

TextGenerator::TextGenerator(int32_t capacity)
{
    // Four vertices per character, with room for one character more than asked: the default
    // capacity of 50 reserves (50 + 1) * 4 = 204 vertices and 51 characters.
    vertexList = ravlex::New<ravlex::List<UIVertex>>((capacity + 1) * 4);
    characterList = ravlex::New<ravlex::List<UICharInfo>>(capacity + 1);
    lineList = ravlex::New<ravlex::List<UILineInfo>>(kReservedLines);
    Init();
}

void TextGenerator::Init() { TextGenerator_Init(this); }
void TextGenerator::Dispose_cpp() { TextGenerator_Dispose_cpp(this); }

bool TextGenerator::Populate_Internal_cpp(ravlex::String* text, Font* font, Color color, int32_t fontSize,
                                          float scaleFactor, float lineSpacing, int32_t style, bool richText,
                                          bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                          int32_t resizeTextMaxSize, int32_t verticalOverFlow,
                                          int32_t horizontalOverflow, bool generateOutOfBounds, int32_t anchor,
                                          Vector2 extents, Vector2 pivot, bool generateOutOfBoundsContinue)
{
    // The colour crosses by address, as the registered signature has it by reference; it points at
    // this function's own copy, which lives until the call returns. The two vectors cross as four
    // separate floats.
    return TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        this, text, font, &color, fontSize, scaleFactor, lineSpacing, style, richText, resizeTextForBestFit,
        resizeTextMinSize, resizeTextMaxSize, verticalOverFlow, horizontalOverflow, generateOutOfBounds, anchor,
        extents.x, extents.y, pivot.x, pivot.y, generateOutOfBoundsContinue);
}

bool TextGenerator::Populate(ravlex::String* text, const TextSettings& settings)
{
    // The vertical overflow mode goes before the horizontal one. Both are plain integers, so
    // swapping them would still compile.
    return Populate_Internal_cpp(text, settings.font, settings.color, settings.fontSize, settings.scaleFactor,
                                 settings.lineSpacing, settings.fontStyle, settings.richText, settings.bestFit,
                                 settings.bestFitMinSize, settings.bestFitMaxSize, settings.verticalOverflowMode,
                                 settings.horizontalOverflowMode, settings.updateBounds, settings.alignment,
                                 settings.extents, settings.pivot, settings.allowOutOfBounds);
}

Rect TextGenerator::get_rectExtents()
{
    Rect rect;
    TextGenerator_INTERNAL_get_rectExtents(this, &rect);
    return rect;
}

int32_t TextGenerator::get_vertexCount() { return TextGenerator_get_vertexCount(this); }
int32_t TextGenerator::get_characterCount() { return TextGenerator_get_characterCount(this); }
int32_t TextGenerator::get_lineCount() { return TextGenerator_get_lineCount(this); }
int32_t TextGenerator::get_fontSizeUsedForBestFit() { return TextGenerator_get_fontSizeUsedForBestFit(this); }
// The internal call takes the list as a plain object, so the typed parameter here is what keeps a
// list of another element type out.
void TextGenerator::GetVertices(ravlex::List<UIVertex>* vertices) { TextGenerator_GetVerticesInternal(this, vertices); }
void TextGenerator::GetCharacters(ravlex::List<UICharInfo>* characters)
{
    TextGenerator_GetCharactersInternal(this, characters);
}
void TextGenerator::GetLines(ravlex::List<UILineInfo>* lines) { TextGenerator_GetLinesInternal(this, lines); }

ravlex::ArrayOf<UIVertex>* TextGenerator::GetVerticesArray()
{
    // The call returns a plain object and the cast checks nothing: the engine must return an array
    // of exactly this element type. A null passes through as null.
    return static_cast<ravlex::ArrayOf<UIVertex>*>(TextGenerator_GetVerticesArray(this));
}

ravlex::ArrayOf<UICharInfo>* TextGenerator::GetCharactersArray()
{
    return static_cast<ravlex::ArrayOf<UICharInfo>*>(TextGenerator_GetCharactersArray(this));
}

ravlex::ArrayOf<UILineInfo>* TextGenerator::GetLinesArray()
{
    return static_cast<ravlex::ArrayOf<UILineInfo>*>(TextGenerator_GetLinesArray(this));
}

} // namespace TavixEngine
