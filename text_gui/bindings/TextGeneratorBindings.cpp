// TextGeneratorBindings: the engine's implementations of the internal calls of TavixEngine.TextGenerator over the
// native generator its script object owns.
#include "text_gui/bindings/TextGUIScriptBindings.h"

#include <cstring>
#include <new>

#include "core/MemoryManager.h"
#include "object/ClassRegistry.h"
#include "scripting/ScriptingObjectConversions.h"
#include "scripting/script/EngineRecords.h"
#include "scripting/script/TextGeneratorBindings.h"
#include "text_gui/fonts/Font.h"
#include "text_gui/text/TextGenerator.h"

#include "kits/ravlex/Array.h"
#include "kits/ravlex/Exception.h"
#include "kits/ravlex/List.h"
#include "kits/ravlex/Runtime.h"
#include "kits/ravlex/String.h"

// Gives each script text generator a native one, held through its m_Ptr, and copies the native
// layout results into script memory. Init must run first, and Populate supplies the text and
// settings whose vertices, characters and lines the getters then hand out. Each result comes
// either into a list the caller passes in or as a new array. Both ways copy raw bytes, so these
// checks stop the build when a native record and its script twin differ in size; field order is
// not checked and has to be kept equal by hand.
static_assert(sizeof(UIVertex) == sizeof(TavixEngine::UIVertex));
static_assert(sizeof(UICharInfo) == sizeof(TavixEngine::UICharInfo));
static_assert(sizeof(UILineInfo) == sizeof(TavixEngine::UILineInfo));

namespace {

ravlex::Image* EngineImage()
{
    return ravlex::AssemblyGetImage(ravlex::OpenAssembly(ravlex::GetDomain(), "TavixEngine.dll"));
}

TavixEngine::TextGenerator* Script(ravlex::Object* self)
{
    return static_cast<TavixEngine::TextGenerator*>(self);
}

// Every call that needs the native generator goes through here. A script object has none before
// Init and after Dispose, so both cases raise the same exception as a null object does.
NativeTextGenerator& GetRef(ravlex::Object* self)
{
    if (self == nullptr || Script(self)->m_Ptr == nullptr)
        ravlex::Raise<ravlex::NullReferenceException>("GetRef");
    return *static_cast<NativeTextGenerator*>(Script(self)->m_Ptr);
}

// The engine library's record class by name: the engine links without the script library's class table.
template <class ScriptElement>
ravlex::Class* ElementClass();
template <>
ravlex::Class* ElementClass<TavixEngine::UIVertex>()
{
    // The class is looked up once and then kept; a lookup that found nothing leaves null here, so
    // the next call tries again.
    static ravlex::Class* found = nullptr;
    return found != nullptr ? found : (found = ravlex::ClassFromName(EngineImage(), "TavixEngine", "UIVertex"));
}
template <>
ravlex::Class* ElementClass<TavixEngine::UICharInfo>()
{
    static ravlex::Class* found = nullptr;
    return found != nullptr ? found : (found = ravlex::ClassFromName(EngineImage(), "TavixEngine", "UICharInfo"));
}
template <>
ravlex::Class* ElementClass<TavixEngine::UILineInfo>()
{
    static ravlex::Class* found = nullptr;
    return found != nullptr ? found : (found = ravlex::ClassFromName(EngineImage(), "TavixEngine", "UILineInfo"));
}

template <class ScriptElement>
ravlex::ArrayOf<ScriptElement>* NewElementArray(int32_t length)
{
    return static_cast<ravlex::ArrayOf<ScriptElement>*>(ravlex::ArrayNew(ElementClass<ScriptElement>(), length));
}

// The list's items become the native elements; a shorter item array is replaced, a longer one reused.
template <class ScriptElement, class NativeElement>
void FillList(ravlex::Object* listObject, const LabeledArray<NativeElement>& source)
{
    // The cast does not check the element type, so the caller must pass a list whose items really
    // are ScriptElement records.
    auto* list = static_cast<ravlex::List<ScriptElement>*>(listObject);
    const int32_t n = static_cast<int32_t>(source.Size());
    // With 5 results, a list with room for 8 keeps its array and ends with size 5, the last 3
    // slots keeping their old contents; a list with room for 4 gets a new array of exactly 5. The
    // old items need no copying, as all of them are replaced.
    if (list->_items == nullptr || list->_items->Length() < n)
        list->_items = NewElementArray<ScriptElement>(n);
    // Skipped for an empty result, whose source may have no storage to point at.
    if (n != 0)
        std::memcpy(static_cast<void*>(list->_items->Elements()), source.Data(), size_t(n) * sizeof(ScriptElement));
    list->_size = n;
    // Counts as a modification of the list even when the result is empty or equal to what was
    // there.
    ++list->_version;
}

// Makes a new array on each call, so the caller may keep or change it without touching the
// generator. The count comes from the caller and must not exceed the number of elements in source,
// since that many are copied without a check.
template <class ScriptElement, class NativeElement>
ravlex::Object* NewArrayOf(const LabeledArray<NativeElement>& source, int32_t count)
{
    auto* array = NewElementArray<ScriptElement>(count);
    if (count != 0)
        std::memcpy(static_cast<void*>(array->Elements()), source.Data(), size_t(count) * sizeof(ScriptElement));
    return array;
}

} // namespace

namespace TextGeneratorBindings {

void TextGenerator_Init(ravlex::Object* self)
{
    ravlex::NullCheck(self);
    // The storage comes from the labelled allocator and the object is constructed in place, so it
    // must be destroyed by an explicit destructor call and FreeWithLabel with the same label, as
    // Dispose does, and not by delete.
    void* memory = AllocWithLabel(sizeof(NativeTextGenerator), alignof(NativeTextGenerator), kMemFont, 0, __FILE__,
                                  __LINE__);
    Script(self)->m_Ptr = new (memory) NativeTextGenerator();
}

void TextGenerator_Dispose_cpp(ravlex::Object* self)
{
    ravlex::NullCheck(self);
    auto* generator = static_cast<NativeTextGenerator*>(Script(self)->m_Ptr);
    // Disposing twice, or disposing an object that was never initialised, does nothing.
    if (generator == nullptr)
        return;
    // Cleared before the destruction, so that the script object no longer points at the generator
    // while it is being taken apart.
    Script(self)->m_Ptr = nullptr;
    generator->~NativeTextGenerator();
    FreeWithLabel(generator, kMemFont);
}

bool TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(ravlex::Object* self, ravlex::String* text,
                                                        ravlex::Object* font, TavixEngine::Color* color,
                                                        int32_t fontSize, float scaleFactor, float lineSpacing,
                                                        int32_t fontStyle, bool richText, bool resizeTextForBestFit,
                                                        int32_t resizeTextMinSize, int32_t resizeTextMaxSize,
                                                        int32_t verticalOverflow, int32_t horizontalOverflow,
                                                        bool generateOutOfBounds, int32_t anchor, float extentsX,
                                                        float extentsY, float pivotX, float pivotY,
                                                        bool continuePastHeight)
{
    // Fetched before anything else, so a disposed generator raises before any argument is looked
    // at.
    NativeTextGenerator& generator = GetRef(self);
    TextGenerationSettings settings;
    // A null colour keeps the default colour of the settings.
    if (color != nullptr)
        settings.color = ColorRGBAf{color->r, color->g, color->b, color->a};
    settings.fontSize = fontSize;
    settings.scaleFactor = scaleFactor;
    settings.lineSpacing = lineSpacing;
    settings.fontStyle = fontStyle;
    settings.richText = richText;
    settings.bestFit = resizeTextForBestFit;
    settings.minSize = resizeTextMinSize;
    settings.maxSize = resizeTextMaxSize;
    settings.verticalOverflow = verticalOverflow;
    settings.horizontalOverflow = horizontalOverflow;
    // The script flag for generating out of bounds is the native setting that lets the extents
    // follow the text.
    settings.extentsFollowText = generateOutOfBounds;
    settings.anchor = anchor;
    settings.extents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.continuePastHeight = continuePastHeight;
    Font* nativeFont = font != nullptr ? static_cast<Font*>(ScriptingObjectToObject(font)) : nullptr;
    // The cast above does not check the type, so the class ID is tested before the pointer is used
    // as a font. An object of another class is treated like a missing font.
    if (nativeFont != nullptr && !IsDerivedFrom(nativeFont->GetClassID(), ClassIDs::Font))
        nativeFont = nullptr;
    // Null text is laid out as an empty string, and Populate is called even without a font, so it
    // has to cope with a null one.
    return generator.Populate(text != nullptr ? ravlex::StringToUtf8(text) : std::string(), nativeFont, settings);
}

void TextGenerator_INTERNAL_get_rectExtents(ravlex::Object* self, TavixEngine::Rect* out)
{
    // Only the width and height come from the generator; the rect's origin is always zero.
    const NativeTextGenerator& generator = GetRef(self);
    *out = TavixEngine::Rect{0.0f, 0.0f, generator.GetExtentsWidth(), generator.GetExtentsHeight()};
}

int32_t TextGenerator_get_vertexCount(ravlex::Object* self)
{
    return GetRef(self).GetVertexCount();
}

void TextGenerator_GetVerticesInternal(ravlex::Object* self, ravlex::Object* list)
{
    // Tested before GetRef, so a null list is the error reported even when the generator is gone
    // as well.
    if (list == nullptr)
        ravlex::Raise<ravlex::ArgumentException>("The results list cannot be null");
    FillList<TavixEngine::UIVertex>(list, GetRef(self).GetVertices());
}

ravlex::Object* TextGenerator_GetVerticesArray(ravlex::Object* self)
{
    // The reference is taken once, so the elements and their count come from the same generator.
    const NativeTextGenerator& generator = GetRef(self);
    return NewArrayOf<TavixEngine::UIVertex>(generator.GetVertices(), generator.GetVertexCount());
}

int32_t TextGenerator_get_characterCount(ravlex::Object* self)
{
    return GetRef(self).GetCharacterCount();
}

void TextGenerator_GetCharactersInternal(ravlex::Object* self, ravlex::Object* list)
{
    if (list == nullptr)
        ravlex::Raise<ravlex::ArgumentException>("The results list cannot be null");
    FillList<TavixEngine::UICharInfo>(list, GetRef(self).GetCharacters());
}

ravlex::Object* TextGenerator_GetCharactersArray(ravlex::Object* self)
{
    const NativeTextGenerator& generator = GetRef(self);
    return NewArrayOf<TavixEngine::UICharInfo>(generator.GetCharacters(), generator.GetCharacterCount());
}

int32_t TextGenerator_get_lineCount(ravlex::Object* self)
{
    return GetRef(self).GetLineCount();
}

void TextGenerator_GetLinesInternal(ravlex::Object* self, ravlex::Object* list)
{
    if (list == nullptr)
        ravlex::Raise<ravlex::ArgumentException>("The results list cannot be null");
    FillList<TavixEngine::UILineInfo>(list, GetRef(self).GetLines());
}

ravlex::Object* TextGenerator_GetLinesArray(ravlex::Object* self)
{
    const NativeTextGenerator& generator = GetRef(self);
    return NewArrayOf<TavixEngine::UILineInfo>(generator.GetLines(), generator.GetLineCount());
}

int32_t TextGenerator_get_fontSizeUsedForBestFit(ravlex::Object* self)
{
    return GetRef(self).GetFontSizeUsedForBestFit();
}

} // namespace TextGeneratorBindings

// Generates the registrar from the call table, so the functions above must keep the names and
// signatures that table lists.
RAVLEX_INTERNAL_CALL_REGISTRARS(TAVIX_TEXT_GENERATOR_CALLS, TextGeneratorBindings, RegisterTextGeneratorBindings)
